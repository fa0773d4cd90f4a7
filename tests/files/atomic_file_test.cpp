// Output files appear whole or not at all.
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Directory order is unspecified, so comparing the result with a fixed list works only for a
// single name.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(AtomicFileTest, ReplacesTheTargetOnlyWhenTheWholeFileWasWritten) {
  const struct {
    const char* name;
    bool writerSucceeds;
    std::string after;  // the target's contents afterwards
    std::string error;
  } cases[] = {
      {"written whole", true, "new contents", ""},
      {"the writer fails half way", false, "old", "cannot write "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path target = dir / "out.bin";
    test::WriteFile(target, "old");
    std::string error;
    // The writer reports failure by returning false and putting the cause into reason, which ends
    // up in the caller's error text.
    const bool ok = WriteFileAtomically(
        target.string(),
        [&](std::FILE* file, std::string& reason) {
          // Some output exists before the failure. Written straight into the target, it would
          // leave "new " there in place of "old".
          std::fputs("new ", file);
          if (!c.writerSucceeds) {
            reason = "the encoder gave up";
            return false;
          }
          std::fputs("contents", file);
          return true;
        },
        error);
    EXPECT_EQ(ok, c.writerSucceeds);
    EXPECT_EQ(test::ReadFile(target), c.after);
    // Checked after success and after failure: the folder holds the target and nothing else.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"out.bin"})
        << "no temporary file is left";
    if (!c.writerSucceeds) {
      EXPECT_EQ(error, c.error + target.string() + ": the encoder gave up");
    }
  }
}

// With no folder to write in, the failure comes before any output is produced. The message
// therefore says "create", not "write", and ends in the system's reason.
TEST(AtomicFileTest, AFolderThatIsNotThereIsACreateError) {
  test::TempDir dir;
  std::string error;
  bool called = false;
  EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "out.bin").string(),
                                   [&](std::FILE*, std::string&) {
                                     called = true;
                                     return true;
                                   },
                                   error));
  // The writer must not run when there is no file to hand it.
  EXPECT_FALSE(called);
  EXPECT_EQ(error, "cannot create " + (dir / "missing" / "out.bin").string() +
                       ": No such file or directory");
}

}  // namespace
}  // namespace fl
