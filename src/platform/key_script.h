// Key scripts: the keys a scripted run receives, with waits, the break key
// and picture requests.  See the README for the notation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_buffer.h"

namespace fl {

struct ScriptItem {
  enum class Kind : uint8_t { Key, Break, ScreenSnap, HeightmapSnap };
  Kind kind;
  Keystroke key;        // for Key
  uint64_t atMs;        // program time at which the item arrives (sum of earlier waits)
  uint64_t codesBefore; // key codes that come before this item in the script
};

struct KeyScript {
  std::vector<ScriptItem> items;
};

// False with a message naming the position (1-based character index) when the
// script is malformed.
bool ParseKeyScript(std::string_view text, KeyScript& out, std::string& error);

}  // namespace fl
