// The window's remembered size, place and full screen: the file's form, what
// is refused, and where it lives.
#include "platform/window_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/run_binary.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope, or unsets it (nullptr).
class ScopedEnv {
 public:
  // Copies the old value before changing the variable, since the pointer from getenv may not
  // survive setenv. The name is kept only as a pointer, so it must outlive the object; the tests
  // pass literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means the variable was unset, which is put back as unset and not as an empty
    // string.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WindowMemory, TheFileReadsBackWhatWasWrittenAndNothingElse) {
  // The last place holds both ends of the 16-bit range and a height of 1, the smallest size
  // accepted, as the zero width below is refused.
  for (const WindowPlace& p :
       {WindowPlace{160, 152, 960, 720, false}, WindowPlace{-40, 0, 320, 240, true, Scaling::Whole},
        WindowPlace{-32768, 32767, 32767, 1, false}}) {
    const std::string text = FormatWindowPlace(p);
    EXPECT_EQ(ParseWindowPlace(text), p) << text;
  }
  EXPECT_EQ(FormatWindowPlace({1, 2, 3, 4, true}), "window 1 2 3 4 1 sharp\n");
  EXPECT_EQ(FormatWindowPlace({1, 2, 3, 4, false, Scaling::Whole}), "window 1 2 3 4 0 whole\n");
  // As runs before the scaling wrote it.
  EXPECT_EQ(ParseWindowPlace("window 1 2 3 4 0\n"), (WindowPlace{1, 2, 3, 4, false}));
  // Mostly a valid line with one thing broken: a flag of 2, a zero width, a negative height, 99999
  // past 16 bits, a doubled space or a second newline.
  for (const char* bad :
       {"", "window", "window 1 2 3 4", "window 1 2 3 4 2", "window 1 2 0 4 0", "window 1 2 3 -4 0",
        "window 1 2 3 4 0 5", "window 1 2 3 4 0\n\n", "window 1 2 99999 4 0",
        "window 99999 2 3 4 0", "window 1 2 3x 4 0", "windows 1 2 3 4 0",
        "window 1 2 3 4 0 trailing", "window 1 2 3 4 0 sharp whole", "window 1 2 3 4 0 sharp\n\n",
        "window 1 2 3 4 0  sharp", "\x01\x02\xFF", "window 1 2 3 4 1e9"}) {
    EXPECT_EQ(ParseWindowPlace(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(ParseWindowPlace("window 1 2 3 4 0" + std::string(300, ' ')), std::nullopt);
}

TEST(WindowMemory, LivesInTheConfigFolderOfTheEnvironment) {
  // An empty or relative XDG_CONFIG_HOME counts as unset and falls back to HOME; with no absolute
  // HOME either, the path is empty.
  const struct {
    const char* config;
    const char* home;
    const char* path;
  } cases[] = {
      {"/tmp/cfg", "/home/u", "/tmp/cfg/fractal-landscape/window"},
      {nullptr, "/home/u", "/home/u/.config/fractal-landscape/window"},
      {"", "/home/u", "/home/u/.config/fractal-landscape/window"},
      {"relative", "/home/u", "/home/u/.config/fractal-landscape/window"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const auto& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(WindowPlacePath(), c.path) << (c.config ? c.config : "(unset)");
  }
}

TEST(WindowMemory, SavedOnceLoadedEveryRunAndABadFileIsIgnored) {
  test::TempDir dir;
  // The test never creates this subfolder, so the first save has to make it.
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").c_str());
  EXPECT_EQ(LoadWindowPlace(), std::nullopt) << "nothing saved yet";
  std::string error;
  const WindowPlace place{10, 20, 800, 600, true};
  ASSERT_TRUE(SaveWindowPlace(place, error)) << error;
  EXPECT_EQ(LoadWindowPlace(), place);
  test::WriteFile(WindowPlacePath(), "garbage\n");
  EXPECT_EQ(LoadWindowPlace(), std::nullopt);
  // The file has to go first, because create_directory cannot replace it.
  fs::remove(WindowPlacePath());
  fs::create_directory(WindowPlacePath());  // not a file at all
  EXPECT_EQ(LoadWindowPlace(), std::nullopt);
  EXPECT_FALSE(SaveWindowPlace(place, error));
  EXPECT_NE(error, "");
  // A file where the folder should be.
  ScopedEnv blocked("XDG_CONFIG_HOME", "/dev/null");
  // /dev/null is a device, so no folder can be made beneath it. At the end blocked is destroyed
  // before config, so the variable steps back through the temporary folder to its original value.
  EXPECT_FALSE(SaveWindowPlace(place, error));
  EXPECT_NE(error.find("/dev/null"), std::string::npos) << error;
}

}  // namespace
}  // namespace fl
