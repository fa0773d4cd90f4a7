// What a back end last drew of either screen, so that it draws again only
// what changed: the graphics screen (display memory with its colour
// registers), and the text screen, where the cursor's blink alone redraws
// just the cursor's cell.
#pragma once

#include <cstdint>

#include "pc/display.h"
#include "pc/text_screen.h"

namespace fl {

struct ShownPicture {
  uint8_t pixels[kFramebufferSize] = {};
  DacRegister colours[256] = {};

  // Takes display memory and the colour registers when they differ from
  // what was shown; true then.
  bool TakeChanges();
};

enum class TextRedraw : uint8_t { Nothing, CursorCell, Whole };

class ShownText {
 public:
  // What must be drawn to show `screen` at display frame `frame`.
  TextRedraw Needed(const TextScreen& screen, uint32_t frame) const;
  // `screen` at `frame` is what is shown now.
  void Drawn(const TextScreen& screen, uint32_t frame);
  // Nothing shown is trusted any more (a renderer lost its texture).
  void Forget() { valid_ = false; }

 private:
  bool valid_ = false;
  uint32_t revision_ = 0;
  int cursorRow_ = 0, cursorColumn_ = 0;
  bool cursor_ = false;
  bool blink_ = false;
};

}  // namespace fl
