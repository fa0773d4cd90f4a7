// What the tests that hold the program's pictures to the plain reference
// (reference_render.h) share: the comparisons that say where the two part,
// the common start, the fixture that draws with both, the landscapes and
// the painters by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "gfx/screen.h"
#include "pc/random.h"
#include "render/reference_render.h"
#include "render/renderer.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl {

namespace ref = reference;

inline std::string Where(int offset) {
  return "(" + std::to_string(offset % kScreenWidth) + ", " +
         std::to_string(offset / kScreenWidth) + ")";
}

// Empty when `screen` holds the reference's framebuffer exactly.
inline std::string ScreenMismatch(const uint8_t* screen) {
  int differing = 0, first = -1;
  for (int i = 0; i < kFramebufferSize; ++i)
    if (screen[i] != ref::gState.framebuffer[i]) {
      if (first < 0) first = i;
      ++differing;
    }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ, first " + Where(first) + ": " +
         std::to_string(screen[first]) + ", want " + std::to_string(ref::gState.framebuffer[first]);
}

// Empty when row buffer `got` holds `want` exactly.
inline std::string RowMismatch(const char* name, const RowBuffer& got, const RowBuffer& want) {
  for (int i = 0; i <= kRowBufferSize; ++i) {
    const ScreenPoint& g = got.entry[i];
    const ScreenPoint& w = want.entry[i];
    if (g.x != w.x || g.y != w.y || g.colour != w.colour)
      return std::string(name) + " entry " + std::to_string(i) + " is (" + std::to_string(g.x) +
             ", " + std::to_string(g.y) + ", " + std::to_string(g.colour) + "), want (" +
             std::to_string(w.x) + ", " + std::to_string(w.y) + ", " + std::to_string(w.colour) +
             ")";
  }
  return "";
}

// Empty when the row buffers of `view` hold the reference's exactly.
inline std::string RowsMismatch(const ViewState& view) {
  if (std::string m = RowMismatch("previous row", view.previousRow, ref::gState.previousRow);
      !m.empty())
    return m;
  return RowMismatch("current row", view.currentRow, ref::gState.currentRow);
}

// Empty when the program's screen and row buffers match the reference's
// exactly.
inline std::string Mismatch(const ViewState& view) {
  if (std::string m = ScreenMismatch(DisplayMemory); !m.empty()) return m;
  return RowsMismatch(view);
}

// Mismatch, or the first grid point that a whole picture projected
// otherwise than the reference: every point counts, seen or hidden.
inline std::string PictureMismatch(const ViewState& view) {
  if (std::string m = Mismatch(view); !m.empty()) return m;
  for (int row = 1; row <= kGridSize; ++row)
    for (int column = 1; column <= kGridSize; ++column) {
      const PointRow& got = view.projectedFrame.rows[row];
      const ScreenPoint& want = ref::gState.projected[row].entry[column];
      if (got.x[column] != want.x || got.y[column] != want.y || got.colour[column] != want.colour)
        return "grid row " + std::to_string(row) + ", column " + std::to_string(column) +
               " projected to (" + std::to_string(got.x[column]) + ", " +
               std::to_string(got.y[column]) + ", " + std::to_string(got.colour[column]) +
               "), want (" + std::to_string(want.x) + ", " + std::to_string(want.y) + ", " +
               std::to_string(want.colour) + ")";
    }
  return "";
}

// Both sides start from the same screen and row buffers.
inline void StartBothFrom(ViewState& view, uint8_t screenByte) {
  std::memset(DisplayMemory, screenByte, kFramebufferSize);
  std::memset(ref::gState.framebuffer, screenByte, kFramebufferSize);
  view.previousRow = RowBuffer{};
  view.currentRow = RowBuffer{};
  ref::gState.previousRow = RowBuffer{};
  ref::gState.currentRow = RowBuffer{};
}

// A screen of every colour, each row shifted from the last, so that a
// pixel painted where nothing should paint shows.
inline void PaintEveryColour(uint8_t* screen) {
  for (int i = 0; i < kFramebufferSize; ++i)
    screen[i] = static_cast<uint8_t>(i * 7 + i / kScreenWidth);
}

// The eye and projection distance every cycle of the program starts from.
inline void PlaceEye(ViewState& view) {
  view.projectionDistance = 100;
  view.eyePosition = Point3{0.0, 0.0, -100.0};
}

class ReferenceRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraphics(clip);
    PlaceEye(view);
  }

  // Both draw the landscape in `view`.
  void RenderBoth() {
    RenderLandscape(terrain.heightmap, view, clip);
    ref::RenderLandscape(terrain.heightmap, view, clip);
  }

  TerrainState terrain;
  RandomGenerator random;
  ViewState view;
  ClipWindow clip{};
};

// Landscapes from the generator, rough and smooth, and hand-made extremes:
// flat at either end of the range, steps from 1 to 255 between neighbours
// (tall, thin, self-crossing cells), and small bumps of up to +-N (cells a
// few pixels wide and up to 8 rows tall, with single-pixel rows).
enum class Map { kGenerated, kLow, kHigh, kChecker, kNoise, kBumps };
struct Landscape {
  Map kind;
  uint32_t seed;
  int16_t granularity;
};

inline void Make(TerrainState& terrain, const Landscape& l) {
  std::mt19937 noise(l.seed);
  Heightmap& map = terrain.heightmap;
  switch (l.kind) {
    case Map::kGenerated: {
      RandomGenerator random;
      SeedRandom(random, l.seed);
      terrain.granularity = l.granularity;
      GenerateLandscape(terrain, random);
      return;
    }
    case Map::kLow: map.cells.fill(1); return;
    case Map::kHigh: map.cells.fill(255); return;
    case Map::kChecker:
      for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) map.at(r, c) = (r + c) % 2 ? 255 : 1;
      return;
    case Map::kNoise:
      for (uint8_t& h : map.cells) h = static_cast<uint8_t>(1 + noise() % 255);
      return;
    case Map::kBumps:
      for (uint8_t& h : map.cells)
        h = static_cast<uint8_t>(128 - l.granularity +
                                 static_cast<int>(noise() % (2 * l.granularity + 1)));
      return;
  }
}

// A way the program draws a picture: an instruction set the renderer can
// use and an order of painting the cells.
struct Drawing {
  RenderKernel kernel;
  PaintOrder order;
};
inline std::string DrawingName(const Drawing& drawing) {
  static const char* const kOrders[] = {"Chosen", "FirstToLast", "LastToFirst"};
  return std::string(drawing.kernel == RenderKernel::kBest ? "Best" : "Baseline") +
         kOrders[static_cast<int>(drawing.order)];
}
// By its name, in the test's name and in what CTest lists, not as raw bytes.
inline void PrintTo(const Drawing& drawing, std::ostream* os) { *os << DrawingName(drawing); }

// Every drawing, as the tests name and run them.
inline constexpr Drawing kDrawings[] = {{RenderKernel::kBest, PaintOrder::kChosen},
                                        {RenderKernel::kBest, PaintOrder::kFirstToLast},
                                        {RenderKernel::kBest, PaintOrder::kLastToFirst},
                                        {RenderKernel::kBaseline, PaintOrder::kChosen},
                                        {RenderKernel::kBaseline, PaintOrder::kFirstToLast},
                                        {RenderKernel::kBaseline, PaintOrder::kLastToFirst}};

}  // namespace fl
