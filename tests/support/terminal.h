// Comparing terminal settings: a run must leave the terminal as it found it.
#pragma once

#include <termios.h>

#include <cstddef>

namespace fl::test {

inline bool SameTerminalSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag)
    return false;
  for (size_t i = 0; i < NCCS; ++i)
    if (a.c_cc[i] != b.c_cc[i]) return false;
  return true;
}

}  // namespace fl::test
