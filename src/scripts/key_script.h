// Key scripts: the keys a scripted run receives, with waits, the break key
// and picture requests.
//
// Notation.  Every byte other than "{" is one key press with that byte's code
// (bytes 128..255 and control characters included).  Names in braces, in
// lower or upper case:
//   {esc} 27  {enter} 13  {bs} 8  {tab} 9  {space} 32
//   extended keys, read as 0 and then the scan code:
//   {up} 48h {down} 50h {left} 4Bh {right} 4Dh {home} 47h {end} 4Fh
//   {pgup} 49h {pgdn} 51h {ins} 52h {del} 53h {f1}..{f10} 3Bh..44h
//   {f11} 85h {f12} 86h
//   {xNN}     one key press with code NN (two hex digits; {x7B} is a "{").
//             {x00} reads as 0 and then 0, as an extended key with scan
//             code 0 would: a lone 0 always announces a second code.
//   {wait N}  the items after it come N ms later (0..kMaxWaitMs).
//   {brk}     the break key.
//   {snap}    a picture of the screen; {hmap} a picture of the heightmap.
//   {mesh}    the landscape as model files (a solid and a coloured model).
//   {big WxH} the view drawn as a picture W x H (1..7680 x 1..4800).
//   {tune}    the playback that key 2 starts next as a sound file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.h"
#include "pc/key_buffer.h"

namespace fl {

constexpr uint64_t kMaxWaitMs = 2147483647;           // one {wait N}
constexpr uint64_t kMaxScriptMs = uint64_t{1} << 40;  // all waits together (~35 years)

struct ScriptItem {
  enum class Kind : uint8_t {
    Key,
    Break,
    ScreenSnap,
    HeightmapSnap,
    MeshExport,
    LargePicture,
    TuneRecording,
  };
  Kind kind;
  Keystroke key;         // for Key
  uint64_t atMs;         // program time at which the item arrives (sum of earlier waits)
  uint64_t codesBefore;  // key codes that come before this item in the script
  uint16_t width = 0;    // for LargePicture
  uint16_t height = 0;
};

struct KeyScript {
  std::vector<ScriptItem> items;
  // Sum of all waits, trailing ones included: a script that ends in a wait
  // keeps the run going until then.
  uint64_t endMs = 0;
};

// Codes the program reads for one keystroke: 2 for an extended key (and for
// {x00}), else 1.
inline uint64_t CodesOf(Keystroke k) { return k.code == 0 ? 2 : 1; }

// False with a message naming the position (1-based character index of the
// "{" that opens the bad item) when the script is malformed; `out` is then
// left as it was.
bool ParseKeyScript(std::string_view text, KeyScript& out, std::string& error);

}  // namespace fl
