// Internal to the renderer: what every picture reads of the view.
#pragma once

#include <cstdint>

#include "render/transform.h"

namespace fl {

// The sines and cosines of the angles in use (zero for a step that is
// skipped), the eye and the projection distance.
struct ViewTerms {
  double s1, c1, s2, c2, s3, c3;  // about x, y, z
  double eyeX, eyeY, eyeZ, d;
};
ViewTerms ReadViewTerms(ViewAngles a, Point3 eye, int16_t projectionDistance);

}  // namespace fl
