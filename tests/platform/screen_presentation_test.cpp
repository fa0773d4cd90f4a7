#include "platform/screen_presentation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace fl {
namespace {

std::string Size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// The window's and the page's sizes of the tests, in device pixels.
constexpr struct {
  int w, h;
} kDrawables[] = {{320, 240},  {640, 480},   {960, 720},   {1200, 300}, {1920, 1080},
                  {1366, 700}, {2560, 1400}, {1170, 1974}, {2532, 900}, {360, 270}};

TEST(ShownScreenArea, SharpFillsTheLargestCentred4To3AreaWithEitherScreen) {
  for (const auto& d : kDrawables)
    for (const auto& [sw, sh] : {std::pair{320, 200}, std::pair{720, 400}}) {
      SCOPED_TRACE(Size(d.w, d.h) + " showing " + Size(sw, sh));
      const PictureArea a = ShownScreenArea(d.w, d.h, sw, sh, Scaling::Sharp);
      const PictureArea want = PictureRect(d.w, d.h);
      EXPECT_EQ(a.x, want.x);
      EXPECT_EQ(a.y, want.y);
      EXPECT_EQ(a.w, want.w);
      EXPECT_EQ(a.h, want.h);
      // 4:3 to the nearest device pixel, and touching two opposite sides.
      EXPECT_LE(std::abs(a.w * 3 - a.h * 4), 4);
      EXPECT_TRUE((a.x == 0 && a.w == d.w) || (a.y == 0 && a.h == d.h));
    }
}

TEST(ShownScreenArea, WholeRepeatsEachPixelWholeTimesCentredOnTheArea) {
  const struct {
    int w, h, sw, sh;
    PictureArea want;
  } cases[] = {
      {960, 720, 320, 200, {0, 60, 960, 600}},         // 3 x 3: 4:3 would need 3.6 down
      {640, 480, 320, 200, {0, 40, 640, 400}},         // 2 x 2
      {1920, 1080, 320, 200, {320, 40, 1280, 1000}},   // 4 x 5, nearest 1.2
      {960, 720, 720, 400, {120, 160, 720, 400}},      // 1 x 1
      {1920, 1440, 720, 400, {240, 120, 1440, 1200}},  // 2 x 3, nearest 1.35
      {640, 480, 720, 400, {0, 0, 640, 480}},          // smaller than the screen: as sharp
      {300, 1000, 320, 200, {0, 387, 300, 225}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Size(c.w, c.h) + " showing " + Size(c.sw, c.sh));
    const PictureArea a = ShownScreenArea(c.w, c.h, c.sw, c.sh, Scaling::Whole);
    EXPECT_EQ(a.x, c.want.x);
    EXPECT_EQ(a.y, c.want.y);
    EXPECT_EQ(a.w, c.want.w);
    EXPECT_EQ(a.h, c.want.h);
  }
}

TEST(Scaling, NamesRoundTripAndOthersAreRefused) {
  for (const Scaling s : {Scaling::Sharp, Scaling::Whole})
    EXPECT_EQ(ParseScaling(ScalingName(s)), s);
  for (const char* bad : {"", "Sharp", "nearest", "sharp ", "whole2"})
    EXPECT_FALSE(ParseScaling(bad).has_value()) << bad;
}

// The rule told plainly, in doubles: repeat by the whole k = m / n, then
// sample the repeats linearly at each shown pixel's centre; or, shown
// smaller, each shown pixel the average of what it covers.
std::vector<double> ReferenceWeights(int n, int m, int p) {
  std::vector<double> w(static_cast<size_t>(n), 0.0);
  if (m >= n) {
    const int k = m / n;
    const double repeated = static_cast<double>(n) * k;
    const double u = std::clamp((p + 0.5) * repeated / m - 0.5, 0.0, repeated - 1.0);
    const double j0 = std::floor(u), f = u - j0;
    const double j1 = std::min(j0 + 1.0, repeated - 1.0);
    w[static_cast<size_t>(j0) / static_cast<size_t>(k)] += 1.0 - f;
    w[static_cast<size_t>(j1) / static_cast<size_t>(k)] += f;
  } else {
    const double from = static_cast<double>(p) * n / m, to = static_cast<double>(p + 1) * n / m;
    for (int i = 0; i < n; ++i)
      w[static_cast<size_t>(i)] =
          std::max(0.0, std::min(to, i + 1.0) - std::max(from, 1.0 * i)) * m / n;
  }
  return w;
}

TEST(PlanAxis, SharpWeightsAreTheRuleToWithinOneStepAndAddUpToOne) {
  const struct {
    int n, m;
  } axes[] = {{320, 320}, {320, 480}, {200, 240}, {200, 720}, {320, 1440}, {200, 1080},
              {720, 960}, {400, 720}, {720, 640}, {400, 270}, {320, 200},  {720, 1}};
  for (const auto& a : axes) {
    SCOPED_TRACE(std::to_string(a.n) + " -> " + std::to_string(a.m));
    AxisFilter axis;
    PlanAxis(a.n, a.m, Scaling::Sharp, axis);
    ASSERT_EQ(axis.first.size(), static_cast<size_t>(a.m));
    for (int p = 0; p < a.m; ++p) {
      const std::vector<double> want = ReferenceWeights(a.n, a.m, p);
      std::vector<double> got(static_cast<size_t>(a.n), 0.0);
      uint32_t sum = 0;
      for (int t = 0; t < axis.count[static_cast<size_t>(p)]; ++t) {
        const uint16_t w =
            axis.weights[axis.offset[static_cast<size_t>(p)] + static_cast<size_t>(t)];
        got[axis.sources[axis.offset[static_cast<size_t>(p)] + static_cast<size_t>(t)]] += w;
        sum += w;
      }
      ASSERT_EQ(sum, kWeightOne) << "pixel " << p;
      for (int i = 0; i < a.n; ++i)
        ASSERT_NEAR(got[static_cast<size_t>(i)], want[static_cast<size_t>(i)] * kWeightOne, 1.0)
            << "pixel " << p << " source " << i;
    }
  }
}

// Narrower than its 720 dots, the text screen is shown as 8-dot cells: at
// 640 each shown column is one dot column whole, the ninth never taken;
// narrower still, the 640 are filtered by area.
TEST(PlanAxis, TheTextScreenNarrowerThanItsDotsLeavesOutEachCellsNinth) {
  AxisFilter axis;
  PlanAxis(720, 640, Scaling::Sharp, axis, kTextDropEveryColumn);
  for (int p = 0; p < 640; ++p) {
    ASSERT_EQ(axis.count[static_cast<size_t>(p)], 1) << p;
    EXPECT_EQ(axis.sources[axis.offset[static_cast<size_t>(p)]], p / 8 * 9 + p % 8) << p;
  }
  for (const int m : {639, 480, 320}) {
    PlanAxis(720, m, Scaling::Sharp, axis, kTextDropEveryColumn);
    AxisFilter kept;
    PlanAxis(640, m, Scaling::Sharp, kept);
    EXPECT_EQ(axis.weights, kept.weights) << m;
    for (const uint16_t source : axis.sources) ASSERT_NE(source % 9, 8) << m;
  }
  // Wider, every dot is there.
  PlanAxis(720, 960, Scaling::Sharp, axis, kTextDropEveryColumn);
  AxisFilter all;
  PlanAxis(720, 960, Scaling::Sharp, all);
  EXPECT_EQ(axis.sources, all.sources);
}

// A screen whose every pixel differs from its neighbours in every byte.
std::vector<uint32_t> Pattern(int w, int h) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y * w + x)] =
          static_cast<uint32_t>(((x * 37 + y * 11) & 0xFF) | ((x * 5 + y * 91) & 0xFF) << 8 |
                                ((x ^ y) * 13 & 0xFF) << 16 | ((x + y) & 1 ? 0xFFu : 0x40u) << 24);
  return p;
}

std::vector<uint32_t> Shown(const std::vector<uint32_t>& source, int sw, int sh, int w, int h,
                            Scaling scaling, int dropEveryColumn = 0) {
  ScreenScaler scaler;
  FitScaler(scaler, sw, sh, w, h, scaling, dropEveryColumn);
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h), 0xDEADBEEF);
  ScaleScreen(scaler, source.data(), static_cast<size_t>(sw), out.data(), static_cast<size_t>(w));
  return out;
}

// Where the area holds two or more device pixels per source pixel on both
// axes, the device pixel under each source pixel's centre is that pixel's
// colour, whatever filter takes the rest; at the source's own size every
// pixel is its own.
TEST(ScaleScreen, EverySourcePixelsCentreShowsItsColour) {
  const struct {
    int sw, sh, w, h;
    Scaling scaling;
  } cases[] = {{320, 200, 320, 200, Scaling::Sharp},   {320, 200, 640, 480, Scaling::Sharp},
               {320, 200, 960, 720, Scaling::Sharp},   {320, 200, 1440, 1080, Scaling::Sharp},
               {720, 400, 1440, 1080, Scaling::Sharp}, {320, 200, 1280, 1000, Scaling::Whole},
               {720, 400, 2560, 1920, Scaling::Sharp}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Size(c.sw, c.sh) + " at " + Size(c.w, c.h));
    const std::vector<uint32_t> source = Pattern(c.sw, c.sh);
    const std::vector<uint32_t> out = Shown(source, c.sw, c.sh, c.w, c.h, c.scaling);
    long wrong = 0;
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) {
        const int dx = (2 * x + 1) * c.w / (2 * c.sw), dy = (2 * y + 1) * c.h / (2 * c.sh);
        wrong +=
            out[static_cast<size_t>(dy * c.w + dx)] != source[static_cast<size_t>(y * c.sw + x)];
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Each shown byte lies between the least and the most of that byte among
// the source pixels it takes, and a screen of one colour stays that colour
// at every size, larger and smaller.
TEST(ScaleScreen, BytesAreFilteredApartAndOneColourStaysOneColour) {
  for (const auto& d : kDrawables) {
    SCOPED_TRACE(Size(d.w, d.h));
    const PictureArea a = ShownScreenArea(d.w, d.h, 720, 400, Scaling::Sharp);
    const std::vector<uint32_t> flat(720 * 400, 0xFF12A4F7u);
    for (const uint32_t p : Shown(flat, 720, 400, a.w, a.h, Scaling::Sharp))
      ASSERT_EQ(p, 0xFF12A4F7u);
  }
  const std::vector<uint32_t> two = {0x00FF00FFu, 0xFF00FF00u};
  const std::vector<uint32_t> out = Shown(two, 2, 1, 3, 1, Scaling::Sharp);
  EXPECT_EQ(out[0], two[0]);
  EXPECT_EQ(out[2], two[1]);
  // The middle pixel straddles both halves: every byte half way.
  EXPECT_EQ(out[1], 0x80808080u);
}

// A blink changes a cell's rows: the rows they reach, scaled again alone,
// leave the whole as scaling it all again would.
TEST(ScaleScreen, RowsScaledAgainAloneEqualTheWholeScaledAgain) {
  for (const auto& [w, h] : {std::pair{960, 720}, std::pair{640, 480}, std::pair{1440, 1080}}) {
    SCOPED_TRACE(Size(w, h));
    std::vector<uint32_t> source = Pattern(720, 400);
    ScreenScaler scaler;
    FitScaler(scaler, 720, 400, w, h, Scaling::Sharp, kTextDropEveryColumn);
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
    ScaleScreen(scaler, source.data(), 720, out.data(), static_cast<size_t>(w));
    for (int y = 48; y < 64; ++y)
      for (int x = 0; x < 720; ++x) source[static_cast<size_t>(y * 720 + x)] ^= 0x00FFFFFFu;
    const ShownRows rows = RowsShowing(scaler, 48, 64);
    ASSERT_LT(rows.first, rows.end);
    ScaleScreenRows(scaler, source.data(), 720, 48, 64, rows,
                    out.data() + static_cast<size_t>(rows.first) * static_cast<size_t>(w),
                    static_cast<size_t>(w));
    EXPECT_EQ(out, Shown(source, 720, 400, w, h, Scaling::Sharp, kTextDropEveryColumn));
    // Only those rows: the rows above and below them show no changed row.
    EXPECT_EQ(RowsShowing(scaler, 0, 48).end, rows.first + (rows.first > 0 ? 1 : 0));
  }
}

// The page's monitor applies the filter as texels, in a shader: decoded and
// applied as that shader does (across, each row rounded to bytes, then
// down), they give ScaleScreen's pixels exactly, at sizes larger and smaller
// than the screen, both scalings, and the text screen's dropped dots.
TEST(PlanTexels, AppliedAsThePageAppliesThemTheyGiveScaleScreensPixels) {
  const struct {
    int sw, sh, w, h;
    Scaling scaling;
    int drop;
  } cases[] = {{320, 200, 883, 662, Scaling::Sharp, 0},  {320, 200, 1170, 878, Scaling::Sharp, 0},
               {320, 200, 960, 600, Scaling::Whole, 0},  {320, 200, 200, 150, Scaling::Sharp, 0},
               {720, 400, 1170, 878, Scaling::Sharp, 9}, {720, 400, 480, 360, Scaling::Sharp, 9},
               {720, 400, 97, 73, Scaling::Sharp, 9},    {720, 400, 720, 400, Scaling::Whole, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Size(c.sw, c.sh) + " at " + Size(c.w, c.h));
    const std::vector<uint32_t> source = Pattern(c.sw, c.sh);
    ScreenScaler scaler;
    FitScaler(scaler, c.sw, c.sh, c.w, c.h, c.scaling, c.drop);
    std::vector<uint8_t> across, down;
    const int acrossTaps = PlanTexels(scaler.across, across);
    const int downTaps = PlanTexels(scaler.down, down);
    ASSERT_EQ(across.size(), static_cast<size_t>(c.w * acrossTaps * 4));
    ASSERT_EQ(down.size(), static_cast<size_t>(c.h * downTaps * 4));
    const auto tap = [](const std::vector<uint8_t>& texels, int shown, int p, int t) {
      const uint8_t* texel = &texels[static_cast<size_t>((t * shown + p) * 4)];
      return std::pair{texel[0] | texel[1] << 8, texel[2] | texel[3] << 8};
    };
    const std::vector<uint32_t> want = Shown(source, c.sw, c.sh, c.w, c.h, c.scaling, c.drop);
    long wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        for (int byte = 0; byte < 4; ++byte) {
          uint32_t sum = 0;
          for (int j = 0; j < downTaps; ++j) {
            const auto [sy, wy] = tap(down, c.h, y, j);
            uint32_t row = 0;
            for (int i = 0; i < acrossTaps; ++i) {
              const auto [sx, wx] = tap(across, c.w, x, i);
              row += wx * (source[static_cast<size_t>(sy * c.sw + sx)] >> (8 * byte) & 0xFF);
            }
            sum += wy * ((row + 128) / 256);
          }
          wrong +=
              (sum + 128) / 256 != (want[static_cast<size_t>(y * c.w + x)] >> (8 * byte) & 0xFF);
        }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace fl
