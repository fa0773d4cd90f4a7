// Every painter against the plain reference (reference_render.h) over the
// survey of views (survey_views.h): at every granularity, a spread of the
// survey's views and the views hardest to draw, one sequence per landscape
// so that the row buffers carry over from each picture to the next, drawn
// on a cleared screen, over the last picture and over a screen of every
// colour.  The whole screen and both row buffers must be the reference's,
// so a fault in any painter's copy of a cell rule shows in its own case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "render/large_picture.h"
#include "render/reference_fixture.h"
#include "render/renderer.h"
#include "support/survey_views.h"
#include "terrain/heightmap.h"

namespace fl {
namespace {

// Every 37th view of the survey, from an offset of each granularity's own:
// 36 views each, 252 in all.  37 is 3 * 11 + 4, so from one view of the
// sample to the next 9 moves on by 4 steps and h by 3 or 4, and each of u's
// steps (121 views) holds three or four of the sample.
constexpr int kStride = 37;
constexpr int Offset(size_t granularity) { return static_cast<int>(granularity * 5 % kStride); }

constexpr bool SampleTakesEveryStepOfEachAxis(int offset) {
  bool u[survey::kSteps]{}, h[survey::kSteps]{}, nine[survey::kSteps]{};
  for (int i = offset; i < survey::kViews; i += kStride) {
    u[i / (survey::kSteps * survey::kSteps)] = true;
    h[i / survey::kSteps % survey::kSteps] = true;
    nine[i % survey::kSteps] = true;
  }
  for (int s = 0; s < survey::kSteps; ++s)
    if (!u[s] || !h[s] || !nine[s]) return false;
  return true;
}
static_assert([] {
  for (size_t g = 0; g < survey::kGranularities.size(); ++g)
    if (!SampleTakesEveryStepOfEachAxis(Offset(g))) return false;
  return true;
}());

// Views the survey's 33-degree steps miss: quarter and half turns about
// each axis and their combinations, from straight below and just under the
// horizon, and edge-on (about x at 0 or 180 degrees the grid's plane holds
// the eye, whatever the turns about y and z).
constexpr ViewAngles kHardViews[] = {
    {90, 0, 0},  {270, 0, 0}, {349, 0, 0},  {300, 0, 0},    {180, 0, 0},   {0, 90, 0},
    {0, 180, 0}, {0, 270, 0}, {0, 0, 90},   {0, 0, 270},    {180, 33, 66}, {0, 90, 90},
    {90, 90, 0}, {90, 0, 90}, {90, 90, 90}, {270, 90, 270}, {180, 90, 0},  {270, 180, 0},
};

// What a picture is drawn over.
enum class Under { kCleared, kLastPicture, kEveryColour };
const char* UnderName(Under under) {
  switch (under) {
    case Under::kCleared: return "on a cleared screen";
    case Under::kLastPicture: return "over the last picture";
    case Under::kEveryColour: return "over a screen of every colour";
  }
  return "";
}

// The painters: the renderer's drawings, and the large picture at the
// screen's size drawn after each render.
constexpr int kDrawingCount = static_cast<int>(std::size(kDrawings));
constexpr int kLargePicture = kDrawingCount;
constexpr int kPainters = kDrawingCount + 1;
std::string PainterName(int painter) {
  return painter == kLargePicture ? "LargePicture320x200" : DrawingName(kDrawings[painter]);
}

constexpr uint32_t kSeed = 4242;

class SurveyGuardTest : public ReferenceRenderTest, public ::testing::WithParamInterface<int16_t> {
 protected:
  void SetUp() override {
    ReferenceRenderTest::SetUp();
    granularity = GetParam();
    Make(terrain, Landscape{Map::kGenerated, kSeed, granularity});
    for (int p = 0; p < kDrawingCount; ++p) {
      drawings[p] = std::make_unique<ViewState>();
      PlaceEye(*drawings[p]);
      drawings[p]->kernel = kDrawings[p].kernel;
      drawings[p]->paintOrder = kDrawings[p].order;
    }
    std::fill(std::begin(drawing), std::end(drawing), true);
    // `view` holds the reference's view and the large picture's.
    StartBothFrom(view, 0);
  }

  // The reference and every painter still in the sequence draw `angles`
  // over `under`; a painter that parts from the reference is reported and
  // leaves the sequence, its state no longer the reference's.
  void DrawEverywhere(const ViewAngles& angles, Under under, const std::string& which) {
    const std::string where = "granularity " + std::to_string(granularity) + ", " + which +
                              " (angles " + std::to_string(angles.aboutX) + ", " +
                              std::to_string(angles.aboutY) + ", " + std::to_string(angles.aboutZ) +
                              "), " + UnderName(under) + ", ";
    uint8_t* const picture = ref::gState.framebuffer;
    if (under == Under::kCleared) std::memset(picture, 0, kFramebufferSize);
    if (under == Under::kEveryColour) PaintEveryColour(picture);
    std::memcpy(start.data(), picture, kFramebufferSize);
    const RowBuffer foundPrevious = ref::gState.previousRow, foundCurrent = ref::gState.currentRow;
    view.viewAngles = angles;
    ref::RenderLandscape(terrain.heightmap, view, clip);

    for (int p = 0; p < kDrawingCount; ++p) {
      if (!drawing[p]) continue;
      ViewState& v = *drawings[p];
      // The reference's screen: while a painter matches, its own last
      // picture.
      std::memcpy(DisplayMemory, start.data(), kFramebufferSize);
      v.viewAngles = angles;
      RenderLandscape(terrain.heightmap, v, clip);
      // Also the row buffers it found, which the large picture of it reads.
      std::string m = PictureMismatch(v);
      if (m.empty()) m = RowMismatch("found previous row", v.startPreviousRow, foundPrevious);
      if (m.empty()) m = RowMismatch("found current row", v.startCurrentRow, foundCurrent);
      if (!m.empty()) {
        ADD_FAILURE() << where << PainterName(p) << ": " << m;
        drawing[p] = false;
      }
    }

    if (!drawing[kLargePicture]) return;
    // At 320 x 200 the large picture is the render's on a cleared screen,
    // from the row buffers that render found: here the reference's, so that
    // only the large picture's own drawing is held to it.
    view.startPreviousRow = foundPrevious;
    view.startCurrentRow = foundCurrent;
    PaintEveryColour(canvas.data());
    RenderLargePicture(terrain.heightmap, view, Canvas{canvas.data(), kScreenWidth, kScreenHeight},
                       kScreenPixels);
    std::string m;
    if (under == Under::kCleared) {
      m = ScreenMismatch(canvas.data());
    } else {
      // The reference again, on a cleared screen from the same row
      // buffers; its picture over the last stays for the next view.
      std::memcpy(kept.data(), picture, kFramebufferSize);
      std::memset(picture, 0, kFramebufferSize);
      ref::gState.previousRow = foundPrevious;
      ref::gState.currentRow = foundCurrent;
      ref::RenderLandscape(terrain.heightmap, view, clip);
      m = ScreenMismatch(canvas.data());
      std::memcpy(picture, kept.data(), kFramebufferSize);
    }
    if (!m.empty()) {
      ADD_FAILURE() << where << PainterName(kLargePicture) << ": " << m;
      drawing[kLargePicture] = false;
    }
  }

  int16_t granularity = 0;
  std::unique_ptr<ViewState> drawings[kDrawingCount];
  bool drawing[kPainters];  // still in the sequence
  std::vector<uint8_t> start = std::vector<uint8_t>(kFramebufferSize);
  std::vector<uint8_t> kept = std::vector<uint8_t>(kFramebufferSize);
  std::vector<uint8_t> canvas = std::vector<uint8_t>(kFramebufferSize);
};

INSTANTIATE_TEST_SUITE_P(Granularities, SurveyGuardTest,
                         ::testing::ValuesIn(survey::kGranularities),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                           return "Granularity" + std::to_string(info.param);
                         });

TEST_P(SurveyGuardTest, EveryPainterDrawsTheReferencesPictures) {
  // From the program's start (zero row buffers) through the sample in the
  // survey's order, then the hard views; alternately on a cleared screen
  // ("r") and over the last picture; the sample and the hard views each
  // begin over a screen of every colour.
  int drawn = 0;
  const auto under = [&drawn](bool first) {
    return first ? Under::kEveryColour : (drawn % 2 == 0 ? Under::kCleared : Under::kLastPicture);
  };
  const auto place =
      std::find(survey::kGranularities.begin(), survey::kGranularities.end(), granularity);
  const int offset = Offset(static_cast<size_t>(place - survey::kGranularities.begin()));
  for (int i = offset; i < survey::kViews; i += kStride, ++drawn)
    DrawEverywhere(survey::View(i), under(i == offset), "survey view " + std::to_string(i));
  for (const ViewAngles& angles : kHardViews) {
    DrawEverywhere(angles, under(&angles == kHardViews), "hard view");
    ++drawn;
  }
}

}  // namespace
}  // namespace fl
