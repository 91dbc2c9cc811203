// Definitions as GIS users write them: PROJ strings for the Albers
// equal-area conic, and PROJ's catalogues of ellipsoids, datums and linear
// units by name.  Everything here produces an albers::Definition; the
// mathematics lives in projection/.
#pragma once

#include "../projection/requires_cxx20.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../projection/definition.h"

namespace albers {

/// find_ellipsoid: the ellipsoid of PROJ's name for it (+ellps=NAME), with
/// PROJ's defining values: GRS80, WGS84, clrk66, intl, aust_SA, krass,
/// bessel, airy, clrk80 and the rest of PROJ's list (`proj -le`), and
/// "sphere" (R = 6370997 m).  Names are case-sensitive, as in PROJ.
///   units    metres
///   special  an unknown name gives nothing
std::optional<Axes> find_ellipsoid(std::string_view name);

/// find_datum_ellipsoid: the ellipsoid of a datum name of PROJ (+datum=NAME):
/// WGS84, NAD83 (GRS80), NAD27 (clrk66) and the others PROJ knows by name.
/// Only the ellipsoid is taken; the datum shift is not a projection.
std::optional<Axes> find_datum_ellipsoid(std::string_view name);

/// find_unit: metres per unit of PROJ's name for a linear unit (+units=NAME):
/// m, km, ft, us-ft, and the rest of PROJ's list (`proj -lu`).
std::optional<double> find_unit(std::string_view name);

/// The result of parse_proj_string: the definition, and notes on keys that
/// were accepted but change nothing (a datum shift, a grid).
struct ParsedDefinition {
  Definition definition;
  std::vector<std::string> notes;
  /// The string names its ellipsoid (+ellps, +datum, +R or +a); when
  /// false the definition is on PROJ's default, GRS80.
  bool ellipsoid_named = false;
};

/// parse_proj_string: the definition of a PROJ string for the Albers
/// equal-area conic, as PROJ's tools print one ("+proj=aea +lat_0=23
/// +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 +units=m
/// +no_defs +type=crs").
///   keys     proj=aea (required); lat_0, lon_0, lat_1 (required), lat_2
///            (0 when missing, as in PROJ: a string without it is no
///            tangent cone), degrees; x_0, y_0, metres whatever the unit;
///            the ellipsoid as one of ellps=NAME, datum=NAME, R=radius, or
///            a=axis with at most one of b, rf, f (a alone is a sphere),
///            GRS80 when none is given; units=NAME or to_meter=factor.
///            no_defs, wktext and type=crs are accepted and mean nothing;
///            towgs84 and nadgrids are accepted and ignored with a note
///            (none for towgs84 with every value zero, which shifts nothing).
///            The leading '+' is optional; tokens are separated by blanks.
///   errors   std::invalid_argument, with a message naming the token, for
///            any other key, another projection (named by its method when
///            PROJ's common ones), a key given twice, two ways of giving the
///            ellipsoid or the unit, a missing lat_1, a value that is not a
///            finite decimal number, a latitude beyond a pole, an unknown
///            name, or a definition whose problem() is not empty
ParsedDefinition parse_proj_string(std::string_view text);

}  // namespace albers
