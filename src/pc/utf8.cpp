/*
 * Converts between UTF-8 and code points: the lead byte alone fixes the length, the decoder then
 * checks the bytes behind it, and the encoder covers codes up to 0xFF.
 */
#include "pc/utf8.h"

namespace fl {

int Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

size_t DecodeUtf8(std::string_view text, uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = Utf8Length(lead);
  if (length == 0 || text.size() < static_cast<size_t>(length)) return 0;
  static constexpr uint8_t kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t value = lead & kLeadBits[length];
  for (int i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    if ((c & 0xC0) != 0x80) return 0;
    value = (value << 6) | (c & 0x3Fu);
  }
  static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms pass the bit checks above and are caught by value: E0 80 80 gives 0, below
  // 0x800.
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  // Set only on success; a return of 0 leaves the caller's value alone.
  codePoint = value;
  return static_cast<size_t>(length);
}

size_t EncodeLatin1AsUtf8(uint8_t code, uint8_t out[2]) {
  if (code < 0x80) {
    out[0] = code;
    return 1;
  }
  // 0xE9 becomes C3 A9: top two bits here, low six in the next byte.
  out[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
  out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  return 2;
}

void AppendLatin1AsUtf8(std::string& out, uint8_t code) {
  uint8_t bytes[2];
  const size_t length = EncodeLatin1AsUtf8(code, bytes);
  // The explicit length lets code 0 be appended too.
  out.append(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace fl
