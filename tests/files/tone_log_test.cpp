/*
 * Runs the tone log against real files and compares the text it leaves. The fixture gives each
 * test a folder of its own and removes it afterwards. New lines are looked for only once the log
 * is closed or destroyed, because until then a reader still sees the previous file. Errors come
 * back through Open and Close, and through Failure while logging goes on.
 */
#include "files/tone_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/limited_folders.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ToneLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run at once out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("tone_log_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ToneLogTest, OneLinePerCallWithTheClockRoundedDown) {
  const fs::path path = dir_ / "tones.log";
  {
    ToneLog log;
    std::string error;
    ASSERT_TRUE(log.Open(path.string(), error)) << error;
    log.Tone(0.0, 440);
    log.Tone(14.99999, 220);
    log.Silence(15.0);
    log.Silence(15.0);  // every call, also when already silent
    // A time below zero is logged as 0, not as a wrapped unsigned number.
    log.Silence(-3.0);
    log.ToneAtMs(3600123, 825);
    // The greatest 64-bit value must come out with all its 20 digits.
    log.SilenceAtMs(18446744073709551615u);
    log.Tone(1.0, 65535);
    // Lines reach the file when the log goes away.
  }
  EXPECT_EQ(ReadFile(path),
            "0 tone 440\n14 tone 220\n15 silence\n15 silence\n0 silence\n3600123 tone 825\n"
            "18446744073709551615 silence\n1 tone 65535\n");
}

TEST_F(ToneLogTest, OpenReplacesAnOldLogAndCloseFlushes) {
  const fs::path path = dir_ / "tones.log";
  std::ofstream(path) << "old contents\n";
  ToneLog log;
  std::string error;
  ASSERT_TRUE(log.Open(path.string(), error)) << error;
  for (int i = 0; i < 50000; ++i) log.ToneAtMs(static_cast<uint64_t>(i), 440);
  EXPECT_EQ(ReadFile(path), "old contents\n") << "the old log stands until the new one is whole";
  EXPECT_TRUE(log.Close(error)) << error;
  EXPECT_FALSE(log.IsOpen());
  const std::string text = ReadFile(path);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("0 tone 440\n1 tone 440\n", 0), 0u);
  EXPECT_NE(text.find("\n49999 tone 440\n"), std::string::npos);
  EXPECT_EQ(text.find("old"), std::string::npos);
  // Calls after Close are ignored.
  log.Silence(1.0);
  EXPECT_EQ(ReadFile(path), text);
}

TEST_F(ToneLogTest, AFileThatCannotBeCreatedIsNamedWithItsFolder) {
  ToneLog log;
  std::string error;
  EXPECT_FALSE(log.Open((dir_ / "missing" / "tones.log").string(), error));
  EXPECT_EQ(error, "cannot write tones.log in " + (dir_ / "missing").string() +
                       ": No such file or directory");
  EXPECT_FALSE(log.IsOpen());
  log.Tone(1.0, 440);  // harmless when not open
}

TEST_F(ToneLogTest, AWriteThatFailsIsToldOnceMetAndAgainOnCloseLeavingNoFile) {
  const test::FullFolder full(dir_ / "full", /*filled=*/true);
  if (!full.made()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  struct Case {
    int lines;         // more than the buffer holds: the failure is met while logging
    bool metOnTheWay;  // else the flush on Close meets it
  };
  for (const Case c : {Case{20000, true}, Case{10, false}}) {
    SCOPED_TRACE(c.lines);
    const fs::path path = dir_ / "full" / "tones.log";
    ToneLog log;
    std::string error;
    ASSERT_TRUE(log.Open(path.string(), error)) << error;
    // The shift makes long lines: 1 << 40 is 1099511627776, so that line takes 22 bytes. Ten lines
    // come to 208 bytes and wait in the buffer until Close; 20000 come to over 400000 and overflow
    // it on the way.
    for (int i = 0; i < c.lines; ++i) log.SilenceAtMs(static_cast<uint64_t>(i) << 40);
    EXPECT_EQ(log.Failure().empty(), !c.metOnTheWay) << log.Failure();
    EXPECT_FALSE(log.Close(error));
    EXPECT_EQ(error, "cannot write tones.log in " + (dir_ / "full").string() +
                         ": No space left on device");
    // The filler that takes up the space is the only entry allowed, so a partial or temporary log
    // would show here.
    for (const auto& e : fs::directory_iterator(dir_ / "full"))
      EXPECT_EQ(e.path().filename(), ".filler") << "nothing is left of the log";
  }
}

}  // namespace
}  // namespace fl
