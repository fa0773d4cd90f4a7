// The page takes no key script and no file options, so nothing in it asks
// for a model, a recording or a sound file, and a file in the page's memory
// would reach nobody.  Should a caller ask anyway, it gets the reason instead
// of a file.  The one file the page does give is an indexed picture (its
// "Save large picture"): handed to the page, which encodes it as a PNG and
// offers it as a download under the name the path ends in.
#include <array>
#include <string>

#include "files/gif_recorder.h"
#include "files/glb_writer.h"
#include "files/png_writer.h"
#include "files/tune_file.h"
#include "pc/display.h"
#include "platform/web/page_calls.h"

namespace fl {
namespace {

bool NoFiles(const std::string& path, std::string& error) {
  error = "cannot write " + path + ": the web page writes no files";
  return false;
}

}  // namespace

// The colours widened as the desktop's PNG writer widens them; the aspect
// chunk has no place in a canvas's PNG.
bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const DacRegister* colours, bool, std::string& error) {
  if (width < 1 || height < 1) {
    error = "cannot offer " + path + ": the picture is empty";
    return false;
  }
  std::array<uint8_t, 256 * 3> rgb{};
  for (size_t i = 0; i < 256; ++i) {
    rgb[3 * i] = WidenIntensity(colours[i].r);
    rgb[3 * i + 1] = WidenIntensity(colours[i].g);
    rgb[3 * i + 2] = WidenIntensity(colours[i].b);
  }
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  fl_page_offer_picture(name.c_str(), pixels, width, height, rgb.data());
  return true;
}

bool WriteTuneFile(const std::string& path, std::span<const SpeakerEvent>, uint64_t,
                   std::string& error) {
  return NoFiles(path, error);
}

bool WriteGreyPng(const std::string& path, int, int, const uint8_t*, std::string& error) {
  return NoFiles(path, error);
}

bool EncodeGlb(const Mesh&, const Mesh&, std::vector<uint8_t>&, std::string& error) {
  return NoFiles("a glb model", error);
}

bool WriteGlb(const std::string& path, const Mesh&, const Mesh&, std::string& error) {
  return NoFiles(path, error);
}

// Create never makes a recorder here, so the members below are never reached.
std::unique_ptr<GifRecorder> GifRecorder::Create(const std::string& path, std::string& error) {
  NoFiles(path, error);
  return nullptr;
}
GifRecorder::~GifRecorder() = default;
void GifRecorder::Resume(double) {}
void GifRecorder::ShownUntil(double, const uint8_t*, const DacRegister*) {}
void GifRecorder::Pause(double, const uint8_t*, const DacRegister*) {}
bool GifRecorder::Finish(std::string&) { return true; }

}  // namespace fl
