#include "render/view_terms.h"

namespace fl {

ViewTerms ReadViewTerms(ViewAngles a, Point3 eye, int16_t projectionDistance) {
  ViewTerms v{};
  // Only the angles in use are read: a zero angle skips its step.
  if (a.aboutX > 0) v.s1 = SinDeg(a.aboutX), v.c1 = CosDeg(a.aboutX);
  if (a.aboutY > 0) v.s2 = SinDeg(a.aboutY), v.c2 = CosDeg(a.aboutY);
  if (a.aboutZ > 0) v.s3 = SinDeg(a.aboutZ), v.c3 = CosDeg(a.aboutZ);
  v.eyeX = eye.x;
  v.eyeY = eye.y;
  v.eyeZ = eye.z;
  v.d = projectionDistance;
  return v;
}

}  // namespace fl
