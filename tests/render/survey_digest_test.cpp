// Every picture of the survey of views (tests/support/survey_run.h), on
// both kernels, held to the digests in survey_digests.tsv: the pictures as
// the renderer drew them before its rough views were made faster.  Any
// change to any pixel of any of the 9,317 pictures fails here, with the
// granularity and the step of u (121 views) it is in; the reference
// comparisons in this folder then tell which pixel.
//
// Built with the sanitizers, which make the renderer some twenty times
// slower, it draws every 7th view only, in survey order from the start
// (so its pictures are other ones: a picture depends on the row buffers
// the one before left), against digests of that sequence made alongside.
//
// The digests are FNV-1a 64 over each step's pictures, in survey order, by
// 64-bit little-endian words.  A
// change meant to alter pictures remakes them: run this test's binary from
// both builds with FL_WRITE_SURVEY_DIGESTS=FILE (each case appends its
// lines, and is skipped), look at what changed, and replace
// survey_digests.tsv with the lines of both, sorted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "gfx/screen.h"
#include "render/view_state.h"
#include "support/survey_run.h"
#include "support/survey_views.h"

#if defined(__SANITIZE_ADDRESS__)
#define FL_SURVEY_SAMPLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FL_SURVEY_SAMPLED 1
#endif
#endif

namespace fl {
namespace {

constexpr char kDigestFile[] = FL_SOURCE_DIR "/tests/render/survey_digests.tsv";
constexpr int kViewsPerStep = survey::kSteps * survey::kSteps;
// Every view, or every 7th: 7 is prime to 11, so the sample meets every
// step of each key.
#if defined(FL_SURVEY_SAMPLED)
constexpr int kEvery = 7;
#else
constexpr int kEvery = 1;
#endif

// FNV-1a 64, a 64-bit word of the picture at a time (the sanitizers check
// every load, and bytes would take them most of the test's time).
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
uint64_t Fnv1a(uint64_t h, const uint8_t* bytes, int n) {
  for (int i = 0; i + 8 <= n; i += 8) {
    uint64_t word = 0;  // little-endian on any machine, one load on most
    for (int k = 7; k >= 0; --k) word = word << 8 | bytes[i + k];
    h ^= word;
    h *= 1099511628211ull;
  }
  return h;
}

// By granularity, u presses and the share of views drawn.
using Digests = std::map<std::tuple<int, int, int>, uint64_t>;

Digests ReadDigests() {
  Digests digests;
  std::ifstream in(kDigestFile);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int granularity = 0, presses = 0, every = 0;
    std::string hex;
    if (fields >> granularity >> presses >> every >> hex)
      digests[{granularity, presses, every}] = std::stoull(hex, nullptr, 16);
  }
  return digests;
}

struct Survey {
  int16_t granularity;
  RenderKernel kernel;
};

class SurveyDigestTest : public ::testing::TestWithParam<Survey> {};

std::string SurveyName(const Survey& s) {
  return "g" + std::to_string(s.granularity) +
         (s.kernel == RenderKernel::kBest ? "_Best" : "_Baseline");
}
void PrintTo(const Survey& s, std::ostream* os) { *os << SurveyName(s); }

constexpr Survey kSurveys[] = {
    {0, RenderKernel::kBest},         {5, RenderKernel::kBest},
    {30, RenderKernel::kBest},        {100, RenderKernel::kBest},
    {300, RenderKernel::kBest},       {1000, RenderKernel::kBest},
    {32767, RenderKernel::kBest},     {0, RenderKernel::kBaseline},
    {5, RenderKernel::kBaseline},     {30, RenderKernel::kBaseline},
    {100, RenderKernel::kBaseline},   {300, RenderKernel::kBaseline},
    {1000, RenderKernel::kBaseline},  {32767, RenderKernel::kBaseline},
};
static_assert(std::size(kSurveys) == 2 * survey::kGranularities.size());

INSTANTIATE_TEST_SUITE_P(Survey, SurveyDigestTest, ::testing::ValuesIn(kSurveys),
                         [](const ::testing::TestParamInfo<Survey>& info) {
                           return SurveyName(info.param);
                         });

TEST_P(SurveyDigestTest, EveryPictureIsAsPinned) {
  const Survey& s = GetParam();
  const auto run = survey::StartRun(s.granularity, s.kernel);
  uint64_t got[survey::kSteps];
  for (int step = 0; step < survey::kSteps; ++step) {
    uint64_t h = kFnvOffset;
    for (int k = 0; k < kViewsPerStep; ++k) {
      const int view = step * kViewsPerStep + k;
      if (view % kEvery != 0) continue;
      survey::Redraw(*run, view);
      h = Fnv1a(h, DisplayMemory, kFramebufferSize);
    }
    got[step] = h;
  }

  if (const char* out = std::getenv("FL_WRITE_SURVEY_DIGESTS")) {
    std::FILE* f = std::fopen(out, "a");
    ASSERT_NE(f, nullptr) << out;
    for (int step = 0; step < survey::kSteps; ++step)
      std::fprintf(f, "%d\t%d\t%d\t%016llx\n", s.granularity, 3 * step, kEvery,
                   static_cast<unsigned long long>(got[step]));
    std::fclose(f);
    GTEST_SKIP() << "digests written to " << out;
  }

  const Digests pinned = ReadDigests();
  for (int step = 0; step < survey::kSteps; ++step) {
    const auto it = pinned.find({s.granularity, 3 * step, kEvery});
    ASSERT_NE(it, pinned.end()) << kDigestFile << " has no digest for granularity "
                                << s.granularity << ", u " << 3 * step << ", every " << kEvery
                                << " views";
    const ViewAngles first = survey::View(step * kViewsPerStep);
    EXPECT_EQ(got[step], it->second)
        << "a picture changed among the views with u pressed " << 3 * step << " times (about x "
        << first.aboutX << "), granularity " << s.granularity << ", every " << kEvery
        << " views drawn";
  }
}

}  // namespace
}  // namespace fl
