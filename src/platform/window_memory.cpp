/*
 * Remembers the window's place between runs as one short line of text. Saving turns the struct
 * into that line, creates the folders and hands the bytes to an atomic write; loading reads the
 * file and passes it through a parser that accepts the whole text or nothing. Both work out the
 * path anew on each call and give up when it is empty, so no state is kept here.
 */
#include "platform/window_memory.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include "files/atomic_file.h"

namespace fl {

namespace {

constexpr std::string_view kTag = "window";
// Nothing of its own is larger; anything larger is not this file.
constexpr size_t kMostBytes = 256;

// Takes leading spaces and one decimal number off the front of text, so that calls in a row walk
// along the line. A number too large for int fails like a missing one.
bool ReadInt(std::string_view& text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

}  // namespace

std::string FormatWindowPlace(const WindowPlace& p) {
  return std::string(kTag) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
         std::to_string(p.width) + " " + std::to_string(p.height) + " " +
         (p.fullscreen ? "1" : "0") + " " + std::string(ScalingName(p.scaling)) + "\n";
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
  if (text.size() > kMostBytes || !text.starts_with(kTag)) return std::nullopt;
  text.remove_prefix(kTag.size());
  if (text.empty() || text.front() != ' ') return std::nullopt;
  WindowPlace p;
  int full = 0;
  if (!ReadInt(text, p.x) || !ReadInt(text, p.y) || !ReadInt(text, p.width) ||
      !ReadInt(text, p.height) || !ReadInt(text, full))
    return std::nullopt;
  // With " sharp\n" left, end is 6 and the name is the 5 characters after the space. Without a
  // line end the whole rest is the name.
  if (text.starts_with(' ')) {
    const size_t end = text.find('\n');
    const std::optional<Scaling> scaling =
        ParseScaling(text.substr(1, end == text.npos ? text.npos : end - 1));
    if (!scaling) return std::nullopt;
    p.scaling = *scaling;
    // The line end stays in text, so the next test can refuse anything that follows it.
    text.remove_prefix(end == text.npos ? text.size() : end);
  }
  if (text != "\n" && !text.empty()) return std::nullopt;
  const auto place = [](int v) { return v >= -32768 && v <= 32767; };
  const auto size = [](int v) { return v >= 1 && v <= 32767; };
  if (!place(p.x) || !place(p.y) || !size(p.width) || !size(p.height) || (full != 0 && full != 1))
    return std::nullopt;
  p.fullscreen = full == 1;
  return p;
}

std::string WindowPlacePath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value counts as unset.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    base = std::string(home) + "/.config";
  }
  return base + "/fractal-landscape/window";
}

std::optional<WindowPlace> LoadWindowPlace() {
  const std::string path = WindowPlacePath();
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte beyond the limit: a longer file then gives 257 bytes and is refused by its size, not
  // cut to a beginning that might parse.
  std::string text(kMostBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseWindowPlace(text);
}

bool SaveWindowPlace(const WindowPlace& place, std::string& error) {
  const std::string path = WindowPlacePath();
  if (path.empty()) {
    error = "no folder for settings (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    error =
        "cannot create " + std::filesystem::path(path).parent_path().string() + ": " + ec.message();
    return false;
  }
  const std::string text = FormatWindowPlace(place);
  return WriteBytesAtomically(
      path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace fl
