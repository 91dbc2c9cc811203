// Constants of the Albers equal-area cone.
//
// Snyder, Map Projections: A Working Manual (USGS Professional Paper 1395,
// 1987), pp. 98-103: the ellipsoidal Albers equal-area conic, equations
// (14-12) to (14-15) and (3-12).
#pragma once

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
double AuthalicQ(double s, double e2, double e);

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
///            that the sign of n is noise), or an origin radius that
///            overflows.  NaN angles give NaN throughout.
///   accuracy n and C to a few ulps relative for well-separated parallels;
///            the relative error of n grows as 1 / |m1^2 - m2^2|
ConeConstants ComputeConeConstants(double a, double b, double phi0,
                                   double phi1, double phi2);

/// ConeRadius: rho = a sqrt(C - n q) / n, Snyder eq. (14-3), formed as the
/// module always has: square root, times a, divided by n.  The radicand is
/// never negative for |q| <= qp on a sound cone (it is exactly zero at a pole
/// that the cone shrinks to a point, as when a standard parallel is a pole);
/// a negative value is rounding and is taken as zero.
///   units    metres; negative for a negative cone constant
double ConeRadius(const ConeConstants& k, double q);

}  // namespace albers
