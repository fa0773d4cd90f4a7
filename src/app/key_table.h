// The view loop's key table: what each key code does to the view.
#pragma once

#include <cstdint>

#include "app/run_state.h"

namespace fl {

// Acts on one key code.  Extended keys arrive as 0 and then their scan code,
// which acts as the character of the same code (the up arrow's 48h is "H").
void ActOnKey(RunState& run, uint8_t key);
// The keys that turn the landscape (and the extended keys that act as them).
bool IsTurningKey(uint8_t key);

}  // namespace fl
