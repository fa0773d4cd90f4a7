// The one stand-in for a back end in unit tests: a virtual clock paced like
// the headless one, a keyboard the test fills, pictures due that the test
// queues, and every call recorded in order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pc/key_buffer.h"
#include "platform/platform.h"

namespace fl::test {

struct FakeCall {
  enum class Kind : uint8_t {
    Mode,
    Text,
    Retrace,
    Available,
    Read,
    Peek,
    Poll,
    Tone,
    Silence,
    Delay
  };
  Kind kind;
  int value = 0;  // the mode, whether a key was available, the code read, the Hz, the ms
  bool operator==(const FakeCall&) const = default;
};

// "mode 19", "text", "retrace", "available", "read", "peek", "poll", "tone 440",
// "silence", "delay 10".
std::string Describe(const FakeCall& call);

class FakePlatform : public Platform {
 public:
  // keyCapacity 0: no limit; 15 is the PC's buffer, which drops a key when full.
  explicit FakePlatform(size_t keyCapacity = 0) : keys(keyCapacity) {}

  void SetVideoMode(uint16_t mode) override;
  void RestoreTextMode() override;
  bool InGraphicsMode() const override { return graphics; }
  void WaitRetrace() override;
  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  bool PeekKey(Keystroke& next) override;
  PicturesDue BeginKeyPoll() override;
  TurnSteps TakeTurn() override;
  void ToneOn(uint16_t frequency_hz) override;
  void Silence() override;
  void Delay(uint16_t ms) override;
  double NowMs() override;

  // Calls of one kind so far.
  int Count(FakeCall::Kind kind) const;
  // The calls as Describe gives them.
  std::vector<std::string> Described() const;

  KeyBuffer keys;
  std::deque<PicturesDue> due;  // one per key poll, then none
  std::deque<TurnSteps> turns;  // one per TakeTurn, then none
  // Runs first in every KeyAvailable and BeginKeyPoll: keys typed meanwhile.
  std::function<void()> beforeKeyCheck;
  bool record = true;  // off for long runs
  std::vector<FakeCall> calls;
  int keyChecks = 0;  // KeyAvailable calls so far
  bool graphics = false;
  int64_t ticks = 0;  // the clock, in frame-clock ticks

 private:
  void Record(FakeCall::Kind kind, int value = 0);
};

}  // namespace fl::test
