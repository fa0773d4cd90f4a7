/*
 * Plays short scripts through ScriptPlayer into a bounded KeyBuffer, with the time passed in as
 * plain milliseconds, so nothing waits on a real clock. Advance moves due keys into the buffer,
 * and BeginKeyPoll reports pictures and model files once the keys before them are read. A stop
 * comes out of a poll or a key check as a thrown ProgramExit.
 */
#include "scripts/script_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/lifecycle.h"

namespace fl {
namespace {

KeyScript Script(const std::string& text) {
  KeyScript script;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, script, error)) << error;
  return script;
}

// An empty result means the poll returned normally.
std::optional<ProgramExit> PollEnds(ScriptPlayer& player, uint64_t nowMs, KeyBuffer& keys) {
  try {
    player.BeginKeyPoll(nowMs, keys);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

TEST(ScriptPlayer, KeysThatFindTheBufferFullWaitInTheScript) {
  KeyBuffer keys(2);
  ScriptPlayer player(Script("abcd{wait 5}e"));
  player.Advance(0, keys);
  EXPECT_FALSE(keys.Push({'z', 0})) << "the bounded buffer is full";
  std::string got;
  // One key is read per millisecond: a to d at 0 to 3, then e once its wait is over at 5. The
  // refused z must not turn up among them.
  for (uint64_t ms = 0; ms < 10; ++ms) {
    player.Advance(ms, keys);
    if (keys.Available()) got += static_cast<char>(keys.Read());
  }
  EXPECT_EQ(got, "abcde");
}

TEST(ScriptPlayer, ModelFilesFallDueAsPicturesDoAndHoldBackABreakBehindThem) {
  // Stop requests live outside the player, so they are cleared here and again at the end to keep
  // them out of other tests.
  ResetStopRequests();
  KeyBuffer keys(15);
  ScriptPlayer player(Script("a{mesh}{mesh}{brk}b"));
  player.Advance(0, keys);
  EXPECT_EQ(player.BeginKeyPoll(0, keys).meshes, 0)
      << "not before the key in front of them is read";
  keys.Read();
  const PicturesDue events = player.BeginKeyPoll(0, keys);
  EXPECT_EQ(events.meshes, 2);
  EXPECT_TRUE(events.Any());
  try {
    player.BeforeKeyCheck();
    ADD_FAILURE() << "the break after them ends the run before the next key";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 255);
  }
  ResetStopRequests();
}

TEST(ScriptPlayer, RunGoesOnAfterTheScriptWhenAskedTo) {
  ResetStopRequests();
  KeyBuffer keys(15);
  ScriptPlayer player(Script("a{snap}"), false);
  player.Advance(0, keys);
  keys.Read();
  EXPECT_EQ(player.BeginKeyPoll(0, keys).screenSnaps, 1);
  for (uint64_t ms = 1; ms < 100; ++ms) ASSERT_FALSE(PollEnds(player, ms, keys));
  EXPECT_TRUE(player.Finished(100));
  // Stops from elsewhere (a closed window) are still honoured.
  RequestQuit();
  const auto exit = PollEnds(player, 100, keys);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 0);
  EXPECT_TRUE(exit->restoreTextMode);
}

}  // namespace
}  // namespace fl
