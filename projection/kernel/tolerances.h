// Tolerances of the Albers computations, each derived from the binary64
// machine epsilon and named once, with the reason for its size.
#pragma once

#include <limits>

#include "angles.h"

namespace albers {

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// The one NaN the library writes, a positive quiet NaN, whatever NaN the
/// arithmetic made (x86 makes a negative one from an invalid operation, and
/// a NaN argument passes its own sign and payload on): results compare equal
/// bit for bit on every path, NaN included.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
[[gnu::always_inline]] inline double CanonicalNaN(double v) { return v != v ? kNaN : v; }

/// A cone-constant numerator m1^2 - m2^2 at or below this fraction of
/// m1^2 + m2^2 is indistinguishable from zero.  Each m^2 comes from a cosine,
/// a square root, a division and a square, at most about 4 ulps in all, so
/// two values equal in exact arithmetic differ by up to 8 ulps of their sum;
/// 16 eps leaves a factor of two, and still treats as sound every cone whose
/// parallels differ in m^2 by more than 4e-15 relative.
inline constexpr double kConeNumeratorSlack = 16.0 * kEpsilon;

/// The flattest cone with a usable plane.  The apex lies a sqrt(C) / |n|
/// from the map, and the plane coordinates are differences of radii that
/// long, y = rho0 - rho cos(theta): they carry a rounding of about
/// 2 a eps / |n|, which below |n| = eps exceeds the ellipsoid's own size
/// (and near |n| = 1e-300 the radii overflow).  Such a cone (both parallels
/// within 1e-14 degrees of the equator, or of symmetry about it) has no
/// sound result, as the cylinder n = 0 has none.
inline constexpr double kFlattestCone = kEpsilon;

/// Standard parallels whose sines differ by less than this take the cone
/// constant in the form without cancellation (NearTangentConeConstant).
/// The straight quotient (m1^2 - m2^2) / (q2 - q1) divides two differences
/// that shrink with the gap while their rounding errors do not.  Measured
/// against a 60-digit evaluation (tools/bounds/cone_constant_crossover.py,
/// seed 23: 7,588 cones, parallels on one side of the equator), the
/// quotient's worst error in ulps of n is 4,073 for sine gaps in
/// [2^-6, 2^-5), 1,317 in [2^-5, 2^-4), 259 in [2^-4, 2^-3), 83 in
/// [2^-3, 2^-2), 31 in [2^-2, 2^-1) and 14 beyond, while the near-tangent
/// form stays within 3.2 ulps.  An error of k ulps of n moves a point by
/// about k * 3.5e-9 m at most (theta = n dlambda on radii with n rho below
/// 2a): below the switch at 2^-3 (about 7 degrees between parallels near
/// the equator, more towards the poles) the quotient's errors reached
/// 8.4e-7 m on the map against a bound of 3e-7 m; above it they stay
/// within 2.3e-7 m, and wider gaps keep the straight quotient and its bits.
inline constexpr double kNearTangentSineGap = 0x1p-3;

/// A radius whose radicand C - n q is below this fraction of C takes the
/// radicand without cancellation (ApexRadicand).  C - n q carries a few
/// ulps of C, about 4 eps C, which move rho = a sqrt(C - n q) / n by
/// 2 a eps C / (n sqrt(C - n q)): below 2^-12 of C that exceeds
/// 1.8e-7 sqrt(C) / |n| metres, and it grows without bound towards the
/// apex.  Only cones with a standard parallel within about 1.3 degrees of
/// a pole bring points so near the apex (m_j^2 < C / 4096); the other
/// radii keep the straight radicand and their bits.
inline constexpr double kApexRadicandFraction = 0x1p-12;

/// How far from kNearTangentSineGap the difference of two rounded sines
/// must be to decide the near-tangent test without SineGap: on the fast
/// angle range the two differ by less than 1e-12 (a few roundings of
/// angles below 512, about 1.1e-13 each), and 2^-32 (2.3e-10) keeps a
/// factor of 200 over that.
inline constexpr double kNearTangentDecisionSlack = 0x1p-32;

/// Relative error of the module's ten-decimal pi, about 3.3e-12.  Two
/// parallels with equal sines in exact arithmetic, such as 30 and 150
/// degrees, reach binary64 as DegToRad values whose sines differ by up to
/// this fraction of |phi1| + |phi2|, so their sines never compare equal;
/// sines closer than that (plus a few ulps of the sine) count as equal.
inline constexpr double kTenDecimalPiError =
    (kPi - 3.14159265358979323846) / 3.14159265358979323846;
inline constexpr double kSineRoundingSlack = 4.0 * kEpsilon;

/// Rounding allowances at the edges of the map's image (see
/// inverse_kernel.h): a plane point that ALB produced for a pole or for the
/// meridian opposite the central one may miss that edge by rounding.  The
/// allowances are in ulps of the quantity that rounds: the plane
/// coordinates (of the radius plus the apex distance |rho0|), and the
/// radicand C - n q of the pole's radius (of |C| + |n q|).  Measured over
/// 3,000 random cones and hard ones (tangent cones of n ~ 1e-5, parallels
/// 1e-13 to 1 degree apart, at a pole, straddling the equator), both
/// poles every 2.5 degrees of longitude and the opposite meridian every
/// half degree of latitude, on the three selectors: ALB's own points need
/// 2 ulps of the coordinates and 1 of the radicand (with 1 and 0.5 some
/// fail).  8 keeps a factor of four over that and still puts the edge
/// within micrometres on ordinary cones.
inline constexpr double kPlaneRoundingUlps = 8.0;
inline constexpr double kRadicandRoundingUlps = 8.0;

/// How far the arctangent's angle of a point ALB drew on an edge of the
/// image, theta = +-|n| kPi, may stray: the arctangent rounds to within an
/// ulp of its result, about 4.4e-16 near pi, and the plane point itself
/// carries a few ulps of its coordinates, which move its angle by as many
/// ulps (relative) of the angle's sine and cosine.  Measured: edge points
/// of tangent cones at a pole (n = 1), every 0.5 degrees of latitude, stray
/// by at most 2 ulps of pi; 8 ulps of pi keeps a factor of four.
inline constexpr double kEdgeAngleSlack = 8.0 * kEpsilon * kPi;

}  // namespace albers

namespace albers {

/// Below this eccentricity the authalic q takes its series form.  The
/// logarithmic form (1 / 2e) ln((1 - e s) / (1 + e s)) divides the
/// logarithm's rounding error, an ulp of its argument near 1, by 2e: at
/// e = 0.05 that is 10 ulps of the result, and it grows without bound as the
/// ellipsoid approaches a sphere (e = 0 divides by zero).  Below 0.05 the
/// series in (e s)^2 reaches full precision in seven terms.  The table's
/// ellipsoids (e about 0.082) stay above it, on the logarithmic form, for
/// compatibility of results.
inline constexpr double kSeriesEccentricity = 0.05;

/// The latitude solver of the exact inverse stops when a Newton step in
/// sin(phi) is no larger than this many ulps of 1: q itself is known to a
/// few ulps, so smaller steps are noise.  From the series' starting value
/// (within 3e-10 on the Earth, 3e-9 on Mars) two steps reach that; the
/// bound on the count only guards against a rounding cycle.
inline constexpr double kNewtonStepUlps = 4.0;
inline constexpr int kNewtonMaxSteps = 8;

}  // namespace albers
