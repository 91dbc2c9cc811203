// The forward computation itself, inlined wherever it runs: into ALB, into
// ProjectPoint and into the batch loop, so that all three perform the same
// operations and give the same bits.  Internal to the library.
#pragma once

#include <cmath>

#include "projection/albers.h"
#include "projection/elementary.h"

namespace albers::kernel {

inline ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                                   std::int32_t ellipsoid) {
  const Axes ax = SelectEllipsoid(ellipsoid, Direction::Forward);
  return {ComputeConeConstants(ax.a, ax.b, DegToRad(lat0), DegToRad(lat1), DegToRad(lat2)),
          DegToRad(lon0)};
}

/// The two angles a forward point takes the sine or cosine of.
struct PointAngles {
  double phi;    ///< latitude, radians
  double theta;  ///< cone angle n * dlambda, Snyder eq. (14-4)
};

[[gnu::always_inline]] inline PointAngles Angles(const ForwardCone& f, double lat, double lon) {
  // One correction at most: the module has always reduced the difference by
  // a single turn, so a difference beyond 540 degrees stays out of range.
  // The correction is selected, not branched to, so that a batch loop can
  // run as vector code; subtracting +0 when none is due keeps a -0.
  const double dlambda = DegToRad(lon) - f.lambda0;
  const bool above = dlambda > kPi;
  const bool below = dlambda < kMinusPi;  // never together with above
  const double up_or_none = above ? kTwoPi : 0.0;
  const double correction = below ? -kTwoPi : up_or_none;
  const double reduced = dlambda - correction;
  return {DegToRad(lat), f.cone.n * reduced};
}

/// The point from its two angles; the batch forms the angles once and also
/// tests their range.
template <class Math = elementary::Checked>
[[gnu::always_inline]] inline PlanePoint ProjectAngles(const ForwardCone& f, const PointAngles& a) {
  const ConeConstants& k = f.cone;
  const double q = AuthalicQ<Math>(Math::Sin(a.phi), k.e2, k.e);  // eq. (3-12)
  const double rho = ConeRadius(k, q);                             // eq. (14-3)
  // Eqs. (14-1), (14-2).  At the origin rho and rho0 are the same value
  // formed by the same steps, so y is exactly zero there.
  const SineCosine t = Math::SinCos(a.theta);
  return {t.sin * rho, k.rho0 - t.cos * rho};
}

[[gnu::always_inline]] inline PlanePoint Project(const ForwardCone& f, double lat, double lon) {
  return ProjectAngles(f, Angles(f, lat, lon));
}

}  // namespace albers::kernel
