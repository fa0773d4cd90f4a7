// The number grammar shared by the dialogue and palette files.
#include "console/number.h"

#include <gtest/gtest.h>

#include <string>

namespace fl {
namespace {

struct NumberCase {
  std::string word;
  bool valid;
  int32_t value;
};

TEST(NumberGrammarTest, ReadsSignedDecimalAndHexWithinTheirLimits) {
  // Decimal words must fit a signed 32-bit value, but hex words give the 32-bit pattern, so
  // $FFFFFFFF is -1. Negating $80000000 gives the same minimum again. Length is limited as well:
  // 32 zeros are read, 33 are refused though their value is 0.
  const NumberCase cases[] = {
      {"0", true, 0},
      {"+17", true, 17},
      {"-17", true, -17},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$ff", true, 255},
      {"$FfFf", true, 65535},
      {"-$10", true, -16},
      {"+$10", true, 16},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"-$80000000", true, INT32_MIN},
      {"$100000000", false, 0},
      {"$000000000000000000000000000001", true, 1},
      {std::string(32, '0') + "", true, 0},
      {std::string(33, '0'), false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"$-1", false, 0},
      {"--1", false, 0},
      {"12a", false, 0},
      {"1f", false, 0},
      {"$fg", false, 0},
      {"1 2", false, 0},
      {"0x10", false, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.word);
    // A start value no case expects, so a refused word that still wrote a result would show.
    int32_t value = 12345;
    EXPECT_EQ(ParseNumberWord(c.word, value), c.valid);
    EXPECT_EQ(value, c.valid ? c.value : 12345) << "a refused word leaves the value alone";
  }
}

TEST(NumberGrammarTest, HexDigitsOfEitherCase) {
  const std::string digits = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(HexDigitValue(digits[i]), i);
    EXPECT_EQ(HexDigitValue(static_cast<char>(std::toupper(digits[i]))), i);
  }
  // The neighbours of the digit ranges: / and : around 0 to 9, @ and the backtick just before A
  // and a, G and g just after F and f. The length is given because the text holds a zero byte.
  for (const char c : std::string("gG/:@`\x7f \0", 10)) EXPECT_EQ(HexDigitValue(c), -1) << int{c};
}

}  // namespace
}  // namespace fl
