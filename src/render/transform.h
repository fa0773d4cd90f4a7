// Sine table and the turn of grid points into view space.
#pragma once

#include <array>
#include <cstdint>

namespace fl {

// x to the right of the screen, y up, z away from the viewer.
struct Point3 {
  double x, y, z;
};

// Whole degrees, each kept within 0..359.
struct ViewAngles {
  int16_t aboutX, aboutY, aboutZ;
};

extern std::array<double, 360> gSineTable;
extern ViewAngles gViewAngles;
extern Point3 gEyePosition;

void BuildSineTable();
double SinDeg(int16_t angle);  // angle 0..359
double CosDeg(int16_t angle);  // angle 0..359

// About x, then y, then z; a zero angle skips its step entirely.
void RotatePoint(Point3& point, int16_t angleX, int16_t angleY, int16_t angleZ);
// RotatePoint by gViewAngles, then minus gEyePosition.
void TransformPoint(Point3& point);

}  // namespace fl
