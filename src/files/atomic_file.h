// Output files appear whole or not at all: written under a temporary name
// beside the target, then renamed into place, so a failure at any point
// leaves no partial file and an existing one untouched.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace fl {

// Writes the file's contents into the open temporary file; false with a
// reason (a strerror text, a library's message) when they cannot be written.
using ContentsWriter = std::function<bool(std::FILE* file, std::string& reason)>;

// False with "cannot create PATH: reason" or "cannot write PATH: reason".
bool WriteFileAtomically(const std::string& path, const ContentsWriter& write, std::string& error);

// The same for contents that are already in memory.
bool WriteBytesAtomically(const std::string& path, std::span<const uint8_t> bytes,
                          std::string& error);

}  // namespace fl
