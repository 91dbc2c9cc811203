// Tolerances of the Albers computations, each derived from the binary64
// machine epsilon and named once, with the reason for its size.
#pragma once

#include <limits>

#include "projection/angles.h"

namespace albers {

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// A cone-constant numerator m1^2 - m2^2 at or below this fraction of
/// m1^2 + m2^2 is indistinguishable from zero.  Each m^2 comes from a cosine,
/// a square root, a division and a square, at most about 4 ulps in all, so
/// two values equal in exact arithmetic differ by up to 8 ulps of their sum;
/// 16 eps leaves a factor of two, and still treats as sound every cone whose
/// parallels differ in m^2 by more than 4e-15 relative.
inline constexpr double kConeNumeratorSlack = 16.0 * kEpsilon;

/// Relative error of the module's ten-decimal pi, about 3.3e-12.  Two
/// parallels with equal sines in exact arithmetic, such as 30 and 150
/// degrees, reach binary64 as DegToRad values whose sines differ by up to
/// this fraction of |phi1| + |phi2|, so their sines never compare equal;
/// sines closer than that (plus a few ulps of the sine) count as equal.
inline constexpr double kTenDecimalPiError =
    (kPi - 3.14159265358979323846) / 3.14159265358979323846;
inline constexpr double kSineRoundingSlack = 4.0 * kEpsilon;

/// The inverse takes a plane point just beyond the image of a pole as that
/// pole, and a point clearly outside the image as NaN.  The image of a pole
/// is the circle rho = rho_pole about the apex; a projected pole misses it
/// for two reasons, each given its own term of the reach (metres):
///
///  * The inverse column's semi-minor axis.  For IAG 1975 it is 0.2882 m
///    shorter than the forward's, which moves every radius by up to a
///    relative 8.5e-8 (measured over every cone with parallels on a
///    half-degree grid and origins every 7.5 degrees, both poles at
///    15-degree steps of longitude).  kPoleColumnSlack covers that with a
///    factor of 3.5, relative to rho_pole + |rho0|: about 1 m for cones of
///    ordinary size.
///  * Rounding of a radius whose radicand C - n q cancels to nearly zero, as
///    at a pole the cone makes a point, or at an origin on such a pole: the
///    radius is then the square root of a rounding error, a sqrt(delta) / |n|
///    with delta up to kPoleRoundingUlps ulps of |C| + |n| qp, up to a few
///    metres (32 ulps: each of C, n q and their difference carries a few).
///
/// Anything farther out is outside the image: NaN.
inline constexpr double kPoleColumnSlack = 3e-7;
inline constexpr double kPoleRoundingUlps = 32.0;

}  // namespace albers
