// How every back end shows either screen on a drawable of any size, in
// its device pixels: the monitor's 4:3 area (PictureRect: the largest 4:3
// rectangle, centred, the rest colour 0), which the graphics screen and
// the text screen both fill, and the filter that takes the screen's pixels
// to it.  The key help goes over the same area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/display.h"

namespace fl {

enum class Scaling : uint8_t {
  // Each screen pixel repeated by the largest whole number that fits on
  // each axis, then filtered linearly to the exact 4:3 area; an axis
  // shorter than the screen's is filtered by area.
  Sharp,
  // Only whole repeats, nothing filtered: the largest whole number down,
  // across the whole number nearest the 4:3 shape, centred on the area.
  // Where the area is smaller than the screen it is filtered as Sharp.
  Whole,
};

std::string_view ScalingName(Scaling scaling);
std::optional<Scaling> ParseScaling(std::string_view name);

// Where a screen of sourceW x sourceH pixels shows in a drawable of w x h.
PictureArea ShownScreenArea(int w, int h, int sourceW, int sourceH, Scaling scaling);

// A weight of one, in the filter's fixed point.
inline constexpr uint32_t kWeightOne = 256;

// One axis of the filter: shown pixel i takes count[i] source pixels,
// sources[offset[i]..], weighted by weights[offset[i]..], which add up to
// kWeightOne.  (first[i] is where they start among the pixels kept.)
struct AxisFilter {
  std::vector<uint16_t> first;
  std::vector<uint16_t> count;
  std::vector<uint32_t> offset;
  std::vector<uint16_t> sources;
  std::vector<uint16_t> weights;
};

// The text screen's cells are 9 dots wide, the ninth blank beside a
// letter and a copy of the eighth beside a line: shown narrower than its
// 720 dots, it is shown as VGA's 8-dot cells are, 640 dots, so that no
// letter loses a stroke to the ninth's share.
inline constexpr int kTextDropEveryColumn = 9;

// The filter of `sourceLength` pixels shown as `shownLength`; Whole needs
// a shown length that is a whole multiple of the source's.  With
// `dropEvery` > 1 and the shown length the shorter, every dropEvery-th
// source pixel is left out first.
void PlanAxis(int sourceLength, int shownLength, Scaling scaling, AxisFilter& axis,
              int dropEvery = 0);

// A screen of packed pixels (four bytes, each filtered on its own, so any
// byte order serves) shown at a size; planned when the size changes, so
// that showing allocates nothing.
struct ScreenScaler {
  int sourceW = 0, sourceH = 0, shownW = 0, shownH = 0;
  Scaling scaling = Scaling::Sharp;
  int dropEveryColumn = 0;
  AxisFilter across, down;
  std::vector<uint32_t> rows;  // each source row filtered across, shownW wide
  // The filter across four shown pixels at a time, where every four take
  // at most two of four neighbouring source pixels each (planned only
  // where the build filters them so, with WebAssembly's vectors).
  struct AcrossFour {
    uint8_t first[16], second[16];  // each shown byte's source bytes from `from`
    uint16_t weights[16];           // the second's weight, each shown byte's
    uint32_t from;
  };
  std::vector<AcrossFour> acrossFours;
};

// `dropEveryColumn` as PlanAxis's `dropEvery` across.
void FitScaler(ScreenScaler& scaler, int sourceW, int sourceH, int shownW, int shownH,
               Scaling scaling, int dropEveryColumn = 0);

// `source` holds sourceH rows of sourceW pixels, `sourcePitch` pixels
// apart; `out` gets shownH rows of shownW, `outPitch` apart.
void ScaleScreen(ScreenScaler& scaler, const uint32_t* source, size_t sourcePitch, uint32_t* out,
                 size_t outPitch);

// Where only source rows firstRow .. endRow - 1 changed since the screen
// was last scaled (a blink of the cursor): the shown rows they reach,
// first .. end - 1, and those alone scaled again, `out` holding the first.
struct ShownRows {
  int first, end;
};
ShownRows RowsShowing(const ScreenScaler& scaler, int firstRow, int endRow);
void ScaleScreenRows(ScreenScaler& scaler, const uint32_t* source, size_t sourcePitch, int firstRow,
                     int endRow, const ShownRows& shown, uint32_t* out, size_t outPitch);

// An axis's filter as a texture that a shader applies: one column per shown
// pixel, one row per tap, each texel four bytes: the source pixel (low byte,
// high byte) and its weight (low, high); taps past a pixel's count weigh 0.
// Returns the rows (the most taps of any pixel).  Applied as ScaleScreen
// does it, across first, each row rounded to bytes, then down, it gives
// ScaleScreen's pixels exactly.
int PlanTexels(const AxisFilter& axis, std::vector<uint8_t>& texels);

}  // namespace fl
