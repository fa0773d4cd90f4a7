/*
 * Picks a tune's sound format from the ending of its file name, in any mix of case.
 */
#include "files/tune_file.h"

#include <strings.h>

#include <cstring>

namespace fl {

namespace {

bool EndsWith(const std::string& path, const char* ending) {
  const size_t n = std::strlen(ending);
  // The size must exceed the ending's: "a.wav" passes, ".wav" alone does not.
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

}  // namespace fl
