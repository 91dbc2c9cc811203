#include "transform.h"

#include <cmath>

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
  return "";
}

}  // namespace albers::cli
