// Internal to the renderer: what every picture reads of the view.
#pragma once

#include <cstdint>

#include "render/screen_point.h"
#include "render/transform.h"

namespace fl {

// The sines and cosines of the angles in use (zero for a step that is
// skipped), the eye and the projection distance.
struct ViewTerms {
  double s1, c1, s2, c2, s3, c3;  // about x, y, z
  double eyeX, eyeY, eyeZ, d;
};
ViewTerms ReadViewTerms(ViewAngles a, Point3 eye, int16_t projectionDistance);

// Grid point (x, y, z) turned about x, then y, then z, each step reading the
// coordinates from before it and skipped where its angle is 0, then moved
// by minus the eye: x and y from the eye, and the depth z + d.  On doubles
// or on lanes of them alike.
template <class F>
[[gnu::always_inline]] inline void TurnAndMove(const ViewTerms& v, bool aboutX, bool aboutY,
                                               bool aboutZ, const F& atX, const F& atY,
                                               const F& atZ, F& xEye, F& yEye, F& depth) {
  F x = atX, y = atY, z = atZ;
  if (aboutX) {  // new y = c y - s z, new z = s y + c z
    const F y0 = y, z0 = z;
    y = v.c1 * y0 - v.s1 * z0;
    z = v.s1 * y0 + v.c1 * z0;
  }
  if (aboutY) {  // new x = c x + s z, new z = c z - s x
    const F x0 = x, z0 = z;
    x = v.c2 * x0 + v.s2 * z0;
    z = v.c2 * z0 - v.s2 * x0;
  }
  if (aboutZ) {  // new x = c x - s y, new y = s x + c y
    const F x0 = x, y0 = y;
    x = v.c3 * x0 - v.s3 * y0;
    y = v.s3 * x0 + v.c3 * y0;
  }
  xEye = x - v.eyeX;
  yEye = y - v.eyeY;
  depth = (z - v.eyeZ) + v.d;
}

// d over the depth, or over kDepthEpsilon where the depth is no farther
// from 0 than that.
template <class F>
[[gnu::always_inline]] inline F ProjectionScale(const ViewTerms& v, const F& depth) {
  const F magnitude = depth < 0 ? -depth : depth;
  const F divisor = magnitude > kDepthEpsilon ? depth : F{} + kDepthEpsilon;
  return v.d / divisor;
}

}  // namespace fl
