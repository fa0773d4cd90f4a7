/*
 * Feeds short texts to ParseKeyScript and compares the outcome with tables of expected values.
 * Good scripts are checked item by item for kind, key, due time and the number of key codes that
 * come before, along with the script's end time. Bad scripts must return false, give a message
 * that names a position, and leave the caller's KeyScript with the item it held. The tables use
 * small builders for the expected items, and a mismatch is printed through Describe.
 */
#include "scripts/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace fl {
namespace {

using Kind = ScriptItem::Kind;

// The expected side of a comparison. It has no width or height, so a large picture's size needs
// checks of its own beside the == below.
struct Item {
  Kind kind;
  int code;
  int scan;
  uint64_t atMs;
  uint64_t codesBefore;
};

// Code and scan count for Key items alone; for other kinds they are ignored, so the zeros filled
// in for events demand nothing of the parser. The expected Item must stand on the left.
bool operator==(const Item& a, const ScriptItem& b) {
  return a.kind == b.kind && a.atMs == b.atMs && a.codesBefore == b.codesBefore &&
         (a.kind != Kind::Key || (a.code == b.key.code && a.scan == b.key.scan));
}

// The kind's numeric value is the index into kNames, so the names must stay in the order of
// ScriptItem::Kind. A kind added without a name here would read past the end of the array.
std::string Describe(const ScriptItem& it) {
  static const char* const kNames[] = {"Key", "Break", "Snap", "Hmap", "Mesh", "Big", "Tune"};
  return std::string(kNames[static_cast<int>(it.kind)]) + "(" + std::to_string(it.key.code) + "," +
         std::to_string(it.key.scan) + ") at " + std::to_string(it.atMs) + " after " +
         std::to_string(it.codesBefore);
}

// An ordinary key has its code and scan 0.
Item K(int code, uint64_t at, uint64_t before) { return {Kind::Key, code, 0, at, before}; }
// An extended key has code 0 and its scan code, and adds two to the count for whatever follows it.
Item X(int scan, uint64_t at, uint64_t before) { return {Kind::Key, 0, scan, at, before}; }
// Events are not keys and add nothing to the count, so several in a row share the same
// codesBefore.
Item E(Kind kind, uint64_t at, uint64_t before) { return {kind, 0, 0, at, before}; }

// endMs is the sum of all waits, a trailing one included: in "x{wait 2147483647}" the key is due
// at 0 but the script ends at 2147483647.
struct GoodCase {
  std::string script;
  std::vector<Item> items;
  uint64_t endMs;
};

// Waits make no item of their own but move the time of what follows: in "a{wait 100}b{wait 0}{wait
// 20}c", b is due at 100 and c at 100 + 0 + 20 = 120. In the script with {up}, the events after it
// have 3 codes before them, one for a and two for {up}.
TEST(ParseKeyScript, ReadsItemsWithTheirTimeAndTheCodesBeforeThem) {
  const std::vector<GoodCase> cases = {
      {"", {}, 0},
      {"ab", {K('a', 0, 0), K('b', 0, 1)}, 0},
      {"{esc}{enter}{bs}{tab}{space}",
       {K(27, 0, 0), K(13, 0, 1), K(8, 0, 2), K(9, 0, 3), K(32, 0, 4)},
       0},
      // Plain bytes as they are: control characters, "}", bytes above 127.
      {"}\n\xE9\x80", {K('}', 0, 0), K('\n', 0, 1), K(0xE9, 0, 2), K(0x80, 0, 3)}, 0},
      // An extended key is two codes.
      {"{up}x{f12}y", {X(0x48, 0, 0), K('x', 0, 2), X(0x86, 0, 3), K('y', 0, 5)}, 0},
      // {x00} is read as 0 and then 0, so it counts two codes.
      {"{x7B}{x7b}{xFf}{x00}a",
       {K(0x7B, 0, 0), K(0x7B, 0, 1), K(0xFF, 0, 2), X(0, 0, 3), K('a', 0, 5)},
       0},
      {"a{wait 100}b{wait 0}{wait  20}c", {K('a', 0, 0), K('b', 100, 1), K('c', 120, 2)}, 120},
      {"{wait 007}", {}, 7},
      {"x{wait 2147483647}", {K('x', 0, 0)}, 2147483647},
      {"a{brk}{snap}{hmap}{up}{wait 5}{snap}{mesh}",
       {K('a', 0, 0), E(Kind::Break, 0, 1), E(Kind::ScreenSnap, 0, 1), E(Kind::HeightmapSnap, 0, 1),
        X(0x48, 0, 1), E(Kind::ScreenSnap, 5, 3), E(Kind::MeshExport, 5, 3)},
       5},
      // Names in either case.
      {"{ESC}{Up}{WAIT 3}{Snap}{BRK}{HMAP}{Mesh}",
       {K(27, 0, 0), X(0x48, 0, 1), E(Kind::ScreenSnap, 3, 3), E(Kind::Break, 3, 3),
        E(Kind::HeightmapSnap, 3, 3), E(Kind::MeshExport, 3, 3)},
       3},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE("script: " + c.script);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.script, script, error)) << error;
    EXPECT_EQ(script.endMs, c.endMs);
    // Fatal on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(script.items.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_TRUE(c.items[i] == script.items[i])
          << "item " << i << ": " << Describe(script.items[i]);
    }
  }
}

// The codes do not run on evenly: f1 to f10 are 0x3B to 0x44, but f11 jumps to 0x85.
TEST(ParseKeyScript, ExtendedKeysGiveTheirPcScanCodes) {
  const std::vector<std::pair<std::string, int>> keys = {
      {"up", 0x48},  {"down", 0x50}, {"left", 0x4B}, {"right", 0x4D}, {"home", 0x47},
      {"end", 0x4F}, {"pgup", 0x49}, {"pgdn", 0x51}, {"ins", 0x52},   {"del", 0x53},
      {"f1", 0x3B},  {"f2", 0x3C},   {"f3", 0x3D},   {"f4", 0x3E},    {"f5", 0x3F},
      {"f6", 0x40},  {"f7", 0x41},   {"f8", 0x42},   {"f9", 0x43},    {"f10", 0x44},
      {"f11", 0x85}, {"f12", 0x86},
  };
  for (const auto& [name, scan] : keys) {
    SCOPED_TRACE(name);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("{" + name + "}", script, error)) << error;
    ASSERT_EQ(script.items.size(), 1u);
    EXPECT_EQ(script.items[0].key.code, 0);
    EXPECT_EQ(script.items[0].key.scan, scan);
  }
}

// Positions count from 1 and point at the opening brace, so "abcdef{foo}" fails at 7. The text in
// says need only occur somewhere in the message.
struct BadCase {
  std::string script;
  size_t position;
  std::string says;
};

TEST(ParseKeyScript, RefusesMalformedScriptsNamingThePosition) {
  std::string tooMuchWaiting;
  // One such wait is the longest allowed and 17 characters long. The first 512 are accepted and
  // the 513th breaks the limit on the sum, hence the expected position 512 * 17 + 1 = 8705.
  for (int i = 0; i < 513; ++i) tooMuchWaiting += "{wait 2147483647}";
  const std::vector<BadCase> cases = {
      {"abcdef{foo}", 7, "unknown name {foo}"},
      {"{}", 1, "unknown name {}"},
      {"{f13}", 1, "unknown name {f13}"},
      {"{esc }", 1, "unknown name {esc }"},
      {"{a{esc}", 1, "unknown name {a{esc}"},
      {"{\x01\xFF}", 1, "unknown name {\\x01\\xFF}"},
      {"{" + std::string(40, 'q') + "}", 1, "unknown name {" + std::string(24, 'q') + "...}"},
      {"{", 1, "without a closing"},
      {"ok{esc}{bad", 8, "without a closing"},
      {"{wait}", 1, "{wait N}"},
      {"x{wait }", 2, "{wait N}"},
      {"{wait5}", 1, "{wait N}"},
      {"{wait abc}", 1, "{wait N}"},
      {"{wait -1}", 1, "{wait N}"},
      {"{wait 1.5}", 1, "{wait N}"},
      {"{wait 10ms}", 1, "{wait N}"},
      {"{wait 2147483648}", 1, "longer than 2147483647 ms"},
      {"{wait 99999999999999999999999999}", 1, "longer than"},
      {tooMuchWaiting, 512 * 17 + 1, "add up to more than"},
      {"{xG1}", 1, "two hex digits"},
      {"{x1}", 1, "two hex digits"},
      {"{x123}", 1, "two hex digits"},
      {"{big}", 1, "needs a size: {big WIDTHxHEIGHT}"},
      {"a{big3840x2400}", 2, "needs a size"},
      {"{big 3840}", 1, "needs a size"},
      {"{big 3840x}", 1, "needs a size"},
      {"{big x2400}", 1, "needs a size"},
      {"{big 3840x2400x1}", 1, "needs a size"},
      {"{big 3840 x 2400}", 1, "needs a size"},
      {"{big -1x200}", 1, "needs a size"},
      {"{big 0x200}", 1, "{big 0x200} is not a size from 1x1 to 7680x4800"},
      {"{big 320x0}", 1, "not a size from"},
      {"{big 7681x4800}", 1, "not a size from"},
      {"{big 7680x4801}", 1, "not a size from"},
      {"{big 99999999999999999999x1}", 1, "not a size from"},
      {"{tune 1}", 1, "unknown name {tune 1}"},
  };
  for (const BadCase& c : cases) {
    // Cut to 60 characters, as the script of 513 waits would flood the failure output with 8721.
    SCOPED_TRACE("script: " + c.script.substr(0, 60));
    KeyScript script;
    // An item put in beforehand shows whether a refused script cleared the list or added to it,
    // which an empty list could not tell.
    script.items.push_back(ScriptItem{Kind::Break, {0, 0}, 9, 9});
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, script, error));
    // Searching backwards from index 0 can match at the very start or not at all, so this is a
    // test for a prefix.
    EXPECT_EQ(error.rfind("key script: position " + std::to_string(c.position) + ": ", 0), 0u)
        << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // A refused script leaves what the caller had.
    EXPECT_EQ(script.items.size(), 1u);
  }
}

// Leading zeros do not make a number octal: 0640x0400 is 640 by 400. Extra spaces before the size
// and a capital X are accepted too.
TEST(ParseKeyScript, LargePicturesKeepTheirSizeAndTuneIsAnEvent) {
  const std::vector<std::tuple<std::string, int, int>> sizes = {{"{big 320x200}", 320, 200},
                                                                {"{BIG 7680X4800}", 7680, 4800},
                                                                {"{big   1x1}", 1, 1},
                                                                {"{big 0640x0400}", 640, 400}};
  for (const auto& [text, width, height] : sizes) {
    SCOPED_TRACE(text);
    KeyScript script;
    std::string error;
    // The a and b take places 0 and 1, so the picture is item 2 and the tune item 3, both with 2
    // codes before them.
    ASSERT_TRUE(ParseKeyScript("ab" + text + "{tune}", script, error)) << error;
    ASSERT_EQ(script.items.size(), 4u);
    EXPECT_TRUE(E(Kind::LargePicture, 0, 2) == script.items[2]);
    EXPECT_EQ(script.items[2].width, width);
    EXPECT_EQ(script.items[2].height, height);
    EXPECT_TRUE(E(Kind::TuneRecording, 0, 2) == script.items[3]);
  }
}

// Pins the whole message, where the table of bad scripts checks just its start and a part of it.
TEST(ParseKeyScript, MessageReadsAsOneSentence) {
  KeyScript script;
  std::string error;
  ASSERT_FALSE(ParseKeyScript("abcdef{foo}", script, error));
  EXPECT_EQ(error, "key script: position 7: unknown name {foo}");
}

}  // namespace
}  // namespace fl
