// Angle units of the Albers module.
//
// The module has always converted with a ten-decimal value of pi,
// 3.1415926536, which exceeds the true value by about 1.03e-11.  The same
// constant serves every degree/radian conversion and every longitude wrap,
// so a degree value goes to radians and back to itself up to rounding.  The
// conversions round: 180 degrees converts to one ulp above kPi, and kPi
// back to one ulp above 180.  Against a library
// that uses the true pi the difference is a relative 3.3e-12 in every angle,
// about 0.02 mm on an Earth radius.
#pragma once

#include <type_traits>

namespace albers {

inline constexpr double kPi = 3.1415926536;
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
