#include "console/console.h"

#include <cstdio>

#include "console/lifecycle.h"
#include "console/number.h"
#include "console/terminal.h"

namespace fl {

namespace {

// Lines from a pipe or file are kept up to this size; the reads take far less,
// and the bound keeps a line without end from growing without limit.
constexpr size_t kPipedLineMax = 64 * 1024;

void EnsureStarted(Console& console) {
  if (!console.started) ConsoleStart(console);
}

void Show(Console& console, std::string_view text) {
  if (text.empty()) return;
  console.device->Write(text);
  const size_t end = text.rfind('\n');
  if (end == std::string_view::npos) {
    console.prompt += text;
  } else {
    console.prompt.assign(text.substr(end + 1));
  }
}

// Leaves line input on the device however the read ends.
class LineInput {
 public:
  explicit LineInput(ConsoleDevice& device) : device_(device) { device_.BeginLine(); }
  ~LineInput() { device_.EndLine(); }
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

 private:
  ConsoleDevice& device_;
};

void EditLine(Console& console) {
  console.editor.utf8 = console.device->Utf8();
  StartLine(console.editor);
  const std::string prompt = console.prompt;
  LineInput input(*console.device);
  for (;;) {
    const int c = console.device->ReadCode();
    if (c == kInputEnded) ExitProgram(0);
    if (c == kRedrawLine) {
      // The shell wrote over the line while the program was stopped.
      console.prompt.clear();
      Show(console, prompt + console.editor.line);
      continue;
    }
    const EditResult result = EditKey(console.editor, static_cast<uint8_t>(c));
    Show(console, result.echo);
    if (result.step == EditStep::InputEnded) ExitProgram(0);
    if (result.step == EditStep::LineDone) break;
  }
  console.line = console.editor.line;
}

// A line from a pipe or file: up to LF, one CR before it dropped.  Echoed so
// that a transcript reads as it would on a terminal.
void ReadPipedLine(Console& console) {
  size_t length = 0;
  bool lastWasCr = false;
  for (;;) {
    const int c = console.device->ReadCode();
    if (c == kInputEnded) {
      if (length == 0) ExitProgram(0);
      break;
    }
    if (c < 0) continue;
    if (c == '\n') break;
    ++length;
    lastWasCr = c == '\r';
    if (console.line.size() < kPipedLineMax) console.line.push_back(static_cast<char>(c));
  }
  if (lastWasCr && length <= kPipedLineMax) console.line.pop_back();
  Show(console, console.line);
  Show(console, "\n");
}

void ReadLine(Console& console) {
  HonourPendingStops();
  console.line.clear();
  console.linePos = 0;
  if (console.device->Interactive())
    EditLine(console);
  else
    ReadPipedLine(console);
  console.lineOpen = true;
}

void ForgetLine(Console& console) {
  console.line.clear();
  console.linePos = 0;
  console.lineOpen = false;
  console.prompt.clear();
}

}  // namespace

void ConsoleStart(Console& console, ConsoleDevice* device) {
  Terminal().Start();
  console.device = device != nullptr ? device : &Terminal();
  ForgetLine(console);
  console.started = true;
}

void ConsoleShutdown(Console& console) {
  if (console.device != nullptr) console.device->Finish();
  if (console.device != &Terminal()) Terminal().Finish();
}

void SetConsoleDevice(Console& console, ConsoleDevice* device) {
  EnsureStarted(console);
  console.device = device != nullptr ? device : &Terminal();
  ForgetLine(console);
}

ConsoleDevice& ActiveConsoleDevice(Console& console) {
  EnsureStarted(console);
  return *console.device;
}

void ConsoleWrite(Console& console, std::string_view text) {
  EnsureStarted(console);
  HonourPendingStops();
  Show(console, text);
}

int32_t ConsoleReadInteger(Console& console) {
  EnsureStarted(console);
  HonourPendingStops();
  for (;;) {
    if (!console.lineOpen) ReadLine(console);
    while (console.linePos < console.line.size() &&
           static_cast<unsigned char>(console.line[console.linePos]) <= 32)
      ++console.linePos;
    if (console.linePos < console.line.size()) break;
    console.lineOpen = false;  // blanks only: the number is on a later line
  }
  const size_t start = console.linePos;
  while (console.linePos < console.line.size() &&
         static_cast<unsigned char>(console.line[console.linePos]) > 32)
    ++console.linePos;
  int32_t value = 0;
  if (!ParseNumberWord(std::string_view(console.line).substr(start, console.linePos - start),
                       value))
    FatalReport(console, 106, "ConsoleReadInteger");
  return value;
}

void ConsoleSkipLine(Console& console) {
  EnsureStarted(console);
  console.lineOpen = false;
}

std::string ConsoleReadText(Console& console, size_t capacity) {
  EnsureStarted(console);
  HonourPendingStops();
  if (!console.lineOpen) ReadLine(console);
  std::string text = console.line.substr(console.linePos, capacity);
  console.lineOpen = false;
  return text;
}

void FatalReport(Console& console, int code, std::string_view place) {
  EnsureStarted(console);
  std::string report = "Runtime error " + std::to_string(code) + " at ";
  report += place;
  report += ".\n";
  console.device->ReportFatal(report);
  console.prompt.clear();
  ExitProgram(code);
}

void ConsoleNotice(Console& console, std::string_view line, std::string_view onScreen) {
  EnsureStarted(console);
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  console.device->Notice(onScreen.empty() ? line : onScreen);
}

void ConsoleReportBreak(Console& console) {
  EnsureStarted(console);
  console.device->DropTypedKeys();
  Show(console, "^C\n");
}

// No break check here: the text-mode restore runs on the way out as well.
void ConsoleClearScreen(Console& console) {
  EnsureStarted(console);
  console.device->ClearScreen();
  console.prompt.clear();
}

}  // namespace fl
