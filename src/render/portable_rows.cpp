// The picture for processors the vector row passes are not built for:
// every grid point turned and projected, its arithmetic laid out for
// 40,000 points, and each cell drawn as it closes.
#include "render/portable_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/cell.h"
#include "render/portable_cells.h"
#include "render/render_storage.h"
#include "render/reverse_paint.h"
#include "render/screen_point.h"
#include "render/view_terms.h"
#include "terrain/heightmap.h"

namespace fl {

namespace {
constexpr int32_t kCentreX = 160;
constexpr int32_t kCentreY = 100;
}  // namespace

namespace {

// The whole picture projects every grid point, row 200 down to 1: turned
// as transform.h says, moved by minus the eye, scaled by d / (z + d) and
// rounded to the nearest pixel.  Here that arithmetic is laid out for
// 40,000 points: a product whose operands repeat (an angle's sine times a
// column's x, a row's z or one of the 256 heights) is taken from a table
// filled with that very product, and a step whose angle is 0 is compiled
// out.  Every double operation that remains is the one of the plain steps,
// in the same order, on the same operands, so every point lands on the same
// pixel.
using View = PortableView;

[[gnu::always_inline]] inline bool Project(double x, double y, double depth, const View& v,
                                           int32_t& sx, int32_t& sy) {
  const double scale = std::fabs(depth) > kDepthEpsilon ? v.d / depth : v.d / kDepthEpsilon;
  sx = NearestInt(x * scale) + kCentreX;
  sy = kCentreY - NearestInt(y * scale);
  return static_cast<uint32_t>(sx) <= 319 && static_cast<uint32_t>(sy) <= 199;
}

template <bool kAboutX, bool kAboutY, bool kAboutZ>
void RenderRows(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  const View& v = view.portableView;
  ScreenPoint* const previous = view.previousRow.entry.data();
  ScreenPoint* const current = view.currentRow.entry.data();
  // Every row is projected first, and the frame's cells then painted in
  // order or, when they are tall, from the last (reverse_paint.h).
  ProjectedFrame& frame = view.projectedFrame;
  const auto storeRow = [](const ScreenPoint* entries, PointRow& row) {
    for (int column = 1; column <= kGridSize; ++column) {
      row.x[column] = entries[column].x;
      row.y[column] = entries[column].y;
      row.colour[column] = entries[column].colour;
    }
  };
  storeRow(previous, frame.rows[kGridSize + 1]);
  int64_t rise = 0;

  for (int row = kGridSize; row >= 1; --row) {
    const uint8_t* heights = map.rowCells(row);  // by column - 1
    const double z = static_cast<double>(row - 100);
    // Row invariants of the steps that read z unturned.
    [[maybe_unused]] double zS1 = 0, zC1 = 0, zS2 = 0, zC2 = 0, rowDepth = 0;
    if constexpr (kAboutX) {
      zS1 = v.s1 * z;
      zC1 = v.c1 * z;
    } else if constexpr (kAboutY) {
      zS2 = v.s2 * z;
      zC2 = v.c2 * z;
    } else {
      rowDepth = (z - v.eyeZ) + v.d;
    }

    // First the whole row's points, then its cells: each pass is a short
    // chain of work per column, so that the processor overlaps columns.
    for (int column = 1; column <= kGridSize; ++column) {
      const uint8_t h = heights[column - 1];
      // About x: new y = c y - s z, new z = s y + c z.
      double y1, z1;
      if constexpr (kAboutX) {
        y1 = v.heightC1[h] - zS1;
        z1 = v.heightS1[h] + zC1;
      } else {
        y1 = v.halfHeight[h];
        z1 = z;
      }
      // About y: new x = c x + s z, new z = c z - s x.
      double x2, z2;
      if constexpr (kAboutY) {
        if constexpr (kAboutX) {
          x2 = v.columnC2[column] + v.s2 * z1;
          z2 = v.c2 * z1 - v.columnS2[column];
        } else {
          x2 = v.columnC2[column] + zS2;
          z2 = zC2 - v.columnS2[column];
        }
      } else {
        x2 = v.columnX[column];
        z2 = z1;
      }
      // About z: new x = c x - s y, new y = s x + c y.
      double x3, y3;
      if constexpr (kAboutZ) {
        const double cx = kAboutY ? v.c3 * x2 : v.columnC3[column];
        const double sx = kAboutY ? v.s3 * x2 : v.columnS3[column];
        const double cy = kAboutX ? v.c3 * y1 : v.heightC3[h];
        const double sy = kAboutX ? v.s3 * y1 : v.heightS3[h];
        x3 = cx - sy;
        y3 = sx + cy;
      } else {
        x3 = x2;
        y3 = y1;
      }
      const double xEye = !kAboutY && !kAboutZ ? v.columnEyeX[column] : x3 - v.eyeX;
      const double yEye = y3 - v.eyeY;
      const double depth = !kAboutX && !kAboutY ? rowDepth : (z2 - v.eyeZ) + v.d;

      int32_t sx, sy;
      ScreenPoint& here = current[column];
      if (Project(xEye, yEye, depth, v, sx, sy)) {
        here.x = static_cast<int16_t>(sx);
        here.y = static_cast<int16_t>(sy);
        here.colour = h;
      } else {
        // Only x is marked: y and colour stay as an earlier row left them, and
        // the cell drawing orders its corners by that stale y.
        here.x = kUnsetCoord;
      }
    }
    storeRow(current, frame.rows[row]);
    // As the vector row passes measure it.
    for (int column = 1; column <= kGridSize; ++column) {
      const PointRow &here = frame.rows[row], &above = frame.rows[row + 1];
      rise += std::min(std::abs(here.y[column] - above.y[column]) +
                           std::min(std::abs(here.x[column] - above.x[column]), kScreenWidth),
                       kScreenHeight);
    }
  }
  std::copy(current + 1, current + kRowBufferSize + 1, previous + 1);
  if (ChoosePaintOrder(view.paintOrder, rise) == PaintOrder::kLastToFirst) {
    PaintCellsLastFirst(frame, view.coverage, clip);
    return;
  }

  const bool fullClipWindow = CoversScreen(clip);
  // x and y of both rows of each cell packed as the cell drawing reads them,
  // so that a cell's corners are two neighbours in each.
  uint32_t packedRows[2][kGridSize + 1];
  const auto pack = [](const PointRow& row, uint32_t* packed) {
    for (int column = 1; column <= kGridSize; ++column)
      packed[column] = static_cast<uint16_t>(row.x[column]) |
                       static_cast<uint32_t>(static_cast<uint16_t>(row.y[column])) << 16;
  };
  const auto point = [](const PointRow& row, int column) {
    return ScreenPoint{row.x[column], row.y[column], static_cast<uint8_t>(row.colour[column])};
  };
  constexpr int kRun = 16;
  portable_cells::CellFrame cells[kRun]{};
  enum : uint8_t { kNone, kSmall, kGeneral } kind[kRun];
  for (int row = kGridSize; row >= 1; --row) {
    const PointRow& above = frame.rows[row + 1];
    const PointRow& here = frame.rows[row];
    uint32_t* const packedAbove = packedRows[row & 1];
    uint32_t* const packed = packedRows[(row + 1) & 1];
    if (row == kGridSize) pack(above, packedAbove);
    pack(here, packed);

    // Each landed point from column 2 on closes the cell with its left
    // neighbour and the two points above them; drawing it before or after
    // the rest of the row is stored makes no difference, as a cell reads
    // only its own four corners.  A run of cells is framed first, then
    // painted in order: framing does not touch the screen, and so the
    // processor overlaps the cells.
    for (int first = 2; first <= kGridSize; first += kRun) {
      const int last = std::min(first + kRun - 1, kGridSize);
      for (int column = first; column <= last; ++column) {
        const bool small = portable_cells::FrameSmallCell(
            packedAbove + column - 1, packed + column - 1, cells[column - first]);
        const bool landed = static_cast<int16_t>(packed[column]) != kUnsetCoord;
        kind[column - first] = landed ? (small && fullClipWindow ? kSmall : kGeneral) : kNone;
      }
      for (int column = first; column <= last; ++column) {
        if (kind[column - first] == kSmall) {
          const unsigned colourSum = 0u + above.colour[column - 1] + above.colour[column] +
                                     here.colour[column] + here.colour[column - 1];
          portable_cells::PaintSmallCell(cells[column - first],
                                         static_cast<uint8_t>(colourSum / 4));
        } else if (kind[column - first] == kGeneral) {
          const ScreenPoint corners[3] = {point(above, column - 1), point(above, column),
                                          point(here, column - 1)};
          DrawCellInGeneral(corners, corners + 2, point(here, column), clip);
        }
      }
    }
  }
}

void PrepareView(ViewState& view) {
  View& v = view.portableView;
  static_cast<ViewTerms&>(v) =
      ReadViewTerms(view.viewAngles, view.eyePosition, view.projectionDistance);
  for (int h = 0; h < 256; ++h) {
    const double y = static_cast<int16_t>(h - 127) / 2.0;
    v.halfHeight[h] = y;
    v.heightC1[h] = v.c1 * y;
    v.heightS1[h] = v.s1 * y;
    v.heightC3[h] = v.c3 * y;
    v.heightS3[h] = v.s3 * y;
  }
  for (int column = 1; column <= kGridSize; ++column) {
    const double x = static_cast<double>(column - 100);
    v.columnX[column] = x;
    v.columnC2[column] = v.c2 * x;
    v.columnS2[column] = v.s2 * x;
    v.columnC3[column] = v.c3 * x;
    v.columnS3[column] = v.s3 * x;
    v.columnEyeX[column] = x - v.eyeX;
  }
}

}  // namespace

void RenderRowsPortable(const Heightmap& map, ViewState& view, const ClipWindow& clip) {
  PrepareView(view);
  const ViewAngles& a = view.viewAngles;
  const bool x = a.aboutX > 0, y = a.aboutY > 0, z = a.aboutZ > 0;
  switch (x * 4 + y * 2 + z) {
    case 0: RenderRows<false, false, false>(map, view, clip); break;
    case 1: RenderRows<false, false, true>(map, view, clip); break;
    case 2: RenderRows<false, true, false>(map, view, clip); break;
    case 3: RenderRows<false, true, true>(map, view, clip); break;
    case 4: RenderRows<true, false, false>(map, view, clip); break;
    case 5: RenderRows<true, false, true>(map, view, clip); break;
    case 6: RenderRows<true, true, false>(map, view, clip); break;
    case 7: RenderRows<true, true, true>(map, view, clip); break;
  }
}

}  // namespace fl
