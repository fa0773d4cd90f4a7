// The keys the program reads, from wherever they come: typed on the back
// end's keyboard (a window's, a page's) into a buffer of the PC's size, and
// fed in by the key script (scripts/script_player.h) into one that never
// drops a key.  Script keys are read first; an extended key's scan code
// comes from the buffer that gave its 0.  The pictures asked for by a key
// (F12, F11) are handed out with the script's at the next key poll.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/key_buffer.h"
#include "scripts/key_script.h"
#include "scripts/pictures_due.h"
#include "scripts/script_player.h"

namespace fl {

// The PC BIOS keyboard buffer held 15 keystrokes.
constexpr size_t kTypedKeyCapacity = 15;

class KeyRouter {
 public:
  // endWhenUsedUp as ScriptPlayer's: false where a keyboard goes on after
  // the script.  The script keys' room is taken here, so that no later call
  // allocates.
  KeyRouter(KeyScript script, bool endWhenUsedUp);

  // The script's keys due by `nowMs` join those waiting (ScriptPlayer's
  // calls, with the clock in whole milliseconds).
  void Advance(uint64_t nowMs) { player_.Advance(nowMs, scriptKeys_); }
  // May end the run (ProgramExit).
  PicturesDue BeginKeyPoll(uint64_t nowMs);
  void BeforeKeyCheck() { player_.BeforeKeyCheck(); }

  bool Available() const { return typed_.Available() || scriptKeys_.Available(); }
  // Only when Available().
  uint8_t Read();
  bool Peek(Keystroke& next) { return NextSource().Peek(next); }

  // A key from the keyboard; false when the buffer was full and the key is
  // dropped, as the PC dropped it.
  bool Type(Keystroke key) { return typed_.Push(key); }
  // Keys typed and not read yet.
  bool TypedWaiting() const { return typed_.Available(); }
  // Written by the driver at its next key poll, as a script's {snap} and
  // {mesh} are.
  void AskForScreenshot();
  void AskForMeshes();
  // A large picture of width x height (LargePictureSizeOk); beyond
  // PicturesDue::kMaxLargePictures waiting, false and none.
  bool AskForLargePicture(PicturesDue::LargePicture size);
  // For a console on the back end's own screen: the next typed code, or -1.
  int TakeTyped() { return typed_.Available() ? typed_.Read() : -1; }
  // Keys typed ahead in a view went to the console on the PC, which only
  // edited its line with them; here they are simply gone.
  void DropTyped();

 private:
  KeyBuffer& NextSource();

  KeyBuffer typed_{kTypedKeyCapacity};
  KeyBuffer scriptKeys_{0};
  ScriptPlayer player_;
  KeyBuffer* extendedFrom_ = nullptr;  // the buffer whose 0 was read last
  uint16_t screenshots_ = 0;
  uint16_t meshes_ = 0;
  PicturesDue::LargePicture largePictures_[PicturesDue::kMaxLargePictures] = {};
  uint16_t largePictureCount_ = 0;
};

}  // namespace fl
