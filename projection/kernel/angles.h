// Angle conversions and longitude wraps of the kernel, all on kPi, the
// ten-decimal pi of angles.h.
#pragma once

#include <type_traits>

#include "../angles.h"

namespace albers {

inline constexpr double kTwoPi = 6.2831853072;  // exactly 2 * kPi in binary64
inline constexpr double kMinusPi = -3.1415926536;
static_assert(kTwoPi == 2.0 * kPi && kMinusPi == -kPi);

/// DegToRad: (kPi * d) / 180, the multiplication first.
///   units    degrees in, radians out
///   range    any binary64; NaN and infinities propagate
///   accuracy two correctly rounded operations; DegToRad(180) is one ulp
///            above kPi
/// T is double, or a vector type converted lane by lane (DegToRad<Vec4>).
// (Vector values never cross a call: the vector form is always inlined.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <class T = double>
[[gnu::always_inline]] constexpr T DegToRad(std::type_identity_t<T> d) {
  return (kPi * d) / 180.0;
}
#pragma GCC diagnostic pop

/// RadToDeg: (r * 180) / kPi, the multiplication first.
///   units    radians in, degrees out
///   range    any binary64; NaN and infinities propagate
///   accuracy two correctly rounded operations; RadToDeg(kPi) is one ulp
///            above 180
constexpr double RadToDeg(double r) { return (r * 180.0) / kPi; }

}  // namespace albers
