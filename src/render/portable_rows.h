// Internal to the renderer: the whole picture for processors the vector row
// passes are not built for (portable_rows.cpp).
#pragma once

namespace fl {

// After the row buffers are marked.
void RenderRowsPortable();

}  // namespace fl
