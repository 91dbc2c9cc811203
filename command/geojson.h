// albers geojson: GeoJSON (RFC 7946) documents and GeoJSON text sequences
// (RFC 8142) projected geometry by geometry, and what maps of the user's
// data need of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "gis/advisor.h"

namespace albers::cli {

/// RunGeojson: the subcommand, given its own arguments (argv[0] is
/// "geojson").  Exit status: 0 every feature projected; 1 some feature or
/// record was bad (reported on standard error; a bad feature is written
/// with a null geometry, a record that is no GeoJSON is left out), the
/// input could not be read or the map not written; 2 a usage error.
int RunGeojson(int argc, char** argv);

/// ReadGeometries: the geometries of a GeoJSON document or text sequence,
/// longitudes and latitudes as given, for a map or an extent.  Bad
/// geometries and records are left out, the first reason in `error`.
std::vector<Geometry> ReadGeometries(std::string_view text, std::string& error);

/// ExtentOf: the least region holding every position of the geometries
/// (longitude x, latitude y): its longitudes the widest gap between them
/// round the circle left out, unless an edge of a line or ring runs
/// through it; with every gap crossed (a ring round a pole), all
/// longitudes, -180 to 180.  West > east crosses the antimeridian.  At
/// least one position.
Region ExtentOf(const std::vector<Geometry>& data);

/// RegionFromFile: the extent of the data in a file (GeoJSON, or lines
/// whose first two fields are latitude and longitude, '#' lines and a
/// header line skipped), with its geometries (points for a coordinate
/// file) in `data`.  Throws CLI::ValidationError("--from", why) for a file
/// that cannot be read, a bad line or geometry, or no position at all.
Region RegionFromFile(const std::string& path, std::vector<Geometry>& data);

/// IsGeoJsonText: whether a text is GeoJSON (its first character, after a
/// byte-order mark and blanks, opens an object or a text sequence's record)
/// rather than lines of coordinates.
bool IsGeoJsonText(std::string_view text);

}  // namespace albers::cli
