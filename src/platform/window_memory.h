// The window's size, place, full screen and scaling, remembered from one run to the
// next in $XDG_CONFIG_HOME/fractal-landscape/window (~/.config without it).
// A file that is missing, unreadable or not of this form is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_presentation.h"

namespace fl {

struct WindowPlace {
  int x = 0, y = 0;           // the top left corner on the desktop
  int width = 0, height = 0;  // the window's size when not full screen
  bool fullscreen = false;
  Scaling scaling = Scaling::Sharp;
  bool operator==(const WindowPlace&) const = default;
};

// "window X Y WIDTH HEIGHT FULLSCREEN SCALING" and a line end, FULLSCREEN 0
// or 1, SCALING "sharp" or "whole".
std::string FormatWindowPlace(const WindowPlace& place);
// The form above, sizes within 1..32767 and places within -32768..32767;
// without SCALING (as earlier runs wrote it) sharp; nothing otherwise.
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// The file, from $XDG_CONFIG_HOME when it is an absolute path, else from
// $HOME/.config; empty when neither is known.
std::string WindowPlacePath();

std::optional<WindowPlace> LoadWindowPlace();
// Makes the folders; false with a reason when the file cannot be written.
bool SaveWindowPlace(const WindowPlace& place, std::string& error);

}  // namespace fl
