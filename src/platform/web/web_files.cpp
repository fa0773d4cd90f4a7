// The page's versions of the file writers that need a library the browser
// build has not got (libpng, giflib, libsndfile).  The page holds no files anyone could
// open, so what is written goes to the browser as a download: the screen's
// picture is encoded as PNG by the page (its canvas), a recording's frames
// by the page's GIF encoder (gifenc, pinned in npm/package-lock.json).  The
// recording samples the screen by the same code as the desktop's
// (files/gif_frames.cpp).  The models are the desktop's own writers
// (files/stl_writer.cpp, files/glb_writer.cpp) into the program's file
// system, handed on by the back end (web_platform.cpp).
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "files/gif_recorder.h"
#include "files/png_writer.h"
#include "files/tune_file.h"
#include "pc/display.h"
#include "platform/web/page_calls.h"

namespace fl {
namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ShownColours(const DacRegister* colours, uint8_t* rgb) {
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = WidenIntensity(colours[i].r);
    rgb[3 * i + 1] = WidenIntensity(colours[i].g);
    rgb[3 * i + 2] = WidenIntensity(colours[i].b);
  }
}

}  // namespace

// The page's pictures ("Save picture", "Save large picture"): the colours
// widened as the desktop's PNG writer widens them, encoded by the browser
// (as RGB), the pixels' shape added by the page.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const DacRegister* colours, PixelShape shape, std::string& error) {
  if (width < 1 || height < 1) {
    error = "cannot offer " + path + ": the picture is empty";
    return false;
  }
  std::array<uint8_t, 256 * 3> rgb{};
  ShownColours(colours, rgb.data());
  fl_page_offer_picture(BaseName(path).c_str(), pixels, width, height, rgb.data(), shape.across,
                        shape.down);
  return true;
}

// The page takes no key script and no --tune.
bool WriteTuneFile(const std::string& path, std::span<const SpeakerEvent>, uint64_t,
                   std::string& error) {
  error = "cannot write " + path + ": the web page writes no tune";
  return false;
}

// Only a key script asks for the heightmap, and the page takes none.
bool WriteGreyPng(const std::string& path, int, int, const uint8_t*, std::string& error) {
  error = "cannot write " + path + ": the web page saves no heightmap";
  return false;
}

// The page takes no --record: its Record button records a video through the
// browser's own encoder, or a GIF through this program's.
std::unique_ptr<ScreenRecorder> CreateRecorder(const std::string& path, std::string& error, bool) {
  error = "cannot create " + path + ": the web page records through its Record button";
  return nullptr;
}

// The page begins a recording in its encoder; `path` names the download.
std::unique_ptr<GifRecorder> GifRecorder::Create(const std::string& path, std::string&) {
  fl_page_record_begin();
  return std::unique_ptr<GifRecorder>(new GifRecorder(nullptr, path));
}

GifRecorder::GifRecorder(GifFileType* gif, std::string path)
    : ScreenRecorder(Grid::EachView), gif_(gif), path_(std::move(path)), colourMap_(nullptr) {}

GifRecorder::~GifRecorder() {
  std::string ignored;
  Finish(ignored);
}

// As the desktop's frames, each the whole screen: the first frame's colours
// are the global table, a frame of other colours carries its own.  A delay
// longer than 16 bits goes on in frames of the same picture.
void GifRecorder::WritePending() {
  if (!headerWritten_) {
    std::memcpy(globalColours_, pendingColours_, sizeof globalColours_);
    headerWritten_ = true;
  }
  uint8_t rgb[256 * 3];
  const bool local = !SameColours(pendingColours_, globalColours_);
  if (local || !haveWritten_) ShownColours(pendingColours_, rgb);
  uint64_t delay = pendingDelayCs_;
  do {
    const auto part = static_cast<uint32_t>(std::min<uint64_t>(delay, kMaxRecordDelayCs));
    fl_page_record_frame(pendingPixels_, local || !haveWritten_ ? rgb : nullptr,
                         static_cast<int>(part));
    haveWritten_ = true;
    delay -= part;
  } while (delay > 0);
  havePending_ = false;
}

// The last frame as on the desktop; the page then gives the file.
bool GifRecorder::Finish(std::string&) {
  if (!IsOpen()) return true;
  EndFrames();
  fl_page_record_end(BaseName(path_).c_str());
  return true;
}

}  // namespace fl
