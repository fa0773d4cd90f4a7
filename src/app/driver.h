// The program driver: start-up, the dialogue, the cycle of prompt, landscape
// and view, and the view loop with its key table.
#pragma once

namespace fl {

// The whole program: options, back end, the run, the exit code.
int Main(int argc, char** argv);

}  // namespace fl
