// A drag across the picture as the turning keys, and a wheel as the rolling
// keys, for any back end with a pointer (the page's touch and mouse, a
// window's mouse).  The keys sit on
// the keyboard as the directions do: u above n, h left of k, so dragging
// right turns as k, left as h, up as u and down as n; one 11-degree step per
// kPointerTurnDistance of travel.  Each step turns one angle by 11 degrees,
// and those angles only add up, so steps that undo one another are dropped
// and the keys handed out are the net steps: the same picture as every key
// of the drag typed one by one.
#pragma once

#include <cstdint>
#include <string>

namespace fl {

// Travel for one step, in the picture's own pixels as they go across (320
// to its width), whichever way it goes: a drag across the whole picture
// turns it 32 steps, about once round.
constexpr double kPointerTurnDistance = 10.0;
// Keys handed out at once, the redraw among them: they fit the PC's
// 15-key buffer with room to spare.
constexpr int kPointerTurnKeysAtOnce = 13;

class PointerTurning {
 public:
  // The held pointer moved by (dx, dy), measured as kPointerTurnDistance,
  // y downwards.
  void Move(double dx, double dy);
  // Let go: the travel towards the next step is forgotten.
  void Release();
  bool HasSteps() const { return across_ != 0 || upDown_ != 0; }
  // The turning keys of the steps not taken yet (at most
  // kPointerTurnKeysAtOnce keys; the rest wait for the next call), then,
  // unless turning is live and so draws by itself, "r" to draw them at once.
  // Empty when no step waits.
  std::string TakeKeys(bool live);

 private:
  double travelX_ = 0.0, travelY_ = 0.0;  // towards the next step on each axis
  int across_ = 0;                        // net steps to the right (k); negative: left (h)
  int upDown_ = 0;                        // net steps up (u); negative: down (n)
};

// Wheel notches as the rolling keys: "9" for each notch turned away from the
// user, "0" for each towards, at most kPointerTurnKeysAtOnce - 1 of them,
// then "r" unless turning is live, so that the roll is drawn at once.
std::string WheelTurnKeys(int notches, bool live);

}  // namespace fl
