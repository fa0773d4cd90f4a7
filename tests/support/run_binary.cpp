/*
 * Runs a child process over three pipes, serving them all from one poll loop until both outputs
 * end or the deadline passes, then reaps it. RunProgram and RunProgramUntilSigterm go through
 * RunBinary, one adding an environment entry, the other putting the timeout command in front. A
 * failed pipe, fork or poll throws in the test, while a failure in the child before the program
 * starts shows as an exit code. The rest handles temporary directories and whole files.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files/dos_paths.h"

namespace fl::test {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

RunResult RunBinary(const std::filesystem::path& binary, const std::vector<std::string>& args,
                    std::string_view input, const std::filesystem::path& workDir,
                    std::chrono::milliseconds timeout, const EnvChanges& env) {
  // A program that ends before reading all its input must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  int inPipe[2], outPipe[2], errPipe[2];
  // Close-on-exec keeps the spare pipe ends out of the started program; the copies dup2 makes do
  // not carry the flag.
  Check(pipe2(inPipe, O_CLOEXEC) == 0 && pipe2(outPipe, O_CLOEXEC) == 0 &&
            pipe2(errPipe, O_CLOEXEC) == 0,
        "pipe");

  std::vector<std::string> argvStore{binary.string()};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These point into argvStore's strings, so it must be complete first: growing it could move
  // them.
  for (std::string& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = workDir.string();

  // Built before the fork: the child only calls what is safe there.
  std::vector<std::string> envStore;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    bool changed = false;
    // Names are compared up to the '='. With env {"A=1", "B"} the inherited A and B are both
    // dropped here, and the next loop adds back only "A=1".
    for (const std::string& change : env)
      changed = changed || change.substr(0, change.find('=')) == name;
    if (!changed) envStore.emplace_back(entry);
  }
  for (const std::string& change : env)
    if (change.find('=') != std::string::npos) envStore.push_back(change);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // 126 means the directory could not be entered, 127 that the binary could not be started.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(inPipe[0]);
  // While the parent held these write ends, its reads would never see the end of output.
  close(outPipe[1]);
  close(errPipe[1]);

  RunResult result;
  size_t written = 0;
  int inFd = inPipe[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write larger than the pipe's free space could stall here while the child waits
    // for its own output to be read.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int outFd = outPipe[0], errFd = errPipe[0];
  const auto deadline = std::chrono::steady_clock::now() + timeout;

  while (outFd >= 0 || errFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A remainder under 1 ms truncates to 0 and counts as expired. A poll that ran out comes back
    // to this check with no events set.
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    const int ready = poll(fds, static_cast<nfds_t>(n), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    Check(ready >= 0, "poll");
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        const ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if (w < 0 && errno != EAGAIN) written = input.size();  // the program closed its input
        if (written == input.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r > 0) {
        (fds[i].fd == outFd ? result.out : result.err).append(buffer, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        // At end of output or on a read error, -1 takes the pipe out of the next poll.
        close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  for (int fd : {inFd, outFd, errFd})
    if (fd >= 0) close(fd);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

RunResult RunProgram(const std::vector<std::string>& args, std::string_view input,
                     const std::filesystem::path& workDir, std::chrono::milliseconds timeout,
                     const EnvChanges& env) {
  // Only the fixtures' own palettes: no installed or build-tree ones,
  // unless a test asks for the search by removing the variable.
  const std::string name = kNoDataDirsVariable;
  EnvChanges withSwitch = env;
  // An entry of either form, "NAME" or "NAME=value", counts as the test's own choice and keeps the
  // default out.
  if (std::none_of(env.begin(), env.end(),
                   [&](const std::string& c) { return c.substr(0, c.find('=')) == name; }))
    withSwitch.push_back(name + "=1");
  return RunBinary(FL_BINARY_PATH, args, input, workDir, timeout, withSwitch);
}

RunResult RunProgramUntilSigterm(const std::vector<std::string>& args, std::string_view input,
                                 const std::filesystem::path& workDir) {
  // --preserve-status passes on the program's own exit status instead of timeout's 124.
  std::vector<std::string> timed{"--preserve-status", "-s", "TERM", "0.5", FL_BINARY_PATH};
  timed.insert(timed.end(), args.begin(), args.end());
  return RunBinary("/usr/bin/timeout", timed, input, workDir, std::chrono::seconds(20));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fl-test-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
  // afterwards.
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WritePaletteFile(const std::filesystem::path& path, const std::vector<Rgb>& entries) {
  std::ostringstream text;
  for (const Rgb& e : entries) text << e.r << ' ' << e.g << ' ' << e.b << "\r\n";
  WriteFile(path, text.str());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, std::string_view contents) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace fl::test
