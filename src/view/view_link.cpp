/*
 * Turns a view's text into a ViewLink and back. Parsing cuts the text down to what lies between
 * "?" and "#", splits it at "&" and "=", checks each value against its range and collects the
 * results in a local ViewLink. The caller's link is written only once the whole text has been
 * accepted; a refusal leaves it alone and sets the error message. Formatting percent-encodes the
 * palette, so that no byte of it can pass for a separator when the text is parsed again.
 */
#include "view/view_link.h"

#include <optional>
#include <string>

#include "console/number.h"

namespace fl {

namespace {

constexpr size_t kMaxPaletteAnswer = 126;  // what the dialogue's line holds

// Takes bare decimal digits, so blanks and a "+" are refused. A "-" is accepted only where min is
// negative; elsewhere it fails as a character that is no digit.
std::optional<int64_t> WholeNumber(std::string_view text, int64_t min, int64_t max) {
  bool negative = false;
  if (!text.empty() && text[0] == '-' && min < 0) {
    negative = true;
    text.remove_prefix(1);
  }
  // Ten digits hold 4294967295, the largest limit used here, and even 9999999999 fits in 64 bits,
  // so the sum below cannot overflow. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return value;
}

// Spelled out as ASCII ranges, so the answer does not change with the locale as isalnum's may.
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

// Percent-decoding, "+" as a blank as a form's address has it.
bool Decoded(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must lie inside the text: for "%4" i + 2 is 2, which is already the size, so
      // it is refused before the read.
      if (i + 2 >= text.size()) return false;
      const int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool ParseViewLink(std::string_view text, ViewLink& link, std::string& error) {
  if (const size_t mark = text.find('?'); mark != std::string_view::npos)
    text.remove_prefix(mark + 1);
  if (const size_t hash = text.find('#'); hash != std::string_view::npos)
    text = text.substr(0, hash);
  ViewLink parsed;
  bool haveSeed = false, haveGranularity = false, havePalette = false, haveView = false,
       haveCycle = false, haveShift = false;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view item = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    // Doubled, leading or trailing "&" signs give empty items, which are passed over.
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    const std::string_view name = item.substr(0, eq);
    if (eq == std::string_view::npos) {
      error = Quoted(item) + " has no value (name=value)";
      return false;
    }
    const std::string_view value = item.substr(eq + 1);
    const auto once = [&](bool& seen) {
      if (seen) {
        error = std::string(name) + " is given twice";
        return false;
      }
      seen = true;
      return true;
    };
    // The value of a name given once, a whole number in min..max; `what`
    // names it in the error.
    const auto whole = [&](bool& seen, std::string_view what, int64_t min,
                           int64_t max) -> std::optional<int64_t> {
      // An empty result has its message set either way, by once for a repeated name or below for a
      // bad value, so the callers just return false.
      if (!once(seen)) return std::nullopt;
      const auto v = WholeNumber(value, min, max);
      if (!v) {
        error = std::string(what) + " " + Quoted(value) + " is not a whole number in " +
                std::to_string(min) + ".." + std::to_string(max);
      }
      return v;
    };
    if (name == "seed") {
      const auto v = whole(haveSeed, "seed", 0, 4294967295);
      if (!v) return false;
      parsed.seed = static_cast<uint32_t>(*v);
    } else if (name == "g") {
      const auto v = whole(haveGranularity, "g (the granularity)", 0, 32767);
      if (!v) return false;
      parsed.granularity = static_cast<int16_t>(*v);
    } else if (name == "palette") {
      if (!once(havePalette)) return false;
      std::string answer;
      if (!Decoded(value, answer)) {
        error = "palette " + Quoted(value) + " has a % not followed by two hex digits";
        return false;
      }
      // Counted after decoding, so "%20" is one character of the 126.
      if (answer.empty() || answer.size() > kMaxPaletteAnswer) {
        error = "palette " + Quoted(value) + " is not a name of 1 to 126 characters";
        return false;
      }
      for (const char c : answer) {
        // Plain char may be signed; a byte such as 0xE9 would then be negative and be refused as a
        // control character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
          error = "palette " + Quoted(value) + " holds a control character";
          return false;
        }
      }
      parsed.palette = std::move(answer);
    } else if (name == "view") {
      if (!once(haveView)) return false;
      std::string_view rest = value;
      for (int i = 0; i < 3; ++i) {
        const size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        const auto v = WholeNumber(part, 0, 359);
        // The first two parts need a comma after them and the third must have none: "33,0" fails
        // at i = 1, "33,0,11,5" at i = 2.
        if (!v || (i < 2) == (comma == std::string_view::npos)) {
          error = "view " + Quoted(value) + " is not three angles 0..359 (a,b,c)";
          return false;
        }
        parsed.angles[static_cast<size_t>(i)] = static_cast<int16_t>(*v);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
    } else if (name == "cycle") {
      const auto v = whole(haveCycle, "cycle", -128, 127);
      if (!v) return false;
      parsed.cycle = static_cast<int8_t>(*v);
    } else if (name == "shift") {
      const auto v = whole(haveShift, "shift", 0, 254);
      if (!v) return false;
      parsed.shift = static_cast<uint8_t>(*v);
    } else {
      error = "unknown name " + Quoted(name) + " (known: seed, g, palette, view, cycle, shift)";
      return false;
    }
  }
  // Checked after the loop because names come in any order. With both missing the message asks for
  // seed= first.
  if (!haveSeed || !haveGranularity) {
    error = std::string("the view needs ") + (haveSeed ? "g=" : "seed=") +
            " (as in seed=11&g=30&palette=VOLCANO&view=33,0,11&cycle=2)";
    return false;
  }
  link = std::move(parsed);
  return true;
}

// The numbers are written without a range check, so the text parses again only if the fields keep
// ParseViewLink's limits.
std::string FormatViewLink(const ViewLink& link) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string palette;
  for (const char c : link.palette) {
    const auto u = static_cast<unsigned char>(c);
    if (Unreserved(u)) {
      palette += c;
    } else {
      // The high half of the byte comes first: "&" is 0x26 and becomes "%26", a blank is 0x20 and
      // becomes "%20".
      palette += '%';
      palette += kHex[u >> 4];
      palette += kHex[u & 15];
    }
  }
  return "seed=" + std::to_string(link.seed) + "&g=" + std::to_string(link.granularity) +
         "&palette=" + palette + "&view=" + std::to_string(link.angles[0]) + "," +
         std::to_string(link.angles[1]) + "," + std::to_string(link.angles[2]) +
         "&cycle=" + std::to_string(link.cycle) +
         (link.shift != 0 ? "&shift=" + std::to_string(link.shift) : std::string());
}

}  // namespace fl
