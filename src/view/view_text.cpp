/*
 * Builds the texts that describe a landscape or the end of a run, for a title bar or the screen.
 * ViewTitle joins the program's name with ViewLine, the readable form, and ViewLinkText, the form
 * that can be parsed again; EndedTitle and EndedNotice share one wording of why the run ended.
 */
#include "view/view_text.h"

#include <cctype>
#include <string_view>

#include "pc/utf8.h"
#include "view/view_link.h"

namespace fl {

namespace {

constexpr char kDash[] = " \xE2\x80\x94 ";

// A typed name is whatever bytes were typed, as the PC showed them.
std::string Latin1AsUtf8(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += '?';
    } else {
      AppendLatin1AsUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::string ViewLine(const ViewInfo& view) {
  std::string line = "granularity " + std::to_string(view.granularity) + ", " +
                     Latin1AsUtf8(view.palette) + ", seed " + std::to_string(view.seed);
  if (view.live) line += ", live";
  return line;
}

std::string ViewLinkText(const ViewInfo& view) {
  ViewLink link;
  link.seed = view.seed;
  link.granularity = static_cast<int16_t>(view.granularity);
  // Without a stored answer the displayed name stands in. The raw bytes go in, not the UTF-8 form,
  // as FormatViewLink encodes byte by byte.
  link.palette = view.paletteAnswer.empty() ? view.palette : view.paletteAnswer;
  link.angles = view.angles;
  link.cycle = view.cycle;
  link.shift = view.shift;
  return FormatViewLink(link);
}

std::string ViewTitle(const ViewInfo* view, bool helpKey, std::optional<uint32_t> lastSeed) {
  std::string title = kProgramName;
  if (view != nullptr) {
    // A landscape on the screen takes precedence: lastSeed is used only when view is null.
    title += kDash + ViewLine(*view);
  } else if (lastSeed) {
    title += kDash + ("last seed " + std::to_string(*lastSeed));
  }
  // A window's title is where its view's text can be read and copied from.
  if (view != nullptr && helpKey) title += kDash + ViewLinkText(*view);
  if (helpKey) title += std::string(kDash) + "F1: keys";
  return title;
}

namespace {

constexpr char kHowToClose[] = "a key or a click closes the window";

std::string WhyEnded(int exitCode) {
  return exitCode == 255 ? "ended by Ctrl+C" : "Runtime error " + std::to_string(exitCode);
}

}  // namespace

std::string EndedTitle(int exitCode) {
  // The inner brackets make a std::string first; two character arrays cannot be added.
  return kProgramName + (kDash + WhyEnded(exitCode)) + kDash + kHowToClose;
}

std::string EndedNotice(int exitCode) {
  std::string why = WhyEnded(exitCode);
  // Both wordings are non-empty, so why[0] exists; "Runtime error" already starts with a capital
  // and stays as it is.
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return why + ": " + kHowToClose + ".";
}

}  // namespace fl
