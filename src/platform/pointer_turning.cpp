#include "platform/pointer_turning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fl {

void PointerTurning::Press(double x, double y) {
  dragging_ = true;
  anchorX_ = x;
  anchorY_ = y;
}

std::string PointerTurning::Move(double x, double y) {
  std::string keys;
  if (!dragging_ || !(step_ > 0) || !std::isfinite(x) || !std::isfinite(y)) return keys;
  // "h" moves the near edge right and "u" moves it up (y grows downward
  // here); the keys fall due along the way, so a diagonal drag alternates.
  const double dx = x - anchorX_, dy = y - anchorY_;
  const long across = std::lround(std::trunc(dx / step_));
  const long down = std::lround(std::trunc(dy / step_));
  const long n = std::labs(across), m = std::labs(down);
  // Keep a drag across a huge distance (a jump of the pointer) bounded.
  constexpr long kMostKeys = 360 / 11 + 1;
  const long total = std::min(n + m, 2 * kMostKeys);
  long taken = 0;
  for (long i = 1, j = 1; taken < total && (i <= n || j <= m); ++taken) {
    // The next step due is the one whose distance along its axis is the
    // smaller fraction of the motion.
    const bool acrossNext = j > m || (i <= n && i * m <= j * n);
    if (acrossNext) {
      keys += across > 0 ? 'h' : 'k';
      ++i;
    } else {
      keys += down < 0 ? 'u' : 'n';
      ++j;
    }
  }
  anchorX_ += static_cast<double>(across) * step_;
  anchorY_ += static_cast<double>(down) * step_;
  return keys;
}

std::string PointerTurning::Wheel(int notches) {
  constexpr int kMostKeys = 360 / 11 + 1;
  const int n = static_cast<int>(std::min<long>(std::labs(long{notches}), kMostKeys));
  return std::string(static_cast<size_t>(n), notches > 0 ? '9' : '0');
}

}  // namespace fl
