#include "render/large_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/cell.h"
#include "render/view_terms.h"

namespace fl {

LargeFrame FrameOfLargePicture(int32_t width, int32_t height, PixelShape shape) {
  LargeFrame f{};
  // 4:3 as shown: areaW / across : areaH / down = 4 : 3.
  const int64_t wide = int64_t{width} * shape.down * 3, tall = int64_t{height} * shape.across * 4;
  int32_t areaW = width, areaH = height;
  if (wide > tall) {
    const int64_t per = int64_t{shape.down} * 3;
    areaW = static_cast<int32_t>((int64_t{height} * shape.across * 4 + per / 2) / per);
  } else {
    const int64_t per = int64_t{shape.across} * 4;
    areaH = static_cast<int32_t>((int64_t{width} * shape.down * 3 + per / 2) / per);
  }
  areaW = std::max(areaW, 1);
  areaH = std::max(areaH, 1);
  f.zoomX = static_cast<double>(areaW) / kScreenWidth;
  f.zoomY = static_cast<double>(areaH) / kScreenHeight;
  const int32_t x0 = (width - areaW) / 2, y0 = (height - areaH) / 2;
  f.content = ClipWindow{static_cast<int16_t>(x0), static_cast<int16_t>(x0 + areaW - 1),
                         static_cast<int16_t>(y0), static_cast<int16_t>(y0 + areaH - 1)};
  // Screen pixel i becomes the block zoom * i .. zoom * (i + 1) - 1: its
  // points land at the block's middle, (zoom - 1) / 2 past its start.
  const double middleX = (f.zoomX - 1.0) / 2.0, middleY = (f.zoomY - 1.0) / 2.0;
  const double cx = x0 + 160.0 * f.zoomX + middleX;
  const double cy = y0 + 100.0 * f.zoomY + middleY;
  f.centreX = static_cast<int32_t>(std::floor(cx));
  f.centreY = static_cast<int32_t>(std::ceil(cy));
  f.offsetX = cx - f.centreX;
  f.offsetY = cy - f.centreY;
  // The screen's fill covers the pixels one beyond its corners; their
  // blocks reach zoom + (zoom - 1) / 2 beyond the corners' middles.
  f.widenX = static_cast<int16_t>(std::max(1, NearestInt(f.zoomX + middleX)));
  f.widenY = static_cast<int16_t>(std::max(1, NearestInt(f.zoomY + middleY)));
  f.dotX = static_cast<int16_t>(std::max(1, NearestInt(f.zoomX)));
  f.dotY = static_cast<int16_t>(std::max(1, NearestInt(f.zoomY)));
  return f;
}

namespace {

// A stale y of the row buffers, moved as the screen's rows move.
int16_t ScaledY(int16_t y, const LargeFrame& f) {
  const double place = (y - 100) * f.zoomY + (f.centreY + f.offsetY);
  return static_cast<int16_t>(std::clamp(NearestInt(place), -32767, 32767));
}

}  // namespace

void RenderLargePicture(const Heightmap& map, const ViewState& view, const Canvas& canvas,
                        PixelShape shape) {
  std::memset(canvas.pixels, 0, static_cast<size_t>(canvas.width) * canvas.height);
  const LargeFrame f = FrameOfLargePicture(canvas.width, canvas.height, shape);
  const CellCanvas target{canvas, f.content, f.widenX, f.widenY, f.dotX, f.dotY};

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
      const int32_t sx = NearestInt(x * scale * f.zoomX + f.offsetX) + f.centreX;
      const int32_t sy = f.centreY - NearestInt(y * scale * f.zoomY - f.offsetY);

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
