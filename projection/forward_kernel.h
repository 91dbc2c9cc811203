// The forward computation itself, inlined wherever it runs: into ALB, into
// ProjectPoint and into the batch loop, so that all three perform the same
// operations and give the same bits.  Internal to the library.
#pragma once

#include <cmath>

#include "projection/albers.h"

namespace albers::kernel {

inline ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                                   std::int32_t ellipsoid) {
  const Axes ax = SelectEllipsoid(ellipsoid, Direction::Forward);
  return {ComputeConeConstants(ax.a, ax.b, DegToRad(lat0), DegToRad(lat1), DegToRad(lat2)),
          DegToRad(lon0)};
}

[[gnu::always_inline]] inline PlanePoint Project(const ForwardCone& f, double lat, double lon) {
  const ConeConstants& k = f.cone;
  const double phi = DegToRad(lat);

  // One correction at most: the module has always reduced the difference by
  // a single turn, so a difference beyond 540 degrees stays out of range.
  double dlambda = DegToRad(lon) - f.lambda0;
  if (dlambda > kPi) {
    dlambda -= kTwoPi;
  } else if (dlambda < kMinusPi) {
    dlambda += kTwoPi;
  }

  const double theta = k.n * dlambda;                    // Snyder eq. (14-4)
  const double q = AuthalicQ(std::sin(phi), k.e2, k.e);  // eq. (3-12)
  const double rho = ConeRadius(k, q);                   // eq. (14-3)
  // Eqs. (14-1), (14-2).  At the origin rho and rho0 are the same value
  // formed by the same steps, so y is exactly zero there.
  return {std::sin(theta) * rho, k.rho0 - std::cos(theta) * rho};
}

}  // namespace albers::kernel
