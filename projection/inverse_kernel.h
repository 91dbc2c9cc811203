// The inverse computation itself, inlined wherever it runs: into ALBinv,
// into UnprojectPoint and into the batch loop, so that all three perform the
// same operations and give the same bits.  Internal to the library.
#pragma once

#include <cmath>
#include <limits>

#include "projection/albers.h"
#include "projection/tolerances.h"

namespace albers::kernel {

inline InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2,
                                   std::int32_t ellipsoid) {
  const Axes ax = SelectEllipsoid(ellipsoid, Direction::Inverse);
  const double phi0 = DegToRad(lat0);
  InverseCone k{};
  k.cone = ComputeConeConstants(ax.a, ax.b, phi0, DegToRad(lat1), DegToRad(lat2));
  k.phi0 = phi0;
  k.lambda0 = DegToRad(lon0);

  const double e2 = k.cone.e2;
  const double e = k.cone.e;
  k.qp = 1.0 - ((1.0 - e2) / (2.0 * e)) * Log((1.0 - e) / (1.0 + e));

  // Snyder eq. (3-18): geodetic from authalic latitude, to e^6.
  const double e4 = e2 * e2;
  const double e6 = e2 * e4;
  k.A2 = 31.0 * e4 / 180.0 + e2 / 3.0 + 517.0 * e6 / 5040.0;
  k.A4 = 23.0 * e4 / 360.0 + 251.0 * e6 / 3780.0;
  k.A6 = 761.0 * e6 / 45360.0;
  return k;
}

inline double GeodeticFromAuthalic(const InverseCone& ik, double sin_beta) {
  // Authalic latitude beta, eq. (3-11), and the series (3-18).  The sines
  // of 2b, 4b and 6b come from sin b and cos b by the double- and
  // triple-angle identities: three fewer library sines, and the series
  // terms are scaled by at most A2 ~ 2.3e-3, so their few-ulp absolute
  // error vanishes in the sum.
  const double beta = std::asin(sin_beta);
  const double cos_beta = std::sqrt((1.0 - sin_beta) * (1.0 + sin_beta));
  const double sin2 = 2.0 * sin_beta * cos_beta;
  const double cos2 = 1.0 - 2.0 * sin_beta * sin_beta;
  const double sin4 = 2.0 * sin2 * cos2;
  const double sin6 = sin2 * (3.0 - 4.0 * sin2 * sin2);
  return ((sin2 * ik.A2 + beta) + sin4 * ik.A4) + sin6 * ik.A6;
}

// How far, in metres, a plane point may lie beyond the image of a pole (a
// circle of radius rho_pole about the apex, or the apex itself) and still be
// that pole.  See kPoleColumnSlack and kPoleRoundingUlps for the two terms.
[[gnu::cold]] inline double PoleReach(const InverseCone& ik, double rho_pole) {
  const ConeConstants& k = ik.cone;
  const double n = std::fabs(k.n);
  const double radicand_error = kPoleRoundingUlps * kEpsilon * (std::fabs(k.C) + n * ik.qp);
  return kPoleColumnSlack * (rho_pole + std::fabs(k.rho0)) + k.a * std::sqrt(radicand_error) / n;
}

[[gnu::always_inline]] inline GeoPoint Unproject(const InverseCone& ik, double x, double y) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const ConeConstants& k = ik.cone;
  if (std::isnan(k.n)) return {kNaN, kNaN};  // no sound cone

  double phi;
  double lambda;
  if (x == 0.0 && y == 0.0) {
    // The origin itself; no wrap on this path.
    phi = ik.phi0;
    lambda = ik.lambda0;
  } else {
    const double dy = k.rho0 - y;
    const double rho = std::sqrt(x * x + dy * dy);  // Snyder eq. (14-10)
    // Eq. (14-11).  For n < 0 the radii are negative, so the angle ALB used
    // is that of (-x, -dy); taking it restores the longitude for southern
    // cones instead of one shifted by pi / n.
    const double theta = k.n > 0.0 ? std::atan2(x, dy) : std::atan2(-x, -dy);
    lambda = theta / k.n + ik.lambda0;  // eq. (14-9)

    const double t = rho * k.n / k.a;
    const double q = (k.C - t * t) / k.n;  // eq. (14-19)
    double sin_beta = q / ik.qp;
    if (!(std::fabs(sin_beta) <= 1.0)) {
      // Beyond a pole, or NaN.  Within the reach of PoleReach the point is
      // that pole; farther out it is outside the image of the ellipsoid.
      const double rho_pole = std::fabs(ConeRadius(k, std::copysign(ik.qp, q)));
      if (!(std::fabs(rho - rho_pole) <= PoleReach(ik, rho_pole))) return {kNaN, kNaN};
      sin_beta = std::copysign(1.0, sin_beta);
    }

    phi = kernel::GeodeticFromAuthalic(ik, sin_beta);

    // Two tests in sequence, each by one turn.
    if (lambda > kPi) lambda -= kTwoPi;
    if (lambda < kMinusPi) lambda += kTwoPi;
  }
  // A NaN or overflowing central meridian leaves the latitude sound: NaN
  // goes to both.
  if (!std::isfinite(lambda)) return {kNaN, kNaN};
  return {RadToDeg(phi), RadToDeg(lambda)};
}

}  // namespace albers::kernel
