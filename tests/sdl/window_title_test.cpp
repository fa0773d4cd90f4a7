// The window title: what it tells about the landscape on the screen.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_platform.h"

namespace fl {
namespace {

TEST(WindowTitle, TellsTheLandscapeAndWhetherTurningIsLive) {
  const struct {
    ViewInfo view;
    const char* title;
  } cases[] = {
      {{20, "VOLCANO", 99, false}, "fractal-landscape \xE2\x80\x94 granularity 20, VOLCANO, seed 99"},
      {{32767, "topo", 4294967295u, true},
       "fractal-landscape \xE2\x80\x94 granularity 32767, topo, seed 4294967295, live"},
      // A typed name is shown as Latin-1, control characters as "?".
      {{0, "A\xE9\x01", 1, true}, "fractal-landscape \xE2\x80\x94 granularity 0, A\xC3\xA9?, seed 1, live"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTitle(c.view), c.title);
}

}  // namespace
}  // namespace fl
