// The values the C++ interface takes and returns: points in the plane and
// on the ellipsoid, and the local distortion of the map.
#pragma once

#include "requires_cxx20.h"

namespace albers {

/// Plane coordinates: x is the easting, y the northing.  From a Projection,
/// in the definition's unit from its false origin; from the kernel, metres
/// from the projection origin.
struct PlanePoint {
  double x;
  double y;
};

/// Geodetic coordinates, degrees.
struct GeoPoint {
  double lat;
  double lon;
};

/// Local distortion of the map at one point (see Projection::factors).
struct Factors {
  double h;      ///< scale along the meridian
  double k;      ///< scale along the parallel; h * k == 1 up to rounding
  double gamma;  ///< meridian convergence, degrees: grid north clockwise from true north
};

}  // namespace albers
