/*
 * Works out a sound file's format and folder from the path's text alone, without touching the
 * disk.
 */
#include "files/tune_file.h"

#include <strings.h>

#include <cstring>

namespace fl {

namespace {

bool EndsWith(const std::string& path, const char* ending) {
  const size_t n = std::strlen(ending);
  // Strictly longer, so a path of just ".wav" is refused.
  return path.size() > n && strcasecmp(path.c_str() + path.size() - n, ending) == 0;
}

}  // namespace

bool TuneFormatOf(const std::string& path, TuneFormat& format) {
  if (EndsWith(path, ".wav")) {
    format = TuneFormat::Wav;
    return true;
  }
  if (EndsWith(path, ".flac")) {
    format = TuneFormat::Flac;
    return true;
  }
  return false;
}

std::string TuneFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a.wav" the substr below would give an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace fl
