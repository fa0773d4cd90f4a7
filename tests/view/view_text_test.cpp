// The words a window or a page shows about the landscape on its screen.
#include "view/view_text.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

TEST(ViewText, TitleTellsTheLandscapeWhetherTurningIsLiveAndTheHelpKeyWhereThereIsOne) {
  const ViewInfo plain{20, "VOLCANO", 99, false, "VOLCANO", {0, 0, 0}, 0};
  const ViewInfo live{32767, "topo", 4294967295u, true, "topo", {359, 11, 22}, 127};
  // A typed name is shown as Latin-1, control characters and DEL as "?".
  const ViewInfo typed{-5, "A\xE9\x01\x7F\xFF", 0, true, "", {}, -128};
  const struct {
    const ViewInfo* view;
    bool helpKey;  // a window has the key help, the page has not
    const char* title;
  } cases[] = {
      {nullptr, true, "fractal-landscape \xE2\x80\x94 F1: keys"},
      {nullptr, false, "fractal-landscape"},
      {&plain, true,
       "fractal-landscape \xE2\x80\x94 granularity 20, VOLCANO, seed 99 \xE2\x80\x94 "
       "seed=99&g=20&palette=VOLCANO&view=0,0,0&cycle=0 \xE2\x80\x94 F1: keys"},
      {&plain, false, "fractal-landscape \xE2\x80\x94 granularity 20, VOLCANO, seed 99"},
      {&live, true,
       "fractal-landscape \xE2\x80\x94 granularity 32767, topo, seed 4294967295, live \xE2\x80\x94 "
       "seed=4294967295&g=32767&palette=topo&view=359,11,22&cycle=127 \xE2\x80\x94 F1: keys"},
      {&live, false,
       "fractal-landscape \xE2\x80\x94 granularity 32767, topo, seed 4294967295, live"},
      // With no answer kept, the view's text names the palette shown.
      {&typed, true,
       "fractal-landscape \xE2\x80\x94 granularity -5, A\xC3\xA9??\xC3\xBF, seed 0, live "
       "\xE2\x80\x94 seed=0&g=-5&palette=A%E9%01%7F%FF&view=0,0,0&cycle=-128 \xE2\x80\x94 "
       "F1: keys"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewTitle(c.view, c.helpKey), c.title);
    // The page's line is the part of the title that names the landscape.
    if (c.view != nullptr && !c.helpKey) {
      EXPECT_EQ(std::string("fractal-landscape \xE2\x80\x94 ") + ViewLine(*c.view), c.title);
    }
  }
}

TEST(ViewText, AtTheQuestionsTheTitleKeepsTheLastLandscapesSeed) {
  EXPECT_EQ(ViewTitle(nullptr, true, 99u),
            "fractal-landscape \xE2\x80\x94 last seed 99 \xE2\x80\x94 F1: keys");
  EXPECT_EQ(ViewTitle(nullptr, false, 4294967295u),
            "fractal-landscape \xE2\x80\x94 last seed 4294967295");
  ViewInfo shown;
  shown.granularity = 20;
  shown.palette = "VOLCANO";
  shown.seed = 7;
  EXPECT_EQ(ViewTitle(&shown, true, 99u), ViewTitle(&shown, true)) << "a view names its own";
}

TEST(ViewText, TheTitleOfAnEndedRunSaysWhyAndHowToCloseTheWindow) {
  EXPECT_EQ(EndedTitle(255),
            "fractal-landscape \xE2\x80\x94 ended by Ctrl+C \xE2\x80\x94 a key or a click closes "
            "the window");
  EXPECT_EQ(EndedTitle(106),
            "fractal-landscape \xE2\x80\x94 Runtime error 106 \xE2\x80\x94 a key or a click "
            "closes the window");
  EXPECT_EQ(EndedNotice(255), "Ended by Ctrl+C: a key or a click closes the window.");
  EXPECT_EQ(EndedNotice(106), "Runtime error 106: a key or a click closes the window.");
}

}  // namespace
}  // namespace fl
