// The page takes no key script, so nothing in it asks for a picture file,
// and a file in the page's memory would reach nobody.  Should a caller ask
// anyway, it gets the reason instead of a file.
#include "platform/png_writer.h"

namespace fl {

bool WriteScreenPng(const std::string& path, bool, std::string& error) {
  error = "cannot write " + path + ": the web page writes no files";
  return false;
}

bool WriteGreyPng(const std::string& path, int, int, const uint8_t*, std::string& error) {
  error = "cannot write " + path + ": the web page writes no files";
  return false;
}

}  // namespace fl
