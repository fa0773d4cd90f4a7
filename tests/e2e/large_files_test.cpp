// What {big WxH} writes, seen through the files of a scripted run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/viewer.h"

namespace fl::test {
namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LargePicture, AtTheScreensSizeIsTheSnapByteForByteAndLargerOnesFollowIt) {
  Viewer v;
  // Turned without a redraw first: the picture is the current view, as the
  // snap after the redraw shows it.
  const RunResult r = v.RunKeys("30\n\n", "uuk{big 320x200}r{big 320x200}{snap}+{big 640x400}", 4242);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string snap = Bytes(v.dir() / "screen-001.png");
  EXPECT_FALSE(snap.empty());
  EXPECT_TRUE(Bytes(v.dir() / "picture-001.png") == snap);
  EXPECT_TRUE(Bytes(v.dir() / "picture-002.png") == snap);
  const PngImage twice = LoadPng(v.dir() / "picture-003.png");
  const PngImage screen = v.Screen(1);
  EXPECT_EQ(twice.width, 640);
  EXPECT_EQ(twice.height, 400);
  // In the colours of its moment: after a cycling step the palette moved.
  EXPECT_NE(twice.palette, screen.palette);
  EXPECT_EQ(twice.at(321, 201) != 0, screen.at(160, 100) != 0);
}

// A folder on a file system with no room left: a tmpfs of 64 KiB, mounted
// when the tests run as root.
class FullFolder {
 public:
  explicit FullFolder(const std::filesystem::path& path) : path_(path) {
    std::filesystem::create_directory(path);
    mounted_ = std::system(("mount -t tmpfs -o size=64k tmpfs " + path.string() +
                            " 2>/dev/null").c_str()) == 0;
  }
  ~FullFolder() {
    if (mounted_) std::system(("umount " + path_.string()).c_str());
  }
  bool Mounted() const { return mounted_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(LargePicture, AFullDiskIsReportedLeavesNoFileAndTheRunGoesOn) {
  Viewer v;
  const FullFolder full(v.dir() / "full");
  if (!full.Mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const RunResult r = v.RunKeys("300\n\n", "{big 7680x4800}{snap}", 1,
                                {"--snap-dir", (v.dir() / "full").string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("cannot write " + (v.dir() / "full" / "picture-001.png").string() +
                       ": No space left on device"),
            std::string::npos)
      << r.err;
  // The snap after it is still written, and nothing is left half-written.
  EXPECT_EQ(Names(v.dir() / "full"), std::vector<std::string>{"screen-001.png"});
}

TEST(LargePicture, ABadSizeIsRefusedBeforeAnythingRuns) {
  Viewer v;
  const RunResult r = v.RunKeys("30\n\n", "uu{big 8000x200}", 1);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("{big 8000x200} is not a size from 1x1 to 7680x4800"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace fl::test
