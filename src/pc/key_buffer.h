// The PC keyboard buffer: keystrokes wait here until the program reads them.
// A keystroke is a character code, or 0 with a scan code for an extended key,
// which the program reads as two codes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fl {

struct Keystroke {
  uint8_t code;  // character code; 0 for an extended key
  uint8_t scan;  // scan code, read after the 0 of an extended key
};

class KeyBuffer {
 public:
  // capacity 0 means unbounded (a key script's keys are never dropped).  A
  // bounded buffer takes its memory here, so pushing and reading never
  // allocate.
  explicit KeyBuffer(size_t capacity = 15);
  ~KeyBuffer() { delete[] ring_; }
  KeyBuffer(const KeyBuffer&) = delete;
  KeyBuffer& operator=(const KeyBuffer&) = delete;

  // False (and the key dropped) when the buffer is full.
  bool Push(Keystroke k);
  bool Available() const { return pendingScan_ >= 0 || count_ > 0; }
  // 0 when nothing waits.
  uint8_t Read();
  // What the next Read() calls take, left waiting: the next code, and with
  // an extended key's 0 its scan code; once that 0 has been read, the scan
  // code as the code.  False when nothing waits.
  bool Peek(Keystroke& next) const;
  // Drops every waiting keystroke, and the scan code of an extended key whose
  // 0 was already read.  CodesTaken() is kept.
  void Clear();
  // Codes handed out by Read() since construction.
  uint64_t CodesTaken() const { return codesTaken_; }
  // Room for `keystrokes` waiting at once without allocating later (an
  // unbounded buffer that a whole script may fill).
  void Reserve(size_t keystrokes);

 private:
  void Grow(size_t newSize);

  size_t capacity_;
  Keystroke* ring_ = nullptr;
  size_t ringSize_ = 0;
  size_t head_ = 0;
  size_t count_ = 0;
  int pendingScan_ = -1;
  uint64_t codesTaken_ = 0;
};

}  // namespace fl
