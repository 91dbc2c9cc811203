// Reference ellipsoids of the Albers module.
//
// The table holds axes only, in metres, exactly as the module publishes
// them (its hosts' results depend on every digit).  The IAG 1975 and WGS 84
// rows carry two semi-minor axes: the forward projection uses the full
// value, the inverse a shorter rounding of it (6356755 m for IAG 1975,
// three decimals for WGS 84).  Hosts depend on
// that pairing, so a point projected with selector 2 or 3 does not come back
// bit-exact: the inverse reads the plane on a marginally different ellipsoid.
#pragma once

#include "requires_cxx20.h"

#include <cstdint>

namespace albers {

/// Which column of the ellipsoid table a computation reads.
enum class Direction { Forward, Inverse };

/// Semi-axes of a reference ellipsoid, metres.
struct Axes {
  double a;  ///< semi-major axis
  double b;  ///< semi-minor axis
};

/// Ellipsoid selector values that name a row of their own.  Every other
/// value of the 32-bit selector, 0, 1, negative numbers and 4 and above
/// included, selects Krassovsky 1940.
inline constexpr std::int32_t kSelectorIag1975 = 2;
inline constexpr std::int32_t kSelectorWgs84 = 3;
inline constexpr std::int32_t kSelectorKrassovsky1940 = 1;  // any other value

/// select_ellipsoid: the axes of the row named by `ellipsoid` for `direction`.
///   units    metres
///   range    any 32-bit selector; 2 is IAG 1975, 3 is WGS 84, every other
///            value Krassovsky 1940
///   special  only selectors 2 and 3 differ between the two directions
///   accuracy exact: the values are the table's decimal literals rounded once
constexpr Axes select_ellipsoid(std::int32_t ellipsoid, Direction direction) {
  const bool inverse = direction == Direction::Inverse;
  switch (ellipsoid) {
    case kSelectorIag1975:
      return {6378140.0, inverse ? 6356755.0 : 6356755.2882};
    case kSelectorWgs84:
      return {6378137.0, inverse ? 6356752.314 : 6356752.3142};
    default:
      return {6378245.0, 6356863.0188};
  }
}

}  // namespace albers
