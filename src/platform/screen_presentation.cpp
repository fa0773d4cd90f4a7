#include "platform/screen_presentation.h"

#include <algorithm>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace fl {

namespace {

struct WholeFactors {
  int across, down;
};

// How far down / across lies from the shape wanted, as a ratio of at least 1.
double ShapeError(int down, int across, int64_t wantNum, int64_t wantDen) {
  const double ratio = (static_cast<double>(down) * static_cast<double>(wantDen)) /
                       (static_cast<double>(across) * static_cast<double>(wantNum));
  return std::max(ratio, 1.0 / ratio);
}

// The largest whole factor down that fits the area, and across the whole
// factor nearest the area's shape; none where a factor would be 0.
std::optional<WholeFactors> WholeFit(const PictureArea& area, int sourceW, int sourceH) {
  const int mostAcross = area.w / sourceW, mostDown = area.h / sourceH;
  if (mostAcross < 1 || mostDown < 1) return std::nullopt;
  // down / across as the area has it: (area.h / sourceH) / (area.w / sourceW).
  const int64_t wantNum = int64_t{area.h} * sourceW, wantDen = int64_t{area.w} * sourceH;
  for (int down = mostDown; down >= 1; --down) {
    const int low = static_cast<int>(down * wantDen / wantNum);
    int best = 0;
    for (const int across : {low, low + 1}) {
      if (across < 1 || across > mostAcross) continue;
      if (best == 0 ||
          ShapeError(down, across, wantNum, wantDen) < ShapeError(down, best, wantNum, wantDen))
        best = across;
    }
    if (best != 0) return WholeFactors{best, down};
  }
  return WholeFactors{1, 1};
}

// Shown pixel p of `shown` spans [p n, (p + 1) n) in units of 1/shown of a
// source pixel, source pixel i spans [i m, (i + 1) m): each overlap is its
// weight.
void PlanArea(int n, int m, AxisFilter& axis) {
  for (int p = 0; p < m; ++p) {
    const int64_t from = int64_t{p} * n, to = from + n;
    const auto first = static_cast<int>(from / m), last = static_cast<int>((to - 1) / m);
    axis.first[static_cast<size_t>(p)] = static_cast<uint16_t>(first);
    axis.count[static_cast<size_t>(p)] = static_cast<uint16_t>(last - first + 1);
    axis.offset[static_cast<size_t>(p)] = static_cast<uint32_t>(axis.weights.size());
    // Rounded where the overlaps add up, so the weights add up to one and
    // each is within a step of its share.
    int64_t covered = 0;
    uint32_t given = 0;
    for (int i = first; i <= last; ++i) {
      covered +=
          std::min<int64_t>(to, int64_t{i + 1} * m) - std::max<int64_t>(from, int64_t{i} * m);
      const auto upTo = static_cast<uint32_t>((covered * kWeightOne + n / 2) / n);
      axis.weights.push_back(static_cast<uint16_t>(upTo - given));
      given = upTo;
    }
  }
}

// Each source pixel repeated k times (the largest whole k within m / n),
// then the n k repeats filtered linearly to m: pixel centres meet pixel
// centres, and past the ends the end pixels hold.
void PlanLinear(int n, int m, AxisFilter& axis) {
  const int k = m / n;
  const int64_t repeated = int64_t{n} * k;
  for (int p = 0; p < m; ++p) {
    // Sample position among the repeats, doubled and times m so it is whole:
    // ((p + 1/2) repeated / m - 1/2) 2m.
    const int64_t at = (2 * int64_t{p} + 1) * repeated - m;
    int64_t j0 = 0, rest = 0;
    if (at > 0) {
      j0 = at / (2 * int64_t{m});
      rest = at % (2 * int64_t{m});
    }
    const int64_t j1 = std::min(j0 + 1, repeated - 1);
    const auto w1 = static_cast<uint16_t>((rest * kWeightOne + m) / (2 * int64_t{m}));
    const auto s0 = static_cast<uint16_t>(j0 / k), s1 = static_cast<uint16_t>(j1 / k);
    axis.first[static_cast<size_t>(p)] = s0;
    axis.offset[static_cast<size_t>(p)] = static_cast<uint32_t>(axis.weights.size());
    if (s0 == s1 || w1 == 0) {
      axis.count[static_cast<size_t>(p)] = 1;
      axis.weights.push_back(kWeightOne);
    } else if (w1 == kWeightOne) {
      axis.first[static_cast<size_t>(p)] = s1;
      axis.count[static_cast<size_t>(p)] = 1;
      axis.weights.push_back(kWeightOne);
    } else {
      axis.count[static_cast<size_t>(p)] = 2;
      axis.weights.push_back(static_cast<uint16_t>(kWeightOne - w1));
      axis.weights.push_back(w1);
    }
  }
}

// One pixel of weighted sources, each byte on its own: two bytes at a time
// in the halves of a word, which hold 255 times kWeightOne with room.
uint32_t Blend(const uint32_t* pixels, size_t step, const uint16_t* sources,
               const uint16_t* weights, int count) {
  uint32_t evens = 0x00800080u, odds = 0x00800080u;
  for (int i = 0; i < count; ++i) {
    const uint32_t p = pixels[size_t{sources[i]} * step], w = weights[i];
    evens += (p & 0x00FF00FFu) * w;
    odds += ((p >> 8) & 0x00FF00FFu) * w;
  }
  return ((evens >> 8) & 0x00FF00FFu) | (odds & 0xFF00FF00u);
}

// Two pixels mixed, b weighed w of kWeightOne: the common case of the linear
// filter, kept apart so that the compiler makes a row of them vectors.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = kWeightOne - w;
  const uint32_t evens = (a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w + 0x00800080u;
  const uint32_t odds = ((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u;
  return ((evens >> 8) & 0x00FF00FFu) | (odds & 0xFF00FF00u);
}

#if defined(__wasm_simd128__)
// The across filter four shown pixels at a time (ScreenScaler::acrossFours),
// where each four take at most two of four neighbouring source pixels; none
// where any does not.
void PlanAcrossFours(ScreenScaler& s) {
  const AxisFilter& a = s.across;
  const auto fours = static_cast<size_t>(s.shownW) / 4;
  if (s.sourceW < 4) return;
  std::vector<ScreenScaler::AcrossFour> plan(fours);
  for (size_t f = 0; f < fours; ++f) {
    ScreenScaler::AcrossFour& four = plan[f];
    int least = s.sourceW, most = 0;
    for (size_t x = 4 * f; x < 4 * f + 4; ++x) {
      if (a.count[x] > 2) return;
      for (uint16_t t = 0; t < a.count[x]; ++t) {
        least = std::min<int>(least, a.sources[a.offset[x] + t]);
        most = std::max<int>(most, a.sources[a.offset[x] + t]);
      }
    }
    const int from = std::min(least, s.sourceW - 4);
    if (most - from > 3) return;
    four.from = static_cast<uint32_t>(from);
    for (size_t i = 0; i < 4; ++i) {
      const size_t x = 4 * f + i;
      const uint32_t at = a.offset[x];
      const int first = a.sources[at] - from;
      const int second = (a.count[x] == 2 ? a.sources[at + 1] : a.sources[at]) - from;
      const uint16_t weight = a.count[x] == 2 ? a.weights[at + 1] : 0;
      for (size_t byte = 0; byte < 4; ++byte) {
        four.first[4 * i + byte] = static_cast<uint8_t>(4 * first + static_cast<int>(byte));
        four.second[4 * i + byte] = static_cast<uint8_t>(4 * second + static_cast<int>(byte));
        four.weights[4 * i + byte] = weight;
      }
    }
  }
  s.acrossFours = std::move(plan);
}

// Mix on the bytes of 16-bit lanes, each a's weighed kWeightOne - w and b's
// w: a kWeightOne - w + b w + kWeightOne / 2 is at most 255 kWeightOne +
// kWeightOne / 2, below 2^16, so the lanes hold it exactly.
[[gnu::always_inline]] inline v128_t MixLanes(v128_t a, v128_t b, v128_t w) {
  const v128_t v = wasm_i16x8_sub(wasm_i16x8_splat(kWeightOne), w);
  const v128_t sum = wasm_i16x8_add(wasm_i16x8_add(wasm_i16x8_mul(a, v), wasm_i16x8_mul(b, w)),
                                    wasm_i16x8_splat(kWeightOne / 2));
  return wasm_u16x8_shr(sum, 8);
}

// Four pixels of a and four of b mixed as Mix mixes them, b's bytes weighed
// wLow (the first two pixels') and wHigh (the last two's).
[[gnu::always_inline]] inline v128_t MixFour(v128_t a, v128_t b, v128_t wLow, v128_t wHigh) {
  return wasm_u8x16_narrow_i16x8(
      MixLanes(wasm_u16x8_extend_low_u8x16(a), wasm_u16x8_extend_low_u8x16(b), wLow),
      MixLanes(wasm_u16x8_extend_high_u8x16(a), wasm_u16x8_extend_high_u8x16(b), wHigh));
}
#endif

}  // namespace

std::string_view ScalingName(Scaling scaling) {
  return scaling == Scaling::Whole ? "whole" : "sharp";
}

std::optional<Scaling> ParseScaling(std::string_view name) {
  if (name == "sharp") return Scaling::Sharp;
  if (name == "whole") return Scaling::Whole;
  return std::nullopt;
}

PictureArea ShownScreenArea(int w, int h, int sourceW, int sourceH, Scaling scaling) {
  const PictureArea area = PictureRect(std::max(w, 1), std::max(h, 1));
  if (scaling != Scaling::Whole || sourceW < 1 || sourceH < 1) return area;
  const std::optional<WholeFactors> f = WholeFit(area, sourceW, sourceH);
  if (!f) return area;
  const int shownW = sourceW * f->across, shownH = sourceH * f->down;
  return {area.x + (area.w - shownW) / 2, area.y + (area.h - shownH) / 2, shownW, shownH};
}

void PlanAxis(int sourceLength, int shownLength, Scaling scaling, AxisFilter& axis, int dropEvery) {
  // Shown narrower, the dots dropped first are left out of the source.
  const bool drop = dropEvery > 1 && shownLength < sourceLength;
  const int kept = drop ? sourceLength - sourceLength / dropEvery : sourceLength;
  const int n = std::max(kept, 1), m = std::max(shownLength, 1);
  const auto size = static_cast<size_t>(m);
  axis.first.assign(size, 0);
  axis.count.assign(size, 0);
  axis.offset.assign(size, 0);
  axis.weights.clear();
  if (scaling == Scaling::Whole && m >= n && m % n == 0) {
    for (int p = 0; p < m; ++p) {
      axis.first[static_cast<size_t>(p)] = static_cast<uint16_t>(p / (m / n));
      axis.count[static_cast<size_t>(p)] = 1;
      axis.offset[static_cast<size_t>(p)] = static_cast<uint32_t>(p);
      axis.weights.push_back(kWeightOne);
    }
  } else if (m >= n) {
    PlanLinear(n, m, axis);
  } else {
    PlanArea(n, m, axis);
  }
  axis.sources.resize(axis.weights.size());
  for (size_t p = 0; p < size; ++p)
    for (uint16_t t = 0; t < axis.count[p]; ++t) {
      const int i = axis.first[p] + t;
      axis.sources[axis.offset[p] + t] =
          static_cast<uint16_t>(drop ? i / (dropEvery - 1) * dropEvery + i % (dropEvery - 1) : i);
    }
}

void FitScaler(ScreenScaler& s, int sourceW, int sourceH, int shownW, int shownH, Scaling scaling,
               int dropEveryColumn) {
  shownW = std::max(shownW, 1);
  shownH = std::max(shownH, 1);
  if (s.sourceW == sourceW && s.sourceH == sourceH && s.shownW == shownW && s.shownH == shownH &&
      s.scaling == scaling && s.dropEveryColumn == dropEveryColumn)
    return;
  s.dropEveryColumn = dropEveryColumn;
  s.sourceW = sourceW;
  s.sourceH = sourceH;
  s.shownW = shownW;
  s.shownH = shownH;
  s.scaling = scaling;
  PlanAxis(sourceW, shownW, scaling, s.across, dropEveryColumn);
  PlanAxis(sourceH, shownH, scaling, s.down);
  s.rows.assign(static_cast<size_t>(sourceH) * static_cast<size_t>(shownW), 0);
  s.acrossFours.clear();
#if defined(__wasm_simd128__)
  PlanAcrossFours(s);
#endif
}

namespace {

// Source rows y0 .. y1 - 1 filtered across into the scaler's rows.
void FilterAcross(ScreenScaler& s, const uint32_t* source, size_t sourcePitch, int y0, int y1) {
  const auto shownW = static_cast<size_t>(s.shownW);
  const AxisFilter& a = s.across;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* in = source + static_cast<size_t>(y) * sourcePitch;
    uint32_t* row = s.rows.data() + static_cast<size_t>(y) * shownW;
    size_t x = 0;
#if defined(__wasm_simd128__)
    for (const ScreenScaler::AcrossFour& four : s.acrossFours) {
      const v128_t pixels = wasm_v128_load(in + four.from);
      wasm_v128_store(row + x,
                      MixFour(wasm_i8x16_swizzle(pixels, wasm_v128_load(four.first)),
                              wasm_i8x16_swizzle(pixels, wasm_v128_load(four.second)),
                              wasm_v128_load(four.weights), wasm_v128_load(four.weights + 8)));
      x += 4;
    }
#endif
    for (; x < shownW; ++x) {
      const uint32_t at = a.offset[x];
      const uint16_t* from = &a.sources[at];
      switch (a.count[x]) {
        case 1: row[x] = in[from[0]]; break;
        case 2: row[x] = Mix(in[from[0]], in[from[1]], a.weights[at + 1]); break;
        default: row[x] = Blend(in, 1, from, &a.weights[at], a.count[x]);
      }
    }
  }
}

// Shown rows y0 .. y1 - 1 filtered down from the scaler's rows into `out`,
// which holds shown row y0 first.
void FilterDown(const ScreenScaler& s, uint32_t* out, size_t outPitch, int y0, int y1) {
  const auto shownW = static_cast<size_t>(s.shownW);
  const AxisFilter& d = s.down;
  for (int y = y0; y < y1; ++y) {
    const auto yi = static_cast<size_t>(y);
    const uint32_t at = d.offset[yi];
    uint32_t* row = out + static_cast<size_t>(y - y0) * outPitch;
    const uint32_t* a = s.rows.data() + size_t{d.sources[at]} * shownW;
    if (d.count[yi] == 1) {
      std::memcpy(row, a, shownW * sizeof *row);
    } else if (d.count[yi] == 2) {
      const uint32_t* b = s.rows.data() + size_t{d.sources[at + 1]} * shownW;
      const uint32_t w = d.weights[at + 1];
      size_t x = 0;
#if defined(__wasm_simd128__)
      const v128_t weight = wasm_i16x8_splat(static_cast<int16_t>(w));
      for (; x + 4 <= shownW; x += 4)
        wasm_v128_store(row + x,
                        MixFour(wasm_v128_load(a + x), wasm_v128_load(b + x), weight, weight));
#endif
      for (; x < shownW; ++x) row[x] = Mix(a[x], b[x], w);
    } else {
      for (size_t x = 0; x < shownW; ++x)
        row[x] = Blend(s.rows.data() + x, shownW, &d.sources[at], &d.weights[at], d.count[yi]);
    }
  }
}

}  // namespace

void ScaleScreen(ScreenScaler& s, const uint32_t* source, size_t sourcePitch, uint32_t* out,
                 size_t outPitch) {
  FilterAcross(s, source, sourcePitch, 0, s.sourceH);
  FilterDown(s, out, outPitch, 0, s.shownH);
}

ShownRows RowsShowing(const ScreenScaler& s, int firstRow, int endRow) {
  ShownRows r{s.shownH, 0};
  for (int y = 0; y < s.shownH; ++y) {
    const auto yi = static_cast<size_t>(y);
    for (uint16_t t = 0; t < s.down.count[yi]; ++t) {
      const int source = s.down.sources[s.down.offset[yi] + t];
      if (source >= firstRow && source < endRow) {
        r.first = std::min(r.first, y);
        r.end = std::max(r.end, y + 1);
      }
    }
  }
  if (r.end <= r.first) r = ShownRows{0, 0};
  return r;
}

void ScaleScreenRows(ScreenScaler& s, const uint32_t* source, size_t sourcePitch, int firstRow,
                     int endRow, const ShownRows& shown, uint32_t* out, size_t outPitch) {
  FilterAcross(s, source, sourcePitch, std::max(firstRow, 0), std::min(endRow, s.sourceH));
  FilterDown(s, out, outPitch, shown.first, shown.end);
}

int PlanTexels(const AxisFilter& axis, std::vector<uint8_t>& texels) {
  const size_t shown = axis.count.size();
  int taps = 0;
  for (const uint16_t count : axis.count) taps = std::max<int>(taps, count);
  texels.assign(shown * static_cast<size_t>(taps) * 4, 0);
  for (size_t p = 0; p < shown; ++p)
    for (uint16_t t = 0; t < axis.count[p]; ++t) {
      const uint16_t source = axis.sources[axis.offset[p] + t];
      const uint16_t weight = axis.weights[axis.offset[p] + t];
      uint8_t* texel = &texels[(t * shown + p) * 4];
      texel[0] = static_cast<uint8_t>(source & 0xFF);
      texel[1] = static_cast<uint8_t>(source >> 8);
      texel[2] = static_cast<uint8_t>(weight & 0xFF);
      texel[3] = static_cast<uint8_t>(weight >> 8);
    }
  return taps;
}

}  // namespace fl
