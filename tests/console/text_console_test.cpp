/*
 * Checks the text-screen console in layers: writing bytes to a screen, wrapping notices, turning
 * typed key codes into bytes, and routing through a console device. Most tests drive plain value
 * types, so each starts by clearing its own TextScreen and compares rows and cursor afterwards.
 * The editing tests follow the whole path of a key: TypedKeyBytes yields bytes, EditKey changes
 * the line and returns an echo, and TextConsoleWrite draws that echo. The routing test swaps the
 * screen for a recording device and captures standard error.
 */
#include "console/text_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "console/line_editor.h"
#include "support/text_rows.h"

namespace fl {
namespace {

using test::RowText;

// Each case replays its writes in order on a cleared screen. In the rub-out case, "12" leaves the
// cursor at column 2, "\b \b" steps back, blanks the 2 and steps back again to column 1, and "3"
// lands there, giving "13" with the cursor at 2. In the UTF-8 case each sequence takes one cell,
// and the euro sign, which Latin-1 lacks, shows as "?", so the cursor ends at column 6.
TEST(TextConsoleWrite, ConsoleBytesLandAsOnThePcsScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<std::string> rows;
    int cursorRow, cursorColumn;
  };
  const Case cases[] = {
      {"prompt and answer",
       {"Granularity(Negative val quits):", "2", "0", "\n"},
       {"Granularity(Negative val quits):20"},
       1,
       0},
      {"line ends start the next line", {"a\nb\n\nc"}, {"a", "b", "", "c"}, 3, 1},
      {"echoed rub-out", {"12", "\b \b", "3"}, {"13"}, 0, 2},
      {"UTF-8 shows as Latin-1", {"caf\xC3\xA9 \xE2\x82\xAC"}, {"caf\xE9 ?"}, 0, 6},
      {"the break",
       {"Granularity(Negative val quits):1", "^C\n"},
       {"Granularity(Negative val quits):1^C"},
       1,
       0},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    TextScreenClear(screen);
    for (const std::string& w : c.writes) TextConsoleWrite(screen, w);
    for (size_t r = 0; r < c.rows.size(); ++r)
      EXPECT_EQ(RowText(screen, static_cast<int>(r)), c.rows[r]) << c.name;
    // The row after the expected ones must be blank, which catches output that wrapped or broke
    // onto an extra row.
    EXPECT_EQ(RowText(screen, static_cast<int>(c.rows.size())), "") << c.name;
    EXPECT_EQ(screen.cursorRow, c.cursorRow) << c.name;
    EXPECT_EQ(screen.cursorColumn, c.cursorColumn) << c.name;
  }
}

// Whatever is typed, rubbed out or thrown away, the screen shows the prompt
// and the line being edited, across as many rows as it wraps onto.
TEST(TextConsoleWrite, TheScreenAlwaysShowsTheLineBeingEdited) {
  // 49 characters long, so on an 80-column row 31 are left for typing.
  const std::string prompt = "Palette file name(Enter uses default = VOLCANO): ";
  struct Step {
    const char* what;
    std::string keys;
  };
  const Step steps[] = {
      {"34 characters: 31 fit on the prompt's row", std::string(34, 'x')},
      {"6 Backspaces, 3 across the row end", std::string(6, '\b')},
      {"filled to the row's end exactly", std::string(3, 'y')},
      {"and one more", "z"},
      {"Backspace at the start of the second row", "\b"},
      {"a line over four rows", std::string(200, 'w')},
      {"Escape", "\x1b"},
      {"typed again", "abc"},
  };
  // From row 0 the line has room to grow downwards; from row 23 its growth makes the screen
  // scroll, which moves the prompt up.
  for (const int startRow : {0, 23}) {
    TextScreen screen;
    TextScreenClear(screen);
    for (int r = 0; r < startRow; ++r) TextConsoleWrite(screen, "earlier\n");
    TextConsoleWrite(screen, prompt);
    LineEditor editor;
    StartLine(editor);
    int scrolled = 0;  // rows the screen moved up while the line grew
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.what) + " from row " + std::to_string(startRow));
      for (const char key : step.keys) {
        TextConsoleWrite(screen, EditKey(editor, static_cast<uint8_t>(key)).echo);
        const int end = static_cast<int>(prompt.size() + editor.line.size());
        const int firstRow = startRow - scrolled;
        // A key adds at most one character here, so one key can scroll by at most one row. The
        // count never goes down: when Escape shortens the line, the rows already scrolled off do
        // not return, and the prompt stays where it moved to.
        if (firstRow + end / kTextColumns > kTextRows - 1) ++scrolled;
      }
      const int firstRow = startRow - scrolled;
      const std::string shown = prompt + editor.line;
      std::string onScreen;
      // Full rows are joined without trimming, so a wrapped line reads as one string and can be
      // compared directly with prompt plus line.
      for (int r = firstRow; r < kTextRows; ++r) {
        std::string row;
        for (const TextCell& cell : screen.cells[r]) row += static_cast<char>(cell.code);
        onScreen += row;
      }
      ASSERT_EQ(onScreen.substr(0, shown.size()), shown);
      EXPECT_EQ(onScreen.find_first_not_of(' ', shown.size()), std::string::npos)
          << "text left over after the line";
      // The cursor follows from the length alone. With 200 w's the line is 231 characters, so end
      // is 280: three rows below the prompt's, column 40. At exactly 80 the cursor already stands
      // at column 0 of the next row.
      const int end = static_cast<int>(shown.size());
      EXPECT_EQ(screen.cursorRow, firstRow + end / kTextColumns);
      EXPECT_EQ(screen.cursorColumn, end % kTextColumns);
    }
  }
}

TEST(TextConsoleNotice, StandsOnALineOfItsOwnAboveThePrompt) {
  TextScreen screen;
  TextScreenClear(screen);
  TextConsoleNotice(screen, "no palette MAPS\\NOPE.MAP");
  TextConsoleWrite(screen, "Granularity(Negative val quits):");
  EXPECT_EQ(RowText(screen, 0), "no palette MAPS\\NOPE.MAP");
  EXPECT_EQ(RowText(screen, 1), "Granularity(Negative val quits):");

  // Written mid-line, it starts a new one rather than run on.
  TextConsoleNotice(screen, "another");
  EXPECT_EQ(RowText(screen, 1), "Granularity(Negative val quits):");
  EXPECT_EQ(RowText(screen, 2), "another");
  EXPECT_EQ(screen.cursorRow, 3);
  EXPECT_EQ(screen.cursorColumn, 0);

  // Longer than a row: broken between words, no word split, nothing lost;
  // a row filled to its end leaves no blank row behind it.
  std::string words;
  // Words of 1 to 7 letters, 144 characters with their spaces, so they need more than one row of
  // 80 and none is long enough to be cut.
  for (int i = 0; i < 30; ++i) words += (i == 0 ? "" : " ") + std::string(i % 7 + 1, 'a' + i % 26);
  const std::string full(80, 'f');
  // Rows are counted from 0 again below, so the clear has to bring the cursor home as well as
  // blank the cells.
  TextScreenClear(screen);
  TextConsoleNotice(screen, words);
  TextConsoleNotice(screen, full);
  const std::vector<std::string> rows = WrapWords(words, 80);
  ASSERT_GT(rows.size(), 1u);
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(RowText(screen, static_cast<int>(r)), rows[r]);
  EXPECT_EQ(RowText(screen, static_cast<int>(rows.size())), full);
  EXPECT_EQ(screen.cursorRow, static_cast<int>(rows.size()) + 1);
  EXPECT_EQ(screen.cursorColumn, 0);
}

// A row may be filled exactly: "one two three" is 13 characters, so it stays whole at 13 and
// breaks at 12. Blank text gives no rows at all, and runs of spaces shrink to one. A word longer
// than a row starts on a fresh row, so "see" stands alone; it breaks after a slash where it can,
// and otherwise at the last column, its tail sharing a row with the next word.
TEST(WrapWords, BreaksBetweenWordsAndCutsOnlyWhatIsLongerThanARow) {
  const struct {
    const char* text;
    size_t columns;
    std::vector<std::string> rows;
  } cases[] = {
      {"", 10, {}},
      {"   ", 10, {}},
      {"one two three", 13, {"one two three"}},
      {"one two three", 12, {"one two", "three"}},
      {"one two three", 7, {"one two", "three"}},
      {"  one   two  ", 80, {"one two"}},
      {"exactly10c next", 10, {"exactly10c", "next"}},
      {"a longerthanarow b", 8, {"a", "longerth", "anarow b"}},
      {"see /home/user/pictures/screenshot-001.png now",
       16,
       {"see", "/home/user/", "pictures/", "screenshot-001.p", "ng now"}},
      // Characters, not bytes: five e-acutes fill five columns.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x",
       6,
       {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapWords(c.text, c.columns), c.rows) << c.text;
}

// Runs the codes through one shared state, since a 0 changes how the code after it is read. Two
// bytes are room enough for a Latin-1 character in UTF-8.
std::vector<uint8_t> Bytes(TypedKeyState& state, std::vector<uint8_t> codes) {
  std::vector<uint8_t> out;
  for (const uint8_t code : codes) {
    uint8_t b[2];
    const size_t n = TypedKeyBytes(state, code, b);
    out.insert(out.end(), b, b + n);
  }
  return out;
}

// 0xDF becomes 0xC3 0x9F: the top two bits go into the first byte, the low six into the second.
// After a 0, 0x85 passes unchanged as a scan code, and the 0xE9 that follows is a letter again and
// becomes two bytes.
TEST(TypedKeys, LettersBecomeUtf8AndScanCodesStayAsTheyAre) {
  struct Case {
    const char* name;
    std::vector<uint8_t> codes, bytes;
  };
  const Case cases[] = {
      {"ASCII", {'a', '1', 13}, {'a', '1', 13}},
      {"Latin-1 letters", {0xE9, 0xDF, 0xA0}, {0xC3, 0xA9, 0xC3, 0x9F, 0xC2, 0xA0}},
      {"an extended key's scan code above 0x7F", {0, 0x85, 0xE9}, {0, 0x85, 0xC3, 0xA9}},
      {"two extended keys", {0, 0x48, 0, 0x00, 'x'}, {0, 0x48, 0, 0x00, 'x'}},
  };
  for (const Case& c : cases) {
    TypedKeyState state;
    EXPECT_EQ(Bytes(state, c.codes), c.bytes) << c.name;
  }
}

// Keys typed into a window, through the line editor, echoed on the screen.
TEST(TypedKeys, ALineEditedOnTheTextScreen) {
  TextScreen screen;
  TextScreenClear(screen);
  TextConsoleWrite(screen, "Palette file name(Enter uses default = VOLCANO): ");
  LineEditor editor;
  // Makes Backspace take off the whole two-byte e-acute. Were only its last byte removed, a stray
  // 0xC3 would stay in the line and the comparison below would fail.
  editor.utf8 = true;
  StartLine(editor);
  TypedKeyState state;
  EditStep step = EditStep::Editing;
  // "xy", Escape (the line goes), "caf", e-acute, Backspace, e-acute, F1, Enter.
  for (const uint8_t code :
       std::vector<uint8_t>{'x', 'y', 27, 'c', 'a', 'f', 0xE9, 8, 0xE9, 0, 0x3B, 13}) {
    uint8_t b[2];
    const size_t n = TypedKeyBytes(state, code, b);
    // The editor takes one byte at a time, so an e-acute needs two calls. The step kept at the end
    // is that of the last byte, Enter's.
    for (size_t i = 0; i < n; ++i) {
      const EditResult r = EditKey(editor, b[i]);
      TextConsoleWrite(screen, r.echo);
      step = r.step;
    }
  }
  EXPECT_EQ(step, EditStep::LineDone);
  EXPECT_EQ(editor.line, "caf\xC3\xA9");
  EXPECT_EQ(RowText(screen, 0), "Palette file name(Enter uses default = VOLCANO): caf\xE9");
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 0);
}

// A device that keeps what reaches it, apart.
class RecordingDevice final : public ConsoleDevice {
 public:
  void Write(std::string_view bytes) override { written += bytes; }
  void ClearScreen() override {}
  void Notice(std::string_view line) override { notices += std::string(line) + "|"; }
  void ReportFatal(std::string_view report) override { fatal += report; }
  bool Interactive() const override { return false; }
  int ReadCode() override { return kInputEnded; }
  std::string written, notices, fatal;
};

// Standard error into a file for the length of a call.
std::string StderrOf(const std::function<void()>& body) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  body();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  // An int holds every byte value as well as EOF, so a 0xFF byte does not end the loop early.
  for (int c; (c = std::fgetc(capture)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(capture);
  return text;
}

TEST(ConsoleRouting, NoticesAndTheFatalReportReachTheDeviceApart) {
  RecordingDevice device;
  Console console;
  ConsoleStart(console, &device);
  ResetStopRequests();
  const std::string err = StderrOf([&console] {
    ConsoleWrite(console, "Prompt:");
    ConsoleNotice(console, "fractal-landscape: a line beside the dialogue");
  });
  // The notice goes both to standard error, with a line end added, and to the device; the prompt
  // reaches the device alone.
  EXPECT_EQ(err, "fractal-landscape: a line beside the dialogue\n");
  EXPECT_EQ(device.notices, "fractal-landscape: a line beside the dialogue|");
  EXPECT_EQ(device.written, "Prompt:");
  // FatalReport leaves by throwing ProgramExit with the code. Starting from 0 means a plain return
  // would fail the check for 106.
  int code = 0;
  try {
    FatalReport(console, 106, "Here");
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 106);
  EXPECT_EQ(device.fatal, "Runtime error 106 at Here.\n");
  // Still just the prompt: neither the notice nor the fatal report went through Write.
  EXPECT_EQ(device.written, "Prompt:");
}

}  // namespace
}  // namespace fl
