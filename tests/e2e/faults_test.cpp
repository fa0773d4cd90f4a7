// The run under faults of its surroundings: standard input missing or ending
// early, standard output gone, SIGTERM and SIGINT at the prompts and in the
// view loop.  Each run ends as its input says, the terminal as it was, and
// nothing of it left running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/terminal.h"
#include "support/pseudo_terminal.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string G(kGranularityPrompt);
const std::string P(kPalettePrompt);

// Only a guard against a hang: every run here ends in milliseconds.
constexpr auto kHangGuard = 5s;
// Keeps a headless view loop busy far longer than any test waits.
const std::string kEndlessView = "{wait 2147483647}x";

// How a standard stream is set up for the run.
enum class Stream {
  kPipe,        // a pipe to or from the test
  kDevNull,     // /dev/null
  kClosed,      // no file at all behind the number
  kReaderGone,  // a pipe whose reading end was closed before the start
};

struct Outcome {
  bool ended = false;   // exited within the guard
  int exitCode = -1;    // -1 when killed by a signal
  int signal = 0;       // the signal that ended it, if one did
  bool strays = false;  // something of its process group still running
  std::string out, err;
};

// The argument array, built before the fork so that the child only calls
// what is safe between fork and exec.
struct Exec {
  explicit Exec(const std::vector<std::string>& args) : store{FL_BINARY_PATH} {
    store.insert(store.end(), args.begin(), args.end());
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
  }
  [[noreturn]] void Run(const fs::path& dir) {
    // The test runner may ignore SIGPIPE; the program must cope on its own.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::vector<std::string> store;
  std::vector<char*> argv;
};

// Pipes and terminals made for a child must not take the numbers 0..2
// themselves, or moving them into place would be no move at all; a test run
// without standard input would have them do just that.
void KeepStandardNumbersTaken() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
}

// Reaps the child within the guard (killing its group after it), and looks
// for anything of its group left behind.
void Reap(pid_t pid, Clock::time_point deadline, Outcome& o) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      o.ended = true;
      break;
    }
    if (Clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(2ms);
  }
  if (o.ended && WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  o.strays = !(kill(-pid, 0) == -1 && errno == ESRCH);
  if (o.strays) kill(-pid, SIGKILL);
}

void ReadInto(int& fd, std::string& text) {
  char chunk[4096];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) {
    text.append(chunk, static_cast<size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    close(fd);
    fd = -1;
  }
}

// Runs the program headless in `dir` with its standard streams set up as
// asked; `input` goes to a piped standard input.
Outcome RunWith(const std::vector<std::string>& args, const std::string& input, Stream in,
                Stream out, const fs::path& dir) {
  signal(SIGPIPE, SIG_IGN);  // the program may close its input before taking it all
  KeepStandardNumbersTaken();
  Exec exec(args);
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2];
  if (in == Stream::kPipe && pipe2(inPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  if ((out == Stream::kPipe || out == Stream::kReaderGone) && pipe2(outPipe, O_CLOEXEC) != 0)
    ADD_FAILURE() << "pipe";
  if (pipe2(errPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
  if (out == Stream::kReaderGone) {
    close(outPipe[0]);
    outPipe[0] = -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (in == Stream::kPipe) dup2(inPipe[0], 0);
    if (in == Stream::kDevNull) dup2(null, 0);
    if (in == Stream::kClosed) close(0);
    if (out == Stream::kPipe || out == Stream::kReaderGone) dup2(outPipe[1], 1);
    if (out == Stream::kDevNull) dup2(null, 1);
    if (out == Stream::kClosed) close(1);
    dup2(errPipe[1], 2);
    exec.Run(dir);
  }
  setpgid(pid, pid);  // whichever of the two runs first
  const auto deadline = Clock::now() + kHangGuard;
  Outcome o;
  int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
  for (int fd : {inPipe[0], outPipe[1], errPipe[1]})
    if (fd >= 0) close(fd);
  size_t written = 0;
  if (inFd >= 0 && input.empty()) {
    close(inFd);
    inFd = -1;
  }
  if (inFd >= 0) fcntl(inFd, F_SETFL, O_NONBLOCK);
  while ((outFd >= 0 || errFd >= 0) && Clock::now() < deadline) {
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), 20) <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if ((w < 0 && errno != EAGAIN) || written == input.size()) {
          close(inFd);
          inFd = -1;
        }
      } else if (fds[i].fd == outFd) {
        ReadInto(outFd, o.out);
      } else {
        ReadInto(errFd, o.err);
      }
    }
  }
  for (int fd : {inFd, outFd, errFd})
    if (fd >= 0) close(fd);
  Reap(pid, deadline, o);
  return o;
}

void ExpectClean(const Outcome& o, int exitCode) {
  EXPECT_TRUE(o.ended) << "still running after " << kHangGuard.count() << " s";
  EXPECT_EQ(o.signal, 0) << "killed by signal " << o.signal;
  EXPECT_EQ(o.exitCode, exitCode) << o.err;
  EXPECT_FALSE(o.strays) << "something of the run is left";
}

TEST(Faults, MissingOrEndingInputEndsTheRunWithZero) {
  Viewer viewer;
  const struct {
    const char* what;
    Stream in;
    std::string input;
    std::vector<std::string> args;
    std::string transcript;
  } cases[] = {
      {"standard input is /dev/null", Stream::kDevNull, "", {}, G},
      {"standard input is closed", Stream::kClosed, "", {}, G},
      {"standard input is closed, a tone log is open",
       Stream::kClosed,
       "",
       {"--tone-log", "t.log"},
       G},
      {"the input ends after the granularity", Stream::kPipe, "5\n", {}, G + "5\n" + P},
      {"the input ends inside the granularity's line", Stream::kPipe, "5", {}, G + "5\n" + P},
      {"the input ends after a view",
       Stream::kPipe,
       "5\n\n",
       {"--keys", "{esc}"},
       G + "5\n" + P + "\n" + G},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--headless", "--seed", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = RunWith(args, c.input, c.in, Stream::kPipe, viewer.dir().path());
    ExpectClean(o, 0);
    EXPECT_EQ(o.out, c.transcript);
    EXPECT_EQ(o.err, "");
  }
}

// Writes to a vanished reader fail with EPIPE (never SIGPIPE); the run goes
// on as its input says.
TEST(Faults, NoStandardOutputNeitherHangsNorKills) {
  Viewer viewer;
  const struct {
    const char* what;
    std::string input;
    std::string keys;
    int exitCode;
  } cases[] = {
      {"a negative granularity", "-1\n", "", 0},
      {"a view to its end", "5\n\n", "", 0},
      {"a view, a playback, Escape, then a quit", "5\n\n-1\n", "2{wait 500}x{esc}", 0},
      {"no number", "abc\n", "", 106},
      {"the break key", "5\n\n", "u{brk}", 255},
      {"the input ends", "5\n", "", 0},
  };
  for (const Stream out : {Stream::kReaderGone, Stream::kClosed}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (out == Stream::kClosed ? ", output closed" : ", reader gone"));
      std::vector<std::string> args{"--headless", "--seed", "1"};
      if (!c.keys.empty()) args.push_back("--keys=" + c.keys);
      const Outcome o = RunWith(args, c.input, Stream::kPipe, out, viewer.dir().path());
      ExpectClean(o, c.exitCode);
      EXPECT_EQ(o.err, "");
    }
  }
}

// Started with its standard output closed, the program must not let a file
// it opens take that number: the console's text would land in the file.
TEST(Faults, AFileOpenedWithoutStandardOutputGetsNoConsoleText) {
  Viewer viewer;
  const Outcome o =
      RunWith({"--headless", "--seed", "1", "--tone-log", "tones.log", "--keys", "2{wait 300}x"},
              "5\n\n", Stream::kPipe, Stream::kClosed, viewer.dir().path());
  ExpectClean(o, 0);
  std::istringstream log(ReadFile(viewer.dir() / "tones.log"));
  int lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    // "<ms> tone <hz>" or "<ms> silence", nothing else.
    std::istringstream words(line);
    uint64_t ms = 0, hz = 0;
    std::string what, rest;
    words >> ms >> what;
    const bool entry =
        !words.fail() && (what == "silence" || (what == "tone" && words >> hz)) && !(words >> rest);
    ASSERT_TRUE(entry) << "line " << lines + 1 << ": " << line;
  }
  EXPECT_GT(lines, 2);
}

// ---- On a terminal ----------------------------------------------------------

// The program on a pseudo-terminal of its own, as its controlling terminal
// and foreground job, the test at the other end.
class TerminalRun {
 public:
  TerminalRun(const std::vector<std::string>& args, const fs::path& dir) {
    KeepStandardNumbersTaken();
    if (!pty_.ok()) return;
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    Exec exec(args);
    pid_ = fork();
    if (pid_ == 0) {
      pty_.AttachInChild();
      dup2(errPipe[1], STDERR_FILENO);
      exec.Run(dir);
    }
    close(errPipe[1]);
    err_ = errPipe[0];
  }
  ~TerminalRun() {
    if (pid_ > 0 && !reaped_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) close(err_);
  }

  // True once the program shows `text` and reads a line in character mode.
  bool AwaitPrompt(const std::string& text) {
    return pty_.DrainUntil([&] { return pty_.output().ends_with(text) && pty_.ReadingKeys(); });
  }
  bool AwaitOutput(const std::string& text) { return pty_.AwaitOutput(text); }
  void Type(const std::string& keys) { pty_.Type(keys); }
  bool Running() { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  void Signal(int sig) { kill(pid_, sig); }

  Outcome AwaitEnd() {
    Outcome o;
    // Reads on while it runs, so a program that fills the terminal is not stalled.
    pty_.DrainUntil([&] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
             info.si_pid != 0;
    });
    Reap(pid_, pty_.deadline(), o);
    reaped_ = true;
    pty_.Drain(0);
    o.out = pty_.output();
    for (int fd = err_; fd >= 0;) ReadInto(fd, o.err);
    err_ = -1;
    return o;
  }
  bool SettingsKept() const {
    return SameTerminalSettings(pty_.initialSettings(), pty_.Settings());
  }

 private:
  PseudoTerminal pty_{kHangGuard};
  int err_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

enum class Where { kGranularityPrompt, kPalettePrompt, kViewLoop };
enum class Stop { kSigterm, kSigint, kCtrlC };

// SIGTERM is a quit (exit 0, the text mode back); SIGINT and a typed Ctrl+C
// are the break key ("^C", exit 255, the display left as it is).  Either
// way the terminal's settings are the user's again.
TEST(Faults, SignalsAtThePromptsAndInTheViewLoop) {
  Viewer viewer;
  const struct {
    Where where;
    Stop stop;
    std::string tail;  // what the terminal shows after the prompt or the view's start
    int exitCode;
  } cases[] = {
      {Where::kGranularityPrompt, Stop::kSigterm, "\r\n", 0},  // the shell's prompt on a fresh line
      {Where::kGranularityPrompt, Stop::kSigint, "^C\r\n", 255},
      {Where::kGranularityPrompt, Stop::kCtrlC, "^C\r\n", 255},
      {Where::kPalettePrompt, Stop::kSigterm, "\r\n", 0},
      {Where::kPalettePrompt, Stop::kSigint, "^C\r\n", 255},
      {Where::kPalettePrompt, Stop::kCtrlC, "^C\r\n", 255},
      {Where::kViewLoop, Stop::kSigterm, "\x1b[H\x1b[2J", 0},
      {Where::kViewLoop, Stop::kSigint, "^C\r\n", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("where " + std::to_string(static_cast<int>(c.where)) + ", stop " +
                 std::to_string(static_cast<int>(c.stop)));
    TerminalRun run({"--headless", "--seed", "1", "--keys", kEndlessView}, viewer.dir().path());
    std::string shown = G;
    ASSERT_TRUE(run.AwaitPrompt(G));
    if (c.where != Where::kGranularityPrompt) {
      run.Type("5\r");
      shown += "5\r\n" + P;
      ASSERT_TRUE(run.AwaitPrompt(shown));
    }
    if (c.where == Where::kViewLoop) {
      run.Type("\r");
      shown += "\r\n";
      ASSERT_TRUE(run.AwaitOutput(shown));
      std::this_thread::sleep_for(200ms);
      ASSERT_TRUE(run.Running()) << "the view loop should still be running";
    }
    if (c.stop == Stop::kSigterm) run.Signal(SIGTERM);
    if (c.stop == Stop::kSigint) run.Signal(SIGINT);
    if (c.stop == Stop::kCtrlC) run.Type("\x03");
    const Outcome o = run.AwaitEnd();
    ExpectClean(o, c.exitCode);
    EXPECT_EQ(o.out, shown + c.tail);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(run.SettingsKept()) << "the terminal is not as it was";
  }
}

}  // namespace
}  // namespace fl::test
