/*
 * Reads a PNG of one 8-bit channel through libpng into a PngImage, with its palette and pixel
 * density where the file has them. A libpng error goes through OnPngError, which keeps the message
 * and jumps back into ReadPng; LoadPng turns a failure into a failed test.
 */
#include "support/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>

namespace fl::test {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void OnPngError(png_structp png, png_const_charp message) {
  // The pointer is the caller's `error` string, handed over when the read struct was created.
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  // libpng requires that this handler does not return.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool ReadPng(const std::filesystem::path& path, PngImage& image, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open " + path.string();
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // Locals that change after setjmp must live behind pointers that do not.
  const auto resultStore = std::make_unique<PngImage>();
  const auto rowsStore = std::make_unique<std::vector<png_bytep>>();
  PngImage& result = *resultStore;
  std::vector<png_bytep>& rows = *rowsStore;
  // An error in any libpng call below comes back here with a nonzero value. `file` and both stores
  // were made before this point, so the return still frees them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path.string() + ": " + error;
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  result.width = static_cast<int>(png_get_image_width(png, info));
  result.height = static_cast<int>(png_get_image_height(png, info));
  result.bitDepth = png_get_bit_depth(png, info);
  result.colourType = png_get_color_type(png, info);
  png_uint_32 across = 0, down = 0;
  int unit = 0;
  // The density chunk is optional; without it both fields keep their initial values.
  if (png_get_pHYs(png, info, &across, &down, &unit) != 0) {
    result.pixelsAcross = across;
    result.pixelsDown = down;
  }
  // Checked before the rows are read, because the buffer below has one byte per pixel and a wider
  // format would run past it.
  if (result.bitDepth != 8 || png_get_channels(png, info) != 1) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path.string() + ": not one 8-bit channel";
    return false;
  }
  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &plte, &entries) == PNG_INFO_PLTE)
    for (int i = 0; i < entries; ++i)
      result.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
  // Sized once, before the row pointers are taken, as a later resize could move the pixels away
  // from them.
  result.pixels.resize(static_cast<size_t>(result.width) * result.height);
  for (int y = 0; y < result.height; ++y)
    rows.push_back(result.pixels.data() + static_cast<size_t>(y) * result.width);
  png_read_image(png, rows.data());
  // Reads on to the end of the file, so damage after the picture data is an error too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Reached only on success; after a failure the caller's image is unchanged.
  image = std::move(result);
  return true;
}

PngImage LoadPng(const std::filesystem::path& path) {
  PngImage image;
  std::string error;
  // The test goes on after a failure, with a default PngImage.
  EXPECT_TRUE(ReadPng(path, image, error)) << error;
  return image;
}

}  // namespace fl::test
