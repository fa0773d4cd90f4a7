// The console's integer read on arbitrary bytes as standard input, read to
// the end: every value and the way the run ends must match a plain model of
// the rules (words between codes 0..32, line by line; the first bad word is
// error 106; the end of input ends the run with 0).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "support/memory_console.h"

namespace {

// The console keeps this much of one line from a file or pipe.
constexpr size_t kLineKept = 64 * 1024;

// Leading zeros go but the last digit stays, so "000" becomes "0". The length limits in ModelParse
// then count only digits that carry value.
std::string_view Significant(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// `value` is written only on success. The 32-character limit covers the whole word, with its sign,
// "$" and leading zeros.
bool ModelParse(std::string_view word, int32_t& value) {
  if (word.empty() || word.size() > 32) return false;
  bool negative = false;
  // The sign comes before the "$": "-$10" reads as -16, while "$-10" fails the hex digit test.
  if (word.front() == '+' || word.front() == '-') {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (!word.empty() && word.front() == '$') {
    word.remove_prefix(1);
    if (word.empty()) return false;
    for (char c : word)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    word = Significant(word);
    if (word.size() > 8) return false;
    uint32_t bits = static_cast<uint32_t>(std::strtoul(std::string(word).c_str(), nullptr, 16));
    // Negated as unsigned, where wrapping is defined: "-$1" gives 0xFFFFFFFF, which reads as -1,
    // just as "$FFFFFFFF" does.
    if (negative) bits = ~bits + 1;
    value = static_cast<int32_t>(bits);
    return true;
  }
  // A lone "+" or "-" ends here; without this test it would convert to 0.
  if (word.empty()) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  word = Significant(word);
  // Ten digits always fit a long long, so the conversion cannot overflow and the range test below
  // decides.
  if (word.size() > 10) return false;
  long long magnitude = std::strtoll(std::string(word).c_str(), nullptr, 10);
  // Negated before the range test, so -2147483648 is accepted and 2147483648 refused.
  if (negative) magnitude = -magnitude;
  if (magnitude < INT32_MIN || magnitude > INT32_MAX) return false;
  value = static_cast<int32_t>(magnitude);
  return true;
}

struct Outcome {
  std::vector<int32_t> values;
  int exitCode = -1;
};

Outcome Model(std::string_view input) {
  Outcome out;
  while (!input.empty()) {
    const size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    // Without a newline, `end + 1` would wrap to 0, remove nothing and loop forever.
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    // Cut after the whole line has left `input`, so the excess is dropped, not read as another
    // line. A word across the cut is parsed from its kept part.
    line = line.substr(0, kLineKept);
    size_t i = 0;
    for (;;) {
      while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32) ++i;
      if (i == line.size()) break;
      const size_t start = i;
      while (i < line.size() && static_cast<unsigned char>(line[i]) > 32) ++i;
      int32_t value = 0;
      if (!ModelParse(line.substr(start, i - start), value)) {
        out.exitCode = 106;
        // Values read before the bad word stay in the outcome and are compared too.
        return out;
      }
      out.values.push_back(value);
    }
  }
  out.exitCode = 0;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fl::ResetStopRequests();
  fl::test::MemoryConsole device(input);
  fl::Console console;
  fl::ConsoleStart(console, &device);
  Outcome got;
  try {
    // Only an exception leaves this loop; a read that throws adds no value.
    for (;;) got.values.push_back(fl::ConsoleReadInteger(console));
  } catch (const fl::ProgramExit& e) {
    got.exitCode = e.code;
    if (e.restoreTextMode) std::abort();
  }
  const Outcome expected = Model(input);
  if (got.exitCode != expected.exitCode || got.values != expected.values) {
    std::fprintf(stderr,
                 "console_integer_fuzz: exit %d after %zu values, expected exit %d after %zu\n",
                 got.exitCode, got.values.size(), expected.exitCode, expected.values.size());
    // Stops at the shorter list; a difference in length shows only in the counts above.
    for (size_t i = 0; i < got.values.size() && i < expected.values.size(); ++i)
      if (got.values[i] != expected.values[i])
        std::fprintf(stderr, "  value %zu: %d, expected %d\n", i, got.values[i],
                     expected.values[i]);
    std::abort();
  }
  return 0;
}
