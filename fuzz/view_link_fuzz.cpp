// The view's text (what --view and the page's address read) on arbitrary
// bytes.  An accepted text must give a view within the ranges the program
// takes, whose text, written out and read again, is the same view, also
// as a window's title writes it; a refused one must say why and leave the
// view alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "view/view_link.h"
#include "view/view_text.h"

namespace {

using fl::ViewLink;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "view_link_fuzz: %s: \"%.*s\"\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

bool Same(const ViewLink& a, const ViewLink& b) {
  return a.seed == b.seed && a.granularity == b.granularity && a.palette == b.palette &&
         a.angles == b.angles && a.cycle == b.cycle && a.shift == b.shift;
}

// Read again, the text must give `link` back and write itself out unchanged.
void CheckReadsBack(const std::string& text, const ViewLink& link) {
  ViewLink again;
  std::string error;
  if (!fl::ParseViewLink(text, again, error))
    Fail(("written text refused: " + error).c_str(), text);
  if (!Same(again, link)) Fail("written text reads as another view", text);
  if (fl::FormatViewLink(again) != text) Fail("written text changes when written again", text);
}

void CheckAccepted(std::string_view input, const ViewLink& link) {
  if (link.granularity < 0) Fail("a negative granularity", input);
  for (const int16_t a : link.angles)
    if (a < 0 || a > 359) Fail("an angle outside 0..359", input);
  if (link.palette.empty() || link.palette.size() > 126) Fail("a palette name's length", input);
  if (link.shift > 254) Fail("a shift outside 0..254", input);
  for (const char c : link.palette) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) Fail("a control character in the palette name", input);
  }
  CheckReadsBack(fl::FormatViewLink(link), link);

  // As the window's title carries it, from the view shown.
  fl::ViewInfo info;
  info.granularity = link.granularity;
  info.palette = link.palette;
  info.paletteAnswer = link.palette;
  info.seed = link.seed;
  info.angles = link.angles;
  info.cycle = link.cycle;
  info.shift = link.shift;
  const std::string text = fl::ViewLinkText(info);
  CheckReadsBack(text, link);
  const std::string title = fl::ViewTitle(&info, true);
  if (title.find(text) == std::string::npos) Fail("the title lacks the view's text", input);
  for (const char c : title)
    if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in the title", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ViewLink link;
  link.seed = 7;
  link.palette = "UNTOUCHED";
  std::string error;
  if (fl::ParseViewLink(text, link, error)) {
    CheckAccepted(text, link);
  } else {
    if (error.empty()) Fail("refused without a message", text);
    ViewLink untouched;
    untouched.seed = 7;
    untouched.palette = "UNTOUCHED";
    if (!Same(link, untouched)) Fail("a refused text changed the view", text);
  }
  return 0;
}
