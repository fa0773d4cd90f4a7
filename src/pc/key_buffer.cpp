/*
 * Queues keystrokes in a ring whose oldest entry is at head_, and hands them out one code at a
 * time. An extended key takes two reads: Read returns its 0 and parks its scan code in
 * pendingScan_, which Read and Peek serve before the ring.
 */
#include "pc/key_buffer.h"

#include <algorithm>

namespace fl {

KeyBuffer::KeyBuffer(size_t capacity) : capacity_(capacity) {
  if (capacity_ != 0) Grow(capacity_);
}

void KeyBuffer::Grow(size_t newSize) {
  auto* grown = new Keystroke[newSize];
  // Unrolls the ring so the oldest key lands at index 0; newSize must be at least count_. The
  // first call has count_ 0, so the modulo by a zero ringSize_ never runs.
  for (size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ringSize_];
  delete[] ring_;
  ring_ = grown;
  ringSize_ = newSize;
  head_ = 0;
}

void KeyBuffer::Reserve(size_t keystrokes) {
  if (capacity_ != 0) keystrokes = std::min(keystrokes, capacity_);
  if (keystrokes > ringSize_) Grow(keystrokes);
}

bool KeyBuffer::Push(Keystroke k) {
  if (capacity_ != 0 && count_ >= capacity_) return false;
  // Only an unbounded buffer grows, and only while keys pile up unread.
  if (count_ == ringSize_) Grow(std::max<size_t>(16, ringSize_ * 2));
  ring_[(head_ + count_) % ringSize_] = k;
  ++count_;
  return true;
}

bool KeyBuffer::Peek(Keystroke& next) const {
  if (pendingScan_ >= 0) {
    next = Keystroke{static_cast<uint8_t>(pendingScan_), 0};
    return true;
  }
  if (count_ == 0) return false;
  next = ring_[head_];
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
