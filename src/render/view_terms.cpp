#include "render/view_terms.h"

#include "render/renderer.h"
#include "render/transform.h"

namespace fl {

ViewTerms ReadViewTerms() {
  ViewTerms v{};
  const ViewAngles a = gViewAngles;
  // Only the angles in use are read: a zero angle skips its step.
  if (a.aboutX > 0) v.s1 = SinDeg(a.aboutX), v.c1 = CosDeg(a.aboutX);
  if (a.aboutY > 0) v.s2 = SinDeg(a.aboutY), v.c2 = CosDeg(a.aboutY);
  if (a.aboutZ > 0) v.s3 = SinDeg(a.aboutZ), v.c3 = CosDeg(a.aboutZ);
  v.eyeX = gEyePosition.x;
  v.eyeY = gEyePosition.y;
  v.eyeZ = gEyePosition.z;
  v.d = gProjectionDistance;
  return v;
}

}  // namespace fl
