/*
 * Chooses which of two key buffers the next code comes from and gathers picture requests between
 * key polls. Read remembers in `extendedFrom_` a buffer that has just given a 0, so script keys
 * arriving in between cannot split a typed key's two codes. Requests add up until BeginKeyPoll
 * moves them into its result and zeroes them.
 */
#include "platform/key_routing.h"

#include <algorithm>
#include <utility>

namespace fl {

KeyRouter::KeyRouter(KeyScript script, bool endWhenUsedUp)
    : player_(std::move(script), endWhenUsedUp) {
  // The whole script may be typed ahead of the reads.
  scriptKeys_.Reserve(player_.KeyCount());
  player_.Advance(0, scriptKeys_);
}

KeyBuffer& KeyRouter::NextSource() {
  if (extendedFrom_ != nullptr && extendedFrom_->Available()) return *extendedFrom_;
  return scriptKeys_.Available() ? scriptKeys_ : typed_;
}

uint8_t KeyRouter::Read() {
  KeyBuffer& from = NextSource();
  // Needed before `extendedFrom_` changes: a scan code that is itself 0 must not start another
  // pair.
  const bool secondCode = &from == extendedFrom_;
  const uint8_t code = from.Read();
  extendedFrom_ = (!secondCode && code == 0) ? &from : nullptr;
  return code;
}

PicturesDue KeyRouter::BeginKeyPoll(uint64_t nowMs) {
  PicturesDue due = player_.BeginKeyPoll(nowMs, scriptKeys_);
  due.screenshots = screenshots_;
  due.windowMeshes = meshes_;
  std::copy_n(largePictures_, largePictureCount_, due.windowLargePictures);
  due.windowLargePictureCount = largePictureCount_;
  screenshots_ = 0;
  meshes_ = 0;
  largePictureCount_ = 0;
  return due;
}

void KeyRouter::AskForScreenshot() {
  if (screenshots_ < UINT16_MAX) ++screenshots_;
}

void KeyRouter::AskForMeshes() {
  if (meshes_ < UINT16_MAX) ++meshes_;
}

bool KeyRouter::AskForLargePicture(PicturesDue::LargePicture size) {
  if (largePictureCount_ == PicturesDue::kMaxLargePictures) return false;
  largePictures_[largePictureCount_++] = size;
  return true;
}

void KeyRouter::DropTyped() {
  typed_.Clear();
  // Left set, it would put the next typed key ahead of waiting script keys.
  if (extendedFrom_ == &typed_) extendedFrom_ = nullptr;
}

}  // namespace fl
