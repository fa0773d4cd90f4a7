// The program driver: start-up, the dialogue, the cycle of prompt, landscape
// and view, and the view loop (its key table is key_table.h).
#pragma once

#include <cstdint>

#include "app/run_state.h"

namespace fl {

// Once, before the first cycle: the start values of `run`.
void StartUp(RunState& run);
// The prompts, then a new landscape and its view until Escape.  Returns at
// once, back in text mode, when the palette does not load.  Every end of the
// program leaves through ProgramExit.
void RunCycle(RunState& run);

// One pass of the view loop; false when it took Escape.
bool ViewLoopPass(RunState& run);
// The next key code, or a space when none waits.  Never waits itself.
uint8_t PollKey(RunState& run);

// The whole program: options, back end, a run in a state of its own, the
// exit code.  Called again, it runs afresh.
int Main(int argc, char** argv);

}  // namespace fl
