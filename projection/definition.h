// A projection definition of the C++ interface: any ellipsoid or sphere, a
// false origin and a linear unit, beside the module's three table
// selectors.
//
// The plane coordinates of a definition are those of PROJ's aea: the
// projection's own easting and northing in metres (Snyder, Map
// Projections: A Working Manual, 1987, eqs. 14-1, 14-2), plus the false
// easting x0 and northing y0 (metres), then divided by the unit's length in
// metres:  X = (x + x0) / to_meter,  Y = (y + y0) / to_meter.
#pragma once

#include "requires_cxx20.h"

#include <cstdint>
#include <optional>
#include <string>

#include "ellipsoid.h"

namespace albers {

/// Metres per unit of the common linear units: the international foot
/// (exactly 0.3048 m) and the US survey foot (exactly 1200/3937 m).
inline constexpr double kMetre = 1.0;
inline constexpr double kInternationalFoot = 0.3048;
inline constexpr double kUsSurveyFoot = 1200.0 / 3937.0;

/// axes_from_inverse_flattening: the axes of the ellipsoid of semi-major axis
/// a and inverse flattening rf, b = a - a / rf.
///   units    metres
///   range    a > 0, rf > 1; an infinite rf gives the sphere b = a
constexpr Axes axes_from_inverse_flattening(double a, double rf) { return {a, a - a / rf}; }

/// One Albers equal-area conic projection, as a GIS defines it.
///
/// The ellipsoid is given by its axes; a sphere of radius R is {R, R}
/// (eccentricity 0, which the computations take without dividing by it).
/// A definition made by from_selector carries the module's table row, whose
/// forward and inverse semi-minor axes differ for selectors 2 and 3; every
/// other definition has one ellipsoid for both directions.
struct Definition {
  double lat0 = 0;      ///< latitude of origin, degrees
  double lon0 = 0;      ///< central meridian, degrees
  double lat1 = 0;      ///< first standard parallel, degrees
  double lat2 = 0;      ///< second standard parallel, degrees (= lat1: a tangent cone)
  Axes forward_axes{};  ///< ellipsoid the forward direction projects on, metres
  Axes inverse_axes{};  ///< ellipsoid the inverse reads the plane on, metres
  double x0 = 0;        ///< false easting, metres
  double y0 = 0;        ///< false northing, metres
  double to_meter = 1;  ///< metres per plane unit (kMetre, kUsSurveyFoot, ...)

  /// The module's own definition: table row `ellipsoid` (select_ellipsoid),
  /// both columns, no false origin, metres.  A Projection made from it gives
  /// the bits of ALB and ALBinv.
  static Definition from_selector(double lat0, double lon0, double lat1, double lat2,
                                 std::int32_t ellipsoid);

  /// A definition on one ellipsoid for both directions, no false origin,
  /// metres; set x0, y0 and to_meter afterwards as needed.
  static Definition on_ellipsoid(double lat0, double lon0, double lat1, double lat2,
                                Axes ellipsoid);

  /// Whether the plane coordinates are the projection's own metres from
  /// the origin (x0 == y0 == 0 and to_meter == 1).
  bool plain_plane() const { return x0 == 0 && y0 == 0 && to_meter == 1; }

  /// The first reason the definition has no sound ellipsoid or plane frame,
  /// or nothing: the axes must satisfy 0 < b <= a < infinity, x0 and y0
  /// must be finite and to_meter finite and positive.  The cone itself is
  /// not checked here: a degenerate cone gives NaN points, as ALB does.
  std::optional<std::string> problem() const;
};

}  // namespace albers
