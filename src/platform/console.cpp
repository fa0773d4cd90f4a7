#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/lifecycle.h"

namespace fl {

namespace {

// The line editor's limit, as the PC's line input had it.
constexpr size_t kTerminalLineMax = 126;
// Lines from a pipe or file are kept up to this size; the reads take far less,
// and the bound keeps a line without end from growing without limit.
constexpr size_t kPipedLineMax = 64 * 1024;
// A number word longer than this cannot be a valid 32-bit number anyway.
constexpr size_t kWordMax = 32;
// A cursor or function key arrives as Escape with its sequence right behind
// it; a lone Escape key has nothing following within this time.
constexpr int kEscapeFollowMs = 30;

constexpr int kNoByte = -1;      // nothing arrived within the timeout
constexpr int kEndOfInput = -2;  // end of file, hang-up or a read error

bool gInitialised = false;
bool gStdinIsTerminal = false;
bool gHaveInitialSettings = false;
termios gInitialSettings{};
const char* gLineEnd = "\n";

unsigned char gInput[4096];
size_t gInputHead = 0;
size_t gInputTail = 0;
bool gInputEnded = false;

// Set by ConsoleReadFrom: the bytes not yet taken into gInput.
bool gReadingBytes = false;
std::string_view gBytesLeft;

// The line the reads work on: gLinePos is where the next read starts, and
// gLineOpen says whether a line has been read and not yet finished with.
std::string gLine;
size_t gLinePos = 0;
bool gLineOpen = false;

void EnsureInit() {
  if (!gInitialised) ConsoleInit();
}

// Echo, prompts and reports.  A failed write (a closed pipe, a full disk) is
// dropped: the run goes on, or ends, as its input says.
void WriteOut(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (std::ferror(stdout)) std::clearerr(stdout);
}

bool SameSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
    return false;
  for (size_t i = 0; i < NCCS; ++i)
    if (a.c_cc[i] != b.c_cc[i]) return false;
  return true;
}

// The terminal is in character mode only while a line is being typed, so a
// crash anywhere else leaves it as the user had it.
class CharacterMode {
 public:
  CharacterMode() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    // Ctrl+C stays a signal (the break key); Ctrl+\ becomes an ignored
    // control key rather than a core dump that leaves the terminal raw.
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~CharacterMode() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  CharacterMode(const CharacterMode&) = delete;
  CharacterMode& operator=(const CharacterMode&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// Waits until standard input has something to read (true) or the timeout
// passes (false; -1 waits for ever).  The break and quit signals are blocked
// except inside ppoll, so one that arrives just before the wait still wakes it.
bool WaitForInput(int timeoutMs) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  for (;;) {
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    if (BreakRequested() || QuitRequested()) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      HonourPendingStops();
      continue;
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    const int ready = ppoll(&fd, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (ready > 0) return true;  // also hang-up and errors: the read tells which
    if (ready == 0) return false;
    if (error == EINTR) {
      HonourPendingStops();
      continue;
    }
    return true;
  }
}

// The next byte of standard input, kNoByte after the timeout, or kEndOfInput.
int NextByte(int timeoutMs = -1) {
  if (gInputHead < gInputTail) return gInput[gInputHead++];
  if (gInputEnded) return kEndOfInput;
  if (gReadingBytes) {
    // In chunks, as read() hands them over, so refills happen mid-line.
    const size_t n = std::min(gBytesLeft.size(), sizeof gInput);
    if (n == 0) {
      gInputEnded = true;
      return kEndOfInput;
    }
    std::memcpy(gInput, gBytesLeft.data(), n);
    gBytesLeft.remove_prefix(n);
    gInputHead = 0;
    gInputTail = n;
    return gInput[gInputHead++];
  }
  for (;;) {
    if (!WaitForInput(timeoutMs)) return kNoByte;
    const ssize_t n = read(STDIN_FILENO, gInput, sizeof gInput);
    if (n > 0) {
      gInputHead = 0;
      gInputTail = static_cast<size_t>(n);
      return gInput[gInputHead++];
    }
    if (n < 0 && errno == EINTR) {
      HonourPendingStops();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    gInputEnded = true;
    return kEndOfInput;
  }
}

bool IsContinuation(unsigned char c) { return c >= 0x80 && c < 0xC0; }

// Everything after an Escape that belongs to a cursor or function key:
// ESC [ parameters final, ESC O final, or ESC and one key (Alt+key).  False
// when nothing follows, that is, the Escape key itself.
bool SkipKeySequence() {
  int c = NextByte(kEscapeFollowMs);
  if (c < 0) return false;
  if (c == '[') {
    for (int i = 0; i < 32; ++i) {
      c = NextByte(kEscapeFollowMs);
      if (c < 0x20 || c > 0x7E) break;  // timeout, end or a stray control code
      if (c >= 0x40) break;             // the final byte
    }
  } else if (c == 'O') {
    NextByte(kEscapeFollowMs);
  }
  return true;
}

// Line input on a terminal: echo, Backspace, Escape, Enter; other control
// codes and key sequences are ignored.  UTF-8 characters are kept whole.
void EditLine() {
  CharacterMode mode;
  bool droppingCharacter = false;  // the rest of a character that did not fit
  for (;;) {
    const int c = NextByte();
    if (c == kEndOfInput) ExitProgram(0);
    const auto byte = static_cast<unsigned char>(c);
    if (IsContinuation(byte)) {
      if (!droppingCharacter && gLine.size() < kTerminalLineMax) {
        gLine.push_back(static_cast<char>(byte));
        WriteOut(std::string_view(&gLine.back(), 1));
      }
      continue;
    }
    droppingCharacter = false;
    if (byte == '\r' || byte == '\n') {
      WriteOut(gLineEnd);
      return;
    }
    if (byte == 8 || byte == 127) {
      while (!gLine.empty() && IsContinuation(static_cast<unsigned char>(gLine.back()))) gLine.pop_back();
      if (!gLine.empty()) {
        gLine.pop_back();
        WriteOut("\b \b");
      }
      continue;
    }
    if (byte == 27) {
      if (SkipKeySequence()) continue;
      for (const char ch : gLine)
        if (!IsContinuation(static_cast<unsigned char>(ch))) WriteOut("\b \b");
      gLine.clear();
      continue;
    }
    if (byte == 4 && gLine.empty()) {  // Ctrl+D: end of input, as on a shell
      WriteOut(gLineEnd);
      ExitProgram(0);
    }
    if (byte < 32) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (gLine.size() + length > kTerminalLineMax) {
      droppingCharacter = length > 1;
      continue;
    }
    gLine.push_back(static_cast<char>(byte));
    WriteOut(std::string_view(&gLine.back(), 1));
  }
}

// A line from a pipe or file: up to LF, one CR before it dropped.  Echoed so
// that a transcript reads as it would on a terminal.
void ReadPipedLine() {
  size_t length = 0;
  bool lastWasCr = false;
  for (;;) {
    const int c = NextByte();
    if (c == kEndOfInput) {
      if (length == 0) ExitProgram(0);
      break;
    }
    if (c == '\n') break;
    ++length;
    lastWasCr = c == '\r';
    if (gLine.size() < kPipedLineMax) gLine.push_back(static_cast<char>(c));
  }
  if (lastWasCr && length <= kPipedLineMax) gLine.pop_back();
  WriteOut(gLine);
  WriteOut("\n");
}

void ReadLine() {
  HonourPendingStops();
  gLine.clear();
  gLinePos = 0;
  if (gStdinIsTerminal)
    EditLine();
  else
    ReadPipedLine();
  gLineOpen = true;
}

int DigitValue(char c, int base) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Optional sign, then decimal digits or "$" and hex digits.  Decimal must lie
// in -2147483648..2147483647; hex must fit 32 bits and reads as signed.
bool ParseInteger(std::string_view word, int32_t& out) {
  if (word.empty() || word.size() > kWordMax) return false;
  size_t i = 0;
  const bool negative = word[0] == '-';
  if (word[0] == '+' || word[0] == '-') ++i;
  const bool hex = i < word.size() && word[i] == '$';
  if (hex) ++i;
  if (i == word.size()) return false;
  const int base = hex ? 16 : 10;
  uint64_t value = 0;
  for (; i < word.size(); ++i) {
    const int digit = DigitValue(word[i], base);
    if (digit < 0) return false;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return false;
  }
  if (hex) {
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
  }
  if (value > (negative ? 2147483648u : 2147483647u)) return false;
  out = static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
  return true;
}

}  // namespace

void ConsoleInit() {
  gStdinIsTerminal = false;
  gHaveInitialSettings = false;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &gInitialSettings) == 0) {
    gStdinIsTerminal = true;
    gHaveInitialSettings = true;
  }
  // A terminal that does not turn LF into CR LF itself needs both to start a
  // new line.
  gLineEnd = "\n";
  termios out{};
  if (isatty(STDOUT_FILENO) && tcgetattr(STDOUT_FILENO, &out) == 0 &&
      !((out.c_oflag & OPOST) && (out.c_oflag & ONLCR)))
    gLineEnd = "\r\n";
  gInputHead = gInputTail = 0;
  gInputEnded = false;
  gReadingBytes = false;
  gBytesLeft = {};
  gLine.clear();
  gLinePos = 0;
  gLineOpen = false;
  static bool registered = false;
  if (!registered) registered = std::atexit(ConsoleShutdown) == 0;
  gInitialised = true;
}

// Also runs from atexit, so it touches only plain data.  The settings are put
// back only when they differ: a background job that sets them would be stopped.
void ConsoleShutdown() {
  std::fflush(stdout);
  if (!gHaveInitialSettings) return;
  termios now{};
  if (tcgetattr(STDIN_FILENO, &now) != 0 || !SameSettings(now, gInitialSettings))
    tcsetattr(STDIN_FILENO, TCSANOW, &gInitialSettings);
}

void ConsoleReadFrom(std::string_view bytes) {
  EnsureInit();
  gStdinIsTerminal = false;
  gReadingBytes = true;
  gBytesLeft = bytes;
  gInputHead = gInputTail = 0;
  gInputEnded = false;
  gLine.clear();
  gLinePos = 0;
  gLineOpen = false;
}

void ConsoleWrite(std::string_view text) {
  EnsureInit();
  HonourPendingStops();
  WriteOut(text);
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
  if (!ParseInteger(std::string_view(gLine).substr(start, gLinePos - start), value))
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
  std::fflush(stdout);
  std::string report = "Runtime error " + std::to_string(code) + " at ";
  report += place;
  report += ".";
  report += gLineEnd;
  WriteOut(report);
  ExitProgram(code);
}

// No break check here: the text-mode restore runs on the way out as well.
void ConsoleClearScreen() {
  if (isatty(STDOUT_FILENO)) WriteOut("\x1b[H\x1b[2J");
}

}  // namespace fl
