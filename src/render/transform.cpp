#include "render/transform.h"

#include <cmath>
#include <numbers>

namespace fl {

std::array<double, 360> gSineTable;
ViewAngles gViewAngles;
Point3 gEyePosition;

void BuildSineTable() {
  // (i * 2pi) / 360 in this order, so every table is the same bit for bit.
  for (int i = 0; i < 360; ++i)
    gSineTable[i] = std::sin((static_cast<double>(i) * (2.0 * std::numbers::pi)) / 360.0);
}

double SinDeg(int16_t angle) { return gSineTable[angle]; }

double CosDeg(int16_t angle) { return gSineTable[(angle + 90) % 360]; }

void RotatePoint(Point3& point, int16_t angleX, int16_t angleY, int16_t angleZ) {
  // A zero angle leaves the point untouched, not multiplied by 1 and 0.
  if (angleX > 0) {
    const Point3 p = point;
    const double s = SinDeg(angleX);
    const double c = CosDeg(angleX);
    point.y = c * p.y - s * p.z;
    point.z = s * p.y + c * p.z;
  }
  if (angleY > 0) {
    const Point3 p = point;
    const double s = SinDeg(angleY);
    const double c = CosDeg(angleY);
    point.x = c * p.x + s * p.z;
    point.z = c * p.z - s * p.x;
  }
  if (angleZ > 0) {
    const Point3 p = point;
    const double s = SinDeg(angleZ);
    const double c = CosDeg(angleZ);
    point.x = c * p.x - s * p.y;
    point.y = s * p.x + c * p.y;
  }
}

void TransformPoint(Point3& point) {
  RotatePoint(point, gViewAngles.aboutX, gViewAngles.aboutY, gViewAngles.aboutZ);
  point.x -= gEyePosition.x;
  point.y -= gEyePosition.y;
  point.z -= gEyePosition.z;
}

}  // namespace fl
