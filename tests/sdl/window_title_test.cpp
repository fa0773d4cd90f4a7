// The window title: what it tells about the landscape on the screen.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_platform.h"

namespace fl {
namespace {

TEST(WindowTitle, TellsTheLandscapeWhetherTurningIsLiveAndTheHelpKey) {
  const ViewInfo plain{20, "VOLCANO", 99, false};
  const ViewInfo live{32767, "topo", 4294967295u, true};
  // A typed name is shown as Latin-1, control characters as "?".
  const ViewInfo typed{0, "A\xE9\x01", 1, true};
  const struct {
    const ViewInfo* view;
    const char* title;
  } cases[] = {
      {nullptr, "fractal-landscape \xE2\x80\x94 F1: keys"},
      {&plain,
       "fractal-landscape \xE2\x80\x94 granularity 20, VOLCANO, seed 99 \xE2\x80\x94 F1: keys"},
      {&live,
       "fractal-landscape \xE2\x80\x94 granularity 32767, topo, seed 4294967295, live \xE2\x80\x94 "
       "F1: keys"},
      {&typed,
       "fractal-landscape \xE2\x80\x94 granularity 0, A\xC3\xA9?, seed 1, live \xE2\x80\x94 F1: "
       "keys"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitle(c.view), c.title);
}

}  // namespace
}  // namespace fl
