// Constants of the Albers equal-area cone.
//
// Snyder, Map Projections: A Working Manual (USGS Professional Paper 1395,
// 1987), pp. 98-103: the ellipsoidal Albers equal-area conic, equations
// (14-12) to (14-15) and (3-12).
#pragma once

#include <cmath>
#include <limits>

#include "projection/elementary.h"
#include "projection/tolerances.h"

namespace albers {

/// The cone of one projection definition on one ellipsoid.  A plain value:
/// computed from the definition by ComputeConeConstants and never modified.
struct ConeConstants {
  double a;     ///< semi-major axis, metres
  double e2;    ///< first eccentricity squared, 1 - (b/a)^2
  double e;     ///< first eccentricity
  double n;     ///< cone constant; NaN for a cone without a sound result
  double C;     ///< Albers constant m1^2 + n q1
  double rho0;  ///< radius of the origin parallel on the cone, metres
};

/// AuthalicQ: Snyder's q for s = sin(phi), eq. (3-12),
///   q = (1 - e2) [ s / (1 - e2 s^2) - (1 / 2e) ln((1 - e s) / (1 + e s)) ].
///   units    dimensionless
///   range    |s| <= 1 and 0 < e < 1; q is odd in s, |q| <= qp, q(1) = qp
///   special  e == 0 (a sphere) is not a row of the table and gives NaN
///   accuracy a few ulps of q: the logarithm's argument is formed from
///            1 - e s and 1 + e s, which are exact to one rounding each
/// Math is the policy of the logarithm (see elementary.h): for |s| <= 1 and
/// the table's eccentricities the argument is always in the fast range.
template <class Math = elementary::Checked>
[[gnu::always_inline]] inline double AuthalicQ(double s, double e2, double e) {
  // The logarithmic term is formed first, then subtracted, then scaled.
  const double log_term = Math::Log((1.0 - e * s) / (1.0 + e * s)) * (1.0 / (2.0 * e));
  return (1.0 - e2) * (s / (1.0 - e2 * s * s) - log_term);
}

/// ComputeConeConstants: the cone through standard parallels phi1 and phi2
/// with its origin at latitude phi0 on the ellipsoid of axes a and b.
///   units    a, b and rho0 in metres; angles in radians
///   range    any finite angles: latitudes enter only through their sines
///            and cosines, so 100 degrees behaves like 80 degrees
///   special  phi1 == phi2 gives the tangent cone, n = sin(phi1).
///            A cone with no sound result has n = NaN and rho0 = NaN, and
///            every point computed on it is NaN: n == 0 (both parallels on
///            the equator, or symmetric about it), or a numerator
///            m1^2 - m2^2 that rounding cannot tell from zero (different
///            parallels with equal sines, or a cone so close to a cylinder
///            that the sign of n is noise), an infinite n (parallels just
///            past a pole whose sines both round to 1), or an origin radius
///            that overflows.  NaN angles give NaN throughout.
///   accuracy n and C to a few ulps relative for well-separated parallels;
///            the relative error of n grows as 1 / |m1^2 - m2^2|
ConeConstants ComputeConeConstants(double a, double b, double phi0, double phi1, double phi2);

/// ConeRadius: rho = a sqrt(C - n q) / n, Snyder eq. (14-3), formed as the
/// module always has: square root, times a, divided by n.  The radicand is
/// never negative for |q| <= qp on a sound cone (it is exactly zero at a pole
/// that the cone shrinks to a point, as when a standard parallel is a pole);
/// a negative value is rounding and is taken as zero.
///   units    metres; negative for a negative cone constant
[[gnu::always_inline]] inline double ConeRadius(const ConeConstants& k, double q) {
  const double difference = k.C - k.n * q;
  // Rounding at a point-like pole; NaN stays NaN.
  const double radicand = difference < 0.0 ? 0.0 : difference;
  return k.a * std::sqrt(radicand) / k.n;
}

inline ConeConstants ComputeConeConstants(double a, double b, double phi0, double phi1,
                                          double phi2) {
  ConeConstants k{};
  k.a = a;
  const double r = b / a;
  k.e2 = 1.0 - r * r;
  k.e = std::sqrt(k.e2);

  // The forward kernel's own functions, so that q0 is the q of a point at
  // the origin, bit for bit, and the origin projects to y = 0 exactly.
  const double s0 = Sin(phi0);
  const SineCosine sc1 = SinCos(phi1);
  const SineCosine sc2 = SinCos(phi2);
  const double s1 = sc1.sin;
  const double s2 = sc2.sin;

  // Snyder eq. (14-15): m = cos(phi) / sqrt(1 - e2 sin^2(phi)).
  const double m1 = sc1.cos / std::sqrt(1.0 - k.e2 * s1 * s1);
  const double m2 = sc2.cos / std::sqrt(1.0 - k.e2 * s2 * s2);

  const double q0 = AuthalicQ(s0, k.e2, k.e);
  const double q1 = AuthalicQ(s1, k.e2, k.e);
  const double q2 = AuthalicQ(s2, k.e2, k.e);

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (phi1 == phi2) {
    k.n = s1;  // the tangent cone, Snyder eq. (14-14) in the limit phi2 -> phi1
  } else {
    // Snyder eq. (14-14).  Symmetric parallels make m1 == m2 in exact
    // arithmetic, and parallels with equal sines make the quotient 0/0.
    // On an x87 unit one of m1, m2 may be held at extended precision while
    // the other was rounded to binary64, so the numerator need not be an
    // exact zero there: a numerator within rounding of zero is treated as
    // zero instead of being divided into a huge, meaningless cone constant.
    //
    // Different parallels with equal sines (30 and 150 degrees, 100 and 80)
    // lie on either side of a pole, with cosines of opposite sign; their
    // quotient is 0 / 0, and only the ten-decimal pi keeps it from being
    // so in binary64.
    const double m1sq = m1 * m1;
    const double m2sq = m2 * m2;
    const double numerator = m1sq - m2sq;
    const bool equal_sines =
        m1 * m2 < 0.0 &&
        std::fabs(s1 - s2) <=
            kTenDecimalPiError * (std::fabs(phi1) + std::fabs(phi2)) + kSineRoundingSlack;
    k.n = equal_sines || std::fabs(numerator) <= kConeNumeratorSlack * (m1sq + m2sq)
              ? kNaN
              : numerator / (q2 - q1);
  }
  // Both parallels on the equator make a cylinder (n == 0).  Two parallels
  // just past a pole whose sines both round to 1 divide by zero (n infinite).
  if (k.n == 0.0 || std::isinf(k.n)) k.n = kNaN;

  k.C = m1 * m1 + k.n * q1;    // Snyder eq. (14-13)
  k.rho0 = ConeRadius(k, q0);  // Snyder eq. (14-3a)
  if (!std::isfinite(k.rho0)) {
    k.n = kNaN;  // an origin radius that overflows: no usable cone
    k.rho0 = kNaN;
  }
  return k;
}

}  // namespace albers
