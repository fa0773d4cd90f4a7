/*
 * Each Platform call but TakeTurn, InGraphicsMode and NowMs is logged through Record, and answers
 * come from what the test has put into the key buffer and the two queues. No call really waits:
 * WaitRetrace and Delay move the virtual clock on, and NowMs reads it.
 */
#include "support/fake_platform.h"

#include <algorithm>

#include "pc/display.h"
#include "pc/frame_clock.h"

namespace fl::test {

std::string Describe(const FakeCall& call) {
  using Kind = FakeCall::Kind;
  switch (call.kind) {
    case Kind::Mode: return "mode " + std::to_string(call.value);
    case Kind::Text: return "text";
    case Kind::Retrace: return "retrace";
    case Kind::Available: return "available";
    case Kind::Read: return "read";
    case Kind::Peek: return "peek";
    case Kind::Poll: return "poll";
    case Kind::Tone: return "tone " + std::to_string(call.value);
    case Kind::Silence: return "silence";
    case Kind::Delay: return "delay " + std::to_string(call.value);
  }
  return "?";
}

void FakePlatform::Record(FakeCall::Kind kind, int value) {
  // With `record` off only the log stops; the clock, the mode and the key count go on changing.
  if (record) calls.push_back(FakeCall{kind, value});
}

void FakePlatform::SetVideoMode(uint16_t mode) {
  Record(FakeCall::Kind::Mode, mode);
  graphics = !IsTextMode(mode);
}

void FakePlatform::RestoreTextMode() {
  Record(FakeCall::Kind::Text);
  graphics = false;
}

void FakePlatform::WaitRetrace() {
  Record(FakeCall::Kind::Retrace);
  ticks = NextFrameTicks(ticks);
}

bool FakePlatform::KeyAvailable() {
  ++keyChecks;
  // The hook runs after the count and before the buffer is looked at, so it can read this test's
  // number, and a key it pushes is found by this same test.
  if (beforeKeyCheck) beforeKeyCheck();
  const bool available = keys.Available();
  Record(FakeCall::Kind::Available, available);
  return available;
}

uint8_t FakePlatform::ReadKey() {
  // Read first, because the log entry holds the code.
  const uint8_t code = keys.Read();
  Record(FakeCall::Kind::Read, code);
  return code;
}

bool FakePlatform::PeekKey(Keystroke& next) {
  Record(FakeCall::Kind::Peek);
  return keys.Peek(next);
}

PicturesDue FakePlatform::BeginKeyPoll() {
  Record(FakeCall::Kind::Poll);
  // The same hook as in KeyAvailable, but `keyChecks` is not raised here.
  if (beforeKeyCheck) beforeKeyCheck();
  // A loop that polls more often than the test queued pictures gets an empty answer.
  if (due.empty()) return {};
  const PicturesDue next = due.front();
  due.pop_front();
  return next;
}

TurnSteps FakePlatform::TakeTurn() {
  if (turns.empty()) return {};
  const TurnSteps next = turns.front();
  turns.pop_front();
  return next;
}

void FakePlatform::ToneOn(uint16_t frequency_hz) { Record(FakeCall::Kind::Tone, frequency_hz); }

void FakePlatform::Silence() { Record(FakeCall::Kind::Silence); }

void FakePlatform::Delay(uint16_t ms) {
  Record(FakeCall::Kind::Delay, ms);
  // Widened before the product, so a long delay cannot overflow an int.
  ticks += int64_t{ms} * kTicksPerMs;
}

double FakePlatform::NowMs() { return static_cast<double>(ticks) / kTicksPerMs; }

int FakePlatform::Count(FakeCall::Kind kind) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [kind](const FakeCall& c) { return c.kind == kind; }));
}

std::vector<std::string> FakePlatform::Described() const {
  std::vector<std::string> out;
  for (const FakeCall& c : calls) out.push_back(Describe(c));
  return out;
}

}  // namespace fl::test
