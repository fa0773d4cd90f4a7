// Ctrl+Z at a prompt and `fg` from an interactive shell on a pseudo-terminal:
// the program stops with the terminal as the user had it, and comes back with
// its own mode, the prompt and the line typed so far shown again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/viewer.h"

namespace fl::test {
namespace {

using namespace std::chrono_literals;

const std::string G(kGranularityPrompt);
const std::string P(kPalettePrompt);
const std::string kShellPrompt = "shell$ ";

// An interactive shell on the slave side of a pseudo-terminal, in `dir`.
class Shell {
 public:
  Shell(const std::string& shell, const std::filesystem::path& dir) {
    if (!pty_.ok()) return;
    std::vector<std::string> store = {shell, "-i"};
    if (shell.ends_with("bash")) store = {shell, "--norc", "--noprofile", "-i"};
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      pty_.AttachInChild(true);
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("PS1", kShellPrompt.c_str(), 1);
      setenv("TERM", "dumb", 1);
      unsetenv("PROMPT_COMMAND");
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Shell() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until `text` shows after position `from` of the output; returns
  // where it ends, or npos.
  size_t Await(const std::string& text, size_t from) {
    size_t at = std::string::npos;
    pty_.DrainUntil([&] { return (at = pty_.output().find(text, from)) != std::string::npos; });
    return at == std::string::npos ? at : at + text.size();
  }
  // Waits until a program other than the shell reads the terminal a key at a
  // time.
  bool AwaitProgramReading() {
    return pty_.DrainUntil([&] {
      const pid_t foreground = ForegroundGroup();
      return foreground > 0 && foreground != pid_ && pty_.ReadingKeys();
    });
  }
  // Waits until the shell has the terminal again.
  bool AwaitShellForeground() {
    return pty_.DrainUntil([&] { return ForegroundGroup() == pid_; });
  }
  void Type(const std::string& keys) { pty_.Type(keys); }
  const std::string& output() const { return pty_.output(); }
  termios Settings() const { return pty_.Settings(); }
  const termios& before() const { return pty_.initialSettings(); }

 private:
  // The terminal's foreground process group, as the shell's entry in /proc
  // tells it (tcgetpgrp answers only on a process's own controlling terminal).
  pid_t ForegroundGroup() const {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long ppid = 0, pgrp = 0, session = 0, ttyNr = 0, tpgid = -1;
    fields >> state >> ppid >> pgrp >> session >> ttyNr >> tpgid;
    return static_cast<pid_t>(tpgid);
  }

  PseudoTerminal pty_{10s};
  pid_t pid_ = -1;
};

// 12, Ctrl+Z, fg, 3, Backspace, 4, Enter: the value read is 124, the line is
// shown again after fg, and each key shows once.
TEST(JobControl, CtrlZAndFgAtAPromptBringTheLineBack) {
  for (const std::string shell : {"/bin/sh", "/bin/bash"}) {
    SCOPED_TRACE(shell);
    if (access(shell.c_str(), X_OK) != 0) continue;
    Viewer viewer;
    Shell sh(shell, viewer.dir().path());
    size_t at = sh.Await(kShellPrompt, 0);
    ASSERT_NE(at, std::string::npos) << sh.output();
    sh.Type(std::string("'") + FL_BINARY_PATH + "' --headless --seed 5 --keys '{hmap}'\r");
    at = sh.Await(G, at);
    ASSERT_NE(at, std::string::npos) << sh.output();
    ASSERT_TRUE(sh.AwaitProgramReading());
    sh.Type("12");
    at = sh.Await("12", at);
    ASSERT_NE(at, std::string::npos);

    sh.Type("\x1a");  // Ctrl+Z
    ASSERT_TRUE(sh.AwaitShellForeground()) << sh.output();
    at = sh.Await(kShellPrompt, at);
    ASSERT_NE(at, std::string::npos) << sh.output();
    if (shell == "/bin/sh") {
      // This shell leaves the terminal as the stopped job left it.
      const termios stopped = sh.Settings();
      EXPECT_TRUE(stopped.c_lflag & ICANON) << "the line mode is the user's again";
      EXPECT_TRUE(stopped.c_lflag & ECHO);
      EXPECT_EQ(stopped.c_lflag, sh.before().c_lflag);
    }

    sh.Type("fg\r");
    at = sh.Await(G + "12", at);
    ASSERT_NE(at, std::string::npos) << "the prompt and the line come back: " << sh.output();
    ASSERT_TRUE(sh.AwaitProgramReading());
    sh.Type(
        "3\x7f"
        "4\r");
    const size_t palette = sh.Await(P, at);
    ASSERT_NE(palette, std::string::npos) << sh.output();
    EXPECT_EQ(sh.output().substr(at, palette - P.size() - at), "3\b \b4\r\n")
        << "every key shows once";
    sh.Type("\r");
    ASSERT_NE(sh.Await(kShellPrompt, palette), std::string::npos) << sh.output();

    // The landscape shows which granularity was read.  Each run numbers
    // its picture 001, so each is read before the next run.
    const std::string shown = ReadFile(viewer.dir() / "heightmap-001.png");
    ASSERT_FALSE(shown.empty());
    for (const auto& [typed, same] : {std::pair{"124\n\n", true}, std::pair{"12\n\n", false}}) {
      const RunResult reference = viewer.RunKeys(typed, "{hmap}", 5);
      ASSERT_EQ(reference.exitCode, 0) << reference.err;
      EXPECT_EQ(ReadFile(viewer.dir() / "heightmap-001.png") == shown, same) << typed;
    }
  }
}

}  // namespace
}  // namespace fl::test
