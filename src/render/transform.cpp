#include "render/transform.h"

#include <cmath>
#include <numbers>

namespace fl {

std::array<double, 360> gSineTable;
ViewAngles gViewAngles;
Point3 gEyePosition;

void BuildSineTable() {
  // (i * 2pi) / 360 in this order, so every table is the same bit for bit.
  for (int i = 0; i < 360; ++i)
    gSineTable[i] = std::sin((static_cast<double>(i) * (2.0 * std::numbers::pi)) / 360.0);
}

double SinDeg(int16_t angle) { return gSineTable[angle]; }

double CosDeg(int16_t angle) { return gSineTable[(angle + 90) % 360]; }

}  // namespace fl
