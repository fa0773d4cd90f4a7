// The web page's entry point.  The program never leaves: a run that has
// ended waits for the page's "Start again", and the next run starts afresh
// in the same module, as a new page would.  A run that has slept, as every
// run in the page does, returns from main long after the browser's call
// into it, so the exit codes reach the page through AwaitNextRun.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/options.h"
#include "platform/create_platform.h"

namespace {

// The view of the address opens once; a bad one is told on the page and the
// questions are asked instead, and "Start again" asks them too.
void DropView(std::vector<char*>& args, bool tell) {
  for (size_t i = 1; i + 2 < args.size(); ++i) {  // the last is argv's null
    if (std::string_view(args[i]) != "--view") continue;
    fl::ViewLink link;
    if (const std::string problem = fl::ViewTextProblem(args[i + 1], link); tell) {
      if (problem.empty()) return;
      fl::ShowPageNotice("The address names no view that can be opened: " + problem);
    }
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i + 2));
    return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc + 1);
  DropView(args, /*tell=*/true);
  for (;;) {
    fl::AwaitNextRun(fl::Main(static_cast<int>(args.size() - 1), args.data()));
    DropView(args, /*tell=*/false);
  }
}
