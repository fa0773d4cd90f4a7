#include "render/large_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/cell.h"
#include "render/view_terms.h"

namespace fl {

LargeFrame FrameOfLargePicture(int32_t width, int32_t height) {
  LargeFrame f{};
  int32_t areaW = width, areaH = height;
  // Screen pixels are 1.2 times as tall as wide: the area keeps 320:200.
  if (int64_t{width} * kScreenHeight > int64_t{height} * kScreenWidth) {
    areaW =
        static_cast<int32_t>((int64_t{height} * kScreenWidth + kScreenHeight / 2) / kScreenHeight);
    f.zoom = static_cast<double>(height) / kScreenHeight;
  } else {
    areaH =
        static_cast<int32_t>((int64_t{width} * kScreenHeight + kScreenWidth / 2) / kScreenWidth);
    f.zoom = static_cast<double>(width) / kScreenWidth;
  }
  areaW = std::max(areaW, 1);
  areaH = std::max(areaH, 1);
  const int32_t x0 = (width - areaW) / 2, y0 = (height - areaH) / 2;
  f.content = ClipWindow{static_cast<int16_t>(x0), static_cast<int16_t>(x0 + areaW - 1),
                         static_cast<int16_t>(y0), static_cast<int16_t>(y0 + areaH - 1)};
  // Screen pixel i becomes the block zoom * i .. zoom * (i + 1) - 1: its
  // points land at the block's middle, (zoom - 1) / 2 past its start.
  const double middle = (f.zoom - 1.0) / 2.0;
  const double cx = x0 + 160.0 * f.zoom + middle;
  const double cy = y0 + 100.0 * f.zoom + middle;
  f.centreX = static_cast<int32_t>(std::floor(cx));
  f.centreY = static_cast<int32_t>(std::ceil(cy));
  f.offsetX = cx - f.centreX;
  f.offsetY = cy - f.centreY;
  // The screen's fill covers the pixels one beyond its corners; their
  // blocks reach zoom + (zoom - 1) / 2 beyond the corners' middles.
  f.widen = static_cast<int16_t>(std::max(1, NearestInt(f.zoom + middle)));
  f.dot = static_cast<int16_t>(std::max(1, NearestInt(f.zoom)));
  return f;
}

namespace {

// A stale y of the row buffers, moved as the screen's rows move.
int16_t ScaledY(int16_t y, const LargeFrame& f) {
  const double place = (y - 100) * f.zoom + (f.centreY + f.offsetY);
  return static_cast<int16_t>(std::clamp(NearestInt(place), -32767, 32767));
}

}  // namespace

void RenderLargePicture(const Heightmap& map, const ViewState& view, const Canvas& canvas) {
  std::memset(canvas.pixels, 0, static_cast<size_t>(canvas.width) * canvas.height);
  const LargeFrame f = FrameOfLargePicture(canvas.width, canvas.height);
  const CellCanvas target{canvas, f.content, f.widen, f.dot};

  // The row buffers as the last render found them, its stale y moved into
  // the picture, the x of the previous row marked as every render marks it.
  RowBuffer previous = view.startPreviousRow, current = view.startCurrentRow;
  for (int i = 1; i <= kRowBufferSize; ++i) {
    previous.entry[i].x = kUnsetCoord;
    previous.entry[i].y = ScaledY(previous.entry[i].y, f);
    current.entry[i].y = ScaledY(current.entry[i].y, f);
  }

  const ViewTerms v = ReadViewTerms(view.viewAngles, view.eyePosition, view.projectionDistance);
  const ViewAngles& a = view.viewAngles;
  for (int row = kGridSize; row >= 1; --row) {
    const uint8_t* heights = map.rowCells(row);
    for (int column = 1; column <= kGridSize; ++column) {
      const uint8_t h = heights[column - 1];
      double x, y, depth;
      TurnAndMove(v, a.aboutX > 0, a.aboutY > 0, a.aboutZ > 0, static_cast<double>(column - 100),
                  static_cast<int16_t>(h - 127) / 2.0, static_cast<double>(row - 100), x, y, depth);
      const double scale = ProjectionScale(v, depth);
      const int32_t sx = NearestInt(x * scale * f.zoom + f.offsetX) + f.centreX;
      const int32_t sy = f.centreY - NearestInt(y * scale * f.zoom - f.offsetY);

      ScreenPoint& here = current.entry[column];
      if (sx >= f.content.xmin && sx <= f.content.xmax && sy >= f.content.ymin &&
          sy <= f.content.ymax) {
        const ScreenPoint c{static_cast<int16_t>(sx), static_cast<int16_t>(sy), h};
        if (column > 1)
          DrawCellInGeneral(target, &previous.entry[column - 1], &current.entry[column - 1], c);
        here = c;
      } else {
        here.x = kUnsetCoord;
      }
    }
    previous = current;
  }
}

}  // namespace fl
