// The console runs in a forked child: its reads end the program through
// ProgramExit, and a terminal test needs the child to own a pseudo-terminal.
#include "console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/lifecycle.h"
#include "console/terminal.h"
#include "support/memory_console.h"
#include "support/pseudo_terminal.h"

namespace fl {
namespace {

// Exit code of a child whose body returned without ending the program.
constexpr int kBodyReturned = 42;
// A child that hangs is killed by this alarm instead of hanging the tests.
constexpr unsigned kChildAlarmSeconds = 10;

// What the parent learns of a child. One made by default, as returned when the pipe cannot be set
// up, has exit code -1 and so does not pass for a normal end.
struct ChildResult {
  std::string output;
  int exitCode = -1;  // -1 when the child did not exit normally
};

// Runs in the child: the body, then the exit code the program would have.
[[noreturn]] void RunBodyAndExit(const std::function<void(Console&)>& body) {
  // Set first, so that a hang in any of the steps below is cut short as well.
  alarm(kChildAlarmSeconds);
  InstallSignalHandlers();
  // The child starts with a copy of the parent's memory, which may hold a stop request left by a
  // test that ran in the parent, such as the break case of the key device.
  ResetStopRequests();
  int code = kBodyReturned;
  Console console;
  try {
    // Inside the try, so that a ProgramExit thrown while starting is turned into an exit code too.
    ConsoleStart(console);
    body(console);
  } catch (const ProgramExit& e) {
    code = e.code;
    // Reported before the shutdown, while the console can still write.
    if (e.breakKey) ConsoleReportBreak(console);  // as the run does
  }
  ConsoleShutdown(console);
  // _exit does not flush stdio, so what the body printed would be lost without this.
  std::fflush(stdout);
  // Leaves without running exit handlers or static destructors: those copies belong to the test
  // program, which goes on in the parent.
  _exit(code);
}

// A child killed by a signal, the alarm included, has no exit code and gives -1.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  // The child wrote through a duplicate of this descriptor, and duplicates share one file
  // position, which now stands at the end.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<size_t>(n));
  return text;
}

// A file can be read again from any place; a pipe hands its bytes over once and ends when its last
// writer closes.
enum class InputKind { kFile, kPipe };

// Standard input from `input` (a file, or a pipe closed after it), standard
// output into a file.
ChildResult RunWithInput(const std::string& input, const std::function<void(Console&)>& body,
                         InputKind kind = InputKind::kFile) {
  FILE* out = std::tmpfile();
  int inFd = -1;
  FILE* inFile = nullptr;
  if (kind == InputKind::kFile) {
    inFile = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), inFile);
    // Moves the bytes from the stdio buffer into the file, since the child reads the descriptor
    // directly. The position is then set back to the start, and the child shares it.
    std::fflush(inFile);
    inFd = fileno(inFile);
    lseek(inFd, 0, SEEK_SET);
  } else {
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Written in full before anyone reads, so the input must fit in the pipe's buffer or this call
    // would block for good.
    if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
    // Closed before the fork, so that no process holds a writing end and the child sees the end of
    // input after the last byte.
    close(fds[1]);
    inFd = fds[0];
  }
  // Text still waiting in a stdio buffer would be copied by the fork and come out a second time
  // when the child flushes.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inFd, STDIN_FILENO);
    dup2(fileno(out), STDOUT_FILENO);
    RunBodyAndExit(body);
  }
  int status = 0;
  // The output is read only once the child has ended, so it is complete.
  waitpid(pid, &status, 0);
  ChildResult result{ReadAll(fileno(out)), ExitCodeOf(status)};
  std::fclose(out);
  if (inFile)
    std::fclose(inFile);
  else
    close(inFd);
  return result;
}

// The bracketed value is printed only if the read returns. A refused number or the end of input
// leaves by ProgramExit, and then no bracket appears.
std::function<void(Console&)> ReadIntegerBody() {
  return [](Console& console) {
    const int32_t value = ConsoleReadInteger(console);
    ConsoleSkipLine(console);
    std::printf("[%d]", value);
  };
}

std::string Fatal106() { return "Runtime error 106 at ConsoleReadInteger.\n"; }

struct IntegerCase {
  std::string input;
  std::string echo;  // the lines the read took, as echoed
  bool valid;
  int32_t value;
};

TEST(ConsoleReadIntegerTest, ReadsTheFormsOfNumberAndRefusesTheRest) {
  // The limit is on the length and not the value: a sign, 29 zeros and two digits make 32
  // characters and read as 12, while one zero more is refused.
  const std::string digits32 = "+" + std::string(29, '0') + "12";  // 32 characters
  const std::string digits33 = "+" + std::string(30, '0') + "12";
  // Hexadecimal fills all 32 bits, so $FFFFFFFF is -1 and $80000000 is INT32_MIN, whereas a
  // decimal number must lie within the signed range. Blank lines and control characters before the
  // number are passed over, and a line that is never reached, like "next", is not echoed.
  const std::vector<IntegerCase> cases = {
      {"12\n", "12\n", true, 12},
      {"  12 rest\n", "  12 rest\n", true, 12},
      {"\n\n12\n", "\n\n12\n", true, 12},
      {" \t\n\x01 12\tmore\nnext\n", " \t\n\x01 12\tmore\n", true, 12},
      {"12\r\n", "12\n", true, 12},
      {"12", "12\n", true, 12},
      {"-0\n", "-0\n", true, 0},
      {"+7\n", "+7\n", true, 7},
      {"-1\n", "-1\n", true, -1},
      {"$1F\n", "$1F\n", true, 31},
      {"$ff\n", "$ff\n", true, 255},
      {"-$10\n", "-$10\n", true, -16},
      {"$FFFFFFFF\n", "$FFFFFFFF\n", true, -1},
      {"$80000000\n", "$80000000\n", true, INT32_MIN},
      {"2147483647\n", "2147483647\n", true, INT32_MAX},
      {"-2147483648\n", "-2147483648\n", true, INT32_MIN},
      {digits32 + "\n", digits32 + "\n", true, 12},
      {"12abc\n", "12abc\n", false, 0},
      {"abc\n", "abc\n", false, 0},
      {"$\n", "$\n", false, 0},
      {"+\n", "+\n", false, 0},
      {"-$\n", "-$\n", false, 0},
      {"+-1\n", "+-1\n", false, 0},
      {"$-1\n", "$-1\n", false, 0},
      {"1-2\n", "1-2\n", false, 0},
      {"$1G\n", "$1G\n", false, 0},
      {"12\x7f\n", "12\x7f\n", false, 0},
      {"12\xc3\xa9\n", "12\xc3\xa9\n", false, 0},
      {"2147483648\n", "2147483648\n", false, 0},
      {"-2147483649\n", "-2147483649\n", false, 0},
      {"$100000000\n", "$100000000\n", false, 0},
      {"99999999999999999999999\n", "99999999999999999999999\n", false, 0},
      {digits33 + "\n", digits33 + "\n", false, 0},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("input: " + c.input);
    // A child for each row, because a refused number ends the program.
    const ChildResult r = RunWithInput(c.input, ReadIntegerBody());
    if (c.valid) {
      EXPECT_EQ(r.exitCode, kBodyReturned);
      EXPECT_EQ(r.output, c.echo + "[" + std::to_string(c.value) + "]");
    } else {
      EXPECT_EQ(r.exitCode, 106);
      // The line is echoed whole, with whatever followed the bad character, before the report.
      EXPECT_EQ(r.output, c.echo + Fatal106());
    }
  }
}

TEST(ConsoleReadIntegerTest, EndOfInputBeforeANumberEndsTheProgramWithZero) {
  // Blank lines are taken and echoed while the read looks for a number, so the output equals the
  // input.
  for (const std::string input : {"", "   \n\t\n", "\n"}) {
    SCOPED_TRACE("input: " + input);
    const ChildResult r = RunWithInput(input, ReadIntegerBody());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, input);
  }
}

TEST(ConsoleReadIntegerTest, ReadsFromAPipeToItsEnd) {
  const ChildResult r = RunWithInput(
      "7\n",
      [](Console& console) {
        std::printf("[%d]", ConsoleReadInteger(console));
        ConsoleSkipLine(console);
        ConsoleReadInteger(console);
      },
      InputKind::kPipe);
  EXPECT_EQ(r.exitCode, 0);
  // The second read finds the pipe at its end and leaves with code 0, adding nothing to the
  // output.
  EXPECT_EQ(r.output, "7\n[7]");
}

// The skip after the first read moves on to the next line, whatever part of the first was beyond
// the capacity. The second read then shows where the console stands.
std::function<void(Console&)> ReadTextTwiceBody() {
  return [](Console& console) {
    const std::string first = ConsoleReadText(console, 255);
    ConsoleSkipLine(console);
    std::printf("[%s]", first.c_str());
    const std::string second = ConsoleReadText(console, 255);
    std::printf("[%s]", second.c_str());
  };
}

struct TextCase {
  std::string firstLine;  // followed by "next" on a line of its own
  std::string echo;       // how the first line is echoed
  std::string text;       // what the first read gives
};

TEST(ConsoleReadTextTest, TakesTheLineUntrimmedUpToTheCapacity) {
  // One carriage return before the line feed belongs to the line end, so "a\r\r\n" keeps the
  // other. The text stops at 255 bytes while the echo goes on: 300 characters are echoed in full,
  // and of 70000 the first 65536.
  const std::vector<TextCase> cases = {
      {"VOLCANO\n", "VOLCANO\n", "VOLCANO"},
      {"  a b  \n", "  a b  \n", "  a b  "},
      {"\n", "\n", ""},
      {"name\r\n", "name\n", "name"},
      {"a\r\r\n", "a\r\n", "a\r"},
      {"\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9\n", "\xc3\xa9t\xc3\xa9"},
      {std::string(300, 'x') + "\n", std::string(300, 'x') + "\n", std::string(255, 'x')},
      // Far beyond what is kept of a line: the line still ends where it ends.
      {std::string(70000, 'y') + "\r\n", std::string(64 * 1024, 'y') + "\n", std::string(255, 'y')},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("first line: " + c.firstLine.substr(0, 40));
    const ChildResult r = RunWithInput(c.firstLine + "next\n", ReadTextTwiceBody());
    EXPECT_EQ(r.exitCode, kBodyReturned);
    // The echo of "next" follows at once, which shows that nothing of a long first line was left
    // for the second read.
    EXPECT_EQ(r.output, c.echo + "[" + c.text + "]next\n[next]");
  }
}

TEST(ConsoleReadTextTest, EndOfInputEndsTheProgramWithZero) {
  const ChildResult r = RunWithInput("only\n", ReadTextTwiceBody());
  // The first read succeeds and prints; the second meets the end of input and leaves before its
  // own bracket.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "only\n[only]");
}

TEST(ConsoleDialogueTest, TextReadFollowsTheIntegerLine) {
  struct Flow {
    bool skipLine;
    std::string output;
  };
  // Without the skip, the text read takes the rest of the number's line.
  for (const Flow& flow : {Flow{true, "G:\n12 junk\nP: VOLCANO\n[12|VOLCANO]"},
                           Flow{false, "G:\n12 junk\nP: [12| junk]"}}) {
    // The empty first line is passed over by the integer read but echoed, hence the line break
    // after "G:". Without the skip, " junk" is returned as text and not echoed again, since its
    // line was echoed when it was taken.
    const ChildResult r = RunWithInput("\n12 junk\nVOLCANO\n", [&](Console& console) {
      ConsoleWrite(console, "G:");
      const int32_t value = ConsoleReadInteger(console);
      if (flow.skipLine) ConsoleSkipLine(console);
      ConsoleWrite(console, "P: ");
      const std::string text = ConsoleReadText(console, 255);
      ConsoleSkipLine(console);
      std::printf("[%d|%s]", value, text.c_str());
    });
    EXPECT_EQ(r.exitCode, kBodyReturned);
    EXPECT_EQ(r.output, flow.output);
  }
}

// The fuzzer's way in (a device over bytes) must read exactly as standard
// input does, across the chunks a pipe hands over.
TEST(ConsoleDeviceTest, BytesOfADeviceReadAsStandardInputDoes) {
  // The loop has no exit of its own: it runs until a read throws ProgramExit, at the end of input
  // or at a number that is refused.
  const auto dialogue = [](Console& console) {
    for (;;) {
      const int32_t value = ConsoleReadInteger(console);
      ConsoleSkipLine(console);
      const std::string text = ConsoleReadText(console, 255);
      ConsoleSkipLine(console);
      ConsoleWrite(console, "[" + std::to_string(value) + "|" + text + "]");
    }
  };
  // Pushes what follows past the 4096th byte. In the second input that boundary falls between the
  // two F of "$FF", so a reader taking 4096 bytes at a time has to join the halves.
  const std::string padding(4090, ' ');
  const std::vector<std::string> inputs = {
      "12 junk\nVOLCANO\n" + padding + "-$10\r\n name \r\n\n\n7\n",
      "1\n" + padding + "x\n$FF\n\n12abc\nnot read\n",
  };
  for (const std::string& input : inputs) {
    const ChildResult fromStdin = RunWithInput(input, dialogue);
    const ChildResult fromBytes = RunWithInput("", [&](Console& console) {
      test::MemoryConsole device(input);
      SetConsoleDevice(console, &device);
      try {
        dialogue(console);
      } catch (const ProgramExit&) {
        // The device dies when the exception leaves this block, and the console is still used
        // after that for the shutdown, so it has to let go of the device first.
        SetConsoleDevice(console, nullptr);
        // What the device was given goes to standard output, where the parent can compare it with
        // the other run; the rethrow keeps the exit code.
        std::fputs(device.written.c_str(), stdout);
        throw;
      }
    });
    // Both runs must end by ProgramExit. If the two dialogues merely returned, they would agree
    // without proving anything.
    EXPECT_NE(fromStdin.exitCode, kBodyReturned);
    EXPECT_EQ(fromBytes.exitCode, fromStdin.exitCode);
    EXPECT_EQ(fromBytes.output, fromStdin.output);
  }
}

// A device of keys typed one at a time, as a window's text screen gives
// them: PC codes, one code a character, and a request to show the line again.
class KeyDevice final : public ConsoleDevice {
 public:
  explicit KeyDevice(std::vector<int> codes) : codes_(std::move(codes)) {}
  // Text, clears and the marks for the start and end of a line go into one string, so a comparison
  // checks their order as well.
  void Write(std::string_view bytes) override { written += bytes; }
  void ClearScreen() override { written += "<clear>"; }
  // Makes the console treat the codes as keys and edit the line, echoing each change itself.
  bool Interactive() const override { return true; }
  void BeginLine() override { written += "<"; }
  void EndLine() override { written += ">"; }
  int ReadCode() override {
    // Goes on reporting the end however often it is asked.
    if (next_ == codes_.size()) return kInputEnded;
    return codes_[next_++];
  }
  std::string written;

 private:
  std::vector<int> codes_;
  size_t next_ = 0;
};

TEST(ConsoleDeviceTest, AKeyDeviceGetsTheEditedLineItsEchoAndEveryReport) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    bool breakFirst;
    std::string written;
    int exitCode;  // -1: the read returned
    std::string value;
  };
  // In the first row 0 and 0x48 are one extended key and vanish, and 8 rubs out the 3 with "\b \b"
  // before the 4, which leaves 124. In the second, the redraw writes the prompt "G:" and the 12
  // typed so far, and the line goes on with 4. In the third, 0xE9 is a single character, so one
  // backspace removes it.
  const Case cases[] = {
      {"edited with extended keys ignored",
       {'1', '2', 0, 0x48, '3', 8, '4', 13},
       false,
       "G:<123\b \b4\n>",
       -1,
       "124"},
      {"a redraw shows the prompt and the line again",
       {'1', '2', kRedrawLine, '4', 13},
       false,
       "G:<12G:124\n>",
       -1,
       "124"},
      {"every code is one character", {'1', 0xE9, 8, 13}, false, "G:<1\xE9\b \b\n>", -1, "1"},
      {"end of input", {'1'}, false, "G:<1>", 0, ""},
      {"the fatal report",
       {'x', 13},
       false,
       "G:<x\n>Runtime error 106 at ConsoleReadInteger.\n",
       106,
       ""},
      {"the break report", {}, true, "^C\n", 255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These cases run in the test process itself, where a request would otherwise stay pending
    // from one row to the next.
    ResetStopRequests();
    KeyDevice device(c.codes);
    Console console;
    ConsoleStart(console, &device);
    int exitCode = -1;
    std::string value;
    try {
      // Raised before the prompt is written, so the write gives up and "G:" never reaches the
      // device.
      if (c.breakFirst) RequestBreak();
      ConsoleWrite(console, "G:");
      value = std::to_string(ConsoleReadInteger(console));
    } catch (const ProgramExit& e) {
      exitCode = e.code;
      if (e.breakKey) ConsoleReportBreak(console);  // as the run does
    }
    EXPECT_EQ(device.written, c.written);
    // Stays -1 when the read returned a value; an exit by ProgramExit leaves the value empty
    // instead.
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ConsoleOutputTest, FatalReportFollowsWhatWasWrittenAndEndsWithItsCode) {
  const ChildResult r = RunWithInput("", [](Console& console) {
    ConsoleWrite(console, "Prompt:");
    FatalReport(console, 7, "Somewhere");
  });
  EXPECT_EQ(r.exitCode, 7);
  // The prompt is not followed by a line break, and the report is put directly behind it.
  EXPECT_EQ(r.output, "Prompt:Runtime error 7 at Somewhere.\n");
}

TEST(ConsoleOutputTest, ClearScreenWritesNothingWhenNotATerminal) {
  const ChildResult r = RunWithInput("", [](Console& console) {
    ConsoleWrite(console, "a");
    ConsoleClearScreen(console);
    ConsoleWrite(console, "b");
  });
  // Standard output is a file here, so no escape sequence may get into it.
  EXPECT_EQ(r.output, "ab");
}

TEST(ConsoleOutputTest, ClosedOutputPipeDoesNotStopTheRun) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Closed before the fork, so the child does not inherit a reading end that would keep the pipe
  // alive.
  close(fds[0]);  // nobody reads: every write fails with EPIPE
  FILE* in = std::tmpfile();
  std::fputs("12\nname\n", in);
  std::fflush(in);
  lseek(fileno(in), 0, SEEK_SET);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(in), STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    RunBodyAndExit([](Console& console) {
      // Several writes, so that the ones after the first failure are tried as well.
      for (int i = 0; i < 3; ++i) ConsoleWrite(console, "Granularity:");
      const int32_t value = ConsoleReadInteger(console);
      ConsoleSkipLine(console);
      const std::string text = ConsoleReadText(console, 255);
      // With the output gone, the exit code is the only witness: 12 says that both the number and
      // the name were read. A wrong name would give 42, and death by SIGPIPE -1.
      if (text == "name") ExitProgram(value);
    });
  }
  close(fds[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::fclose(in);
  EXPECT_EQ(ExitCodeOf(status), 12);
}

struct StopCase {
  const char* name;
  std::function<void(Console&)> body;
  std::string output;
  int exitCode;
};

TEST(ConsoleStopTest, PendingBreakOrQuitEndsTheProgramAtTheNextReadOrWrite) {
  // A break ends with 255 and "^C", a quit with 0 and nothing written by the console. raise
  // returns after the handler has run, so the request is already pending at the write that
  // follows.
  const std::vector<StopCase> cases = {
      {"break at write",
       [](Console& console) {
         RequestBreak();
         ConsoleWrite(console, "text");
       },
       "^C\n", 255},
      {"break at integer read",
       [](Console& console) {
         RequestBreak();
         ConsoleReadInteger(console);
       },
       "^C\n", 255},
      {"break at text read",
       [](Console& console) {
         RequestBreak();
         ConsoleReadText(console, 255);
       },
       "^C\n", 255},
      {"quit at read",
       [](Console& console) {
         RequestQuit();
         try {
           ConsoleReadInteger(console);
         } catch (const ProgramExit& e) {
           // Printed from inside the child to show the flag of the exception, which is then thrown
           // on so that the usual way out runs.
           std::printf("[%d %s]", e.code, e.restoreTextMode ? "restore" : "keep");
           throw;
         }
       },
       "[0 restore]", 0},
      {"break through SIGINT",
       [](Console& console) {
         raise(SIGINT);
         ConsoleWrite(console, "text");
       },
       "^C\n", 255},
      {"quit through SIGTERM",
       [](Console& console) {
         raise(SIGTERM);
         ConsoleWrite(console, "text");
       },
       "", 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The input holds a good number, so a read that overlooked the request would succeed and the
    // child would end with 42.
    const ChildResult r = RunWithInput("12\n", c.body);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.output, c.output);
  }
}

// ---- On a terminal ----------------------------------------------------------

struct PtyRun {
  std::string output;
  int exitCode = -1;
  // Whether the terminal's settings after the child are the ones it had before.
  bool settingsKept = false;
};

// One step of typing: wait for the child to read a line, type the keys, then
// wait for `awaitOutput` (if any) before the next step.
struct Keys {
  std::string keys;
  std::string awaitOutput;
};

// Forks a child that owns a pseudo-terminal, types the steps at it and collects all it shows. The
// callback afterTyping gets the child's process id once the last step is done, for tests that send
// a signal.
PtyRun RunOnPty(const std::function<void(Console&)>& body, const std::vector<Keys>& steps,
                const std::function<void(pid_t)>& afterTyping = nullptr) {
  PtyRun run;
  test::PseudoTerminal pty;
  if (!pty.ok()) return run;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    pty.AttachInChild();
    RunBodyAndExit(body);
  }
  for (const Keys& step : steps) {
    // Keys sent before the child reads a line would be echoed and edited by the terminal's own
    // line handling and spoil the transcript.
    if (!pty.DrainUntil([&] { return pty.ReadingKeys(); }))
      ADD_FAILURE() << "the child never read a line";
    pty.Type(step.keys);
    // Keeps the keys of two steps apart where that matters: an escape followed at once by the next
    // keys would be taken for Alt or a key sequence.
    if (!step.awaitOutput.empty() && !pty.AwaitOutput(step.awaitOutput))
      ADD_FAILURE() << "never saw " << step.awaitOutput;
  }
  if (afterTyping) afterTyping(pid);
  int status = 0;
  // Output is drained while waiting, since a child blocked on a full terminal would never end.
  if (pty.DrainUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    // Fetches what the child wrote between the last drain and its end.
    pty.Drain(0);
    run.exitCode = ExitCodeOf(status);
  } else {
    kill(pid, SIGKILL);
    // Collects the killed child so that no zombie stays behind; the exit code remains -1.
    waitpid(pid, &status, 0);
  }
  run.output = pty.output();
  run.settingsKept = SameTerminalSettings(pty.initialSettings(), pty.Settings());
  return run;
}

std::function<void(Console&)> PromptAndReadTextBody() {
  return [](Console& console) {
    ConsoleWrite(console, "?");
    const std::string text = ConsoleReadText(console, 255);
    std::printf("[%s]", text.c_str());
  };
}

// Keys as a terminal sends them.
const std::string kDel = "\x7f";
const std::string kEsc = "\x1b";
const std::string kEAcute = "\xc3\xa9";  // two bytes of UTF-8

struct EditCase {
  const char* name;
  std::vector<Keys> steps;
  std::string transcript;  // everything the terminal showed
};

TEST(ConsoleTerminalTest, EditsTheLineAsItIsTyped) {
  // Together with the two bytes of the accented letter, 125 letters make 126 characters but 127
  // bytes. That fills the line, and the b typed after it is dropped.
  const std::string a125(125, 'a');
  const std::string a126(126, 'a');
  // A rubbed-out character shows as "\b \b", once for each character and not for each byte. In the
  // second case 12 loses its 2, then the 3 typed next is rubbed out by the other code, and 4 makes
  // it 14. Line feeds come out as "\r\n" because the terminal adds the carriage return.
  const std::vector<EditCase> cases = {
      {"plain line", {{"VOLCANO\r", ""}}, "?VOLCANO\r\n[VOLCANO]"},
      {"backspace, both codes", {{"12" + kDel + "3\b4\r", ""}}, "?12\b \b3\b \b4\r\n[14]"},
      {"backspace at an empty line", {{kDel + "1\r", ""}}, "?1\r\n[1]"},
      {"lone escape clears the line",
       {{"99" + kEsc, "99\b \b\b \b"}, {"12\r", ""}},
       "?99\b \b\b \b12\r\n[12]"},
      {"cursor and function keys",
       {{"1" + kEsc + "[D" + kEsc + "OA" + kEsc + "[1;5C" + kEsc + "[15~2\r", ""}},
       "?12\r\n[12]"},
      {"alt and a key", {{"1" + kEsc + "x2\r", ""}}, "?12\r\n[12]"},
      {"control keys", {{std::string("1\t\x01\x04\x1c") + "2\r", ""}}, "?12\r\n[12]"},
      {"at most 126 characters",
       {{std::string(130, 'a') + "\r", ""}},
       "?" + a126 + "\r\n[" + a126 + "]"},
      {"utf-8 kept whole",
       {{"n" + kEAcute + kEAcute + kDel + "e\r", ""}},
       "?n" + kEAcute + kEAcute + "\b \be\r\n[n" + kEAcute + "e]"},
      {"the limit counts characters, not bytes",
       {{a125 + kEAcute + "b\r", ""}},
       "?" + a125 + kEAcute + "\r\n[" + a125 + kEAcute + "]"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PtyRun r = RunOnPty(PromptAndReadTextBody(), c.steps);
    EXPECT_EQ(r.exitCode, kBodyReturned);
    EXPECT_EQ(r.output, c.transcript);
    EXPECT_TRUE(r.settingsKept);
  }
}

TEST(ConsoleTerminalTest, IntegerReadTakesTheEditedLine) {
  const PtyRun r = RunOnPty(
      [](Console& console) {
        ConsoleWrite(console, "G:");
        const int32_t value = ConsoleReadInteger(console);
        ConsoleSkipLine(console);
        std::printf("[%d]", value);
      },
      // Both lines in one write: keys typed while the terminal is between two
      // reads would meet its own line editing.
      {{"\r12" + kDel + "3\r", ""}});
  EXPECT_EQ(r.exitCode, kBodyReturned);
  // The first Return gives an empty line, which the integer read passes over; the number is then
  // edited from 12 to 13 on the second.
  EXPECT_EQ(r.output, "G:\r\n12\b \b3\r\n[13]");
  EXPECT_TRUE(r.settingsKept);
}

struct EndCase {
  const char* name;
  std::vector<Keys> steps;
  bool terminate;  // send SIGTERM once the keys are typed
  int exitCode;
  std::string transcript;
};

TEST(ConsoleTerminalTest, EveryWayOutRestoresTheTerminal) {
  // The steps that type 12 wait for its echo, so the break key or the signal is sure to arrive in
  // the middle of a line.
  const std::vector<EndCase> cases = {
      {"Ctrl+C is the break key", {{"12", "12"}, {"\x03", ""}}, false, 255, "?12^C\r\n"},
      {"Ctrl+D at an empty line ends the input", {{"\x04", ""}}, false, 0, "?\r\n"},
      {"SIGTERM is a quit, leaving the cursor on a fresh line", {{"12", "12"}}, true, 0, "?12\r\n"},
      {"invalid number",
       {{"12x\r", ""}},
       false,
       106,
       "?12x\r\nRuntime error 106 at ConsoleReadInteger.\r\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PtyRun r = RunOnPty(
        [](Console& console) {
          ConsoleWrite(console, "?");
          ConsoleReadInteger(console);
        },
        c.steps,
        [&](pid_t pid) {
          // Sent while the child is still waiting for keys, so the quit has to interrupt a read in
          // progress.
          if (c.terminate) kill(pid, SIGTERM);
        });
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.output, c.transcript);
    EXPECT_TRUE(r.settingsKept);
  }
}

TEST(ConsoleTerminalTest, EndOfInputAtAPromptLeavesTheCursorOnAFreshLine) {
  const PtyRun r = RunOnPty(
      [](Console& console) {
        const int null = open("/dev/null", O_RDONLY);
        // Swaps the terminal for an input that is at its end from the start, while the output
        // stays on the terminal.
        dup2(null, STDIN_FILENO);
        close(null);
        // Started a second time, so that the console works with the input now on the descriptor.
        ConsoleStart(console);  // input from a file now, output still on the terminal
        ConsoleWrite(console, "?");
        ConsoleReadInteger(console);
      },
      {});
  EXPECT_EQ(r.exitCode, 0);
  // No Return was typed, so the line break after the prompt is the console's own.
  EXPECT_EQ(r.output, "?\r\n");
}

TEST(ConsoleTerminalTest, SettingsAreTheUsersBetweenReadsSoACrashLeavesThemSane) {
  const PtyRun r = RunOnPty(
      [](Console& console) {
        ConsoleReadText(console, 255);
        std::printf("[read]");
        // "[read]" has no line break and would stay in the buffer, and the parent waits to see it
        // before it kills the child.
        std::fflush(stdout);
        pause();  // killed by the test
      },
      {{"x\r", "[read]"}}, [](pid_t pid) { kill(pid, SIGKILL); });
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_TRUE(r.settingsKept);
}

// What the terminal sends for cursor and function keys, as the PC keys that
// the console and a window's text screen both take.
TEST(ConsoleTerminalTest, KeySequencesArriveAsPcKeyCodes) {
  const PtyRun r = RunOnPty(
      [](Console& console) {
        // Reads from the device itself and not through the line editor, which would drop these
        // keys.
        ConsoleDevice& device = ActiveConsoleDevice(console);
        // Codes are read between BeginLine and EndLine, so that the terminal is set up for keys
        // and then put back as it was.
        device.BeginLine();
        // Ends at Return or at a negative code. An extended key prints as two numbers, 0 and its
        // scan code: Up is 0 72, and 72 is 0x48. A plain letter prints as one, 97 for a.
        for (int c; (c = device.ReadCode()) != '\n' && c != '\r' && c >= 0;) std::printf("%d ", c);
        device.EndLine();
      },
      {{kEsc + "[A" + kEsc + "[1;5D" + kEsc + "[3~" + kEsc + "OP" + kEsc + "[15~" + kEsc +
            "[24;2~" + kEsc + "x" + kEsc + "[Z" + std::string(1, '\0') + "a" + kEsc + "[99~" +
            kEsc + "[1;3A\r",
        ""}});
  EXPECT_EQ(r.exitCode, kBodyReturned);
  // Up, Ctrl+Left, Delete, F1, F5, Shift+F12, Alt+X, (Shift+Tab, NUL and an
  // unknown key give nothing), a, Alt+Up.
  EXPECT_EQ(r.output, "0 72 0 115 0 83 0 59 0 63 0 136 0 45 97 0 152 ");
  EXPECT_TRUE(r.settingsKept);
}

TEST(ConsoleTerminalTest, ClearScreenClearsATerminal) {
  const PtyRun r = RunOnPty([](Console& console) { ConsoleClearScreen(console); }, {});
  EXPECT_EQ(r.exitCode, kBodyReturned);
  // Moves the cursor to the top left corner, then erases the whole screen.
  EXPECT_EQ(r.output, "\x1b[H\x1b[2J");
}

// A desktop launcher gives no terminal and /dev/null; only a pipe, a socket
// or a file holds answers, and whatever else is there the window asks.
TEST(StandardInputTest, OnlyPipesSocketsAndFilesCarryAnswers) {
  int pipeEnds[2], sockets[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int devNull = open("/dev/null", O_RDONLY);
  // The controlling side of a new pseudo-terminal, used as the terminal case. O_NOCTTY keeps it
  // from becoming the controlling terminal of the test program.
  const int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(devNull, 0);
  ASSERT_GE(pty, 0);
  const struct {
    const char* what;
    int fd;
    bool answers;
  } cases[] = {
      {"a pipe", pipeEnds[0], true}, {"a socket", sockets[0], true}, {"a file", fileno(file), true},
      {"/dev/null", devNull, false}, {"a terminal", pty, false},
  };
  // Standard input is replaced for each row, and this copy brings the original back for the tests
  // that follow.
  const int savedStdin = dup(STDIN_FILENO);
  for (const auto& c : cases) {
    struct stat st {};
    ASSERT_EQ(fstat(c.fd, &st), 0) << c.what;
    // The same answer is asked for twice: from the file mode alone, then from whatever is on
    // descriptor 0.
    EXPECT_EQ(CarriesAnswers(st.st_mode), c.answers) << c.what;
    ASSERT_EQ(dup2(c.fd, STDIN_FILENO), STDIN_FILENO);
    EXPECT_EQ(StandardInputCarriesAnswers(), c.answers) << c.what << " on standard input";
  }
  // Put back before the descriptors are closed; until then standard input is a duplicate of the
  // last row's terminal.
  dup2(savedStdin, STDIN_FILENO);
  close(savedStdin);
  for (const int fd : {pipeEnds[0], pipeEnds[1], sockets[0], sockets[1], devNull, pty}) close(fd);
  std::fclose(file);
}

}  // namespace
}  // namespace fl
