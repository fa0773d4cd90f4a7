#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/lifecycle.h"

namespace fl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

Window gWatched = 0;
bool gLost = false;
bool gInstalled = false;
ErrorHandler gPrevious = nullptr;

void Lost() {
  gLost = true;
  RequestQuit();
}

int OnXError(Display* display, XErrorEvent* error) {
  if (gLost) return 0;  // the dead window's leftovers
  if (error->resourceid == gWatched && error->error_code == BadWindow) {
    Lost();
    return 0;
  }
  return gPrevious != nullptr ? gPrevious(display, error) : 0;
}
#endif

}  // namespace

void GuardX11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gWatched = info.info.x11.window;
  if (gInstalled) return;
  // SDL has loaded Xlib already; its error handler is process-wide.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  dlclose(xlib);  // still loaded by SDL
  if (setHandler == nullptr) return;
  gPrevious = setHandler(&OnXError);
  gInstalled = true;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void OnSystemWindowEvent(const SDL_SysWMmsg* msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& e = msg->msg.x11.event;
  if (e.type == DestroyNotify && e.xdestroywindow.window == gWatched && gWatched != 0) Lost();
#else
  (void)msg;
#endif
}

bool X11WindowLost() {
#if defined(SDL_VIDEO_DRIVER_X11)
  return gLost;
#else
  return false;
#endif
}

}  // namespace fl
