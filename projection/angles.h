// The value of pi of the Albers module.
#pragma once

#include "requires_cxx20.h"

namespace albers {

/// kPi: the ten-decimal value of pi, 3.1415926536, with which the library
/// converts every angle between degrees and radians and reduces every
/// longitude difference by a turn, in the C module and the C++ interface
/// alike.  It exceeds the true pi by about 1.03e-11, a relative 3.3e-12:
/// against a library that uses the true pi every angle differs by that
/// fraction, about 0.02 mm on an Earth radius.  It is kept because the
/// module's hosts rely on its results to the last bit.  One constant
/// serves every conversion, so a degree value goes to radians and back to
/// itself up to rounding; the conversions round: 180 degrees converts to
/// one ulp above kPi, and kPi back to one ulp above 180.
inline constexpr double kPi = 3.1415926536;

}  // namespace albers
