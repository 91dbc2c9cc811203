// Helpers shared by the tests: the module's C entry points wrapped as
// value-returning functions, a projection definition as a value, and ulp
// distances.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "alb.h"
#include "projection/kernel/angles.h"

namespace albers::test {

/// The module's ten-decimal pi exceeds the true one by a relative 3.3e-12.
/// Giving a reference implementation the degrees times this ratio gives it
/// the angles the module really uses, so that only rounding is left.
inline constexpr double kTruePi = 3.14159265358979323846;
inline constexpr double kPiRatio = kPi / kTruePi;

/// One projection definition, as a host passes it to ALB and ALBinv.
struct Definition {
  double lat0, lon0, lat1, lat2;
  int ellipsoid;
};

inline std::ostream& operator<<(std::ostream& os, const Definition& d) {
  return os << "{lat0 " << d.lat0 << ", lon0 " << d.lon0 << ", lat1 " << d.lat1 << ", lat2 "
            << d.lat2 << ", ellipsoid " << d.ellipsoid << "}";
}

struct XY {
  double x, y;
};
struct LatLon {
  double lat, lon;
};

inline XY Forward(const Definition& d, double lat, double lon) {
  XY r{};
  ALB(lat, lon, &r.x, &r.y, d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  return r;
}

inline LatLon Inverse(const Definition& d, double x, double y) {
  LatLon r{};
  ALBinv(x, y, &r.lat, &r.lon, d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  return r;
}

/// Distance in units in the last place between two finite doubles.
inline std::uint64_t UlpDistance(double a, double b) {
  auto key = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t ka = key(a), kb = key(b);
  return ka > kb ? static_cast<std::uint64_t>(ka - kb) : static_cast<std::uint64_t>(kb - ka);
}

/// Longitude difference reduced to (-180, 180], degrees.
inline double LonDiff(double a, double b) { return std::remainder(a - b, 360.0); }

}  // namespace albers::test
