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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ellipsoid.h"

namespace albers {

/// Metres per unit of the common linear units: the international foot
/// (exactly 0.3048 m) and the US survey foot (exactly 1200/3937 m).
inline constexpr double kMetre = 1.0;
inline constexpr double kInternationalFoot = 0.3048;
inline constexpr double kUsSurveyFoot = 1200.0 / 3937.0;

/// AxesFromInverseFlattening: the axes of the ellipsoid of semi-major axis
/// a and inverse flattening rf, b = a - a / rf.
///   units    metres
///   range    a > 0, rf > 1; an infinite rf gives the sphere b = a
constexpr Axes AxesFromInverseFlattening(double a, double rf) { return {a, a - a / rf}; }

/// One Albers equal-area conic projection, as a GIS defines it.
///
/// The ellipsoid is given by its axes; a sphere of radius R is {R, R}
/// (eccentricity 0, which the computations take without dividing by it).
/// A definition made by FromSelector carries the module's table row, whose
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

  /// The module's own definition: table row `ellipsoid` (SelectEllipsoid),
  /// both columns, no false origin, metres.  A Projection made from it gives
  /// the bits of ALB and ALBinv.
  static Definition FromSelector(double lat0, double lon0, double lat1, double lat2,
                                 std::int32_t ellipsoid);

  /// A definition on one ellipsoid for both directions, no false origin,
  /// metres; set x0, y0 and to_meter afterwards as needed.
  static Definition OnEllipsoid(double lat0, double lon0, double lat1, double lat2,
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

/// FindEllipsoid: the ellipsoid of PROJ's name for it (+ellps=NAME), with
/// PROJ's defining values: GRS80, WGS84, clrk66, intl, aust_SA, krass,
/// bessel, airy, clrk80 and the rest of PROJ's list (`proj -le`), and
/// "sphere" (R = 6370997 m).  Names are case-sensitive, as in PROJ.
///   units    metres
///   special  an unknown name gives nothing
std::optional<Axes> FindEllipsoid(std::string_view name);

/// FindDatumEllipsoid: the ellipsoid of a datum name of PROJ (+datum=NAME):
/// WGS84, NAD83 (GRS80), NAD27 (clrk66) and the others PROJ knows by name.
/// Only the ellipsoid is taken; the datum shift is not a projection.
std::optional<Axes> FindDatumEllipsoid(std::string_view name);

/// FindUnit: metres per unit of PROJ's name for a linear unit (+units=NAME):
/// m, km, ft, us-ft, and the rest of PROJ's list (`proj -lu`).
std::optional<double> FindUnit(std::string_view name);

/// The result of ParseProjString: the definition, and notes on keys that
/// were accepted but change nothing (a datum shift, a grid).
struct ParsedDefinition {
  Definition definition;
  std::vector<std::string> notes;
};

/// ParseProjString: the definition of a PROJ string for the Albers
/// equal-area conic, as PROJ's tools print one ("+proj=aea +lat_0=23
/// +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 +units=m
/// +no_defs +type=crs").
///   keys     proj=aea (required); lat_0, lon_0, lat_1 (required), lat_2
///            (default lat_1), degrees; x_0, y_0, metres whatever the unit;
///            the ellipsoid as one of ellps=NAME, datum=NAME, R=radius, or
///            a=axis with at most one of b, rf, f (a alone is a sphere),
///            GRS80 when none is given; units=NAME or to_meter=factor.
///            no_defs, wktext and type=crs are accepted and mean nothing;
///            towgs84 and nadgrids are accepted and ignored with a note.
///            The leading '+' is optional; tokens are separated by blanks.
///   errors   std::invalid_argument, with a message naming the token, for
///            any other key, a key given twice, two ways of giving the
///            ellipsoid or the unit, a missing lat_1, a value that is not a
///            finite decimal number, a latitude beyond a pole, an unknown
///            name, or a definition whose problem() is not empty
ParsedDefinition ParseProjString(std::string_view text);

}  // namespace albers
