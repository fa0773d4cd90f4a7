// The number grammar of the dialogue and of palette files: an optional sign,
// then decimal digits, or "$" and hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fl {

// A longer word cannot be a valid 32-bit number anyway.
constexpr size_t kMaxNumberWord = 32;

// 0..15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);

// The whole of `word` as a number.  Decimal must lie in -2147483648 ..
// 2147483647; hexadecimal gives the 32 bits themselves ($FFFFFFFF is -1, and
// a minus sign negates them).  False, with `value` untouched, for anything
// else: an empty word, a sign or "$" alone, a stray character, a word longer
// than kMaxNumberWord, a value out of range.
bool ParseNumberWord(std::string_view word, int32_t& value);

}  // namespace fl
