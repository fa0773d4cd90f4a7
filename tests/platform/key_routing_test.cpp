// Keys from the keyboard and from the key script, as the program reads them.
#include "platform/key_routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/lifecycle.h"
#include "support/key_scripts.h"

namespace fl {
namespace {

using test::ParsedScript;

// An extended key takes two reads: first 0, then the scan code 72.
constexpr Keystroke kUp{0, 72};

// Drains what is due now without moving the script's time, so keys behind a {wait} stay in the
// script. An extended key adds two entries to the result.
std::vector<int> ReadAll(KeyRouter& keys) {
  std::vector<int> codes;
  while (keys.Available()) {
    Keystroke next{};
    EXPECT_TRUE(keys.Peek(next));
    const uint8_t code = keys.Read();
    EXPECT_EQ(code, next.code) << "Peek shows what Read takes";
    codes.push_back(code);
  }
  return codes;
}

class KeyRouterTest : public ::testing::Test {
 protected:
  // Stop requests belong to no single router, so they are cleared on both sides of each test to
  // keep one from reaching the next.
  void SetUp() override { ResetStopRequests(); }
  void TearDown() override { ResetStopRequests(); }
};

TEST_F(KeyRouterTest, ScriptKeysComeFirstAndAnExtendedKeyStaysWhole) {
  {
    KeyRouter keys(ParsedScript("{up}"), false);
    keys.Type({'x', 0});
    // Both keys are ready, and the script's goes first with its two codes together.
    EXPECT_EQ(ReadAll(keys), (std::vector<int>{0, 72, 'x'}));
  }
  {
    // A script key arriving between a typed key's 0 and its scan code waits
    // for the scan code.
    KeyRouter keys(ParsedScript("{wait 100}a"), false);
    keys.Type(kUp);
    // Reading the 0 commits the router to the typed Up, so the script's 'a', due after the next
    // line, has to wait for 72.
    EXPECT_EQ(keys.Read(), 0);
    keys.Advance(100);
    Keystroke next{};
    ASSERT_TRUE(keys.Peek(next));
    EXPECT_EQ(next.code, 72);
    EXPECT_EQ(ReadAll(keys), (std::vector<int>{72, 'a'}));
  }
  {
    // And the other way round.
    KeyRouter keys(ParsedScript("{up}"), false);
    EXPECT_EQ(keys.Read(), 0);
    keys.Type({'x', 0});
    EXPECT_EQ(ReadAll(keys), (std::vector<int>{72, 'x'}));
  }
}

TEST_F(KeyRouterTest, TypedKeysFillThePcBufferButScriptKeysAreNeverDropped) {
  // All 40 script keys are due at once, far more than the typed buffer holds, and they must not
  // use up its room.
  KeyRouter keys(ParsedScript(std::string(40, 's')), false);
  for (size_t i = 0; i < kTypedKeyCapacity; ++i) EXPECT_TRUE(keys.Type({'t', 0}));
  EXPECT_FALSE(keys.Type({'u', 0})) << "the 16th key is dropped";
  const std::vector<int> codes = ReadAll(keys);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 's'), 40);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 't'), 15);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 'u'), 0);
}

TEST_F(KeyRouterTest, DroppingTypedKeysLeavesTheScriptsAndTakesAHalfReadKey) {
  KeyRouter keys(ParsedScript("{wait 10}s"), false);
  keys.Type(kUp);
  keys.Type({'t', 0});
  EXPECT_EQ(keys.Read(), 0);
  // If the second half of the Up survived this, the next Read would return 72 as though it were a
  // plain character.
  keys.DropTyped();
  EXPECT_FALSE(keys.Available()) << "the scan code of the Up whose 0 was read is gone too";
  keys.Advance(10);
  keys.Type({'u', 0});
  EXPECT_EQ(ReadAll(keys), (std::vector<int>{'s', 'u'}));
}

TEST_F(KeyRouterTest, ConsoleTakesOnlyTypedKeys) {
  KeyRouter keys(ParsedScript("s"), false);
  // The script's 's' is ready, yet -1 says that no key was typed; the last check shows that it was
  // not consumed either.
  EXPECT_EQ(keys.TakeTyped(), -1);
  keys.Type({0xE9, 0});
  // Codes come back as 0 to 255, so a character above 127 can't be confused with the -1 for no
  // key.
  EXPECT_EQ(keys.TakeTyped(), 0xE9);
  EXPECT_EQ(keys.TakeTyped(), -1);
  EXPECT_EQ(ReadAll(keys), std::vector<int>{'s'});
}

TEST_F(KeyRouterTest, AskedForPicturesComeWithTheNextKeyPollOnly) {
  KeyRouter keys(ParsedScript("{snap}{wait 1000}"), false);
  keys.AskForScreenshot();
  keys.AskForScreenshot();
  keys.AskForMeshes();
  // Requests add up until a poll, which hands them all over and clears them. The script's {snap}
  // is counted apart from the two screenshots asked for, and the mesh request goes to
  // windowMeshes, not meshes.
  const PicturesDue first = keys.BeginKeyPoll(0);
  EXPECT_EQ(first.screenSnaps, 1);
  EXPECT_EQ(first.screenshots, 2);
  EXPECT_EQ(first.windowMeshes, 1);
  EXPECT_EQ(first.meshes, 0);
  EXPECT_FALSE(keys.BeginKeyPoll(1).Any());
}

TEST_F(KeyRouterTest, UsedUpScriptEndsARunWithoutAKeyboardOnly) {
  for (const bool endWhenUsedUp : {true, false}) {
    KeyRouter keys(ParsedScript("a"), endWhenUsedUp);
    EXPECT_EQ(keys.Read(), 'a');
    bool ended = false;
    try {
      // The exit comes from the poll and not from Read, so the script's last key is still
      // delivered before the run ends.
      keys.BeginKeyPoll(0);
    } catch (const ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.code, 0);
    }
    EXPECT_EQ(ended, endWhenUsedUp);
  }
}

}  // namespace
}  // namespace fl
