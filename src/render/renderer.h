// Perspective projection of the heightmap, row by row, into the framebuffer.
#pragma once

#include "gfx/screen.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl {

// Draws `map` as `view` sees it over whatever the screen shows, clipped to
// `clip`; leaves the row buffers for the next render.
void RenderLandscape(const Heightmap& map, ViewState& view, const ClipWindow& clip);

}  // namespace fl
