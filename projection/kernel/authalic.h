// The eccentricity term of the authalic q, on every ellipsoid and the sphere.
//
// Snyder, Map Projections: A Working Manual (1987), eq. (3-12), p. 16:
//   q = (1 - e2) [ s / (1 - e2 s^2) - (1 / 2e) ln((1 - e s) / (1 + e s)) ],
// where the logarithmic term is -(2 / e) atanh(e s) / 2 = -atanh(e s) / e.
// On the sphere (e = 0) the term is s and q = 2 s, Snyder eq. (14-1) with
// the spherical radius; near it the logarithmic form loses every digit to
// the division by e, and the series
//   atanh(z) / z = 1 + z^2/3 + z^4/5 + ...,  z = e s,
// takes its place.
#pragma once

#include <cmath>

#include "../math/elementary.h"
#include "tolerances.h"

// Vector values (elementary::Vec4) never cross a call here: see elementary.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace albers {

/// AtanhRatioSeries: atanh(e s) / e by the series above, seven terms.
///   units    dimensionless, the sign of s
///   range    |s| <= 1 and 0 <= e < kSeriesEccentricity, where (e s)^2 is
///            below 0.0025 and the first omitted term, z^14 / 15, is below
///            4e-20 relative
///   special  e == 0 gives s exactly
///   accuracy within an ulp or two of s (Horner's rule on terms below
///            0.0009 of the leading 1)
inline double AtanhRatioSeries(double s, double e) {
  const double z2 = (e * s) * (e * s);
  const double p =
      1.0 +
      z2 * (1.0 / 3.0 +
            z2 * (1.0 / 5.0 +
                  z2 * (1.0 / 7.0 + z2 * (1.0 / 9.0 + z2 * (1.0 / 11.0 + z2 * (1.0 / 13.0))))));
  return s * p;
}

/// AtanhLogArgument / AtanhRatioFromLog: the logarithmic form of AtanhRatio
/// in its two steps, for one value (T = double) or lane by lane
/// (T = elementary::Vec4): the argument (1 - e s) / (1 + e s) of the
/// logarithm, and the term from its logarithm.  With s = 1 the argument is
/// that of the pole, (1 - e) / (1 + e), bit for bit.
template <class T>
[[gnu::always_inline]] inline T AtanhLogArgument(T s, double e) {
  return (1.0 - e * s) / (1.0 + e * s);
}
template <class T>
[[gnu::always_inline]] inline T AtanhRatioFromLog(T log, double e) {
  return -(log * (1.0 / (2.0 * e)));
}

/// AtanhRatio: -(1 / 2e) ln((1 - e s) / (1 + e s)) = atanh(e s) / e, the
/// eccentricity term of AuthalicQ.
///   units    dimensionless, the sign of s
///   range    |s| <= 1, 0 <= e < 1
///   special  e == 0 gives s; below kSeriesEccentricity the series form,
///            above it the logarithmic form, whose bits the table's
///            ellipsoids keep for compatibility of results
///   accuracy a few ulps of the term on either side of the switch
/// Math is the policy of the logarithm (elementary.h).  The InRange policy
/// skips the test: its caller has checked that e takes the logarithmic form
/// and that the logarithm's argument is in its fast range.
template <class Math = elementary::Checked>
[[gnu::always_inline]] inline double AtanhRatio(double s, double e) {
  if constexpr (Math::kTestsRanges) {
    if (e < kSeriesEccentricity) return AtanhRatioSeries(s, e);
  }
  return AtanhRatioFromLog(Math::Log(AtanhLogArgument(s, e)), e);
}

/// AuthalicPoleQFromLog: qp of the logarithmic form from the logarithm of
/// (1 - e) / (1 + e).
inline double AuthalicPoleQFromLog(double e2, double e, double log) {
  return 1.0 - ((1.0 - e2) / (2.0 * e)) * log;
}

/// AuthalicPoleQ: qp, the authalic q at the pole, Snyder eq. (3-12) with
/// phi = 90 degrees: 1 - ((1 - e2) / 2e) ln((1 - e) / (1 + e)).
///   units    dimensionless; between 2 (the sphere) and 1 (e -> 1)
///   range    0 <= e < 1, e2 = e^2
///   special  e == 0 gives 2 exactly; below kSeriesEccentricity the series
///            form 1 + (1 - e2) atanh(e) / e
///   accuracy a few ulps
inline double AuthalicPoleQ(double e2, double e) {
  if (e < kSeriesEccentricity) return 1.0 + (1.0 - e2) * AtanhRatioSeries(1.0, e);
  return AuthalicPoleQFromLog(e2, e, Log(AtanhLogArgument(1.0, e)));
}

}  // namespace albers

#pragma GCC diagnostic pop
