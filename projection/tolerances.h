// Tolerances of the Albers computations, each derived from the binary64
// machine epsilon and named once, with the reason for its size.
#pragma once

#include <limits>

namespace albers {

inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

/// A cone-constant numerator m1^2 - m2^2 at or below this fraction of
/// m1^2 + m2^2 is indistinguishable from zero.  Each m^2 comes from a cosine,
/// a square root, a division and a square, at most about 4 ulps in all, so
/// two values equal in exact arithmetic differ by up to 8 ulps of their sum;
/// 16 eps leaves a factor of two, and still treats as sound every cone whose
/// parallels differ in m^2 by more than 4e-15 relative.
inline constexpr double kConeNumeratorSlack = 16.0 * kEpsilon;

}  // namespace albers
