// The text that names a view: what it reads, what it writes, what it refuses.
#include "view/view_link.h"

#include <gtest/gtest.h>

namespace fl {
namespace {

// Each row goes through text, view, text and view again. The rows reach the ends of the number
// types, such as 4294967295 for the seed and -128 for the cycle, and leave out names to show their
// defaults: VOLCANO, angles of 0, cycle 0 and shift 0.
TEST(ViewLink, ReadsEveryNameInAnyOrderWithDefaultsAndWritesItBack) {
  const struct {
    const char* text;
    uint32_t seed;
    int16_t granularity;
    const char* palette;
    std::array<int16_t, 3> angles;
    int8_t cycle;
    // The written form has one fixed order, whatever order was read: seed, g, palette, view,
    // cycle, then shift if it is not 0. It also has one spelling, so "my+maps%5cgrey" comes back
    // as "my%20maps%5Cgrey".
    const char* written;  // nullptr: the text itself
    // Stands last with a default, so that rows without a shift can end before it.
    uint8_t shift = 0;
  } cases[] = {
      {"seed=11&g=30&palette=VOLCANO&view=33,0,11&cycle=2",
       11,
       30,
       "VOLCANO",
       {33, 0, 11},
       2,
       nullptr},
      {"cycle=-128&view=359,0,1&palette=KOR-GOR&g=32767&seed=4294967295",
       4294967295u,
       32767,
       "KOR-GOR",
       {359, 0, 1},
       -128,
       "seed=4294967295&g=32767&palette=KOR-GOR&view=359,0,1&cycle=-128"},
      {"seed=0&g=0",
       0,
       0,
       "VOLCANO",
       {0, 0, 0},
       0,
       "seed=0&g=0&palette=VOLCANO&view=0,0,0&cycle=0"},
      // A whole address, a fragment, empty items; "%" and "+" as forms have them.
      {"http://127.0.0.1:8000/?seed=5&&g=7&palette=my+maps%5cgrey&#frag",
       5,
       7,
       "my maps\\grey",
       {0, 0, 0},
       0,
       "seed=5&g=7&palette=my%20maps%5Cgrey&view=0,0,0&cycle=0"},
      // The colours' shift, written only when they are turned.
      {"shift=254&seed=9&g=1&cycle=3",
       9,
       1,
       "VOLCANO",
       {0, 0, 0},
       3,
       "seed=9&g=1&palette=VOLCANO&view=0,0,0&cycle=3&shift=254",
       254},
      {"seed=9&g=1&shift=0",
       9,
       1,
       "VOLCANO",
       {0, 0, 0},
       0,
       "seed=9&g=1&palette=VOLCANO&view=0,0,0&cycle=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ViewLink link;
    std::string error;
    // ASSERT stops the test here, as the fields of a view that was not read would only add
    // misleading failures.
    ASSERT_TRUE(ParseViewLink(c.text, link, error)) << error;
    EXPECT_EQ(link.seed, c.seed);
    EXPECT_EQ(link.granularity, c.granularity);
    EXPECT_EQ(link.palette, c.palette);
    EXPECT_EQ(link.angles, c.angles);
    EXPECT_EQ(link.cycle, c.cycle);
    EXPECT_EQ(link.shift, c.shift);
    const std::string written = FormatViewLink(link);
    EXPECT_EQ(written, c.written ? c.written : c.text);
    // Reading the written text and writing it again must change nothing, which shows that the
    // first writing lost nothing it would itself write.
    ViewLink again;
    ASSERT_TRUE(ParseViewLink(written, again, error)) << error;
    EXPECT_EQ(FormatViewLink(again), written);
  }
}

TEST(ViewLink, AnyPaletteAnswerSurvivesTheRoundTrip) {
  ViewLink link;
  // Holds the characters that mean something in a link: a bare & would end the item, # would start
  // a fragment, + would be read as a space and % would start an escape. The byte E9 is written as
  // the single escape %E9, not as two UTF-8 bytes, while ~._- stay as they are.
  link.palette = "my maps\\grey\xE9&=%+?#~._-";
  const std::string written = FormatViewLink(link);
  EXPECT_EQ(written,
            "seed=0&g=0&palette=my%20maps%5Cgrey%E9%26%3D%25%2B%3F%23~._-&view=0,0,0&cycle=0");
  ViewLink read;
  std::string error;
  ASSERT_TRUE(ParseViewLink(written, read, error)) << error;
  // Compares the name itself, byte for byte, since equal written texts alone would not show that
  // the escapes were undone.
  EXPECT_EQ(read.palette, link.palette);
}

TEST(ViewLink, RefusesWhatNamesNoViewAndSaysWhy) {
  // Many rows stand one past a limit: 4294967296 for the seed, 32768 for g, 360 for an angle, 128
  // for the cycle and 255 for the shift. A repeated name is refused even when both values agree,
  // as with shift=1 twice.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "the view needs seed= (as in seed=11&g=30&palette=VOLCANO&view=33,0,11&cycle=2)"},
      {"seed=1", "the view needs g= (as in seed=11&g=30&palette=VOLCANO&view=33,0,11&cycle=2)"},
      {"seed=1&g", "\"g\" has no value (name=value)"},
      {"seed=1&g=3&seed=2", "seed is given twice"},
      {"seed=1&g=3&zoom=2", "unknown name \"zoom\" (known: seed, g, palette, view, cycle, shift)"},
      {"seed=4294967296&g=3", "seed \"4294967296\" is not a whole number in 0..4294967295"},
      {"seed=-1&g=3", "seed \"-1\" is not a whole number in 0..4294967295"},
      {"seed=0x10&g=3", "seed \"0x10\" is not a whole number in 0..4294967295"},
      {"seed=1&g=-3", "g (the granularity) \"-3\" is not a whole number in 0..32767"},
      {"seed=1&g=32768", "g (the granularity) \"32768\" is not a whole number in 0..32767"},
      {"seed=1&g=", "g (the granularity) \"\" is not a whole number in 0..32767"},
      {"seed=1&g=3&view=1,2", "view \"1,2\" is not three angles 0..359 (a,b,c)"},
      {"seed=1&g=3&view=1,2,3,4", "view \"1,2,3,4\" is not three angles 0..359 (a,b,c)"},
      {"seed=1&g=3&view=1,360,3", "view \"1,360,3\" is not three angles 0..359 (a,b,c)"},
      {"seed=1&g=3&view=1,,3", "view \"1,,3\" is not three angles 0..359 (a,b,c)"},
      {"seed=1&g=3&cycle=128", "cycle \"128\" is not a whole number in -128..127"},
      {"seed=1&g=3&cycle=--1", "cycle \"--1\" is not a whole number in -128..127"},
      {"seed=1&g=3&shift=255", "shift \"255\" is not a whole number in 0..254"},
      {"seed=1&g=3&shift=-1", "shift \"-1\" is not a whole number in 0..254"},
      {"seed=1&g=3&shift=1&shift=1", "shift is given twice"},
      {"seed=1&g=3&palette=", "palette \"\" is not a name of 1 to 126 characters"},
      {"seed=1&g=3&palette=A%4", "palette \"A%4\" has a % not followed by two hex digits"},
      {"seed=1&g=3&palette=A%zz", "palette \"A%zz\" has a % not followed by two hex digits"},
      {"seed=1&g=3&palette=A%0A", "palette \"A%0A\" holds a control character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ViewLink link;
    // A mark that no row's text contains. Several rows begin with a good seed=1 before the faulty
    // item, so a parser that stored values as it went would overwrite the 77.
    link.seed = 77;
    std::string error;
    EXPECT_FALSE(ParseViewLink(c.text, link, error));
    // The whole message is compared, so a change of its wording, or of the example in it, has to
    // be made here too.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(link.seed, 77u) << "a refused text leaves the view as it was";
  }
  ViewLink link;
  std::string error;
  // 127 characters, one more than a palette name may have. Only the end of the message is checked,
  // which spares writing out the long name that it quotes.
  EXPECT_FALSE(ParseViewLink("seed=1&g=3&palette=" + std::string(127, 'A'), link, error));
  EXPECT_TRUE(error.ends_with("is not a name of 1 to 126 characters")) << error;
}

}  // namespace
}  // namespace fl
