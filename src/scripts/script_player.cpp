/*
 * Plays a script back against program time with two cursors over one list, one for keys and one
 * for all other items. Keys can thus run ahead into the buffer while an event waits for the
 * program to take the codes before it. Advance delivers keys and fires breaks, while BeginKeyPoll
 * also collects pictures for its caller. A break that follows pictures in one poll is held until
 * BeforeKeyCheck, which the caller reaches after receiving them.
 */
#include "scripts/script_player.h"

#include <utility>

#include "console/lifecycle.h"

namespace fl {

namespace {
bool IsKey(const ScriptItem& item) { return item.kind == ScriptItem::Kind::Key; }
}  // namespace

ScriptPlayer::ScriptPlayer(KeyScript script, bool endWhenUsedUp)
    : script_(std::move(script)), endWhenUsedUp_(endWhenUsedUp) {
  for (const ScriptItem& item : script_.items) keyCount_ += IsKey(item) ? 1 : 0;
  while (nextKey_ < script_.items.size() && !IsKey(script_.items[nextKey_])) ++nextKey_;
  SkipToEvent();
}

void ScriptPlayer::SkipToEvent() {
  while (nextEvent_ < script_.items.size() && IsKey(script_.items[nextEvent_])) ++nextEvent_;
}

// Item times never fall along the list, so the first key that is not yet due ends the search.
void ScriptPlayer::DeliverKeys(uint64_t nowMs, KeyBuffer& keys) {
  const size_t n = script_.items.size();
  while (nextKey_ < n) {
    const ScriptItem& item = script_.items[nextKey_];
    if (item.atMs > nowMs) return;
    if (!keys.Push(item.key)) return;  // full: offered again next time
    do {
      ++nextKey_;
    } while (nextKey_ < n && !IsKey(script_.items[nextKey_]));
  }
}

// Time alone is not enough: the snap in "ab{snap}" has codesBefore 2 and waits until both codes
// are taken.
bool ScriptPlayer::EventDue(uint64_t nowMs, const KeyBuffer& keys) const {
  if (nextEvent_ >= script_.items.size()) return false;
  const ScriptItem& item = script_.items[nextEvent_];
  return item.atMs <= nowMs && keys.CodesTaken() >= item.codesBefore;
}

// Stops at a due picture, so a break behind it waits until BeginKeyPoll has collected that
// picture.
void ScriptPlayer::FireDueBreaks(uint64_t nowMs, const KeyBuffer& keys) {
  while (EventDue(nowMs, keys) && script_.items[nextEvent_].kind == ScriptItem::Kind::Break) {
    RequestBreak();
    ++nextEvent_;
    SkipToEvent();
  }
}

void ScriptPlayer::Advance(uint64_t nowMs, KeyBuffer& keys) {
  DeliverKeys(nowMs, keys);
  FireDueBreaks(nowMs, keys);
}

PicturesDue ScriptPlayer::BeginKeyPoll(uint64_t nowMs, KeyBuffer& keys) {
  HonourPendingStops();
  if (endAtNextPoll_) ExitProgram(0, true);
  DeliverKeys(nowMs, keys);

  PicturesDue events;
  while (EventDue(nowMs, keys)) {
    const ScriptItem& item = script_.items[nextEvent_];
    if (item.kind == ScriptItem::Kind::Break) {
      RequestBreak();
      if (events.Any()) breakHeld_ = true;
    } else if (item.kind == ScriptItem::Kind::ScreenSnap) {
      if (events.screenSnaps == UINT16_MAX) break;  // the rest at the next poll
      ++events.screenSnaps;
    } else if (item.kind == ScriptItem::Kind::HeightmapSnap) {
      if (events.heightmapSnaps == UINT16_MAX) break;
      ++events.heightmapSnaps;
    } else if (item.kind == ScriptItem::Kind::LargePicture) {
      // Leaves before the cursor moves, so the item stays due: ten large pictures come as eight,
      // then two.
      if (events.largePictureCount == PicturesDue::kMaxLargePictures) break;
      events.largePictures[events.largePictureCount++] = {item.width, item.height};
    } else if (item.kind == ScriptItem::Kind::TuneRecording) {
      if (events.tuneRecordings == UINT16_MAX) break;
      ++events.tuneRecordings;
    } else {
      if (events.meshes == UINT16_MAX) break;
      ++events.meshes;
    }
    ++nextEvent_;
    SkipToEvent();
    if (breakHeld_) break;
  }
  const bool pictures = events.Any();
  if (!pictures) HonourPendingStops();

  if (endWhenUsedUp_ && Finished(nowMs) && !keys.Available()) {
    // With pictures in hand the exit moves to the next poll, so the caller receives them first.
    if (!pictures) ExitProgram(0, true);
    endAtNextPoll_ = true;
  }
  return events;
}

void ScriptPlayer::BeforeKeyCheck() {
  if (!breakHeld_) return;
  breakHeld_ = false;
  HonourPendingStops();
}

// After "a{wait 500}" both cursors may be at the end early, but this stays false until 500.
bool ScriptPlayer::Finished(uint64_t nowMs) const {
  const size_t n = script_.items.size();
  return nextKey_ >= n && nextEvent_ >= n && nowMs >= script_.endMs;
}

}  // namespace fl
