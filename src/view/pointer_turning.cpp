#include "view/pointer_turning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fl {

namespace {

// Whole steps out of `travel`, which keeps what is left towards the next.
int WholeSteps(double& travel) {
  const double steps = std::trunc(travel / kPointerTurnDistance);
  travel -= steps * kPointerTurnDistance;
  return static_cast<int>(steps);
}

// 360 steps of 11 degrees are 11 whole turns: the same picture as none.
// So the steps waiting never grow past half of that, whatever the drag.
int Reduced(int steps) {
  steps %= 360;
  return steps > 180 ? steps - 360 : steps < -180 ? steps + 360 : steps;
}

}  // namespace

void PointerTurning::Move(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  travelX_ += dx;
  travelY_ += dy;
  across_ = Reduced(across_ + WholeSteps(travelX_));
  upDown_ = Reduced(upDown_ - WholeSteps(travelY_));  // y grows downwards
}

void PointerTurning::Release() { travelX_ = travelY_ = 0.0; }

std::string PointerTurning::TakeKeys(bool live) {
  std::string keys;
  const int room = live ? kPointerTurnKeysAtOnce : kPointerTurnKeysAtOnce - 1;
  const auto take = [&keys, room](int& steps, char forward, char back) {
    while (steps != 0 && static_cast<int>(keys.size()) < room) {
      keys += steps > 0 ? forward : back;
      steps += steps > 0 ? -1 : 1;
    }
  };
  take(across_, 'k', 'h');
  take(upDown_, 'u', 'n');
  if (!keys.empty() && !live) keys += 'r';
  return keys;
}

std::string WheelTurnKeys(int notches, bool live) {
  const long most = kPointerTurnKeysAtOnce - 1;
  const long n = std::min(std::labs(long{notches}), most);
  std::string keys(static_cast<size_t>(n), notches > 0 ? '9' : '0');
  if (!keys.empty() && !live) keys += 'r';
  return keys;
}

}  // namespace fl
