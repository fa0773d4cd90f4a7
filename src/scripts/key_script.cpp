/*
 * Reads script text once from left to right and turns it into a list of timed items. Two running
 * totals, the waits and the key codes so far, are stamped on each item as it is added, so a wait
 * leaves no item and only moves the later ones. A name in braces is tried against the fixed words,
 * then the prefixes, and last as a named key. The first error ends the parse, and the items gather
 * in a local script that replaces the caller's only on success.
 */
#include "scripts/key_script.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "console/number.h"
#include "pc/pc_keyboard.h"

namespace fl {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The name as the user typed it, safe to print: control and non-ASCII bytes
// escaped, long names cut.
std::string Shown(std::string_view name) {
  constexpr size_t kMaxShown = 24;
  std::string s = "{";
  for (size_t i = 0; i < name.size() && i < kMaxShown; ++i) {
    // Unsigned, so bytes 128..255 take the escape branch as two hex digits and are not
    // sign-extended by the %X.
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

  // Codes are added after the item is stored, so codesBefore leaves out the item's own: in
  // "a{up}{snap}" the three items get 0, 1 and 3.
  auto add = [&](ScriptItem::Kind kind, Keystroke key = {0, 0}, uint16_t width = 0,
                 uint16_t height = 0) {
    script.items.push_back(ScriptItem{kind, key, nowMs, codes, width, height});
    if (kind == ScriptItem::Kind::Key) codes += CodesOf(key);
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      // A "}" outside braces also lands here and is an ordinary key.
      add(ScriptItem::Kind::Key, Keystroke{static_cast<uint8_t>(text[i]), 0});
      ++i;
      continue;
    }
    const size_t position = i + 1;
    const size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      error = Error(position, "\"{\" without a closing \"}\"");
      return false;
    }
    const std::string_view raw = text.substr(i + 1, close - i - 1);
    std::string name(raw);
    for (char& c : name) c = Lower(c);
    // Moved past the "}" before any branch, so each branch can simply continue.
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
    if (name == "tune") {
      add(ScriptItem::Kind::TuneRecording);
      continue;
    }
    if (name.starts_with("big")) {
      // "big", at least one blank, W "x" H in decimal digits, nothing else.
      size_t p = 3;
      while (p < name.size() && name[p] == ' ') ++p;
      const bool blank = p > 3;
      uint64_t side[2] = {0, 0};
      bool ok = blank;
      for (int k = 0; k < 2 && ok; ++k) {
        const size_t start = p;
        // The cap at 2^32 keeps the next multiplication within 64 bits, yet stays far above the
        // largest side, so an overlong number still fails the range check.
        for (; p < name.size() && name[p] >= '0' && name[p] <= '9'; ++p)
          side[k] = std::min<uint64_t>(side[k] * 10 + static_cast<uint64_t>(name[p] - '0'),
                                       uint64_t{1} << 32);
        // The first round needs an "x" after its digits and steps over it; the second must end the
        // name. For "big 640x480", p goes from 4 to 7, over the "x" to 8, then to 11, the length.
        ok = p > start && (k == 1 ? p == name.size() : (p < name.size() && name[p++] == 'x'));
      }
      if (!ok) {
        error = Error(position, Shown(raw) + " needs a size: {big WIDTHxHEIGHT}");
        return false;
      }
      // Checked before the casts below, which would otherwise cut a large side down to 16 bits.
      if (side[0] < 1 || side[0] > kMaxCanvasWidth || side[1] < 1 || side[1] > kMaxCanvasHeight) {
        error = Error(position, Shown(raw) + " is not a size from 1x1 to " +
                                    std::to_string(kMaxCanvasWidth) + "x" +
                                    std::to_string(kMaxCanvasHeight));
        return false;
      }
      add(ScriptItem::Kind::LargePicture, {0, 0}, static_cast<uint16_t>(side[0]),
          static_cast<uint16_t>(side[1]));
      continue;
    }
    if (!name.empty() && name[0] == 'x') {
      // A wrong length gives -1 just as a bad digit does, so one test catches both. "x1b" gives 1
      // * 16 + 11 = 27.
      const int hi = name.size() == 3 ? HexDigitValue(name[1]) : -1;
      const int lo = name.size() == 3 ? HexDigitValue(name[2]) : -1;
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
      for (; p < name.size() && name[p] >= '0' && name[p] <= '9'; ++p) {
        ms = ms * 10 + static_cast<uint64_t>(name[p] - '0');
        if (ms > kMaxWaitMs) {
          // Reading goes on after this, so that stray characters behind the digits are reported
          // before the length is.
          tooLong = true;
          ms = kMaxWaitMs;  // keeps the next ms * 10 from overflowing
        }
      }
      if (digitsStart == 4 || p == digitsStart || p != name.size()) {
        error = Error(position, Shown(raw) + " needs a whole number of milliseconds: {wait N}");
        return false;
      }
      if (tooLong) {
        error =
            Error(position, Shown(raw) + " is longer than " + std::to_string(kMaxWaitMs) + " ms");
        return false;
      }
      if (nowMs + ms > kMaxScriptMs) {
        error = Error(position,
                      "the waits add up to more than " + std::to_string(kMaxScriptMs) + " ms");
        return false;
      }
      // In "a{wait 500}b" the first key is stamped 0 and the second 500.
      nowMs += ms;
      continue;
    }
    const std::optional<Keystroke> named = NamedPcKey(name);
    if (named) {
      add(ScriptItem::Kind::Key, *named);
    } else {
      error = Error(position, "unknown name " + Shown(raw));
      return false;
    }
  }
  script.endMs = nowMs;
  out = std::move(script);
  return true;
}

}  // namespace fl
