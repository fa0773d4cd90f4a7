#include "console/terminal.h"

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "console/lifecycle.h"
#include "pc/pc_keyboard.h"

namespace fl {

namespace {

// A cursor or function key arrives as Escape with its sequence right behind
// it; a lone Escape key has nothing following within this time.
constexpr int kEscapeFollowMs = 30;
constexpr int kNoByte = kNothingYet;  // nothing arrived within the timeout

// Shared with the stop and continue handlers, which can reach no object.
struct SignalShared {
  // The settings of a line being typed and of the rest of the time.
  termios characterSettings{};
  termios lineSettings{};
  volatile std::sig_atomic_t inCharacterMode = 0;
  volatile std::sig_atomic_t continued = 0;
  pthread_t readingThread{};
};
SignalShared gSignal;

void OnStop(int);

// Restarted: a write cut short by a stop would lose echo.  The waits for
// input (ppoll) still wake with EINTR, which is how a continue is seen.
void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = handler;
  sigaction(signal, &sa, nullptr);
}

// Ctrl+Z while a line is typed: the terminal goes back to the user's settings
// before the program stops, as the shell expects to find it.
void OnStop(int) {
  const int savedErrno = errno;
  if (gSignal.inCharacterMode) tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignal.lineSettings);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Stopped until `fg` or `bg`; the continue handler has run by now.
  InstallHandler(SIGTSTP, OnStop);
  errno = savedErrno;
}

// After a stop, whoever continued us: the line's own settings again, and the
// line shown again, since the shell wrote over it.  The wait for input must
// wake, so a signal taken by another thread (a sound library's) is passed on
// to the one that reads.
void OnContinue(int) {
  const int savedErrno = errno;
  if (!pthread_equal(pthread_self(), gSignal.readingThread)) {
    pthread_kill(gSignal.readingThread, SIGCONT);
  } else if (gSignal.inCharacterMode) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gSignal.characterSettings);
    gSignal.continued = 1;
  }
  errno = savedErrno;
}

void WriteRaw(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (std::ferror(stdout)) std::clearerr(stdout);
}

// Waits until standard input has something to read (true) or the timeout
// passes (false; -1 waits for ever), or a continue asks for the line again
// (true with gSignal.continued set).  The break and quit signals are blocked except
// inside ppoll, so one that arrives just before the wait still wakes it.
bool WaitForInput(int timeoutMs) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGCONT);
  for (;;) {
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    if (BreakRequested() || QuitRequested()) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      HonourPendingStops();
      continue;
    }
    if (gSignal.continued) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      return true;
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

// The next byte of standard input, kNoByte after the timeout, kRedrawLine
// after a continue, or kInputEnded.
int NextByte(TerminalState& state, int timeoutMs = -1) {
  if (state.inputHead < state.inputTail) return state.input[state.inputHead++];
  if (state.inputEnded) return kInputEnded;
  for (;;) {
    if (!WaitForInput(timeoutMs)) return kNoByte;
    if (gSignal.continued) {
      gSignal.continued = 0;
      return kRedrawLine;
    }
    const ssize_t n = read(STDIN_FILENO, state.input, sizeof state.input);
    if (n > 0) {
      state.inputHead = 0;
      state.inputTail = static_cast<size_t>(n);
      return state.input[state.inputHead++];
    }
    if (n < 0 && errno == EINTR) {
      HonourPendingStops();
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    state.inputEnded = true;
    return kInputEnded;
  }
}

// The next byte of a key sequence; anything but a byte ends it.
int SequenceByte(TerminalState& state) {
  const int c = NextByte(state, kEscapeFollowMs);
  if (c == kRedrawLine) gSignal.continued = 1;  // for the read after this key
  return c;
}

PcModifiers ModifiersOf(int parameter) {
  // xterm: 1 + (1 shift, 2 alt, 4 ctrl).
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return PcModifiers{(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

std::optional<PcKey> KeyOfFinal(int final) {
  switch (final) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'H': return PcKey::Home;
    case 'F': return PcKey::End;
    case 'P': return PcKey::F1;
    case 'Q': return PcKey::F2;
    case 'R': return PcKey::F3;
    case 'S': return PcKey::F4;
    default: return std::nullopt;
  }
}

std::optional<PcKey> KeyOfNumber(int number) {
  switch (number) {
    case 1:
    case 7: return PcKey::Home;
    case 2: return PcKey::Insert;
    case 3: return PcKey::Delete;
    case 4:
    case 8: return PcKey::End;
    case 5: return PcKey::PageUp;
    case 6: return PcKey::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<PcKey>(static_cast<int>(PcKey::F1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<PcKey>(static_cast<int>(PcKey::F6) + number - 17);
    case 23: return PcKey::F11;
    case 24: return PcKey::F12;
    default: return std::nullopt;
  }
}

// What follows an Escape: ESC [ parameters final, ESC O final, ESC and one
// key (Alt+key), or nothing (the Escape key itself).  Sequences of keys the PC
// did not have give nothing.
std::optional<Keystroke> ReadKeySequence(TerminalState& state, bool& lone) {
  lone = false;
  int c = SequenceByte(state);
  if (c < 0) {
    lone = true;
    return std::nullopt;
  }
  if (c == 'O') {
    const int final = SequenceByte(state);
    if (const auto key = KeyOfFinal(final)) return BiosKey(*key);
    return std::nullopt;
  }
  if (c != '[') {
    if (const auto key = BiosAltKey(static_cast<char>(c))) return *key;
    return std::nullopt;
  }
  int parameters[2] = {0, 0};
  int count = 0;
  for (int i = 0; i < 32; ++i) {
    c = SequenceByte(state);
    if (c < 0x20 || c > 0x7E) return std::nullopt;  // timeout, end or a stray control code
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (count <= 2 && parameters[count - 1] < 1000)
        parameters[count - 1] = parameters[count - 1] * 10 + (c - '0');
    } else if (c == ';') {
      ++count;
    } else if (c >= 0x40) {
      break;  // the final byte
    }
  }
  const PcModifiers modifiers = ModifiersOf(parameters[1]);
  if (c == '~') {
    if (const auto key = KeyOfNumber(parameters[0])) return BiosKey(*key, modifiers);
    return std::nullopt;
  }
  if (const auto key = KeyOfFinal(c)) return BiosKey(*key, modifiers);
  return std::nullopt;
}

}  // namespace

bool CarriesAnswers(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISREG(mode); }

bool StandardInputCarriesAnswers() {
  struct stat st {};
  return fstat(STDIN_FILENO, &st) == 0 && CarriesAnswers(st.st_mode);
}

void DropTerminalTypeAhead(int fd) {
  // Only the terminal's foreground may flush it without being stopped.
  if (isatty(fd) && tcgetpgrp(fd) == getpgrp()) tcflush(fd, TCIFLUSH);
}

TerminalConsole& Terminal() {
  static TerminalConsole terminal;
  return terminal;
}

void TerminalConsole::Start() {
  // Whatever the exit, the terminal is left as it was found.
  static const bool finishAtExit = std::atexit([] { Terminal().Finish(); }) == 0;
  (void)finishAtExit;
  state_.stdinIsTerminal = false;
  state_.haveInitialSettings = false;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &state_.initialSettings) == 0) {
    state_.stdinIsTerminal = true;
    gSignal.readingThread = pthread_self();
    state_.haveInitialSettings = true;
    InstallHandler(SIGTSTP, OnStop);
    InstallHandler(SIGCONT, OnContinue);
  }
  termios out{};
  state_.stdoutIsTerminal = isatty(STDOUT_FILENO) && tcgetattr(STDOUT_FILENO, &out) == 0;
  state_.translateLineEnds =
      state_.stdoutIsTerminal && !((out.c_oflag & OPOST) && (out.c_oflag & ONLCR));
  state_.atLineStart = true;
  state_.inputHead = state_.inputTail = 0;
  state_.inputEnded = false;
  state_.pendingCount = state_.pendingNext = 0;
  gSignal.inCharacterMode = 0;
  gSignal.continued = 0;
}

void TerminalConsole::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!state_.translateLineEnds) {
    WriteRaw(bytes);
  } else {
    for (size_t start = 0; start < bytes.size();) {
      const size_t end = bytes.find('\n', start);
      if (end == std::string_view::npos) {
        WriteRaw(bytes.substr(start));
        break;
      }
      WriteRaw(bytes.substr(start, end - start));
      WriteRaw("\r\n");
      start = end + 1;
    }
  }
  state_.atLineStart = bytes.back() == '\n';
}

void TerminalConsole::ClearScreen() {
  if (!state_.stdoutIsTerminal) return;
  WriteRaw("\x1b[H\x1b[2J");
  state_.atLineStart = true;
}

void TerminalConsole::DropTypedKeys() {
  if (!state_.stdinIsTerminal) return;
  state_.inputHead = state_.inputTail = 0;
  state_.pendingCount = state_.pendingNext = 0;
  DropTerminalTypeAhead(STDIN_FILENO);
}

bool TerminalConsole::Interactive() const { return state_.stdinIsTerminal; }

void TerminalConsole::BeginLine() {
  if (!state_.stdinIsTerminal || tcgetattr(STDIN_FILENO, &gSignal.lineSettings) != 0) return;
  termios raw = gSignal.lineSettings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Ctrl+C stays a signal (the break key), Ctrl+Z too (a stop); the quit
  // key becomes an ignored control key rather than a core dump that leaves
  // the terminal raw.
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gSignal.characterSettings = raw;
  gSignal.inCharacterMode = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

void TerminalConsole::EndLine() {
  if (!gSignal.inCharacterMode) return;
  gSignal.inCharacterMode = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &gSignal.lineSettings);
}

int TerminalConsole::ReadPipedByte(int timeoutMs) {
  for (;;) {
    const int c = NextByte(state_, timeoutMs);
    if (c != kRedrawLine) return c;
  }
}

int TerminalConsole::ReadCode() {
  if (state_.pendingNext < state_.pendingCount) return state_.pending[state_.pendingNext++];
  if (!state_.stdinIsTerminal) {
    const int c = NextByte(state_);
    return c == kRedrawLine ? ReadCode() : c;
  }
  for (;;) {
    const int c = NextByte(state_);
    if (c != 27) {
      if (c == 0) continue;  // Ctrl+Space: would read as an extended key
      return c;
    }
    bool lone = false;
    const std::optional<Keystroke> key = ReadKeySequence(state_, lone);
    if (lone) return 27;
    if (!key) continue;
    if (key->code != 0) return key->code;
    state_.pending[0] = key->scan;
    state_.pendingCount = 1;
    state_.pendingNext = 0;
    return 0;
  }
}

// Also runs from atexit.  The settings are put back only when they differ: a
// background job that sets them would be stopped.
void TerminalConsole::Finish() {
  std::fflush(stdout);
  if (state_.stdoutIsTerminal && !state_.atLineStart)
    WriteRaw(state_.translateLineEnds ? "\r\n" : "\n");
  state_.atLineStart = true;
  if (!state_.haveInitialSettings) return;
  gSignal.inCharacterMode = 0;
  termios now{};
  if (tcgetattr(STDIN_FILENO, &now) != 0 || !SameTerminalSettings(now, state_.initialSettings))
    tcsetattr(STDIN_FILENO, TCSANOW, &state_.initialSettings);
}

bool SameTerminalSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag)
    return false;
  for (size_t i = 0; i < NCCS; ++i)
    if (a.c_cc[i] != b.c_cc[i]) return false;
  return true;
}

}  // namespace fl
