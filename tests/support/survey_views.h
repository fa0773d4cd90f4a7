// The survey of views that the renderer's speed and its pictures are held
// to: every combination of 0, 3, 6, ... 30 presses of u, h and 9 (33-degree
// steps about each axis, 1,331 views), at granularities from smooth to the
// roughest.
#pragma once

#include <array>
#include <cstdint>

#include "render/transform.h"

namespace fl::survey {

inline constexpr std::array<int16_t, 7> kGranularities = {0, 5, 30, 100, 300, 1000, 32767};
inline constexpr int kSteps = 11;  // 0, 3, ... 30 presses
inline constexpr int kViews = kSteps * kSteps * kSteps;

// View i, in the order the survey draws them: 9 fastest, then h, then u.
// u turns +11 degrees about x, h and 9 -11 about y and z.
constexpr ViewAngles View(int i) {
  const int u = i / (kSteps * kSteps), h = i / kSteps % kSteps, nine = i % kSteps;
  const auto turned = [](int presses, int step) {
    return static_cast<int16_t>(((presses * 3 * step) % 360 + 360) % 360);
  };
  return ViewAngles{turned(u, 11), turned(h, -11), turned(nine, -11)};
}

static_assert(View(0).aboutX == 0 && View(0).aboutY == 0 && View(0).aboutZ == 0);
static_assert(View(1).aboutZ == 327 && View(kSteps).aboutY == 327 &&
              View(kSteps * kSteps).aboutX == 33);
static_assert(View(kViews - 1).aboutX == 330 && View(kViews - 1).aboutY == 30);

}  // namespace fl::survey
