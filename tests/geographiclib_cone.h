// GeographicLib's AlbersEqualArea as a reference for the scale factors and
// the convergence, given the angles the module really uses.
#pragma once

#include <GeographicLib/AlbersEqualArea.hpp>

#include <algorithm>

#include "projection/albers.h"
#include "support.h"

namespace albers::test {

struct ReferenceFactors {
  double k;      ///< scale along the parallel
  double gamma;  ///< meridian convergence, degrees of the module's pi
};

/// One cone of GeographicLib, on given axes or on the forward axes of a
/// selector, by its two standard parallels (degrees of the module's pi).  GeographicLib 2.1.2
/// (Debian 12) returns, for a cone with both parallels south, the scale of
/// the latitude's mirror image; the projection is symmetric about the
/// equator (k(phi; phi1, phi2) = k(-phi; -phi1, -phi2), gamma changing
/// sign), so a southern cone is asked of it as its northern mirror.
/// GeographicLib takes no latitude beyond +-90 and has no scale at a pole
/// itself: a pole is asked a nanodegree away, where the scale is its limit.
class GeographicLibCone {
 public:
  GeographicLibCone(double lat1, double lat2, Axes axes)
      : sign_(lat1 + lat2 < 0.0 ? -1.0 : 1.0), cone_(Make(sign_ * lat1, sign_ * lat2, axes)) {}
  GeographicLibCone(double lat1, double lat2, std::int32_t ellipsoid)
      : GeographicLibCone(lat1, lat2, select_ellipsoid(ellipsoid, Direction::Forward)) {}

  ReferenceFactors at(double lat, double dlon) const {
    double x, y, gamma, k;
    constexpr double kPoleGap = 1e-9;
    cone_.Forward(0.0, std::clamp(sign_ * lat, -90.0 + kPoleGap, 90.0 - kPoleGap) * kPiRatio,
                  dlon * kPiRatio, x, y, gamma, k);
    return {k, sign_ * gamma / kPiRatio};
  }

 private:
  static GeographicLib::AlbersEqualArea Make(double lat1, double lat2, Axes ax) {
    return {ax.a, (ax.a - ax.b) / ax.a, std::clamp(lat1 * kPiRatio, -90.0, 90.0),
            std::clamp(lat2 * kPiRatio, -90.0, 90.0), 1.0};
  }
  double sign_;
  GeographicLib::AlbersEqualArea cone_;
};

}  // namespace albers::test
