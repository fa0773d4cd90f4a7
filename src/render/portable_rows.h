// Internal to the renderer: the whole picture for processors the vector row
// passes are not built for (portable_rows.cpp).
#pragma once

#include "gfx/screen.h"
#include "render/view_state.h"
#include "terrain/heightmap.h"

namespace fl {

// After the row buffers are marked.
void RenderRowsPortable(const Heightmap& map, ViewState& view, const ClipWindow& clip);

}  // namespace fl
