/*
 * Words the failure to load a palette, and finds a palette's name as the disk spells it. Both
 * functions repeat the DOS path lookup and read its candidates, so they report the file system as
 * it is at the call. With built-in palettes the message skips the lookup and works from the path's
 * text alone.
 */
#include "app/palette_report.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "app/catalogue.h"
#include "files/dos_paths.h"

namespace fl {

namespace {

std::string Joined(const auto& items, std::string_view separator) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

// A relative path reads as one: "./MAPS", not a bare "MAPS".
std::string Shown(const std::string& path) {
  return path.empty() || path.front() == '/' ? path : "./" + path;
}

}  // namespace

std::string PaletteFailureMessage(std::string_view dosPath) {
#ifdef FL_BUILT_IN_PALETTES
  // The web page's palettes are built in: its folders mean nothing to the
  // user, so the message names the palette and those there are.
  std::string_view name = dosPath;
  // MAPS\TOPO.MAP becomes TOPO; a path lacking either part keeps the rest. The match is
  // case-sensitive.
  if (name.size() >= 5 && name.substr(0, 5) == "MAPS\\") name.remove_prefix(5);
  if (name.size() >= 4 && name.substr(name.size() - 4) == ".MAP") name.remove_suffix(4);
  return "there is no palette \"" + std::string(name) + "\" in the page; its palettes are " +
         Joined(kPaletteCatalogue, " ");
#endif
  using State = DosFileLookup::State;
  const DosFileLookup lookup = LookUpDosFile(dosPath);
  std::string message = "cannot read the palette " + std::string(dosPath) + ": ";

  // The first candidate that exists tells why; later folders never got a say.
  for (const DosFileLookup::Candidate& c : lookup.candidates) {
    switch (c.state) {
      // Goes on with the for loop, to the next candidate; the other cases return.
      case State::Missing: continue;
      case State::Folder: return message + Shown(c.path) + " is a folder";
      case State::NotAFile: return message + Shown(c.path) + " is not a regular file";
      case State::Unreadable:
        return message + Shown(c.path) + " is unreadable (" + std::strerror(c.error) + ")";
      // The file can be read, so the failure is put down to its contents; that holds only after a
      // failed load.
      case State::Readable:
        return message + Shown(c.path) + " is not a palette (a number in it could not be read)";
    }
  }
  message += "not found";
  if (!lookup.folders.empty()) {
    std::vector<std::string> shown;
    for (const std::string& folder : lookup.folders) shown.push_back(Shown(folder));
    message += " in " + Joined(shown, ", ");
  }
  return message + "; the catalogue has " + Joined(kPaletteCatalogue, " ");
}

std::string FoundPaletteName(std::string_view dosPath) {
  const DosFileLookup lookup = LookUpDosFile(dosPath);
  if (lookup.opened < 0) return {};
  std::string name = lookup.candidates[static_cast<size_t>(lookup.opened)].path;
  // With no slash rfind gives npos, and npos + 1 wraps to 0, so nothing is erased.
  name.erase(0, name.rfind('/') + 1);
  constexpr std::string_view kExtension = ".MAP";
  // A file called just ".MAP" keeps its name; cut to nothing, it would read as if no file had
  // opened.
  if (name.size() > kExtension.size()) {
    const std::string_view tail = std::string_view(name).substr(name.size() - kExtension.size());
    if (std::equal(tail.begin(), tail.end(), kExtension.begin(),
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
      name.resize(name.size() - kExtension.size());
  }
  return name;
}

}  // namespace fl
