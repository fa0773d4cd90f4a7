// The key-script parser on arbitrary bytes.  An accepted script must be
// consistent (times never go back, code counts match the keys) and must
// come back the same when written out in its plainest notation and read
// again; a refused one must name the "{" of the bad item and leave the
// result alone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scripts/key_script.h"

namespace {

using fl::KeyScript;
using fl::ScriptItem;

[[noreturn]] void Fail(const char* what, size_t item) {
  std::fprintf(stderr, "key_script_fuzz: %s (item %zu)\n", what, item);
  std::abort();
}

// The extended keys by name; the parser's own table is private to it.
constexpr const char* kExtendedNames[] = {
    "up", "down", "left", "right", "home", "end", "pgup", "pgdn", "ins", "del", "f1",
    "f2", "f3",   "f4",   "f5",    "f6",   "f7",  "f8",   "f9",   "f10", "f11", "f12"};

std::string NameOfScan(uint8_t scan) {
  if (scan == 0) return "x00";
  for (const char* name : kExtendedNames) {
    KeyScript one;
    std::string error;
    if (!fl::ParseKeyScript(std::string("{") + name + "}", one, error) || one.items.size() != 1) {
      Fail("a named key is refused", 0);
    }
    if (one.items[0].key.scan == scan) return name;
  }
  Fail("an extended key with no name", 0);
}

// Every item as {xNN}, a name, {brk}, {snap}, {hmap}, {mesh}, {big WxH} or
// {tune}, with a {wait N}
// wherever the time moves on.
std::string Rewrite(const KeyScript& script) {
  std::string text;
  uint64_t now = 0;
  auto waitUntil = [&](uint64_t ms) {
    while (ms > now) {  // one wait holds at most kMaxWaitMs
      const uint64_t step = std::min(ms - now, fl::kMaxWaitMs);
      text += "{wait " + std::to_string(step) + "}";
      now += step;
    }
  };
  for (const ScriptItem& item : script.items) {
    waitUntil(item.atMs);
    switch (item.kind) {
      case ScriptItem::Kind::Key: {
        char code[8];
        std::snprintf(code, sizeof code, "{x%02X}", item.key.code);
        text += item.key.code == 0 ? "{" + NameOfScan(item.key.scan) + "}" : std::string(code);
        break;
      }
      case ScriptItem::Kind::Break: text += "{brk}"; break;
      case ScriptItem::Kind::ScreenSnap: text += "{snap}"; break;
      case ScriptItem::Kind::HeightmapSnap: text += "{hmap}"; break;
      case ScriptItem::Kind::MeshExport: text += "{mesh}"; break;
      case ScriptItem::Kind::LargePicture:
        text += "{big " + std::to_string(item.width) + "x" + std::to_string(item.height) + "}";
        break;
      case ScriptItem::Kind::TuneRecording: text += "{tune}"; break;
    }
  }
  waitUntil(script.endMs);
  return text;
}

bool SameItem(const ScriptItem& a, const ScriptItem& b) {
  return a.kind == b.kind && a.atMs == b.atMs && a.codesBefore == b.codesBefore &&
         a.width == b.width && a.height == b.height &&
         (a.kind != ScriptItem::Kind::Key ||
          (a.key.code == b.key.code && a.key.scan == b.key.scan));
}

void CheckAccepted(const KeyScript& script) {
  uint64_t at = 0;
  uint64_t codes = 0;
  for (size_t i = 0; i < script.items.size(); ++i) {
    const ScriptItem& item = script.items[i];
    if (item.atMs < at) Fail("time goes back", i);
    if (item.codesBefore != codes) Fail("codesBefore differs from the keys before it", i);
    if (item.kind == ScriptItem::Kind::Key) {
      if (item.key.code != 0 && item.key.scan != 0) Fail("a plain key with a scan code", i);
      codes += fl::CodesOf(item.key);
    }
    at = item.atMs;
  }
  if (script.endMs < at || script.endMs > fl::kMaxScriptMs)
    Fail("end time out of order", script.items.size());

  KeyScript again;
  std::string error;
  if (!fl::ParseKeyScript(Rewrite(script), again, error))
    Fail("the rewritten script is refused", 0);
  if (again.endMs != script.endMs || again.items.size() != script.items.size())
    Fail("rewrite differs", 0);
  for (size_t i = 0; i < script.items.size(); ++i)
    if (!SameItem(again.items[i], script.items[i])) Fail("rewritten item differs", i);
}

void CheckRefused(std::string_view text, const KeyScript& out, const std::string& error) {
  if (out.items.size() != 1 || out.endMs != 12345) Fail("a refused script changed the result", 0);
  const std::string_view marker = "position ";
  const size_t at = error.find(marker);
  if (at == std::string::npos) Fail("the message names no position", 0);
  const unsigned long long position =
      std::strtoull(error.c_str() + at + marker.size(), nullptr, 10);
  if (position < 1 || position > text.size()) Fail("the position lies outside the script", 0);
  if (text[position - 1] != '{') Fail("the position is not a \"{\"", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyScript script;
  script.items.push_back(ScriptItem{ScriptItem::Kind::Break, {0, 0}, 7, 0});
  script.endMs = 12345;
  std::string error;
  if (fl::ParseKeyScript(text, script, error))
    CheckAccepted(script);
  else
    CheckRefused(text, script, error);
  return 0;
}
