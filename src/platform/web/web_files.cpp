// The page takes no key script and no file options, so nothing in it asks
// for a picture, a model or a recording, and a file in the page's memory
// would reach nobody.  Should a caller ask anyway, it gets the reason instead
// of a file.
#include <string>

#include "files/gif_recorder.h"
#include "files/glb_writer.h"
#include "files/png_writer.h"
#include "files/tune_file.h"

namespace fl {
namespace {

bool NoFiles(const std::string& path, std::string& error) {
  error = "cannot write " + path + ": the web page writes no files";
  return false;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, int, int, const uint8_t*, const DacRegister*, bool,
                     std::string& error) {
  return NoFiles(path, error);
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
