#include "transform.h"

#include <cmath>
#include <cstdio>

namespace albers::cli {

Transform::Transform(const Definition& d)
    : projection_(d.projection), inverse_(d.inverse), exact_(d.exact) {}

std::string Transform::Unsound() const {
  // The cone constant n is NaN when the standard parallels define no cone
  // (n = 0: both on the equator or symmetric about it; 0/0: two different
  // parallels with equal sines).  rho0 is NaN when C - n q0 < 0: the origin
  // latitude lies beyond the pole the cone can reach.
  const Cone c = projection_.cone(inverse_ ? Direction::Inverse : Direction::Forward);
  if (!std::isfinite(c.n) || c.n == 0)
    return "the standard parallels define no cone (both on the equator, symmetric about it, or "
           "with equal sines)";
  if (!std::isfinite(c.rho0)) return "the latitude of origin lies outside this cone's image";
  // A nearly flat cone (parallels almost symmetric about the equator) has
  // radii of about a/|n|, whose rounding the results carry: measured
  // within 3e-7 m + 3.5e-9 m / |n| on the Earth (docs/accuracy.md), in
  // proportion to the axis on other bodies.  Beyond a metre that is no map.
  const albers::Definition& d = projection_.definition();
  const double a = inverse_ ? d.inverse_axes.a : d.forward_axes.a;
  const double bound = kRoundingBound + kFlatConeBound * (a / kEarthAxis) / std::fabs(c.n);
  if (bound > kLargestError) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "the standard parallels make a nearly flat cone (n = %.3g): its coordinates "
                  "would carry errors up to %.3g m, and cones whose error can exceed 1 m are "
                  "refused",
                  c.n, bound);
    return text;
  }
  return "";
}

}  // namespace albers::cli
