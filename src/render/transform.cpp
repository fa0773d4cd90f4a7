#include "render/transform.h"

#include <cmath>
#include <numbers>

namespace fl {

std::array<double, 360> BuildSineTable() {
  // (i * 2pi) / 360 in this order, so every table is the same bit for bit.
  std::array<double, 360> table;
  for (int i = 0; i < 360; ++i)
    table[i] = std::sin((static_cast<double>(i) * (2.0 * std::numbers::pi)) / 360.0);
  return table;
}

const std::array<double, 360> kSineTable = BuildSineTable();

double SinDeg(int16_t angle) { return kSineTable[angle]; }

double CosDeg(int16_t angle) { return kSineTable[(angle + 90) % 360]; }

}  // namespace fl
