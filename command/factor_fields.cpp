/*
 * Appends the scale factors and convergence of one mapped point to an output line as three
 * separated fields.
 */
#include "factor_fields.h"

#include <cmath>
#include <limits>

#include "coordinates.h"

namespace albers::cli {

void AppendFactors(std::string& out, const Transform& t, Pair in, Pair result,
                   std::string_view separator, int precision) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // One non-finite coordinate is enough: FactorsAt is then not called and NaN fills all three
  // fields.
  const bool sound = std::isfinite(result.first) && std::isfinite(result.second);
  const Factors f = sound ? t.FactorsAt(in, result) : Factors{kNaN, kNaN, kNaN};
  for (const double v : {f.h, f.k, f.gamma}) {
    out.append(separator);
    AppendNumber(out, v, precision);
  }
}

}  // namespace albers::cli
