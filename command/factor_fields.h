// The --factors fields of an output line: the scale along the meridian h,
// along the parallel k and the meridian convergence gamma (degrees).
#pragma once

#include <string>
#include <string_view>

#include "transform.h"

namespace albers::cli {

/// AppendFactors: `separator` h `separator` k `separator` gamma at the
/// geodetic point of one mapping (the input forward, the result inverse),
/// each number as AppendNumber writes it; "nan" three times when the result
/// is not finite (a bad line keeps its column count).
void AppendFactors(std::string& out, const Transform& t, Pair in, Pair result,
                   std::string_view separator, int precision);

}  // namespace albers::cli
