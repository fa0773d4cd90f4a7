// UTF-8 read one character at a time, for everything that turns text into
// the PC's Latin-1 codes (typed text, the text screen), and written for what
// shows those codes as text (a title, the page's copy of the text screen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fl {

// How many bytes the character that `lead` starts has, 1..4; 0 when `lead`
// cannot start one (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
int Utf8Length(unsigned char lead);

// The character at the front of `text`: its length, with the code point in
// `codePoint`; 0 when the bytes there are no valid UTF-8 (cut short,
// overlong, a surrogate, beyond U+10FFFF).  `text` must not be empty.
size_t DecodeUtf8(std::string_view text, uint32_t& codePoint);

// The Latin-1 code `code` (U+0000..U+00FF) as UTF-8 in `out`: its length,
// one byte below 0x80, two from there on.  Which codes are shown some other
// way (control codes) is the caller's choice.
size_t EncodeLatin1AsUtf8(uint8_t code, uint8_t out[2]);
// The same, appended to `out`.
void AppendLatin1AsUtf8(std::string& out, uint8_t code);

}  // namespace fl
