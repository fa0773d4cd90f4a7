// THE REFERENCE PICTURE: the plain, unoptimised renderer, kept only so that
// tests can hold the fast one to it byte for byte.  Point transform, row
// renderer, cell drawing, quadrilateral fill and spans as first written and
// tested; it draws into its own framebuffer and row buffers, and reads the
// heightmap, the view's angles, eye and distance, and the clip window it is
// given, and the program's sine table.  Do not speed this up: its worth is being obviously right.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gfx/screen.h"
#include "render/cell.h"
#include "render/screen_point.h"
#include "render/transform.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl::reference {

// Everything the reference writes.
struct State {
  // One byte per pixel, row after row: pixel (x, y) is at kScreenWidth * y + x.
  uint8_t framebuffer[kFramebufferSize];
  RowBuffer previousRow;
  // Carries over from row to row and from one render to the next, so an unset point still holds an
  // older y and colour.
  RowBuffer currentRow;
  // The two ends of the fill on each screen row, in either order. Only the rows of the quad being
  // filled are fresh; the others are left from earlier quads.
  int16_t spanTable[kScreenHeight][2];
  // The current row as each grid row left it, at projected[row].
  RowBuffer projected[kGridSize + 1];
};

inline State gState;

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. Results
// saturate at one thousand million either way, which leaves callers room to add a screen offset
// without overflow.
inline int32_t NearestInt(double v) {
  constexpr int32_t kLimit = 1000000000;
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here and
  // never reaches the cast.
  if (!(v > -kLimit)) return -kLimit;
  if (v > kLimit) return kLimit;
  const int32_t t = static_cast<int32_t>(v);
  const double fraction = v - t;  // exact
  return t + static_cast<int32_t>(fraction >= 0.5) - static_cast<int32_t>(fraction <= -0.5);
}

inline double SinDeg(int16_t angle) { return kSineTable[angle]; }

// The remainder wraps the shifted angle back into the table: 300 becomes 390, then 30.
inline double CosDeg(int16_t angle) { return kSineTable[(angle + 90) % 360]; }

// Turns about X, then Y, then Z; another order would give another picture. An angle of zero skips
// its step, leaving the coordinates bit for bit as they were.
inline void RotatePoint(Point3& point, int16_t angleX, int16_t angleY, int16_t angleZ) {
  if (angleX > 0) {
    // Both new coordinates need the old pair, so they are read from a copy.
    const Point3 p = point;
    const double s = reference::SinDeg(angleX);
    const double c = reference::CosDeg(angleX);
    point.y = c * p.y - s * p.z;
    point.z = s * p.y + c * p.z;
  }
  if (angleY > 0) {
    const Point3 p = point;
    const double s = reference::SinDeg(angleY);
    const double c = reference::CosDeg(angleY);
    point.x = c * p.x + s * p.z;
    point.z = c * p.z - s * p.x;
  }
  if (angleZ > 0) {
    const Point3 p = point;
    const double s = reference::SinDeg(angleZ);
    const double c = reference::CosDeg(angleZ);
    point.x = c * p.x - s * p.y;
    point.y = s * p.x + c * p.y;
  }
}

// The turn comes before the shift, so the landscape turns about its own origin while the eye stays
// put.
inline void TransformPoint(Point3& point, const ViewState& view) {
  const ViewAngles& a = view.viewAngles;
  reference::RotatePoint(point, a.aboutX, a.aboutY, a.aboutZ);
  point.x -= view.eyePosition.x;
  point.y -= view.eyePosition.y;
  point.z -= view.eyePosition.z;
}

// Coordinates are unsigned, so -1 arrives as 65535 and one comparison rejects both sides. Only the
// screen bounds count here, not the clip window.
inline void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  if (x >= kScreenWidth || y >= kScreenHeight) return;
  gState.framebuffer[kScreenWidth * y + x] = colour;
}

// Takes its ends in either order and paints both. A span with an end off the screen is dropped
// whole, not cut: for -1 to 5, the -1 becomes 65535, sorts to the right and fails the width test.
inline void HLine(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
  uint16_t left = static_cast<uint16_t>(x1);
  uint16_t right = static_cast<uint16_t>(x2);
  if (left >= right) std::swap(left, right);
  if (right >= kScreenWidth || y < 0 || y >= kScreenHeight) return;

  uint8_t* p = gState.framebuffer + kScreenWidth * y + left;
  unsigned count = right - left + 1u;
  // An odd pixel goes first and the rest in pairs: 3 to 7 is five pixels, one byte and then two
  // words.
  if (count & 1u) *p++ = colour;
  const uint16_t word = static_cast<uint16_t>(colour * 0x0101u);
  for (count /= 2; count != 0; --count, p += 2) std::memcpy(p, &word, sizeof word);
}

inline int32_t ClampX(const ClipWindow& clip, int32_t x) {
  if (x <= clip.xmin) return clip.xmin;
  if (x >= clip.xmax) return clip.xmax;
  return x;
}

// Records where one edge crosses each row from top to bottom. Downward edges write column 1,
// upward and flat ones column 0. Later edges overwrite earlier ones on shared rows, so the order
// of calls matters.
inline void WalkEdge(const ClipWindow& clip, int16_t (*span)[2], int32_t xs, int32_t ys, int32_t xe,
                     int32_t ye, int32_t top, int32_t bottom) {
  if (ys == ye) {
    if (top <= ys && ys <= bottom) span[ys][0] = static_cast<int16_t>(reference::ClampX(clip, xs));
    return;
  }
  const int column = ys < ye ? 1 : 0;
  const int32_t first = std::max(top, std::min(ys, ye));
  const int32_t last = std::min(bottom, std::max(ys, ye));
  const int32_t dx = xe - xs;
  const int32_t dy = ye - ys;
  // The product bounds (y - ys) * dx for every row walked, so 32 bits suffice here and the other
  // branch widens. Division truncates towards xs: from (10, 0) to (20, 4), row 1 gets 10 + 10 / 4
  // = 12.
  if (int64_t{std::abs(dx)} * std::abs(dy) <= INT32_MAX) {
    for (int32_t y = first; y <= last; ++y)
      span[y][column] = static_cast<int16_t>(reference::ClampX(clip, xs + (y - ys) * dx / dy));
  } else {
    for (int32_t y = first; y <= last; ++y)
      span[y][column] = static_cast<int16_t>(
          reference::ClampX(clip, static_cast<int32_t>(xs + int64_t{y - ys} * dx / dy)));
  }
}

// Fills the quad whose corners are given in order around its outline. The clip window must lie
// within the screen, since its rows index the span table.
inline void FillQuad(const ClipWindow& clip, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                     int16_t x3, int16_t y3, int16_t x4, int16_t y4, uint8_t colour) {
  int16_t(*spanTable)[2] = gState.spanTable;

  const int32_t minY = std::min({y1, y2, y3, y4});
  const int32_t maxY = std::max({y1, y2, y3, y4});
  const int32_t top = std::max<int32_t>(clip.ymin, minY);
  const int32_t bottom = std::min<int32_t>(clip.ymax, maxY);
  if (top > clip.ymax || bottom < clip.ymin) return;

  // Four flat edges would write only column 0, leaving a stale column 1, so a flat quad is drawn
  // directly from its least x to its greatest.
  if (minY == maxY) {
    const int32_t least = std::min({x1, x2, x3, x4});
    const int32_t greatest = std::max({x1, x2, x3, x4});
    reference::HLine(static_cast<int16_t>(reference::ClampX(clip, least)),
                     static_cast<int16_t>(reference::ClampX(clip, greatest)),
                     static_cast<int16_t>(top), colour);
    return;
  }

  // A closed outline goes down and up through every row between its extremes, so both columns get
  // filled. For the rectangle (0,0), (10,0), (10,5), (0,5), the third edge puts 10 in column 0 of
  // row 5, and the fourth replaces it with 0.
  reference::WalkEdge(clip, spanTable, x1, y1, x2, y2, top, bottom);
  reference::WalkEdge(clip, spanTable, x2, y2, x3, y3, top, bottom);
  reference::WalkEdge(clip, spanTable, x3, y3, x4, y4, top, bottom);
  reference::WalkEdge(clip, spanTable, x4, y4, x1, y1, top, bottom);

  for (int32_t y = top; y <= bottom; ++y)
    reference::HLine(spanTable[y][0], spanTable[y][1], static_cast<int16_t>(y), colour);
}

inline void SwapCorners(Point2& p, Point2& q) { std::swap(p, q); }

// Selection sort by y. Ties are not kept in their first order: y values 2, 2, 1, 3 come out as
// corners 2, 1, 0, 3. The cell's shape depends on that order.
inline void SortCorners(Point2 corners[4]) {
  int m = 0;
  for (int k = 1; k < 4; ++k)
    if (corners[m].y > corners[k].y) m = k;
  if (m != 0) reference::SwapCorners(corners[m], corners[0]);
  m = 1;
  for (int k = 2; k < 4; ++k)
    if (corners[m].y > corners[k].y) m = k;
  if (m != 1) reference::SwapCorners(corners[m], corners[1]);
  if (corners[2].y > corners[3].y) reference::SwapCorners(corners[2], corners[3]);
}

// A and B are the previous row's points, C the new one and D its left neighbour. The caller must
// pass a C that is on the screen, as it is not tested here.
inline void DrawCell(ScreenPoint a, ScreenPoint b, ScreenPoint c, ScreenPoint d,
                     const ClipWindow& clip) {
  Point2 corners[4] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}};
  reference::SortCorners(corners);
  Point2& p1 = corners[0];
  Point2& p2 = corners[1];
  Point2& p3 = corners[2];
  Point2& p4 = corners[3];
  // The upper pair goes left to right and the lower pair right to left, so the four corners run
  // round the cell without crossing over.
  if (p1.x > p2.x) reference::SwapCorners(p1, p2);
  if (p3.x < p4.x) reference::SwapCorners(p3, p4);

  // Tests the original points, because sorting loses which corner is which.
  if (a.x != kUnsetCoord && b.x != kUnsetCoord && d.x != kUnsetCoord) {
    const int colour = (a.colour + b.colour + c.colour + d.colour) / 4;
    // Pushes each corner out by a pixel, so neighbours overlap and even a cell shrunk to a point
    // paints 3 by 3 pixels.
    reference::FillQuad(clip, static_cast<int16_t>(p1.x - 1), static_cast<int16_t>(p1.y - 1),
                        static_cast<int16_t>(p2.x + 1), static_cast<int16_t>(p2.y - 1),
                        static_cast<int16_t>(p3.x + 1), static_cast<int16_t>(p3.y + 1),
                        static_cast<int16_t>(p4.x - 1), static_cast<int16_t>(p4.y + 1),
                        static_cast<uint8_t>(colour));
    return;
  }

  // With a corner unset, a line joins the two lower corners instead. An unset corner keeps a stale
  // y that still takes part in the sort, so that y decides which two these are.
  if (p4.x == kUnsetCoord) return;
  const int32_t dx = p4.x - p3.x;
  const int32_t dy = p4.y - p3.y;
  if (dx == 0 && dy == 0) return;
  const int32_t dc = int32_t{d.colour} - int32_t{c.colour};
  // Squares are taken in 64 bits, since a difference of 16-bit values can reach 65535.
  int32_t n =
      static_cast<int32_t>(std::sqrt(static_cast<double>(int64_t{dx} * dx + int64_t{dy} * dy)));
  if (n == 0) n = 1;
  const double stepX = static_cast<double>(dx) / n;
  const double stepY = static_cast<double>(dy) / n;
  const double stepC = static_cast<double>(dc) / n;
  // Starts at 1, so p3 itself is not painted. With dx -3 and dy 4, n is 5 and the first pixel is
  // p3 plus (-1, 1). Colour runs from C's to D's, whichever corners the line joins.
  for (int32_t i = 1; i <= n; ++i)
    reference::PutPixel(static_cast<uint16_t>(p3.x + reference::NearestInt(i * stepX)),
                        static_cast<uint16_t>(p3.y + reference::NearestInt(i * stepY)),
                        static_cast<uint8_t>(c.colour + reference::NearestInt(i * stepC)));
}

// Projects one point and, if it lands, draws the cell it closes. Columns must come in rising
// order, because the cell reads the left neighbour from the current row.
inline void ProjectGridPoint(const ViewState& view, const ClipWindow& clip, int16_t column,
                             int16_t gridX, int16_t gridHeight, int16_t gridZ) {
  Point3 p{static_cast<double>(gridX), gridHeight / 2.0, static_cast<double>(gridZ)};
  reference::TransformPoint(p, view);

  const double d = view.projectionDistance;
  const double depth = p.z + d;
  // Near the eye plane a fixed scale replaces the division. With the eye at z -100 and distance
  // 100, a point at z 0 has depth 200 and scale 0.5, so x 100 lands at 210.
  const double scale = std::fabs(depth) > kDepthEpsilon ? d / depth : d / kDepthEpsilon;
  const int32_t sx = reference::NearestInt(p.x * scale) + 160;
  const int32_t sy = 100 - reference::NearestInt(p.y * scale);
  // Undoes the caller's subtraction of 127, so the colour is the height byte itself.
  const auto colour = static_cast<uint8_t>(gridHeight + 127);

  ScreenPoint& here = gState.currentRow.entry[column];
  if (0 <= sx && sx <= 319 && 0 <= sy && sy <= 199) {
    const ScreenPoint c{static_cast<int16_t>(sx), static_cast<int16_t>(sy), colour};
    if (column > 1)
      reference::DrawCell(gState.previousRow.entry[column - 1], gState.previousRow.entry[column], c,
                          gState.currentRow.entry[column - 1], clip);
    here = c;
  } else {
    // Only x is marked; y and colour stay from an earlier row, and DrawCell sorts by that y.
    here.x = kUnsetCoord;
  }
}

inline void RenderLandscape(const Heightmap& map, const ViewState& view, const ClipWindow& clip) {
  // The first row has no row behind it. Its y values are left stale, as for other unset points.
  for (int i = 1; i <= kRowBufferSize; ++i) gState.previousRow.entry[i].x = kUnsetCoord;

  // From the highest row down, so that in the unturned view nearer cells paint over farther ones.
  for (int row = kGridSize; row >= 1; --row) {
    const uint8_t* heights = map.rowCells(row);
    for (int column = 1; column <= kGridSize; ++column)
      reference::ProjectGridPoint(
          view, clip, static_cast<int16_t>(column), static_cast<int16_t>(column - 100),
          static_cast<int16_t>(heights[column - 1] - 127), static_cast<int16_t>(row - 100));
    gState.projected[row] = gState.currentRow;
    // Waits until the row is complete, since its cells still read the row before. Entry 0 is left
    // out, as no cell uses it.
    std::copy(gState.currentRow.entry.begin() + 1, gState.currentRow.entry.end(),
              gState.previousRow.entry.begin() + 1);
  }
}

}  // namespace fl::reference
