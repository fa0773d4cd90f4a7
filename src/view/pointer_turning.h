// A drag across the picture as the turning keys, and a wheel as the rolling
// keys, for any back end with a pointer (the page's touch and mouse, a
// window's mouse).  The keys sit on the keyboard as the directions do: u
// above n, h left of k, so dragging right turns as k, left as h, up as u and
// down as n; one 11-degree step per kPointerTurnDistance of travel.  Each
// step turns one angle by 11 degrees, and those angles only add up, so steps
// that undo one another are dropped and what is handed out is the net steps:
// the same picture as every key of the drag typed one by one.
#pragma once

namespace fl {

// The net 11-degree steps a pointer asked for (a drag, a wheel, a page's
// turning buttons), counted as the turning keys turn: `across` as "k"
// (negative: "h"), `upDown` as "u" ("n"), `roll` as "0" ("9").
struct TurnSteps {
  int across = 0;
  int upDown = 0;
  int roll = 0;

  bool Any() const { return across != 0 || upDown != 0 || roll != 0; }
};

// Travel for one step, in the picture's own pixels as they go across (320
// to its width), whichever way it goes: a drag across the whole picture
// turns it 32 steps, about once round.
constexpr double kPointerTurnDistance = 10.0;

class PointerTurning {
 public:
  // The held pointer moved by (dx, dy), measured as kPointerTurnDistance,
  // y downwards.
  void Move(double dx, double dy);
  // Let go: the travel towards the next step is forgotten.
  void Release();
  // Whole steps besides a drag's: a wheel's notches (roll, "9" for each
  // notch turned away from the user), the page's turning buttons.
  void Add(const TurnSteps& steps);
  bool HasSteps() const { return steps_.Any(); }
  // The steps not taken yet, all of them; none wait afterwards.
  TurnSteps Take();

 private:
  double travelX_ = 0.0, travelY_ = 0.0;  // towards the next step on each axis
  TurnSteps steps_;
};

}  // namespace fl
