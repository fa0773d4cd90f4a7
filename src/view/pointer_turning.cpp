#include "view/pointer_turning.h"

#include <cmath>

namespace fl {

namespace {

// Whole steps out of `travel`, which keeps what is left towards the next.
int WholeSteps(double& travel) {
  const double steps = std::trunc(travel / kPointerTurnDistance);
  travel -= steps * kPointerTurnDistance;
  return static_cast<int>(std::fmod(steps, 360.0));  // whole turns change nothing
}

// 360 steps of 11 degrees are 11 whole turns: the same picture as none.
// So the steps waiting never grow past half of that, whatever the pointer
// does.  In 64 bits, so that no count given can overflow.
int Reduced(long long steps) {
  steps %= 360;
  return static_cast<int>(steps > 180 ? steps - 360 : steps < -180 ? steps + 360 : steps);
}

}  // namespace

void PointerTurning::Move(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  travelX_ += dx;
  travelY_ += dy;
  Add({WholeSteps(travelX_), -WholeSteps(travelY_), 0});  // y grows downwards
}

void PointerTurning::Release() { travelX_ = travelY_ = 0.0; }

void PointerTurning::Add(const TurnSteps& steps) {
  steps_.across = Reduced(static_cast<long long>(steps_.across) + steps.across);
  steps_.upDown = Reduced(static_cast<long long>(steps_.upDown) + steps.upDown);
  steps_.roll = Reduced(static_cast<long long>(steps_.roll) + steps.roll);
}

TurnSteps PointerTurning::Take() {
  const TurnSteps steps = steps_;
  steps_ = TurnSteps{};
  return steps;
}

}  // namespace fl
