/*
 * Checks how DOS-style names lead to host files: backslashes and letter case are resolved against
 * real folders, unsuitable files are refused, and names under MAPS may also be found in data
 * folders. The tests that open files run in a scratch folder made the current directory, with the
 * data folders switched off until a test sets its own. The list of data folders is then checked
 * separately, first as a function of given paths and then as the environment variable switches it.
 * Current directory, search list and environment belong to the whole process, so each is put back
 * afterwards.
 */
#include "files/dos_paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace fl {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's inside templ itself, so dir_ can take the name only after the call.
  // With an empty search list, an installed copy of the maps cannot satisfy a test by chance.
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "fl_files_XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    oldCwd_ = fs::current_path();
    fs::current_path(dir_);
    SetDataSearchDirs({});
  }
  // The current directory is moved back first, so that the process does not stand in a folder
  // being deleted.
  void TearDown() override {
    fs::current_path(oldCwd_);
    SetDataSearchDirs(DefaultDataSearchDirs());
    fs::remove_all(dir_);
  }

  static void Write(const fs::path& path, const std::string& contents) {
    // A bare name such as "P.MAP" has an empty parent path, which is replaced by the current
    // folder. The stream would not create missing folders itself.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }
  // The whole file, or "<none>" when it did not open.
  static std::string Contents(std::string_view dosPath) {
    std::FILE* f = OpenDosFile(dosPath);
    if (f == nullptr) return "<none>";
    std::string text;
    // c is an int so that a byte of 255 stays distinct from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }

  fs::path dir_, oldCwd_;
};

TEST_F(FilesTest, ResolvesEachPartWithoutRegardToCase) {
  Write("maps/volcano.map", "volcano");
  Write("my pal.map", "blank");
  Write("\xC3\xA9.map", "e-acute");
  fs::create_directory("sub");
  struct Case {
    std::string dos, host, contents;
  };
  // The host path is given even when nothing is there: parts that exist take their real spelling,
  // the others stay as typed, so MAPS\NONE.MAP becomes maps/NONE.MAP. Doubled separators merge,
  // while "." and ".." are kept. The blank at the end of "MAPS " counts, so it does not name the
  // folder.
  const Case cases[] = {
      {"MAPS\\VOLCANO.MAP", "maps/volcano.map", "volcano"},
      {"maps/Volcano.Map", "maps/volcano.map", "volcano"},
      {"MAPS\\\\VOLCANO.MAP", "maps/volcano.map", "volcano"},
      {"SUB\\..\\MAPS\\VOLCANO.MAP", "sub/../maps/volcano.map", "volcano"},
      {".\\Maps\\volcano.MAP", "./maps/volcano.map", "volcano"},
      {"MY PAL.MAP", "my pal.map", "blank"},
      {"\xC3\xA9.MAP", "\xC3\xA9.map", "e-acute"},
      // Only ASCII letters fold: the upper-case e-acute is another name.
      {"\xC3\x89.MAP", "\xC3\x89.MAP", "<none>"},
      {"MAPS\\NONE.MAP", "maps/NONE.MAP", "<none>"},
      {"NODIR\\X.MAP", "NODIR/X.MAP", "<none>"},
      {"MAPS ", "MAPS ", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(ResolveDosPath(c.dos), c.host);
    EXPECT_EQ(Contents(c.dos), c.contents);
  }
  // Forward slashes and a leading root work too, and case is still ignored in the parts below the
  // scratch folder.
  const std::string absolute = (dir_ / "MAPS" / "VOLCANO.MAP").string();
  EXPECT_EQ(ResolveDosPath(absolute), (dir_ / "maps" / "volcano.map").string());
  EXPECT_EQ(Contents(absolute), "volcano");
}

// "A.Map" matches none of the three files exactly, so the first in byte order wins. Capitals sort
// before small letters, giving A.MAP, a.MAP, a.map. The test needs a file system that tells case
// apart.
TEST_F(FilesTest, PrefersTheExactNameThenTheFirstInByteOrder) {
  Write("dup/a.map", "lower");
  Write("dup/a.MAP", "mixed");
  Write("dup/A.MAP", "upper");
  const std::pair<const char*, const char*> cases[] = {{"dup\\a.map", "lower"},
                                                       {"dup\\a.MAP", "mixed"},
                                                       {"dup\\A.MAP", "upper"},
                                                       {"DUP\\A.Map", "upper"}};
  for (const auto& [dos, contents] : cases) {
    SCOPED_TRACE(dos);
    EXPECT_EQ(Contents(dos), contents);
  }
}

TEST_F(FilesTest, RefusesWhatIsNotARegularFile) {
  fs::create_directory("dir");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_symlink("loop2", "loop1");
  fs::create_symlink("loop1", "loop2");
  fs::create_symlink("self", "self");
  fs::create_symlink("nowhere", "dangling");
  Write("real.map", "real");
  fs::create_symlink("real.map", "link.map");

  // The last name has its length given, 10, so that the zero byte and the x after it are kept.
  // Read as a C string it would end at "real.map", a file that does exist.
  const std::string refused[] = {
      "dir",  "DIR",      "fifo", "/dev/null", "loop1",
      "self", "dangling", "",     "\\",        std::string("real.map\0x", 10)};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    // Run aside, so an open that blocks shows up as a failure, not a hang.
    auto opening = std::async(std::launch::async, [&] { return OpenDosFile(name); });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "open blocked";
      // A reader blocked on the fifo goes on once a writer opens it. O_NONBLOCK makes this open
      // fail at once if no reader is waiting. Without the release, get() would wait for ever, as
      // would the destructor of a future from std::async.
      const int writer = open("fifo", O_WRONLY | O_NONBLOCK);  // lets it go
      std::FILE* f = opening.get();
      if (f != nullptr) std::fclose(f);
      if (writer >= 0) close(writer);
      continue;
    }
    std::FILE* f = opening.get();
    EXPECT_EQ(f, nullptr);
    if (f != nullptr) std::fclose(f);
  }
  // A link is not refused as such: this one leads to a regular file.
  EXPECT_EQ(Contents("LINK.MAP"), "real");
}

TEST_F(FilesTest, OpenedFileBlocksAndClosesOnExec) {
  Write("P.MAP", "x");
  std::FILE* f = OpenDosFile("P.MAP");
  ASSERT_NE(f, nullptr);
  // Reads through the returned stream must wait for data in the usual way. The second check, on
  // the descriptor's own flags, keeps the file from being passed on to a program started with
  // exec.
  EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
  std::fclose(f);
}

TEST_F(FilesTest, MapsFallBackToTheDataFolders) {
  Write("data1/MAPS/ONE.MAP", "one-1");
  Write("data1/MAPS/BOTH.MAP", "both-1");
  Write("data1/MAPS/LOCAL.MAP", "local-1");
  Write("data1/MAPS/DIRNAME.MAP", "dirname-1");
  Write("data1/OTHER/X.MAP", "other-1");
  Write("data2/maps/two.map", "two-2");
  Write("data2/MAPS/BOTH.MAP", "both-2");
  Write("MAPS/LOCAL.MAP", "local");
  // A folder with the wanted name does not end the search, so DIRNAME.MAP comes from data1.
  fs::create_directories("MAPS/DIRNAME.MAP");
  SetDataSearchDirs({(dir_ / "data1").string(), (dir_ / "data2").string()});

  // The current directory comes first, then the data folders in their order: LOCAL is the local
  // file and BOTH is that of data1. Only relative names under MAPS fall back, so OTHER\X.MAP and
  // the rooted \MAPS\ONE.MAP are not found although data1 has such files.
  const std::pair<const char*, const char*> cases[] = {
      {"MAPS\\ONE.MAP", "one-1"},         {"maps\\TWO.MAP", "two-2"},
      {"MAPS\\BOTH.MAP", "both-1"},       {"MAPS\\LOCAL.MAP", "local"},
      {"MAPS\\DIRNAME.MAP", "dirname-1"}, {"OTHER\\X.MAP", "<none>"},
      {"MAPS\\NONE.MAP", "<none>"},       {"\\MAPS\\ONE.MAP", "<none>"},
  };
  for (const auto& [dos, contents] : cases) {
    SCOPED_TRACE(dos);
    EXPECT_EQ(Contents(dos), contents);
  }
  // Relative data folders are taken from the current directory too.
  SetDataSearchDirs({"data2"});
  // data1 is no longer listed, so the copy it hid before is now found.
  EXPECT_EQ(Contents("MAPS\\BOTH.MAP"), "both-2");
  SetDataSearchDirs({});
  EXPECT_EQ(Contents("MAPS\\ONE.MAP"), "<none>");
}

TEST(DataSearchDirsTest, BesideTheProgramThenTheConfiguredPrefixThenTheProgramFolder) {
  const struct {
    const char* what;
    const char* executable;
    const char* installed;
    std::vector<std::string> dirs;
  } cases[] = {
      {"an install moved to another prefix",
       "/opt/fl/bin/fractal-landscape",
       "/usr/local/share/fractal-landscape",
       {"/opt/fl/share/fractal-landscape", "/usr/local/share/fractal-landscape", "/opt/fl/bin"}},
      {"installed where it was configured",
       "/usr/local/bin/fractal-landscape",
       "/usr/local/share/fractal-landscape",
       {"/usr/local/share/fractal-landscape", "/usr/local/bin"}},
      {"the build tree",
       "/src/build/fractal-landscape",
       "/usr/local/share/fractal-landscape",
       {"/src/share/fractal-landscape", "/usr/local/share/fractal-landscape", "/src/build"}},
      {"a program in the root folder",
       "/fractal-landscape",
       "/usr/share/fractal-landscape",
       {"/share/fractal-landscape", "/usr/share/fractal-landscape", "/"}},
      {"no program path known",
       "",
       "/usr/share/fractal-landscape",
       {"/usr/share/fractal-landscape"}},
      {"no configured folder",
       "/opt/fl/bin/fractal-landscape",
       "",
       {"/opt/fl/share/fractal-landscape", "/opt/fl/bin"}},
  };
  for (const auto& c : cases) {
    // An empty argument adds no folder, and a folder that would come twice is listed once: for
    // /usr/local/bin the share folder beside the program is the configured one. The parent of the
    // root is the root itself, which gives /share. With the last argument true the list is empty
    // whatever the paths.
    EXPECT_EQ(DataSearchDirs(c.executable, c.installed, false), c.dirs) << c.what;
    EXPECT_EQ(DataSearchDirs(c.executable, c.installed, true), std::vector<std::string>{})
        << c.what;
  }
}

TEST(DataSearchDirsTest, TheEnvironmentSwitchTurnsTheSearchOff) {
  const char* saved = std::getenv(kNoDataDirsVariable);
  // Copied because the setenv calls below may invalidate the pointer from getenv.
  const std::string keep = saved != nullptr ? saved : "";
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  for (const char* value : {"1", "yes"}) {
    setenv(kNoDataDirsVariable, value, 1);
    EXPECT_EQ(DefaultDataSearchDirs(), std::vector<std::string>{}) << value;
  }
  // An empty value and "0" leave the search on, just as if the variable were not set.
  for (const char* value : {"", "0"}) {
    setenv(kNoDataDirsVariable, value, 1);
    const std::vector<std::string> dirs = DefaultDataSearchDirs();
    // Fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(dirs.empty()) << value;
    EXPECT_EQ(dirs.front(),
              (exe.parent_path().parent_path() / "share" / "fractal-landscape").string())
        << value;
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), FL_DATADIR), dirs.end()) << value;
  }
  // A variable that was unset is removed again, not left behind as an empty one.
  if (saved != nullptr) {
    setenv(kNoDataDirsVariable, keep.c_str(), 1);
  } else {
    unsetenv(kNoDataDirsVariable);
  }
}

}  // namespace
}  // namespace fl
