/*
 * Checks that Latin-1 bytes turn into UTF-8, both appended to a string and written to a byte
 * array, and that decoding the result gives the byte back.
 */
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace fl {
namespace {

TEST(Latin1AsUtf8Test, EachCodeIsItsOwnCodePoint) {
  const struct {
    uint8_t code;
    std::string utf8;
  } cases[] = {
      {0x00, std::string(1, '\0')}, {'A', "A"},         {0x7F, "\x7F"},     {0x80, "\xC2\x80"},
      {0xBF, "\xC2\xBF"},           {0xC0, "\xC3\x80"}, {0xE9, "\xC3\xA9"}, {0xFF, "\xC3\xBF"},
  };
  for (const auto& c : cases) {
    // The x already there shows that the text is added to, not replaced.
    std::string out = "x";
    AppendLatin1AsUtf8(out, c.code);
    EXPECT_EQ(out, "x" + c.utf8) << int{c.code};
    uint8_t bytes[2] = {0xEE, 0xEE};
    const size_t length = EncodeLatin1AsUtf8(c.code, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), c.utf8) << int{c.code};
  }
  // Every code reads back as itself.
  for (int code = 0; code < 256; ++code) {
    std::string out;
    AppendLatin1AsUtf8(out, static_cast<uint8_t>(code));
    // No byte has this value, so a decode that left codePoint alone would fail.
    uint32_t codePoint = 0xFFFF;
    EXPECT_EQ(DecodeUtf8(out, codePoint), out.size()) << code;
    EXPECT_EQ(codePoint, static_cast<uint32_t>(code));
  }
}

}  // namespace
}  // namespace fl
