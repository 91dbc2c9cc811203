// The options that define the projection.  New ways of defining it (other
// parameter sets, other ellipsoids) go here: add them to DefinitionArgs,
// declare them in AddDefinitionOptions and turn them into a Definition in
// MakeDefinition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "coordinates.h"
#include "transform.h"

namespace CLI {
class App;
}

namespace albers::cli {

/// The definition options as written: angles are text, read with the same
/// parser as the data (degrees or degrees-minutes-seconds) and checked.
struct DefinitionArgs {
  std::optional<std::string> lat0, lon0, lat1, lat2;
  std::optional<std::string> ellipsoid;  // a table name or selector, or a PROJ ellipsoid
                                         // or datum name
  std::optional<double> a, rf;           // an ellipsoid by its axis and flattening
  std::optional<double> x0, y0;          // false origin, metres
  std::optional<std::string> units;      // a PROJ unit name or metres per unit
  std::optional<std::string> proj;       // a whole PROJ definition instead
  std::optional<std::string> crs;        // a code, WKT, PROJJSON, PROJ string or file instead
  bool inverse = false;
  bool exact = false;
};

void AddDefinitionOptions(CLI::App& app, DefinitionArgs& a);

/// MakeDefinition: the checked definition; throws CLI::ValidationError
/// naming the option for an empty, unreadable, non-finite or out-of-range
/// value (latitudes within +-90, the central meridian within +-540), an
/// unknown ellipsoid or unit, a missing --lat0, --lon0 or --lat1, two ways
/// of giving the ellipsoid, or --proj together with the separate options
/// (or a --proj string that parse_proj_string rejects, or whose +lat_0,
/// +lon_0, +lat_1 or +lat_2 is outside the same ranges).  Notes of --proj
/// (an ignored datum shift) go to standard error once.
Definition MakeDefinition(const DefinitionArgs& a);

/// RefuseSeparateOptions: throws CLI::ValidationError naming `option` (a
/// whole definition, --proj or --crs) when another way of giving the
/// definition is given with it.
void RefuseSeparateOptions(const std::string& option, const DefinitionArgs& a);

/// WholeDefinition: a whole definition read from `option` with the checks
/// of the separate options (the central meridian within +-540; an
/// ellipsoid named), its notes written to standard error once.
Definition WholeDefinition(const std::string& option, const albers::Definition& d,
                           const std::vector<std::string>& notes, bool ellipsoid_named,
                           const DefinitionArgs& a);

/// The ellipsoid that --ellipsoid, or --a and --rf, name: a row of the
/// module's table (both its columns) or one ellipsoid for both directions,
/// with the options that name it again (`--ellipsoid wgs84`,
/// `--ellipsoid GRS80`, `--a 6378137 --rf 298.257222101`).
struct EllipsoidChoice {
  Axes forward;
  Axes inverse;
  std::optional<std::int32_t> selector;  ///< set for a table row
  std::string options;
};

/// ChooseEllipsoid: krassovsky, iag1975, wgs84
/// or a numeric selector; a PROJ ellipsoid or datum name; or --a alone (a
/// sphere) or with --rf.  Throws CLI::ValidationError for no ellipsoid at
/// all (the command has no default one), an unknown name,
/// --rf without --a, --a together with --ellipsoid, or an axis or
/// flattening out of range.
EllipsoidChoice ChooseEllipsoid(const std::optional<std::string>& name,
                                const std::optional<double>& a, const std::optional<double>& rf);

/// The bodies the command serves, by the range the inverse is measured
/// on: semi-major axes from kSmallestAxis to kLargestAxis metres (the
/// formulas scale with the axis; Itokawa's 173 m to the Sun's 6.957e8 m)
/// and flattenings up to kLargestFlattening (Saturn's is 0.098).  Against
/// PROJ's forward on 100 random cones a flattening, latitudes to 89
/// degrees: the series inverse within 5.6e-8 degrees at the Earth's
/// flattening, 1.1e-6 at 0.01, 2e-3 at Jupiter's 0.065 and 0.011 at 0.1;
/// --exact within 1.5e-7 at every flattening of the range.  Plane units
/// from kSmallestUnit to kLargestUnit metres.
inline constexpr double kSmallestAxis = 100.0;
inline constexpr double kLargestAxis = 1e9;
inline constexpr double kLargestFlattening = 0.1;
inline constexpr double kSmallestUnit = 1e-6;
inline constexpr double kLargestUnit = 1e7;

/// CheckBody, CheckUnit: throw CLI::ValidationError naming `option` for
/// axes or a unit outside that range.
void CheckBody(const std::string& option, const Axes& axes);
void CheckUnit(const std::string& option, double to_meter);

/// DefinitionAngle: one angle option, degrees or DMS, finite and within the
/// range a map means (RangeError); throws CLI::ValidationError naming it.
double DefinitionAngle(const std::string& option, const std::string& text, Axis axis);

}  // namespace albers::cli
