// Files that appear whole or not at all: the bytes go to a fresh name beside
// the target, which is renamed into place once they are all written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fl {

// False with a message naming the path and the reason.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace fl
