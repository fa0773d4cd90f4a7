// Plays a key script into a key buffer by the program clock, so a script
// means the same in every back end.
//
// How a back end uses it (nowMs: the program clock in whole milliseconds,
// rounded down, never decreasing):
//
//   ScriptPlayer player(std::move(script));  // the keys before the first
//   player.Advance(0, keys);                 // {wait} now wait in `keys`
//
//   whenever the clock moves (retrace, delay, event pump):
//     player.Advance(nowMs, keys);
//   Platform::BeginKeyPoll:
//     return player.BeginKeyPoll(nowMs, keys);
//   Platform::KeyAvailable, first thing:
//     player.BeforeKeyCheck();
//
// What happens when:
// - A key item goes into `keys` once nowMs >= its atMs.  When the buffer is
//   full (a bounded one) the key stays in the script and is offered again at
//   the next call: script keys are never dropped.
// - {snap}, {hmap} and {mesh} fall due at a BeginKeyPoll once nowMs >= atMs and
//   keys.CodesTaken() >= codesBefore, i.e. after every key before them in the
//   script has been read; BeginKeyPoll returns how many of each are due and
//   the caller writes the pictures.
// - {brk} becomes RequestBreak() under the same condition, checked by
//   Advance and by BeginKeyPoll.  BeginKeyPoll honours it at once ("^C",
//   exit 255) unless pictures fall due before it at the same poll: then they
//   are returned first and the break is honoured by the BeforeKeyCheck that
//   follows, before any key after {brk} can be read.
// - Items fire in script order; a picture not yet due holds back the breaks
//   after it, never the keys.
// - BeginKeyPoll first honours pending stops (signals, window close).  When
//   the script is used up (every item delivered or fired, the clock at the
//   script's end, no key waiting in `keys`) it ends the run as a closed
//   window would, ExitProgram(0, true); if pictures were returned at that
//   poll, it ends at the next one instead.  An empty script ends the run at
//   the first poll.  Pass endWhenUsedUp = false to keep running (a window
//   whose own keyboard goes on).
//
// CodesTaken() counts every code read from `keys`: a back end that mixes
// real keys into the same buffer lets pictures fall due earlier.
//
// No call allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/key_buffer.h"
#include "scripts/key_script.h"
#include "scripts/pictures_due.h"

namespace fl {

class ScriptPlayer {
 public:
  explicit ScriptPlayer(KeyScript script, bool endWhenUsedUp = true);

  void Advance(uint64_t nowMs, KeyBuffer& keys);
  // May end the run (ProgramExit).
  PicturesDue BeginKeyPoll(uint64_t nowMs, KeyBuffer& keys);
  // May end the run (ProgramExit) with a break held back for pictures.
  void BeforeKeyCheck();

  // Every item delivered or fired and the clock at the script's end.
  bool Finished(uint64_t nowMs) const;
  // Key presses in the script, for sizing an unbounded buffer.
  size_t KeyCount() const { return keyCount_; }

 private:
  void DeliverKeys(uint64_t nowMs, KeyBuffer& keys);
  bool EventDue(uint64_t nowMs, const KeyBuffer& keys) const;
  // Fires the due breaks at the front of the events; stops at a picture.
  void FireDueBreaks(uint64_t nowMs, const KeyBuffer& keys);
  void SkipToEvent();

  KeyScript script_;
  bool endWhenUsedUp_;
  size_t keyCount_ = 0;
  size_t nextKey_ = 0;    // next Key item to deliver
  size_t nextEvent_ = 0;  // next Break or snap item to fire
  bool breakHeld_ = false;
  bool endAtNextPoll_ = false;
};

}  // namespace fl
