/*
 * Keeps keystrokes in a ring, `count_` of them from `head_` on, and hands them out as single
 * codes: a key whose code is 0 takes two reads, the 0 first and then its scan code, held in
 * `pendingScan_` between them.
 */
#include "platform/key_buffer.h"

#include <algorithm>

namespace fl {

bool KeyBuffer::Push(Keystroke k) {
  if (capacity_ != 0 && count_ >= capacity_) return false;
  if (count_ == ringSize_) {
    // Grows only while keys pile up unread (a script typed ahead); the view
    // loop's reads never allocate.
    const size_t newSize = std::max<size_t>(capacity_ ? capacity_ : 16, ringSize_ * 2);
    auto* grown = new Keystroke[newSize];
    // Unrolls the ring so the oldest key lands at index 0, which is why `head_` restarts there.
    for (size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ringSize_];
    delete[] ring_;
    ring_ = grown;
    ringSize_ = newSize;
    head_ = 0;
  }
  ring_[(head_ + count_) % ringSize_] = k;
  ++count_;
  return true;
}

uint8_t KeyBuffer::Read() {
  if (pendingScan_ >= 0) {
    const auto scan = static_cast<uint8_t>(pendingScan_);
    pendingScan_ = -1;
    ++codesTaken_;
    return scan;
  }
  if (count_ == 0) return 0;
  const Keystroke k = ring_[head_];
  head_ = (head_ + 1) % ringSize_;
  --count_;
  if (k.code == 0) pendingScan_ = k.scan;
  ++codesTaken_;
  return k.code;
}

void KeyBuffer::Clear() {
  count_ = 0;
  head_ = 0;
  pendingScan_ = -1;
}

}  // namespace fl
