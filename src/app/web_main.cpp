// The web page's entry point.  The program never leaves: a run that has
// ended waits for the page's "Start again", and the next run starts afresh
// in the same module, as a new page would.  A run that has slept, as every
// run in the page does, returns from main long after the browser's call
// into it, so the exit codes reach the page through AwaitNextRun.
#include "app/driver.h"
#include "platform/create_platform.h"

int main(int argc, char** argv) {
  for (;;) fl::AwaitNextRun(fl::Main(argc, argv));
}
