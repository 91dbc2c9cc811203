#include "factors.h"

#include <cmath>
#include <limits>

#include "forward_kernel.h"

namespace albers {

double ParallelScale(const ConeConstants& k, double phi) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (std::isnan(k.n) || std::isnan(phi)) return kNaN;
  const double e2 = k.e2, e = k.e;
  // The forward projection sees the latitude only through its sine, so a
  // latitude whose sine rounds to +-1 is the pole (90 degrees itself is a
  // few 1e-12 radians beyond it with the ten-decimal pi), and one beyond the
  // pole is its mirror image (|cos|).
  const SineCosine sc = SinCos(phi);
  const double s = sc.sin;
  const double c = std::fabs(s) == 1.0 ? 0.0 : std::fabs(sc.cos);
  // Seen from the pole the cone's apex points at (the north for n > 0),
  // where the cone may shrink the pole to a point: u is the sine of the
  // latitude mirrored into that hemisphere, and t = 1 - u its distance from
  // the pole, formed as cos^2 / (1 + u) in that hemisphere so that it keeps
  // its relative accuracy next to the pole.
  const double sign = k.n > 0.0 ? 1.0 : -1.0;
  const double u = sign * s;
  const double c2 = c * c;
  const double t = u >= 0.0 ? c2 / (1.0 + u) : 1.0 - u;
  const double qp = AuthalicQ(1.0, e2, e);
  // qp - q(u) = t (1 + e2 u) / (1 - e2 u^2) + atanh term; on the sphere
  // (e = 0, where the ellipsoid's form would be 0/0) the atanh term is its
  // limit t, and qp - q = 2 t (Snyder eq. 14-1: q = 2 sin phi).
  const double atanh_term =
      e == 0.0 ? t
               : -(1.0 - e2) / (2.0 * e) * Log1p(-2.0 * e * t / ((1.0 + e) * (1.0 - e * u)));
  const double from_pole = t * (1.0 + e2 * u) / (1.0 - e2 * u * u) + atanh_term;
  // A pole term within rounding of zero is a pole the cone makes a point
  // (a standard parallel on it): exactly zero, so that near that pole the
  // scale is a quotient of two small terms both proportional to t, not of
  // rounding errors.
  // Next to the apex C - n qp cancels all but the rounding of C: there it
  // comes from the parallel nearer the apex, without the cancellation, and
  // is zero where that parallel is the pole (but for the ten-decimal pi's
  // 5e-12 of its cosine, whose square is far below any other term).
  const double at_pole = k.C - sign * k.n * qp;
  const double zero_within = kRadicandRoundingUlps * kEpsilon * (std::fabs(k.C) + std::fabs(k.n) * qp);
  double pole_term;
  if (NearTheApex(k, at_pole)) {
    pole_term = ParallelAtAPole(k.apex_phi, SinCos(k.apex_phi).cos)
                    ? 0.0
                    : std::fmax(ApexRadicand(k, sign * elementary::kHalfPiHi), 0.0);
  } else {
    pole_term = at_pole <= zero_within ? 0.0 : at_pole;
  }
  const double radicand = pole_term + std::fabs(k.n) * from_pole;
  const double m2 = c2 / (1.0 - e2 * u * u);  // m^2 of eq. (14-15)
  if (m2 == 0.0) {
    // At a pole.  Where it is a point, with x the colatitude both C - n q and
    // m^2 go as x^2 / (1 - e2) and k^2 tends to |n|; elsewhere it is a circle
    // arc, of infinite parallel scale.
    return pole_term == 0.0 && t == 0.0 ? std::sqrt(std::fabs(k.n))
                                        : std::numeric_limits<double>::infinity();
  }
  return std::sqrt(radicand / m2);  // eq. (14-16): k = sqrt(C - n q) / m
}

Factors PointFactors(const ForwardCone& f, double lat, double lon) {
  // The cone angle exactly as the forward projection forms it, with its
  // single-turn reduction of the longitude difference.
  const kernel::PointAngles angles = kernel::Angles(f, lat, lon);
  const double k = ParallelScale(f.cone, angles.phi);
  return {1.0 / k, k, RadToDeg(angles.theta)};
}

}  // namespace albers
