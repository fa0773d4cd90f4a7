// What a back end draws again of either screen: everything that changed,
// and no more than the cursor's cell when only the cursor blinked.
#include "platform/shown_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace fl {
namespace {

TEST(ShownText, RedrawsWhatChangedAndOnlyTheCursorCellForItsBlink) {
  TextScreen screen;
  TextScreenClear(screen);
  TextScreenWrite(screen, "Granularity:");
  ShownText shown;
  EXPECT_EQ(shown.Needed(screen, 0), TextRedraw::Whole) << "nothing shown yet";
  shown.Drawn(screen, 0);
  // Each step changes the screen (or not), asks at a frame, and draws.
  const struct {
    const char* what;
    std::function<void()> change;
    uint32_t frame;
    TextRedraw needed;
  } steps[] = {
      {"the same frame", [] {}, 0, TextRedraw::Nothing},
      {"before the cursor turns", [] {}, 7, TextRedraw::Nothing},
      {"the cursor off", [] {}, 8, TextRedraw::CursorCell},
      {"the cursor on, the blink phase turned with no blinking cell", [] {}, 16,
       TextRedraw::CursorCell},
      {"a blink phase with no blinking cell", [] {}, 32, TextRedraw::Nothing},
      {"text written", [&] { TextScreenWrite(screen, "5"); }, 33, TextRedraw::Whole},
      {"a cursor set from outside", [&] { screen.cursorColumn = 3; }, 34, TextRedraw::Whole},
      {"a blinking character",
       [&] {
         screen.attribute = 0x87;
         TextScreenWrite(screen, "!");
       },
       35, TextRedraw::Whole},
      {"its blink", [] {}, 48, TextRedraw::Whole},
      {"the cursor alone again", [] {}, 56, TextRedraw::CursorCell},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(shown.Needed(screen, step.frame), step.needed) << step.what;
    if (step.needed != TextRedraw::Nothing) shown.Drawn(screen, step.frame);
  }
  shown.Forget();
  EXPECT_EQ(shown.Needed(screen, 56), TextRedraw::Whole) << "after a lost texture";
  // A cursor beyond the screen cannot be drawn as one cell.
  shown.Drawn(screen, 56);
  screen.cursorRow = kTextRows;
  shown.Drawn(screen, 56);
  EXPECT_EQ(shown.Needed(screen, 64), TextRedraw::Whole);
}

TEST(ShownPicture, TakesDisplayMemoryAndColoursOnlyWhenEitherChanged) {
  ShownPicture shown;
  std::memset(DisplayMemory, 0, sizeof DisplayMemory);
  std::memset(ColourRegisters, 0, sizeof ColourRegisters);
  EXPECT_FALSE(shown.TakeChanges()) << "both as shown";
  DisplayMemory[kFramebufferSize - 1] = 9;
  EXPECT_TRUE(shown.TakeChanges());
  EXPECT_EQ(shown.pixels[kFramebufferSize - 1], 9);
  EXPECT_FALSE(shown.TakeChanges());
  ColourRegisters[255].b = 63;
  EXPECT_TRUE(shown.TakeChanges());
  EXPECT_EQ(shown.colours[255].b, 63);
  EXPECT_FALSE(shown.TakeChanges());
}

}  // namespace
}  // namespace fl
