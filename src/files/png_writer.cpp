/*
 * Writes a picture held in memory as an 8-bit PNG through libpng. The two public functions check
 * their input and describe it in an Image; WriteFile then runs Encode on the stream that
 * WriteFileAtomically supplies. A libpng error jumps from OnError back into Encode, so the reason
 * travels in a WriteState, from which WriteFile takes the message.
 */
#include "files/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "files/atomic_file.h"
#include "pc/display.h"

namespace fl {

namespace {

struct Image {
  int width;
  int height;
  int colourType;         // PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_GRAY
  const uint8_t* pixels;  // width * height bytes, rows top to bottom
  // Null for grey; otherwise 256 entries, owned by the caller like the pixels.
  const png_color* palette;
  PixelShape shape;
};

// What the libpng callbacks report back; plain data, since they return by
// longjmp.
struct WriteState {
  std::FILE* file;
  // Stays 0 unless a stream call failed; when set, it is reported in preference to libpngMessage.
  int errnoValue;
  char libpngMessage[160];
};

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, state->file) != length) {
    // EIO stands in when errno is 0, so that a failed write always counts as a system error in
    // WriteFile.
    state->errnoValue = errno ? errno : EIO;
    // Does not return: it ends in OnError, which jumps back into Encode.
    png_error(png, "write failed");
  }
}

void OnFlush(png_structp png) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  if (std::fflush(state->file) != 0) {
    state->errnoValue = errno ? errno : EIO;
    png_error(png, "write failed");
  }
}

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  // A longer message is cut to fit the array.
  std::snprintf(state->libpngMessage, sizeof state->libpngMessage, "%s", message);
  png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

// Encodes into an open file.  False with the reason in `state`.
bool Encode(const Image& image, WriteState& state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  if (png == nullptr) {
    std::snprintf(state.libpngMessage, sizeof state.libpngMessage, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state.libpngMessage, sizeof state.libpngMessage, "out of memory");
    return false;
  }
  // Nothing with a destructor lives between here and the longjmp target.
  if (setjmp(png_jmpbuf(png))) {
    // Reached by the jump from OnError. Both pointers were last set before setjmp, so their values
    // still hold here.
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // The state is given a second time because libpng keeps the stream pointer apart from the error
  // pointer.
  png_set_write_fn(png, &state, OnWrite, OnFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, image.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (image.palette != nullptr) png_set_PLTE(png, info, image.palette, 256);
  if (image.shape != kSquarePixels) {
    // pHYs counts pixels per unit along each axis, as PixelShape does.
    png_set_pHYs(png, info, static_cast<png_uint_32>(image.shape.across),
                 static_cast<png_uint_32>(image.shape.down), PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // Widened before multiplying, so the offset of a late row in a large picture does not overflow
    // int.
    png_write_row(png, image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteFile(const std::string& path, const Image& image, std::string& error) {
  return WriteFileAtomically(
      path,
      [&image](std::FILE* file, std::string& reason) {
        WriteState state{file, 0, {}};
        if (Encode(image, state)) return true;
        reason = state.errnoValue != 0 ? std::strerror(state.errnoValue) : state.libpngMessage;
        return false;
      },
      error);
}

}  // namespace

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const DacRegister* colours, PixelShape shape, std::string& error) {
  // Refused before any file is created.
  if (width <= 0 || height <= 0 || pixels == nullptr || colours == nullptr) {
    error = UnwrittenMessage(path, "no picture to write");
    return false;
  }
  png_color palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = png_color{WidenIntensity(colours[i].r), WidenIntensity(colours[i].g),
                           WidenIntensity(colours[i].b)};
  // The palette lives on this function's stack, which outlasts the WriteFile call that reads it.
  const Image image{width, height, PNG_COLOR_TYPE_PALETTE, pixels, palette, shape};
  return WriteFile(path, image, error);
}

bool WriteGreyPng(const std::string& path, int width, int height, const uint8_t* pixels,
                  std::string& error) {
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    error = UnwrittenMessage(path, "no picture to write");
    return false;
  }
  const Image image{width, height, PNG_COLOR_TYPE_GRAY, pixels, nullptr, kSquarePixels};
  return WriteFile(path, image, error);
}

}  // namespace fl
