/*
 * Turns script text into a list of timed items in one pass. A byte outside braces is a key as it
 * stands; a name in braces is a key, a break or a picture request, or a wait. A wait adds no item:
 * it moves `nowMs`, which is stamped on the items after it. The first error stops the parse, and
 * `out` is written only once the whole text has been accepted.
 */
#include "platform/key_script.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace fl {

namespace {

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

// Names must be in lower case, since the parser folds the script's name before comparing. Keys
// with code 0 are told apart by their scan code.
constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"esc", {27, 0}},     {"enter", {13, 0}},  {"bs", {8, 0}},      {"tab", {9, 0}},
    {"space", {32, 0}},   {"up", {0, 0x48}},   {"down", {0, 0x50}}, {"left", {0, 0x4B}},
    {"right", {0, 0x4D}}, {"home", {0, 0x47}}, {"end", {0, 0x4F}},  {"pgup", {0, 0x49}},
    {"pgdn", {0, 0x51}},  {"ins", {0, 0x52}},  {"del", {0, 0x53}},  {"f1", {0, 0x3B}},
    {"f2", {0, 0x3C}},    {"f3", {0, 0x3D}},   {"f4", {0, 0x3E}},   {"f5", {0, 0x3F}},
    {"f6", {0, 0x40}},    {"f7", {0, 0x41}},   {"f8", {0, 0x42}},   {"f9", {0, 0x43}},
    {"f10", {0, 0x44}},   {"f11", {0, 0x85}},  {"f12", {0, 0x86}},
}};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The name as the user typed it, safe to print: control and non-ASCII bytes
// escaped, long names cut.
std::string Shown(std::string_view name) {
  // Limits the bytes taken from the name, not the characters printed: an escaped byte prints as
  // four.
  constexpr size_t kMaxShown = 24;
  std::string s = "{";
  for (size_t i = 0; i < name.size() && i < kMaxShown; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 32 && c < 127) {
      s += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      s += esc;
    }
  }
  if (name.size() > kMaxShown) s += "...";
  s += "}";
  return s;
}

std::string Error(size_t position, std::string_view what) {
  return "key script: position " + std::to_string(position) + ": " + std::string(what);
}

}  // namespace

bool ParseKeyScript(std::string_view text, KeyScript& out, std::string& error) {
  KeyScript script;
  uint64_t nowMs = 0;
  uint64_t codes = 0;

  auto add = [&](ScriptItem::Kind kind, Keystroke key = {0, 0}) {
    // The item gets the code count from before its own key, which is added afterwards.
    script.items.push_back(ScriptItem{kind, key, nowMs, codes});
    if (kind == ScriptItem::Kind::Key) codes += CodesOf(key);
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      add(ScriptItem::Kind::Key, Keystroke{static_cast<uint8_t>(text[i]), 0});
      ++i;
      continue;
    }
    // Positions in messages count from 1 and point at the brace: in "ab{foo}" it is 3.
    const size_t position = i + 1;
    // The first "}" ends the name, so a "{" inside is part of it. A "}" outside braces is an
    // ordinary key, while a literal "{" has to be written {x7B}.
    const size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      error = Error(position, "\"{\" without a closing \"}\"");
      return false;
    }
    const std::string_view raw = text.substr(i + 1, close - i - 1);
    std::string name(raw);
    for (char& c : name) c = Lower(c);
    i = close + 1;

    if (name == "brk") {
      add(ScriptItem::Kind::Break);
      continue;
    }
    if (name == "snap") {
      add(ScriptItem::Kind::ScreenSnap);
      continue;
    }
    if (name == "hmap") {
      add(ScriptItem::Kind::HeightmapSnap);
      continue;
    }
    if (name == "mesh") {
      add(ScriptItem::Kind::MeshExport);
      continue;
    }
    if (!name.empty() && name[0] == 'x') {
      // Exactly three characters are required, and the length test also guards the indexing. {x1B}
      // gives 1 * 16 + 11 = 27, the same key as {esc}.
      const int hi = name.size() == 3 ? HexValue(name[1]) : -1;
      const int lo = name.size() == 3 ? HexValue(name[2]) : -1;
      if (hi < 0 || lo < 0) {
        error = Error(position, Shown(raw) + " needs two hex digits after x");
        return false;
      }
      add(ScriptItem::Kind::Key, Keystroke{static_cast<uint8_t>(hi * 16 + lo), 0});
      continue;
    }
    if (name.starts_with("wait")) {
      // "wait", at least one blank, decimal digits, nothing else.
      size_t p = 4;
      while (p < name.size() && name[p] == ' ') ++p;
      const size_t digitsStart = p;
      uint64_t ms = 0;
      bool tooLong = false;
      // Goes on through the digits after the limit is passed, so that a malformed wait is reported
      // as malformed rather than as too long.
      for (; p < name.size() && name[p] >= '0' && name[p] <= '9'; ++p) {
        ms = ms * 10 + static_cast<uint64_t>(name[p] - '0');
        if (ms > kMaxWaitMs) {
          tooLong = true;
          ms = kMaxWaitMs;  // keeps the next ms * 10 from overflowing
        }
      }
      // `digitsStart` is still 4 when the blank is missing, as in {wait50}; `p` has not moved past
      // it when there are no digits; and `p` stops short of the end on trailing text, as in {wait
      // 50ms}.
      if (digitsStart == 4 || p == digitsStart || p != name.size()) {
        error = Error(position, Shown(raw) + " needs a whole number of milliseconds: {wait N}");
        return false;
      }
      if (tooLong) {
        error = Error(position, Shown(raw) + " is longer than " + std::to_string(kMaxWaitMs) + " ms");
        return false;
      }
      // Checked before adding, so `nowMs` never passes the limit; a sum equal to it is accepted.
      if (nowMs + ms > kMaxScriptMs) {
        error = Error(position, "the waits add up to more than " + std::to_string(kMaxScriptMs) + " ms");
        return false;
      }
      nowMs += ms;
      continue;
    }
    bool found = false;
    for (const NamedKey& k : kNamedKeys) {
      if (k.name == name) {
        add(ScriptItem::Kind::Key, k.key);
        found = true;
        break;
      }
    }
    if (!found) {
      error = Error(position, "unknown name " + Shown(raw));
      return false;
    }
  }
  // Counts waits after the last item too: "a{wait 200}" has its key at 0 ms and ends at 200.
  script.endMs = nowMs;
  out = std::move(script);
  return true;
}

}  // namespace fl
