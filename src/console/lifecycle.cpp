#include "console/lifecycle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace fl {

namespace {
volatile std::sig_atomic_t gBreakRequested = 0;
volatile std::sig_atomic_t gQuitRequested = 0;

void OnSigint(int) { gBreakRequested = 1; }
void OnSigterm(int) { gQuitRequested = 1; }
}  // namespace

void ExitProgram(int code, bool restoreTextMode) {
  throw ProgramExit{code, restoreTextMode, false};
}

void RequestBreak() { gBreakRequested = 1; }
bool BreakRequested() { return gBreakRequested != 0; }
void RequestQuit() { gQuitRequested = 1; }
bool QuitRequested() { return gQuitRequested != 0; }

void ResetStopRequests() {
  gBreakRequested = 0;
  gQuitRequested = 0;
}

void HonourPendingStops() {
  if (gBreakRequested) {
    gBreakRequested = 0;
    throw ProgramExit{255, false, /*breakKey=*/true};
  }
  if (gQuitRequested) {
    gQuitRequested = 0;
    ExitProgram(0, true);
  }
}

void InstallSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a console read blocked in read() must wake up and see the flag.
  sa.sa_flags = 0;
  sa.sa_handler = OnSigint;
  sigaction(SIGINT, &sa, nullptr);
  sa.sa_handler = OnSigterm;
  sigaction(SIGTERM, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &sa, nullptr);
}

void OpenMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // EBADF alone marks a closed descriptor; any other result leaves it untouched.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since the ones below are open.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace fl
