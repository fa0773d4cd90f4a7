#include "gfx/edge.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fl {
namespace {

constexpr int kShift = 32;
static_assert(EdgeDivisionIsExact(kShift, kShortEdgeDividendMost, kShortEdgeHeightMost));

// The 16-bit form walked as the last-to-first painter walks it, its
// dividend carried `step` rows at a time from a row before the edge's start
// (where it wraps), against Edge and the quotient it stands for, on every
// edge between widened corners of the screen, either way across.
TEST(EdgeTest, ShortEdgeAgreesWithEdgeOnEveryEdgeOfTheScreen) {
  constexpr int32_t xs = 160;
  for (const int32_t step : {1, 16}) {
    for (int32_t n = 1; n <= kShortEdgeHeightMost; ++n) {
      const int64_t m = static_cast<int64_t>(EdgeReciprocal<kShift>(static_cast<uint64_t>(n)));
      for (int32_t across = 0; across <= 321; ++across) {
        for (const int32_t dx : {across, -across}) {
          const auto edge =
              MakeEdge<kShift>(int64_t{xs}, int64_t{dx}, m, int64_t{0}, int64_t{1}, dx < 0);
          const int32_t t0 = -step - 1;
          ShortEdge<int16_t, uint16_t> lanes{static_cast<uint16_t>(t0 * across),
                                             static_cast<uint16_t>(step * across),
                                             static_cast<uint16_t>(n),
                                             kShortEdgeReciprocals[n],
                                             static_cast<uint16_t>(dx < 0 ? 0xFFFF : 0),
                                             static_cast<int16_t>(xs + (dx < 0 ? 0 : 1))};
          for (int32_t t = t0; t <= n; t += step, lanes.Advance()) {
            if (t < 0) continue;
            const auto high =
                static_cast<uint16_t>(uint32_t{lanes.dividend} * uint32_t{lanes.reciprocal} >> 16);
            const int64_t x = edge.At(int64_t{t});
            ASSERT_EQ(x, xs + t * dx / n) << "n " << n << ", dx " << dx << ", t " << t;
            ASSERT_EQ(lanes.At(high), x) << "n " << n << ", dx " << dx << ", t " << t;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace fl
