/*
 * Watches one X11 window for its destruction by another client and turns that into a quit request.
 * The news comes either as an X error, through OnXError, or as a DestroyNotify event, through
 * OnSystemWindowEvent; both end in Lost, which sets `gLost`. From then on the size and name
 * functions leave the window alone. Xlib's functions are looked up at run time, so each use
 * depends on its pointer having been found. Without SDL's X11 driver the functions do nothing and
 * report no window.
 */
#include "platform/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include "console/lifecycle.h"

namespace fl {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

using GetGeometry = int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                            unsigned*, unsigned*);
using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using Flush = int (*)(Display*);

Window gWatched = 0;
Display* gDisplay = nullptr;
GetGeometry gGetGeometry = nullptr;
ChangeProperty gChangeProperty = nullptr;
Flush gFlush = nullptr;
bool gLost = false;
bool gInstalled = false;
// The handler that was in place before; errors about other resources are passed on to it.
ErrorHandler gPrevious = nullptr;

void Lost() {
  gLost = true;
  RequestQuit();
}

int OnXError(Display* display, XErrorEvent* error) {
  // Requests already on their way when the window died may still fail; returning here keeps them
  // from the previous handler, which could end the process.
  if (gLost) return 0;  // the dead window's leftovers
  // BadDrawable: what asking a destroyed window for its size gets.
  if (error->resourceid == gWatched &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    Lost();
    return 0;
  }
  return gPrevious != nullptr ? gPrevious(display, error) : 0;
}
#endif

}  // namespace

void InstallX11ErrorHandler() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (gInstalled) return;
  // Loaded for good (SDL loads the same library later).  The handler is
  // process-wide; SDL keeps the one it finds and puts it back when it ends,
  // so the last errors of a window destroyed on the way out reach it too.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (xlib == nullptr) return;
  auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  gGetGeometry = reinterpret_cast<GetGeometry>(dlsym(xlib, "XGetGeometry"));
  gChangeProperty = reinterpret_cast<ChangeProperty>(dlsym(xlib, "XChangeProperty"));
  gFlush = reinterpret_cast<Flush>(dlsym(xlib, "XFlush"));
  // `gInstalled` stays false on this path, so the later call from GuardX11Window tries again.
  if (setHandler == nullptr) return;
  gPrevious = setHandler(&OnXError);
  gInstalled = true;
#endif
}

void GuardX11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of `info` the caller was built with, so it must be
  // filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  gWatched = info.info.x11.window;
  gDisplay = info.info.x11.display;
  // Does nothing when the handler was installed before SDL started.
  InstallX11ErrorHandler();
  // SDL leaves these events off by default; without them no DestroyNotify would reach
  // OnSystemWindowEvent.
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

bool X11WindowSize(int& w, int& h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (gWatched == 0 || gLost || gGetGeometry == nullptr || gDisplay == nullptr) return false;
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  // This waits for the server's reply, so if the window has just gone, OnXError runs during the
  // call and the result is 0. `w` and `h` are then left as they were.
  if (gGetGeometry(gDisplay, gWatched, &root, &x, &y, &width, &height, &border, &depth) == 0)
    return false;
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
#else
  (void)w;
  (void)h;
  return false;
#endif
}

void SetX11LegacyName(const std::string& latin1) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (gWatched == 0 || gLost || gChangeProperty == nullptr || gDisplay == nullptr) return;
  constexpr Atom kWmName = 39, kString = 31;  // XA_WM_NAME, XA_STRING
  // The 8 is the size of one element in bits, so the length counts bytes.
  gChangeProperty(gDisplay, gWatched, kWmName, kString, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  // Xlib buffers the request; the flush sends it now rather than with some later call.
  if (gFlush != nullptr) gFlush(gDisplay);
#else
  (void)latin1;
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
