// The view as a picture larger (or smaller) than the screen: the same
// projection, cell order and cell rules, scaled about the screen's centre
// into the picture's 4:3 area, so the landscape has the proportions the
// monitor gave it.
#pragma once

#include <cstdint>

#include "gfx/screen.h"
#include "render/screen_point.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl {

// Where the screen lands in a width x height picture of pixels shaped
// `shape`: the largest area that shows 4:3, centred; the rest stays colour
// 0.  Square pixels take 1.2 times as many rows per screen row as columns
// per screen column.
struct LargeFrame {
  double zoomX, zoomY;  // picture pixels per screen pixel
  double offsetX;       // sx = nearest(x * scale * zoomX + offsetX) + centreX
  double offsetY;       // sy = centreY - nearest(y * scale * zoomY - offsetY)
  int32_t centreX, centreY;
  ClipWindow content;      // the screen's area, inclusive
  int16_t widenX, widenY;  // how far a fill reaches past its corners
  int16_t dotX, dotY;      // a shaded line's pixel as a box this large
};

constexpr bool LargePictureSizeOk(int64_t width, int64_t height) {
  return width >= 1 && width <= kMaxCanvasWidth && height >= 1 && height <= kMaxCanvasHeight;
}

// Only for a size LargePictureSizeOk takes.  At 320 x 200 of the screen's
// pixels it is the screen.
LargeFrame FrameOfLargePicture(int32_t width, int32_t height, PixelShape shape);

// A picture file's pixels: the screen's own at its size, 320 x 200, so that
// it is the screen (as {snap} writes it); square at every other size.
constexpr PixelShape LargePicturePixels(int32_t width, int32_t height) {
  return width == kScreenWidth && height == kScreenHeight ? kScreenPixels : kSquarePixels;
}

// Clears the canvas to colour 0 and draws `map` as `view` sees it into it,
// its cells as the last RenderLandscape found its row buffers: at 320 x 200
// with the screen's pixels the very picture that render drew on a cleared
// screen.
void RenderLargePicture(const Heightmap& map, const ViewState& view, const Canvas& canvas,
                        PixelShape shape);

}  // namespace fl
