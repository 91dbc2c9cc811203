// Coordinate reference systems as GIS users hold them: authority codes
// (EPSG:5070, ESRI:102003, IAU_2015:49986), WKT1 (OGC or ESRI, a
// shapefile's .prj), WKT2 (2015 or 2019), PROJJSON, PROJ strings, or a file
// holding one, read into an albers::Definition; and a Definition written
// back in those forms.  PROJ's C API and its database read and write the
// texts (a build with ALBERS_WITH_PROJ); the numbers of a projection never
// pass through PROJ.  A build without PROJ reads and writes PROJ strings
// alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../projection/definition.h"

namespace albers {

/// Whether this build reads and writes through PROJ (codes, WKT, PROJJSON)
/// or knows PROJ strings alone.
bool crs_reader_has_proj();

/// The forms of definition this build reads, as one phrase for --help and
/// --version ("authority codes, WKT1, WKT2, PROJJSON, PROJ strings" or
/// "PROJ strings only").
std::string crs_forms_read();

/// What read_crs found.
struct CrsDefinition {
  Definition definition;
  std::string name;      ///< the system's name ("NAD83 / Conus Albers"), "" when it has none
  std::string projjson;  ///< the Albers system as PROJ holds it, names and identifiers
                         ///< kept; "" when PROJ did not read it
  std::vector<std::string> notes;  ///< what was read but changes no coordinate
  /// The definition names its ellipsoid: false only for a PROJ string
  /// without +ellps, +datum, +R or +a, which PROJ reads on GRS80.
  bool ellipsoid_named = true;
};

/// read_crs: the Albers definition of a coordinate reference system.
///   input    an authority code known to PROJ's database; WKT1 (OGC, GDAL
///            or ESRI), WKT2 2015 or 2019, PROJJSON; a PROJ string (read by
///            parse_proj_string, and by PROJ where that refuses a key); or the
///            name of a regular file holding one of these (surrounding
///            blanks and a UTF-8 byte-order mark are ignored)
///   reads    a projected CRS whose conversion is Albers Equal Area (EPSG
///            method 9822); of a compound CRS its horizontal part, of a
///            bound CRS its source (a datum shift is no projection: noted).
///            Any ellipsoid or sphere; the parameters in their own angular
///            and linear units (WKT1: the geographic CRS's angular unit),
///            converted to degrees and metres; the prime meridian's
///            longitude added to the central meridian, so that lon0 is east
///            of Greenwich; the plane's linear unit as to_meter.  The axes'
///            order and direction are not taken: the plane is easting and
///            northing, as PROJ's aea and the system's PROJ string give it
///            (a westing or southing axis is noted).
///   errors   std::invalid_argument naming the input and what it is: a
///            method other than Albers ("EPSG:3857 is Popular Visualisation
///            Pseudo Mercator, not an Albers system"), a geographic,
///            vertical or other non-projected CRS, a compound CRS whose
///            horizontal part is not Albers, a code not in the database, a
///            text that does not parse (with PROJ's message), a latitude
///            beyond a pole or a value that is not finite, a definition
///            whose problem() is not empty, a file that holds no
///            definition; without PROJ, any form but a PROJ string.
CrsDefinition read_crs(std::string_view spec);

/// The forms write_crs writes.
enum class CrsFormat {
  kProj,      ///< a PROJ string, +type=crs
  kWkt2,      ///< WKT2 2019, as PROJ writes it (several lines)
  kEsri,      ///< ESRI WKT, one line: what a shapefile's .prj holds
  kProjjson,  ///< PROJJSON
};

/// parse_crs_format: "proj", "wkt2", "esri" or "projjson"; nothing otherwise.
std::optional<CrsFormat> parse_crs_format(std::string_view name);

/// proj_string_of: the PROJ string of a definition, its numbers in the
/// shortest form that reads back to the same binary64 value: "+proj=aea
/// +lat_0=.. +lon_0=.. +lat_1=.. +lat_2=.. +x_0=.. +y_0=.. ELLIPSOID UNIT
/// +no_defs +type=crs".  The ellipsoid is +datum= or +ellps= when
/// `ellipsoid_name` is a PROJ datum or ellipsoid name whose axes are the
/// definition's forward axes, else +R= for a sphere, +a= +b= otherwise;
/// the unit is +units=m, ft or us-ft when to_meter is exactly one of those,
/// +to_meter= otherwise.  parse_proj_string reads it back to the same
/// forward definition.
std::string proj_string_of(const Definition& d, std::string_view ellipsoid_name = {});

/// write_crs: a definition in one of the forms, from proj_string_of through
/// PROJ (a datum that is not named is PROJ's "unknown" one).  PROJ reads
/// every form back to a system whose forward agrees with the definition's
/// (measured: within 1 mm over the Albers systems of PROJ's database).
///   errors   std::invalid_argument when PROJ cannot write the form, and,
///            without PROJ, for every form but kProj
std::string write_crs(const Definition& d, CrsFormat format, std::string_view ellipsoid_name = {});

/// write_crs: what read_crs read, in one of the forms: the system as PROJ
/// holds it where PROJ read it (its names, datum and identifiers kept),
/// else from its definition.
std::string write_crs(const CrsDefinition& c, CrsFormat format);

}  // namespace albers
