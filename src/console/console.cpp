#include "console/console.h"

#include <cstdlib>

#include "console/lifecycle.h"
#include "console/line_editor.h"
#include "console/number.h"
#include "console/terminal.h"

namespace fl {

namespace {

// Lines from a pipe or file are kept up to this size; the reads take far less,
// and the bound keeps a line without end from growing without limit.
constexpr size_t kPipedLineMax = 64 * 1024;

bool gInitialised = false;
ConsoleDevice* gDevice = nullptr;

// What was written since the last line end: the prompt that a redraw shows
// again before the line typed so far.
std::string gPrompt;

LineEditor gEditor;

// A break ends the run with "^C" on whichever device the console uses.  Set
// when this file is linked in, before main: a program without the console
// has nothing to show.
[[maybe_unused]] const bool gBreakReportSet = (SetBreakReport(&ConsoleReportBreak), true);

// The line the reads work on: gLinePos is where the next read starts, and
// gLineOpen says whether a line has been read and not yet finished with.
std::string gLine;
size_t gLinePos = 0;
bool gLineOpen = false;

void EnsureInit() {
  if (!gInitialised) ConsoleInit();
}

void Show(std::string_view text) {
  if (text.empty()) return;
  gDevice->Write(text);
  const size_t end = text.rfind('\n');
  if (end == std::string_view::npos) {
    gPrompt += text;
  } else {
    gPrompt.assign(text.substr(end + 1));
  }
}

// Leaves line input on the device however the read ends.
class LineInput {
 public:
  LineInput() { gDevice->BeginLine(); }
  ~LineInput() { gDevice->EndLine(); }
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;
};

void EditLine() {
  gEditor.utf8 = gDevice->Utf8();
  StartLine(gEditor);
  const std::string prompt = gPrompt;
  LineInput input;
  for (;;) {
    const int c = gDevice->ReadCode();
    if (c == kInputEnded) ExitProgram(0);
    if (c == kRedrawLine) {
      // The shell wrote over the line while the program was stopped.
      gPrompt.clear();
      Show(prompt + gEditor.line);
      continue;
    }
    const EditResult result = EditKey(gEditor, static_cast<uint8_t>(c));
    Show(result.echo);
    if (result.step == EditStep::InputEnded) ExitProgram(0);
    if (result.step == EditStep::LineDone) break;
  }
  gLine = gEditor.line;
}

// A line from a pipe or file: up to LF, one CR before it dropped.  Echoed so
// that a transcript reads as it would on a terminal.
void ReadPipedLine() {
  size_t length = 0;
  bool lastWasCr = false;
  for (;;) {
    const int c = gDevice->ReadCode();
    if (c == kInputEnded) {
      if (length == 0) ExitProgram(0);
      break;
    }
    if (c < 0) continue;
    if (c == '\n') break;
    ++length;
    lastWasCr = c == '\r';
    if (gLine.size() < kPipedLineMax) gLine.push_back(static_cast<char>(c));
  }
  if (lastWasCr && length <= kPipedLineMax) gLine.pop_back();
  Show(gLine);
  Show("\n");
}

void ReadLine() {
  HonourPendingStops();
  gLine.clear();
  gLinePos = 0;
  if (gDevice->Interactive())
    EditLine();
  else
    ReadPipedLine();
  gLineOpen = true;
}

void ForgetLine() {
  gLine.clear();
  gLinePos = 0;
  gLineOpen = false;
  gPrompt.clear();
}

}  // namespace

void ConsoleInit() {
  Terminal().Start();
  gDevice = &Terminal();
  ForgetLine();
  static bool registered = false;
  if (!registered) registered = std::atexit(ConsoleShutdown) == 0;
  gInitialised = true;
}

// Also runs from atexit, so it touches only plain data.
void ConsoleShutdown() {
  if (gDevice != nullptr) gDevice->Finish();
  if (gDevice != &Terminal()) Terminal().Finish();
}

void SetConsoleDevice(ConsoleDevice* device) {
  EnsureInit();
  gDevice = device != nullptr ? device : &Terminal();
  ForgetLine();
}

ConsoleDevice& ActiveConsoleDevice() {
  EnsureInit();
  return *gDevice;
}

void ConsoleWrite(std::string_view text) {
  EnsureInit();
  HonourPendingStops();
  Show(text);
}

int32_t ConsoleReadInteger() {
  EnsureInit();
  HonourPendingStops();
  for (;;) {
    if (!gLineOpen) ReadLine();
    while (gLinePos < gLine.size() && static_cast<unsigned char>(gLine[gLinePos]) <= 32) ++gLinePos;
    if (gLinePos < gLine.size()) break;
    gLineOpen = false;  // blanks only: the number is on a later line
  }
  const size_t start = gLinePos;
  while (gLinePos < gLine.size() && static_cast<unsigned char>(gLine[gLinePos]) > 32) ++gLinePos;
  int32_t value = 0;
  if (!ParseNumberWord(std::string_view(gLine).substr(start, gLinePos - start), value))
    FatalReport(106, "ConsoleReadInteger");
  return value;
}

void ConsoleSkipLine() {
  EnsureInit();
  gLineOpen = false;
}

std::string ConsoleReadText(size_t capacity) {
  EnsureInit();
  HonourPendingStops();
  if (!gLineOpen) ReadLine();
  std::string text = gLine.substr(gLinePos, capacity);
  gLineOpen = false;
  return text;
}

void FatalReport(int code, std::string_view place) {
  EnsureInit();
  std::string report = "Runtime error " + std::to_string(code) + " at ";
  report += place;
  report += ".\n";
  gDevice->ReportFatal(report);
  gPrompt.clear();
  ExitProgram(code);
}

void ConsoleNotice(std::string_view line, std::string_view onScreen) {
  EnsureInit();
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  gDevice->Notice(onScreen.empty() ? line : onScreen);
}

void ConsoleReportBreak() {
  EnsureInit();
  gDevice->DropTypedKeys();
  Show("^C\n");
}

// No break check here: the text-mode restore runs on the way out as well.
void ConsoleClearScreen() {
  EnsureInit();
  gDevice->ClearScreen();
  gPrompt.clear();
}

}  // namespace fl
