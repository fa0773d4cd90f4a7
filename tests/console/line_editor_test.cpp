// The line editor's rules without a terminal: codes in, the line and the echo
// out.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fl {
namespace {

struct Typed {
  std::string line;
  std::string echo;  // everything echoed, in order
  EditStep step;
  size_t codesTaken;  // codes fed before the step ended the line (all when editing)
};

// Runs codes through a fresh editor and gathers the echoes. It stops at the first step other than
// Editing, so codes listed after an Enter would not be fed; an empty list gives the step Editing.
Typed TypeCodes(const std::vector<int>& codes, bool utf8) {
  LineEditor editor;
  // Set before StartLine, which has to leave the mode alone for the UTF-8 cases to hold.
  editor.utf8 = utf8;
  StartLine(editor);
  Typed typed{"", "", EditStep::Editing, 0};
  for (const int code : codes) {
    const EditResult r = EditKey(editor, static_cast<uint8_t>(code));
    typed.echo += r.echo;
    ++typed.codesTaken;
    typed.step = r.step;
    if (r.step != EditStep::Editing) break;
  }
  typed.line = editor.line;
  return typed;
}

// Where char is signed, a byte above 0x7F comes out negative, 0xC3 as -61; the cast in TypeCodes
// turns it back into the byte.
std::vector<int> Codes(const std::string& text) {
  return std::vector<int>(text.begin(), text.end());
}

// Lets a case follow readable text with codes given as numbers, such as 127.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The echo is compared byte for byte, rub-outs included. For 1 2 127 3 8 4 each backspace echoes
// back, blank, back, so the line ends as 14 while the echo still holds every digit typed.
struct EditCase {
  const char* name;
  std::vector<int> codes;
  bool utf8;
  std::string line, echo;
  EditStep step;
};

TEST(LineEditorTest, EditsByThePcRulesAndSaysWhatToEcho) {
  const std::string a126(126, 'a');
  // 126 characters but 252 bytes, so a limit counted in bytes would cut it short.
  std::string e126;
  for (int i = 0; i < 126; ++i) e126 += "\xC3\xA9";
  // One short of the limit, so a single character still fits. By the code page 0xC3 takes that
  // place, 0xA9 is refused and the backspace removes 0xC3; in UTF-8 the pair C3 A9 takes it
  // together and the b is refused.
  const std::string a125(125, 'a');
  const EditCase cases[] = {
      {"typed and ended by Enter", Codes("VOLCANO\r"), false, "VOLCANO", "VOLCANO\n",
       EditStep::LineDone},
      {"line feed ends it too", Codes("12\n"), false, "12", "12\n", EditStep::LineDone},
      {"both backspace codes", Join(Codes("12"), {127, '3', 8, '4'}), false, "14", "12\b \b3\b \b4",
       EditStep::Editing},
      {"backspace on an empty line echoes nothing",
       {8, 127, '1'},
       false,
       "1",
       "1",
       EditStep::Editing},
      {"escape takes back the whole line", Join(Codes("99"), {27, '1'}), false, "1",
       "99\b \b\b \b1", EditStep::Editing},
      {"control codes are ignored", {'1', 9, 1, 28, 31, '2'}, false, "12", "12", EditStep::Editing},
      {"an extended key and its scan code are ignored, even one that reads as Enter or a letter",
       {'1', 0, 0x48, 0, 13, 0, 8, '2'},
       false,
       "12",
       "12",
       EditStep::Editing},
      {"Ctrl+D on an empty line ends the input", {4}, false, "", "\n", EditStep::InputEnded},
      {"Ctrl+D after a character is ignored",
       {'x', 4, '\r'},
       false,
       "x",
       "x\n",
       EditStep::LineDone},
      {"at most 126 characters", Codes(std::string(130, 'a')), false, a126, a126,
       EditStep::Editing},
      {"the code page: every code one character", Join(Codes(a125), {0xC3, 0xA9, 8}), false, a125,
       a125 + "\xC3\b \b", EditStep::Editing},
      {"UTF-8: a character is taken back whole",
       Codes("n\xC3\xA9\xC3\xA9\x7f"
             "e"),
       true,
       "n\xC3\xA9"
       "e",
       "n\xC3\xA9\xC3\xA9\b \be", EditStep::Editing},
      {"UTF-8: escape takes back one place per character", Join(Codes("\xC3\xA9x"), {27}), true, "",
       "\xC3\xA9x\b \b\b \b", EditStep::Editing},
      {"UTF-8: the limit counts characters, not bytes",
       Codes(a125 + "\xC3\xA9"
                    "b"),
       true, a125 + "\xC3\xA9", a125 + "\xC3\xA9", EditStep::Editing},
      {"UTF-8: a character that does not fit is dropped whole",
       Codes(e126 + "\xE2\x82\xAC"
                    "b"),
       true, e126, e126, EditStep::Editing},
      {"UTF-8: bytes no first byte announced are dropped",
       Codes("a\x80\xC3\xA9\xA9\xA9"
             "b"),
       true,
       "a\xC3\xA9"
       "b",
       "a\xC3\xA9"
       "b",
       EditStep::Editing},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed t = TypeCodes(c.codes, c.utf8);
    EXPECT_EQ(t.line, c.line);
    EXPECT_EQ(t.echo, c.echo);
    EXPECT_EQ(t.step, c.step);
  }
}

TEST(LineEditorTest, ANewLineStartsEmptyWithNoScanCodeOwed) {
  LineEditor editor;
  EditKey(editor, 'x');
  EditKey(editor, 0);  // an extended key cut off by the end of the line
  StartLine(editor);
  // H is 0x48, a scan code in the table above. With the 0 still pending it would be swallowed and
  // the echo empty; with the x kept the line would be xH.
  const EditResult r = EditKey(editor, 'H');
  EXPECT_EQ(r.echo, "H");
  EXPECT_EQ(editor.line, "H");
}

}  // namespace
}  // namespace fl
