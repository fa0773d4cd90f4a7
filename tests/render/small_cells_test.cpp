// Every small cell, each painter: its four corners anywhere in a box of 6 x
// 6 pixels (the largest the row pass lays out as small), so that corners
// coincide, fold back over each other and cross, every shape at once drawn
// alone and held to the plain cell drawing (reference_render.h).  In a
// whole picture later cells paint over most of a cell's border, and a
// survey's landscapes hold only some of these shapes: a rule that goes
// wrong for a few of them shows only here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "render/cell.h"
#include "render/large_picture.h"
#include "render/reference_render.h"
#include "render/render_storage.h"
#include "render/row_kernels.h"

namespace fl {
namespace {

namespace ref = reference;

constexpr int kBox = 6;
constexpr int kShapes = kBox * kBox * kBox * kBox * kBox * kBox * kBox * kBox;
// A batch of shapes is drawn at once, each in its own square of the screen:
// the squares tile it, and a widened fill reaches one pixel past the box.
constexpr int kSquare = kBox + 2;
constexpr int kSquaresAcross = kScreenWidth / kSquare, kSquaresDown = kScreenHeight / kSquare;
constexpr int kBatch = kSquaresAcross * kSquaresDown;

// Corners A, B (the row above's columns c - 1, c), C, D (this row's c, c - 1).
struct Shape {
  ScreenPoint a, b, c, d;
};

// Shape `index`: its corners' places in the box are its digits in base 6,
// the box in square `index` mod kBatch, the colours vary with it.
Shape ShapeOf(int index) {
  const int square = index % kBatch;
  const int left = kSquare * (square % kSquaresAcross) + 1;
  const int top = kSquare * (square / kSquaresAcross) + 1;
  ScreenPoint p[4];
  const auto colour = static_cast<uint8_t>(1 + index % 250);
  for (int k = 0, digits = index; k < 4; ++k, digits /= kBox * kBox) {
    p[k] = ScreenPoint{static_cast<int16_t>(left + digits % kBox),
                       static_cast<int16_t>(top + digits / kBox % kBox),
                       static_cast<uint8_t>(colour + (k * 3) % 4)};
  }
  return Shape{p[0], p[1], p[2], p[3]};
}

std::string Describe(const Shape& s) {
  std::ostringstream out;
  for (const ScreenPoint& p : {s.a, s.b, s.c, s.d}) out << " (" << p.x << ", " << p.y << ")";
  return "A B C D at" + out.str();
}

enum class Painter {
  kRowPassAvx2,
  kRowPass128Bit,
  kLastToFirstAvx2,
  kLastToFirst128Bit,
  kCellInGeneral,
  kLargePictureAt320x200,
};
constexpr Painter kPainters[] = {Painter::kRowPassAvx2,     Painter::kRowPass128Bit,
                                 Painter::kLastToFirstAvx2, Painter::kLastToFirst128Bit,
                                 Painter::kCellInGeneral,   Painter::kLargePictureAt320x200};
const char* NameOf(Painter painter) {
  switch (painter) {
    case Painter::kRowPassAvx2: return "RowPassAvx2";
    case Painter::kRowPass128Bit: return "RowPass128Bit";
    case Painter::kLastToFirstAvx2: return "LastToFirstAvx2";
    case Painter::kLastToFirst128Bit: return "LastToFirst128Bit";
    case Painter::kCellInGeneral: return "CellInGeneral";
    case Painter::kLargePictureAt320x200: return "LargePictureAt320x200";
  }
  return "?";
}
// By its name, in the test's name and in what CTest lists, not as raw bytes.
void PrintTo(Painter painter, std::ostream* os) { *os << NameOf(painter); }

void Put(PointRow& row, int column, ScreenPoint p) {
  row.x[column] = p.x, row.y[column] = p.y, row.colour[column] = p.colour;
}
// A point that did not land, with a stale y below every corner: every cell
// that has one draws nothing, as the lower pair of its corners holds it.
constexpr ScreenPoint kNowhere{kUnsetCoord, kScreenHeight - 1, 0};
void Clear(PointRow& row) {
  for (int column = 0; column < kRowSpan; ++column) Put(row, column, kNowhere);
}

// Each painter's own way in, drawing shapes first .. first + count - 1 onto
// `screen` (cleared to 0 before).
class Painting {
 public:
  explicit Painting(Painter painter) : painter_(painter) {
    Clear(lanes_.above);
    Clear(lanes_.here);
    for (PointRow& row : frame_.rows) Clear(row);
  }

  const uint8_t* Paint(int first, int count) {
    switch (painter_) {
      case Painter::kRowPassAvx2:
      case Painter::kRowPass128Bit: RowPass(first, count); return DisplayMemory;
      case Painter::kLastToFirstAvx2:
      case Painter::kLastToFirst128Bit: LastToFirst(first, count); return DisplayMemory;
      case Painter::kCellInGeneral: InGeneral(first, count); return DisplayMemory;
      case Painter::kLargePictureAt320x200: LargePicture(first, count); return canvas_;
    }
    return nullptr;
  }

 private:
  // Each shape as cell k of a batch of sixteen, k going round the batch's lanes.
  void RowPass(int first, int count) {
    std::memset(DisplayMemory, 0, kFramebufferSize);
    for (int i = 0; i < count; ++i) {
      const Shape s = ShapeOf(first + i);
      const int k = i % 16, batch = 2 + 16 * (i / 16 % 12), c = batch + k;
      Put(lanes_.above, c - 1, s.a), Put(lanes_.above, c, s.b);
      Put(lanes_.here, c, s.c), Put(lanes_.here, c - 1, s.d);
      if (painter_ == Painter::kRowPassAvx2)
        PaintCellOfBatchAvx2(lanes_.above, lanes_.here, batch, k);
      else
        PaintCellOfBatch128(lanes_.above, lanes_.here, batch, k);
    }
  }

  // The batch as one frame: each shape three grid rows and columns from the
  // next, so that the cells between them have a corner that did not land.
  static constexpr int kAcrossFrame = (kGridSize - 2) / 3 + 1;
  void Place(int i, int& row, int& column) {
    row = 1 + 3 * (i / kAcrossFrame);
    column = 2 + 3 * (i % kAcrossFrame);
  }
  void LastToFirst(int first, int count) {
    for (int i = 0; i < count; ++i) {
      const Shape s = ShapeOf(first + i);
      int r, c;
      Place(i, r, c);
      Put(frame_.rows[r + 1], c - 1, s.a), Put(frame_.rows[r + 1], c, s.b);
      Put(frame_.rows[r], c, s.c), Put(frame_.rows[r], c - 1, s.d);
    }
    std::memset(DisplayMemory, 0, kFramebufferSize);
    if (painter_ == Painter::kLastToFirstAvx2)
      PaintCellsLastFirstAvx2(frame_, coverage_, kWholeScreen);
    else
      PaintCellsLastFirst128(frame_, coverage_, kWholeScreen);
    for (int i = 0; i < count; ++i) {
      int r, c;
      Place(i, r, c);
      Put(frame_.rows[r + 1], c - 1, kNowhere), Put(frame_.rows[r + 1], c, kNowhere);
      Put(frame_.rows[r], c, kNowhere), Put(frame_.rows[r], c - 1, kNowhere);
    }
  }

  void InGeneral(int first, int count) {
    std::memset(DisplayMemory, 0, kFramebufferSize);
    for (int i = 0; i < count; ++i) {
      const Shape s = ShapeOf(first + i);
      const ScreenPoint previous[2] = {s.a, s.b};
      DrawCellInGeneral(previous, &s.d, s.c, kWholeScreen);
    }
  }

  void LargePicture(int first, int count) {
    std::memset(canvas_, 0, kFramebufferSize);
    const LargeFrame f = FrameOfLargePicture(kScreenWidth, kScreenHeight,
                                             LargePicturePixels(kScreenWidth, kScreenHeight));
    const CellCanvas target{Canvas{canvas_, kScreenWidth, kScreenHeight},
                            f.content,
                            f.widenX,
                            f.widenY,
                            f.dotX,
                            f.dotY};
    for (int i = 0; i < count; ++i) {
      const Shape s = ShapeOf(first + i);
      const ScreenPoint previous[2] = {s.a, s.b};
      DrawCellInGeneral(target, previous, &s.d, s.c);
    }
  }

  Painter painter_;
  struct {
    PointRow above, here;
  } lanes_;
  ProjectedFrame frame_;
  Coverage coverage_;
  uint8_t canvas_[kFramebufferSize];
};

class SmallCellsTest : public ::testing::TestWithParam<Painter> {};

INSTANTIATE_TEST_SUITE_P(Painters, SmallCellsTest, ::testing::ValuesIn(kPainters),
                         [](const ::testing::TestParamInfo<Painter>& info) {
                           return std::string(NameOf(info.param));
                         });

TEST_P(SmallCellsTest, EveryShapeInASixPixelBoxPaintsWhatTheCellDrawingPaints) {
  const Painter painter = GetParam();
  if ((painter == Painter::kRowPassAvx2 || painter == Painter::kLastToFirstAvx2) &&
      !RowsAvx2Available())
    GTEST_SKIP() << "no AVX2 here";
  const auto painting = std::make_unique<Painting>(painter);
  int wrong = 0;
  std::vector<std::string> examples;
  for (int first = 0; first < kShapes; first += kBatch) {
    const int count = std::min(kBatch, kShapes - first);
    std::memset(ref::gState.framebuffer, 0, kFramebufferSize);
    for (int i = 0; i < count; ++i) {
      const Shape s = ShapeOf(first + i);
      ref::DrawCell(s.a, s.b, s.c, s.d, kWholeScreen);
    }
    const uint8_t* const got = painting->Paint(first, count);
    if (std::memcmp(got, ref::gState.framebuffer, kFramebufferSize) == 0) continue;
    // The squares that differ, and in each the first pixel.
    for (int i = 0; i < count; ++i) {
      const int left = kSquare * (i % kSquaresAcross), top = kSquare * (i / kSquaresAcross);
      for (int p = 0; p < kSquare * kSquare; ++p) {
        const int at = kScreenWidth * (top + p / kSquare) + left + p % kSquare;
        if (got[at] == ref::gState.framebuffer[at]) continue;
        if (++wrong <= 5)
          examples.push_back(Describe(ShapeOf(first + i)) + ": pixel (" +
                             std::to_string(at % kScreenWidth) + ", " +
                             std::to_string(at / kScreenWidth) + ") is " + std::to_string(got[at]) +
                             ", want " + std::to_string(ref::gState.framebuffer[at]));
        break;
      }
    }
  }
  std::string shown;
  for (const std::string& e : examples) shown += "\n  " + e;
  EXPECT_EQ(wrong, 0) << "of " << kShapes << " shapes, " << wrong << " paint otherwise" << shown;
}

}  // namespace
}  // namespace fl
