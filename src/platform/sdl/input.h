// The window's events: key presses as the PC's keys into the keyboard, a
// drag and the wheel as turning steps, the key help (F1) and full screen
// (Alt+Enter) on the presenter, the window
// closed as a quit, exposure and device resets as a redraw.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/machine_core.h"
#include "platform/sdl/presenter.h"
#include "view/pointer_turning.h"

namespace fl {

class Input {
 public:
  // `recordKey`: F9, which starts and stops a recording.
  Input(MachineCore& core, Presenter& presenter, std::function<void()> recordKey)
      : core_(core), presenter_(presenter), recordKey_(std::move(recordKey)) {}

  // Characters come as SDL's text events from now on.
  void Start();
  // Handles every event waiting.
  void Pump();
  // Sleeps until an event arrives, `ms` at most, leaving it waiting.
  void Wait(int ms);
  // Forgets the key presses that wait: keys typed into a hidden window.
  void DropWaitingKeys();
  // A drag or wheel motion from before now turns nothing: the picture it
  // was made over is gone.
  void ForgetPointer();
  // Draws with `present` until a new key press, a click, the window closed,
  // or a break or quit request.  Keys and clicks that wait already do not
  // count.
  void AwaitDismissal(const std::function<void()>& present);

 private:
  void OnKeyDown(const SDL_KeyboardEvent& key);
  void OnText(const char* utf8);
  void OnButton(const SDL_MouseButtonEvent& button);

  MachineCore& core_;
  Presenter& presenter_;
  std::function<void()> recordKey_;
  bool dropText_ = false;
  bool dragging_ = false;  // the left button went down on the picture
};

}  // namespace fl
