// The view as a picture larger (or smaller) than the screen: the same
// projection, cell order and cell rules, scaled about the screen's centre.
#pragma once

#include <cstdint>

#include "gfx/screen.h"
#include "render/screen_point.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl {

// Where the screen lands in a width x height picture: the largest area of
// the screen's proportions (320:200 pixels, so the picture shows at 4:3 as
// the screen did), centred; the rest stays colour 0.
struct LargeFrame {
  double zoom;     // picture pixels per screen pixel
  double offsetX;  // sx = nearest(x * scale * zoom + offsetX) + centreX
  double offsetY;  // sy = centreY - nearest(y * scale * zoom - offsetY)
  int32_t centreX, centreY;
  ClipWindow content;  // the screen's area, inclusive
  int16_t widen;       // how far a fill reaches past its corners
  int16_t dot;         // a shaded line's pixel as a square this wide
};

constexpr bool LargePictureSizeOk(int64_t width, int64_t height) {
  return width >= 1 && width <= kMaxCanvasWidth && height >= 1 && height <= kMaxCanvasHeight;
}

// Only for a size LargePictureSizeOk takes.  At 320 x 200 it is the screen.
LargeFrame FrameOfLargePicture(int32_t width, int32_t height);

// Clears the canvas to colour 0 and draws `map` as `view` sees it into it,
// its cells as the last RenderLandscape found its row buffers: at 320 x 200
// the very picture that render drew on a cleared screen.
void RenderLargePicture(const Heightmap& map, const ViewState& view, const Canvas& canvas);

}  // namespace fl
