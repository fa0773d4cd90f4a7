// The services the viewer needs from the machine: display memory and colour
// registers, the retrace, the keyboard, the speaker, the clock.  One interface,
// one back end per kind of run (headless, SDL window).  Nothing above
// src/platform sees how a back end does its work.
#pragma once

#include <cstdint>
#include <string>

#include "console/console_device.h"
#include "pc/display.h"
#include "pc/key_buffer.h"
#include "scripts/pictures_due.h"
#include "view/pointer_turning.h"
#include "view/view_text.h"

namespace fl {

class Platform {
 public:
  virtual ~Platform() = default;

  // Display adapter.  Mode 0x13 shows the graphics screen; RestoreTextMode
  // goes back to the console, whose screen is then clear.
  virtual void SetVideoMode(uint16_t mode) = 0;
  virtual void RestoreTextMode() = 0;
  virtual bool InGraphicsMode() const = 0;
  // Returns at the start of the next vertical retrace (70.086 Hz).
  virtual void WaitRetrace() = 0;

  // Keyboard.  Codes as the PC delivered them: an extended key is 0, then
  // its scan code; KeyAvailable is true while either code waits.
  virtual bool KeyAvailable() = 0;
  // Only called when KeyAvailable() is true.
  virtual uint8_t ReadKey() = 0;
  // The keystroke that the next ReadKey calls take, left waiting (as
  // KeyBuffer::Peek).  Only called when KeyAvailable() is true.  A back end
  // that cannot look ahead returns false.
  virtual bool PeekKey(Keystroke& next) {
    (void)next;
    return false;
  }
  // Called once at the top of every view-loop key poll, before KeyAvailable:
  // the pictures due since the last poll.  May end the program (ProgramExit)
  // when the run is over: a closed window, a used-up key script, a pending
  // break or quit request.
  virtual PicturesDue BeginKeyPoll() = 0;
  // At a view-loop key poll that found no key: the pointer's steps since
  // the last one that are not behind keys still waiting, which the driver
  // then draws as one picture.  A back end without a pointer has none.
  virtual TurnSteps TakeTurn() { return {}; }

  // Speaker and timing.
  virtual void ToneOn(uint16_t frequency_hz) = 0;
  virtual void Silence() = 0;
  virtual void Delay(uint16_t ms) = 0;

  // Program clock in milliseconds since start (virtual when headless).
  virtual double NowMs() = 0;
  // The time of day packed as the PC's clock seed: hours * 256 + minutes in
  // the low 16 bits, seconds * 256 + hundredths in the high 16 bits.
  virtual uint32_t ClockSeed();

  // The landscape now shown, for a window title.  No effect when headless.
  virtual void SetViewInfo(const ViewInfo& info) { (void)info; }

  // A model file the user asked for (F11, the page's "Save models") is
  // written at `path`.  Where the files would reach nobody (the page's own
  // memory), the back end hands it on; elsewhere nothing more is done.
  virtual void Saved(const std::string& path) { (void)path; }

  // A short notice for the person at a window (a screenshot saved, or why
  // not), shown over the picture for a few seconds, never into it.  Already
  // on standard error; no effect when headless.
  virtual void Notify(const std::string& text) { (void)text; }

  // The run ends with a message on the screen (a runtime error, "^C", exit
  // code `exitCode`): a back end whose screen goes with the program and
  // whose keys a person types keeps it shown until a key, a click or the
  // window closed.  Returns at once otherwise.
  virtual void HoldEnding(int exitCode) { (void)exitCode; }

  // The console of a back end that shows the dialogue on a screen of its own
  // (a window's text screen); nullptr: the terminal.  It lives as long as
  // the back end.
  virtual ConsoleDevice* TextConsole() { return nullptr; }
};

}  // namespace fl
