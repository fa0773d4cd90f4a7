/*
 * Writes indexed and grey pictures to a temporary folder and decodes them again with libpng, so
 * that size, palette, pixel shape and pixels are compared after a full round trip. The fixture
 * refills the global screen memory and colour registers before each test, and the screen tests
 * pass these to the writer through a small helper. The failure tests check the error text and also
 * that the folder holds no leftover file.
 */
#include "files/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

struct ReadBack {
  // Stays false until the file has been read through to its end.
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<png_color> palette;
  bool hasPhys = false;
  png_uint_32 physX = 0, physY = 0;
  // Not a value libpng uses for a unit, so it shows that no pHYs chunk was found.
  int physUnit = -1;
  std::vector<uint8_t> pixels;
};

ReadBack ReadPng(const fs::path& path) {
  ReadBack r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a fault by jumping back to this point, where the
  // read structures and the file are released. A damaged file thus ends as ok == false instead of
  // ending the test program.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    r.ok = false;
    return r;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_get_IHDR(png, info, &r.width, &r.height, &r.bitDepth, &r.colourType, nullptr, nullptr,
               nullptr);
  png_colorp plte = nullptr;
  int count = 0;
  // Copied, because plte points into memory owned by info, which is destroyed below.
  if (png_get_PLTE(png, info, &plte, &count) != 0) r.palette.assign(plte, plte + count);
  r.hasPhys = png_get_pHYs(png, info, &r.physX, &r.physY, &r.physUnit) != 0;
  // One byte per pixel in the 8-bit grey and palette pictures read here, so a row is as long as
  // the width.
  const size_t rowBytes = png_get_rowbytes(png, info);
  r.pixels.resize(rowBytes * r.height);
  for (png_uint_32 y = 0; y < r.height; ++y)
    png_read_row(png, r.pixels.data() + y * rowBytes, nullptr);
  // Reads the chunks after the pixels, so a file cut off before its end counts as an error.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  r.ok = true;
  return r;
}

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("png_writer_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // A screen no two rows or columns of which agree, and registers whose
    // three components differ.
    uint32_t s = 12345;
    // A linear congruential generator with a fixed start, so every run has the same screen. The
    // top byte is taken because the low bits of such a generator repeat after short periods.
    for (int i = 0; i < kFramebufferSize; ++i) {
      s = s * 134775813u + 1u;
      DisplayMemory[i] = static_cast<uint8_t>(s >> 24);
    }
    for (int i = 0; i < 256; ++i) {
      // The masks keep each component in 0..63, the six bits of an intensity. A test may overwrite
      // registers freely, as the next SetUp sets them all again.
      ColourRegisters[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>((i * 7 + 3) & 63),
                            static_cast<uint8_t>(63 - (i & 63))};
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Directory order is unspecified; the callers here expect one name at most, so they need no
  // sorting.
  std::vector<std::string> DirEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir_;
};

// Repeats the top two of six bits at the bottom, so that 63 reaches 255 and 0 stays 0: 32 gives
// 128 | 2 = 130. A plain shift would end at 252.
uint8_t Widen(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

bool WriteScreenPng(const std::string& path, PixelShape shape, std::string& error) {
  return WriteIndexedPng(path, kScreenWidth, kScreenHeight, DisplayMemory, ColourRegisters, shape,
                         error);
}

TEST_F(PngWriterTest, ScreenIsIndexedWithEveryColourRegister) {
  const fs::path path = dir_ / "screen-001.png";
  std::string error;
  ASSERT_TRUE(WriteScreenPng(path.string(), kSquarePixels, error)) << error;
  const ReadBack r = ReadPng(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.width, 320u);
  EXPECT_EQ(r.height, 200u);
  EXPECT_EQ(r.bitDepth, 8);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_PALETTE);
  // The palette has all 256 registers, whether or not a pixel uses them.
  ASSERT_EQ(r.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(r.palette[i].red, Widen(ColourRegisters[i].r)) << i;
    EXPECT_EQ(r.palette[i].green, Widen(ColourRegisters[i].g)) << i;
    EXPECT_EQ(r.palette[i].blue, Widen(ColourRegisters[i].b)) << i;
  }
  ASSERT_EQ(r.pixels.size(), static_cast<size_t>(kFramebufferSize));
  EXPECT_TRUE(std::equal(r.pixels.begin(), r.pixels.end(), DisplayMemory));
  EXPECT_FALSE(r.hasPhys);
  // One name only: no temporary file may remain beside the picture.
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"screen-001.png"});
}

TEST_F(PngWriterTest, SixBitIntensitiesSpanTheFullEightBits) {
  // The expected values are written out as numbers, so this test does not depend on Widen. For 16
  // the result is 64 | 1 = 65, for 62 it is 248 | 3 = 251.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0},    {1, 4},    {15, 60}, {16, 65},
                                               {32, 130}, {62, 251}, {63, 255}};
  for (int i = 0; i < 7; ++i) ColourRegisters[i] = {cases[i].first, cases[i].first, cases[i].first};
  const fs::path path = dir_ / "s.png";
  std::string error;
  ASSERT_TRUE(WriteScreenPng(path.string(), kSquarePixels, error)) << error;
  const ReadBack r = ReadPng(path);
  ASSERT_EQ(r.palette.size(), 256u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(r.palette[i].red, cases[i].second) << "v = " << int{cases[i].first};
    EXPECT_EQ(r.palette[i].blue, cases[i].second);
  }
}

TEST_F(PngWriterTest, TheScreensPixelsAreTallerThanWideAndSquareOnesNeedNoChunk) {
  const fs::path path = dir_ / "aspect.png";
  std::string error;
  ASSERT_TRUE(WriteScreenPng(path.string(), kScreenPixels, error)) << error;
  const ReadBack r = ReadPng(path);
  ASSERT_TRUE(r.hasPhys);
  // Pixels per unit: 6 across, 5 down, so a pixel is 6/5 as tall as wide.
  EXPECT_EQ(r.physX, 6u);
  // With 320 pixels at 6 per unit and 200 at 5, the picture is 53.3 by 40 units, which is 4:3. The
  // unknown unit means that only this ratio counts.
  EXPECT_EQ(r.physY, 5u);
  EXPECT_EQ(r.physUnit, PNG_RESOLUTION_UNKNOWN);
  EXPECT_TRUE(std::equal(r.pixels.begin(), r.pixels.end(), DisplayMemory));
}

TEST_F(PngWriterTest, IndexedPictureOfAnySizeTakesTheColoursGiven) {
  const int w = 5, h = 2;
  // Indexes from both ends of the palette, in a picture much smaller than the screen.
  const uint8_t pixels[w * h] = {0, 1, 2, 3, 4, 255, 254, 253, 252, 251};
  DacRegister colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(63 - i % 64), 7};
  const fs::path path = dir_ / "small.png";
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(path.string(), w, h, pixels, colours, kSquarePixels, error)) << error;
  const ReadBack r = ReadPng(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.width, 5u);
  EXPECT_EQ(r.height, 2u);
  EXPECT_EQ(r.pixels, std::vector<uint8_t>(pixels, pixels + w * h));
  ASSERT_EQ(r.palette.size(), 256u);
  // Register 70 holds 70 % 64 = 6, 63 - 6 = 57 and 7.
  EXPECT_EQ(r.palette[70].red, Widen(6));
  EXPECT_EQ(r.palette[70].green, Widen(57));
  EXPECT_EQ(r.palette[70].blue, Widen(7));
  // A width of zero and missing colours are refused by the return value.
  EXPECT_FALSE(WriteIndexedPng(path.string(), 0, h, pixels, colours, kSquarePixels, error));
  EXPECT_FALSE(WriteIndexedPng(path.string(), w, h, pixels, nullptr, kSquarePixels, error));
}

TEST_F(PngWriterTest, GreyPictureKeepsRowsAndColumns) {
  const int w = 7, h = 3;
  std::vector<uint8_t> pixels(w * h);
  // The values run from 1 to 241 without wrapping, so all 21 pixels differ and a transposed or
  // shifted picture cannot pass. The odd width would also bring out any padding of rows.
  for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint8_t>(i * 12 + 1);
  const fs::path path = dir_ / "heightmap-001.png";
  std::string error;
  ASSERT_TRUE(WriteGreyPng(path.string(), w, h, pixels.data(), error)) << error;
  const ReadBack r = ReadPng(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.width, static_cast<png_uint_32>(w));
  EXPECT_EQ(r.height, static_cast<png_uint_32>(h));
  EXPECT_EQ(r.bitDepth, 8);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(r.pixels, pixels);
  EXPECT_FALSE(r.hasPhys);
}

TEST_F(PngWriterTest, ExistingFileIsReplaced) {
  const fs::path path = dir_ / "screen.png";
  std::FILE* f = std::fopen(path.c_str(), "w");
  // Contents that are not a PNG: if they survived, ReadPng would fail.
  std::fputs("not a png", f);
  std::fclose(f);
  std::string error;
  ASSERT_TRUE(WriteScreenPng(path.string(), kSquarePixels, error)) << error;
  EXPECT_TRUE(ReadPng(path).ok);
  EXPECT_EQ(DirEntries().size(), 1u);
}

TEST_F(PngWriterTest, UnwritablePathIsAnErrorNamingPathAndReason) {
  struct Case {
    fs::path path;
    std::string reason;
  };
  fs::create_directory(dir_ / "taken");
  const Case cases[] = {
      {dir_ / "missing" / "screen.png", "No such file or directory"},
      {dir_ / "taken", "it is a folder, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::string error;
    EXPECT_FALSE(WriteScreenPng(c.path.string(), kSquarePixels, error));
    EXPECT_EQ(error, "cannot write " + c.path.filename().string() + " in " +
                         c.path.parent_path().string() + ": " + c.reason);
    // Emptied so that the next check sees only what the grey writer reports.
    error.clear();
    const uint8_t grey[4] = {1, 2, 3, 4};
    EXPECT_FALSE(WriteGreyPng(c.path.string(), 2, 2, grey, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Nothing half-written is left behind.
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_empty(dir_ / "taken"));
}

TEST_F(PngWriterTest, FailedWriteLeavesNoFile) {
  // A file size limit makes the write itself fail half way.
  std::signal(SIGXFSZ, SIG_IGN);
  // Passing the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with "File too large" instead.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The palette takes 768 bytes and the 64000 pseudo-random pixels hardly compress, so the file
  // needs far more than 2000. Only the soft limit is lowered, which lets it be raised again
  // without privileges.
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const fs::path path = dir_ / "screen.png";
  std::string error;
  const bool ok = WriteScreenPng(path.string(), kSquarePixels, error);
  // Restored before any check, because the limit holds for the whole process, including files
  // gtest itself may write.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "cannot write screen.png in " + dir_.string() + ": File too large");
  EXPECT_TRUE(DirEntries().empty());
}

}  // namespace
}  // namespace fl
