// The sine table, and the view the grid points are turned into: angles and
// eye.
#pragma once

#include <array>
#include <cstdint>

namespace fl {

// x to the right of the screen, y up, z away from the viewer.
struct Point3 {
  double x, y, z;
};

// Whole degrees, each kept within 0..359.  Grid points turn about x, then
// y, then z, each step reading the coordinates from before it; a zero angle
// skips its step, then they move by minus the eye.
struct ViewAngles {
  int16_t aboutX, aboutY, aboutZ;
};

// Entry i is sin(i degrees), built once as the program starts.
std::array<double, 360> BuildSineTable();
extern const std::array<double, 360> kSineTable;

double SinDeg(int16_t angle);  // angle 0..359
double CosDeg(int16_t angle);  // angle 0..359

}  // namespace fl
