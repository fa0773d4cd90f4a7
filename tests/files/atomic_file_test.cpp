// Output files appear whole or not at all, at the end of a name's links,
// and never inside something that is not a regular file.
#include "files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Sorted because a directory iterator gives its entries in no set order. The tests compare whole
// lists, so any leftover file, whatever its name, makes them fail.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs one atomic write whose writer can be told to fail. The result and the error text are handed
// back just as WriteFileAtomically gives them.
bool WriteNew(const fs::path& path, std::string& error, bool succeed = true) {
  return WriteFileAtomically(
      path.string(),
      [succeed](std::FILE* file, std::string& reason) {
        // Written before the failure is reported, so that a failing writer has already put out
        // "new " and a half-written file exists to be kept from the target.
        std::fputs("new ", file);
        if (!succeed) {
          reason = "the encoder gave up";
          return false;
        }
        std::fputs("contents", file);
        return true;
      },
      error);
}

TEST(AtomicFileTest, ReplacesTheTargetOnlyWhenTheWholeFileWasWritten) {
  const struct {
    const char* name;
    bool writerSucceeds;
    std::string after;  // the target's contents afterwards
  } cases[] = {
      {"written whole", true, "new contents"},
      {"the writer fails half way", false, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path target = dir / "out.bin";
    test::WriteFile(target, "old");
    // Set explicitly, so the check after the write compares with a known mode and not with
    // whatever the umask gave.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    std::string error;
    // A writer that returns false makes the whole write return false, so the expected result is
    // the writer's own.
    EXPECT_EQ(WriteNew(target, error, c.writerSucceeds), c.writerSucceeds);
    EXPECT_EQ(test::ReadFile(target), c.after);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.bin"})
        << "no temporary file is left";
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << "the file keeps who may read it";
    if (!c.writerSucceeds) {
      // The writer's reason comes last, after the name and the folder of the target.
      EXPECT_EQ(error, "cannot write out.bin in " + dir.path().string() + ": the encoder gave up");
    }
  }
}

// A link stays a link, and the file it ends at is written, beside which
// the temporary file lay; a link to something else than a file is refused.
TEST(AtomicFileTest, ALinkIsFollowedToAFileAndRefusedToAnythingElse) {
  const struct {
    const char* name;
    // A relative target is resolved from the folder that holds the link. In the second row out.bin
    // leads to second, which leads to kept/mine.bin.
    const char* linksTo;  // relative to the folder of the link
    const char* written;  // the file that receives the contents, or "" when refused
    const char* reason;
  } cases[] = {
      {"a file of the user's", "kept/mine.bin", "kept/mine.bin", ""},
      {"a link to a link to a file", "second", "kept/mine.bin", ""},
      {"a file not there yet", "kept/new.bin", "kept/new.bin", ""},
      {"a device", "/dev/null", "", "it links to /dev/null, a device, not a regular file"},
      {"a folder", "kept", "", "it links to DIR/kept, a folder, not a regular file"},
      {"itself", "out.bin", "", "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    fs::create_directory(dir / "kept");
    test::WriteFile(dir / "kept" / "mine.bin", "old");
    fs::create_symlink("kept/mine.bin", dir / "second");
    fs::create_symlink(c.linksTo, dir / "out.bin");
    std::string error;
    const bool written = WriteNew(dir / "out.bin", error);
    EXPECT_TRUE(fs::is_symlink(dir / "out.bin")) << "the link stays";
    if (*c.written != '\0') {
      EXPECT_TRUE(written) << error;
      EXPECT_EQ(test::ReadFile(dir / c.written), "new contents");
      // Reading a link takes one step only, so for the chain this gives "second" and not the file
      // at its end.
      EXPECT_EQ(fs::read_symlink(dir / "out.bin"), c.linksTo);
    } else {
      EXPECT_FALSE(written);
      std::string reason = c.reason;
      // The temporary folder is new for each case, so the table cannot hold its path: DIR/kept
      // becomes that path followed by /kept.
      if (const size_t at = reason.find("DIR"); at != std::string::npos)
        reason.replace(at, 3, dir.path().string());
      // The message begins with the link's own name and folder; where the link leads appears only
      // in the reason.
      EXPECT_EQ(error, "cannot write out.bin in " + dir.path().string() + ": " + reason);
      EXPECT_EQ(test::ReadFile(dir / "kept" / "mine.bin"), "old");
    }
    // The folder starts with mine.bin alone. Only the row that makes new.bin may bring it to two;
    // a temporary file would add one more.
    EXPECT_EQ(Entries(dir / "kept").size(),
              written && std::string(c.written) == "kept/new.bin" ? 2u : 1u)
        << "no temporary file is left beside the target";
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"kept", "out.bin", "second"}));
  }
}

TEST(AtomicFileTest, WhatCannotBeCreatedIsNamedWithItsFolder) {
  test::TempDir dir;
  std::string error;
  bool called = false;
  EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "out.bin").string(),
                                   [&](std::FILE*, std::string&) {
                                     // The writer would succeed if it were called, so the failure
                                     // can only come from creating the file.
                                     called = true;
                                     return true;
                                   },
                                   error));
  EXPECT_FALSE(called);
  EXPECT_EQ(error, "cannot write out.bin in " + (dir / "missing").string() +
                       ": No such file or directory");
}

// What the start of a run refuses before anything is written.
TEST(AtomicFileTest, OutputProblemSaysWhyAFileCouldNotBeWritten) {
  test::TempDir dir;
  fs::create_directory(dir / "folder");
  fs::create_symlink("/dev/null", dir / "device");
  // An empty problem means the file can be written. In the /proc row the folder exists but takes
  // no new file, so finding the folder is not enough to pass.
  const struct {
    fs::path path;
    std::string problem;
  } cases[] = {
      {dir / "new.wav", ""},
      {dir / "folder", "it is a folder, not a regular file"},
      {dir / "device", "it links to /dev/null, a device, not a regular file"},
      {dir / "missing" / "new.wav", "No such file or directory"},
      {"/proc/new.wav", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string problem = OutputProblem(c.path.string());
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      // Searching backwards from position 0 can match only at the start, so this tests a prefix
      // and lets more text follow.
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
  }
  // The row for new.wav passes, yet the file must not exist afterwards.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"device", "folder"}))
      << "nothing is left of the trial";
}

TEST(AtomicFileTest, AFileWrittenAsItGoesAppearsOnlyWhenCommitted) {
  test::TempDir dir;
  const fs::path path = dir / "log.txt";
  test::WriteFile(path, "old");
  {
    // The inner block ends this object's life without a Commit, which is the case under test.
    AtomicFile out;
    std::string error;
    ASSERT_TRUE(out.Create(path.string(), error)) << error;
    // The bytes go straight to the descriptor with no stdio buffer between, and 9 is the full
    // length of the word, so a short write fails here.
    ASSERT_EQ(::write(out.descriptor(), "abandoned", 9), 9);
  }
  EXPECT_EQ(test::ReadFile(path), "old") << "destroyed uncommitted, it leaves nothing";
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"log.txt"});

  // The same path is used again, so the abandoned attempt must not stand in the way of a new one.
  AtomicFile out;
  std::string error;
  ASSERT_TRUE(out.Create(path.string(), error)) << error;
  ASSERT_EQ(::write(out.descriptor(), "new", 3), 3);
  // The new bytes are already written at this point, but the name still leads to the old contents
  // until Commit.
  EXPECT_EQ(test::ReadFile(path), "old");
  EXPECT_TRUE(out.Commit(error)) << error;
  EXPECT_EQ(test::ReadFile(path), "new");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"log.txt"});
}

}  // namespace
}  // namespace fl
