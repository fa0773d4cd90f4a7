// The window as an X11 window.  When another client destroys it, SDL sends
// no event, and Xlib's default answer to the errors that follow is to end the
// process with exit code 1.  Either is taken here as the window closed.
#pragma once

#include <SDL.h>

#include <string>

namespace fl {

// Before SDL starts: the handler that takes those errors as the window
// closed, so that SDL keeps it as the one to put back when it ends.
void InstallX11ErrorHandler();
// Watches `window` when it is an X11 window; nothing otherwise.
void GuardX11Window(SDL_Window* window);
// Called with every SDL_SYSWMEVENT.
void OnSystemWindowEvent(const SDL_SysWMmsg* msg);
// The window is gone: nothing may be drawn in it or done to it any more.
bool X11WindowLost();
// The size the X server gives the watched window now, whatever SDL believes
// (without a window manager a full-screen request changes SDL's idea but not
// the window).  False when the window is not an X11 one.
bool X11WindowSize(int& w, int& h);

// Sets the legacy window name (WM_NAME) of the watched window to `latin1`
// as a STRING, which every tool reads whatever its locale; the window's
// UTF-8 name (_NET_WM_NAME) is SDL's.
void SetX11LegacyName(const std::string& latin1);

}  // namespace fl
