/*
 * Reads a number word left to right: sign, optional $, then digits gathered in 64 bits, with the
 * value written only after every check has passed.
 */
#include "console/number.h"

namespace fl {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseNumberWord(std::string_view word, int32_t& value) {
  if (word.empty() || word.size() > kMaxNumberWord) return false;
  size_t i = 0;
  const bool negative = word[0] == '-';
  if (word[0] == '+' || word[0] == '-') ++i;
  const bool hex = i < word.size() && word[i] == '$';
  if (hex) ++i;
  if (i == word.size()) return false;
  const uint64_t base = hex ? 16 : 10;
  uint64_t magnitude = 0;
  for (; i < word.size(); ++i) {
    const int digit = HexDigitValue(word[i]);
    if (digit < 0 || static_cast<uint64_t>(digit) >= base) return false;
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
    // Tested after each digit, so magnitude is below 2^32 before the next multiplication and 64
    // bits cannot overflow.
    if (magnitude > 0xFFFFFFFFu) return false;
  }
  if (hex) {
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // The word -$1 becomes 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
  // Negated in 64 bits because 2147483648, allowed after a minus sign, does not fit int32_t.
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                        : static_cast<int64_t>(magnitude));
  return true;
}

}  // namespace fl
