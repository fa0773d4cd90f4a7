// A pointer dragged over the picture, or a wheel turned, as the turning keys
// it stands for: across turns about the vertical axis (h, k), up and down
// tilts (u, n), one key for every kDragStepPixels of motion; the wheel rolls
// (9, 0), one key a notch.  The window's mouse and the page's touch share
// it, so that a drag turns the landscape alike in both.
#pragma once

#include <cstddef>
#include <string>

namespace fl {

// One 11-degree step per this many pixels (the window's, or the page's CSS
// pixels) of motion.
constexpr double kDragStepPixels = 16.0;

class PointerTurning {
 public:
  explicit PointerTurning(double stepPixels = kDragStepPixels) : step_(stepPixels) {}

  // A button or finger down at (x, y), screen coordinates (y down).
  void Press(double x, double y);
  void Release() { dragging_ = false; }
  bool Dragging() const { return dragging_; }

  // The keys the motion to (x, y) amounts to, in the order they were
  // crossed (each axis's steps as they fall due); the rest of a step is
  // kept for the next motion.  Nothing unless dragging.  The landscape
  // follows the pointer: its near edge moves the way the pointer moves.
  std::string Move(double x, double y);

  // Wheel notches, positive away from the user: "9" each, or "0" each when
  // negative.
  static std::string Wheel(int notches);

 private:
  double step_;
  bool dragging_ = false;
  double anchorX_ = 0, anchorY_ = 0;  // where the next step is counted from
};

}  // namespace fl
