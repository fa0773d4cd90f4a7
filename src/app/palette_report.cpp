#include "app/palette_report.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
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

// Drops a ".MAP" in any case; false when `name` has none before it.
bool WithoutMapExtension(std::string& name) {
  constexpr std::string_view kExtension = ".MAP";
  if (name.size() <= kExtension.size()) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - kExtension.size());
  if (!std::equal(tail.begin(), tail.end(), kExtension.begin(),
                  [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
    return false;
  name.resize(name.size() - kExtension.size());
  return true;
}

}  // namespace

std::string PaletteFailureMessage(std::string_view dosPath) {
#ifdef FL_BUILT_IN_PALETTES
  // The web page's palettes are built in: its folders mean nothing to the
  // user, so the message names the palette and those there are.
  std::string_view name = dosPath;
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
      case State::Missing: continue;
      case State::Folder: return message + Shown(c.path) + " is a folder";
      case State::NotAFile: return message + Shown(c.path) + " is not a regular file";
      case State::Unreadable:
        return message + Shown(c.path) + " is unreadable (" + std::strerror(c.error) + ")";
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

std::string PaletteFailureBrief(std::string_view typedName, std::string_view dosPath) {
#ifdef FL_BUILT_IN_PALETTES
  // The page's message names no folder already.
  (void)typedName;
  return PaletteFailureMessage(dosPath);
#endif
  const DosFileLookup lookup = LookUpDosFile(dosPath);
  const bool found = std::any_of(
      lookup.candidates.begin(), lookup.candidates.end(),
      [](const DosFileLookup::Candidate& c) { return c.state != DosFileLookup::State::Missing; });
  if (found) return PaletteFailureMessage(dosPath);
  // Each name once, as the first folder that has it spells it.
  std::vector<std::string> names;
  const auto seen = [&names](const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&name](const std::string& n) {
      return n.size() == name.size() &&
             std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
             });
    });
  };
  for (const std::string& folder : lookup.folders) {
    std::error_code ec;
    std::vector<std::string> here;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::string name = entry.path().filename().string();
      if (!WithoutMapExtension(name) || !entry.is_regular_file(ec)) continue;
      if (!seen(name)) here.push_back(std::move(name));
    }
    std::sort(here.begin(), here.end());
    names.insert(names.end(), here.begin(), here.end());
  }
  std::string brief = "The palette " + std::string(typedName) + " was not found. ";
  if (names.empty()) return brief + "There are no palettes.";
  return brief + "The palettes: " + Joined(names, " ") + ".";
}

std::string FoundPaletteName(std::string_view dosPath) {
  const DosFileLookup lookup = LookUpDosFile(dosPath);
  if (lookup.opened < 0) return {};
  std::string name = lookup.candidates[static_cast<size_t>(lookup.opened)].path;
  name.erase(0, name.rfind('/') + 1);
  WithoutMapExtension(name);
  return name;
}

}  // namespace fl
