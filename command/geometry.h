// Geometries of the albers command: the GeoJSON geometry model, and what is
// done to a geometry as a whole -- checking it, densifying its edges along
// geodesics, cutting it at the map's edge (the meridian opposite the
// central one), projecting its positions and measuring its area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "projection/albers.h"

namespace albers::cli {

/// One position: longitude and latitude in degrees (x, y) or easting and
/// northing in the definition's unit, and up to two further numbers (the
/// height, a measure) carried along unchanged.
struct Position {
  double x;
  double y;
  double extra[2];
  std::uint8_t count;  ///< numbers the position holds, 2 to 4
};

using Line = std::vector<Position>;

enum class Kind {
  Point,
  MultiPoint,
  LineString,
  MultiLineString,
  Polygon,
  MultiPolygon,
  GeometryCollection
};

/// A geometry.  `parts` holds the coordinates at a uniform depth:
///   Point            {{ {p} }}            MultiPoint, LineString  {{ line }}
///   MultiLineString  {{ line, line }}     Polygon  {{ exterior, hole... }}
///   MultiPolygon     { polygon, polygon }
/// `members` the geometries of a collection.  `foreign` holds the members
/// other than type, coordinates, geometries and bbox as JSON text, each
/// written ,"name":value; `bbox` whether the object had a bbox.
struct Geometry {
  Kind kind = Kind::Point;
  std::vector<std::vector<Line>> parts;
  std::vector<Geometry> members;
  std::string foreign;
  bool bbox = false;
};

/// The GeoJSON type name of a kind, and the kind of a name.
const char* KindName(Kind k);
std::optional<Kind> KindOf(std::string_view name);

/// How deep geometry collections may nest (a collection directly in a
/// feature is depth 1).  Deeper nesting makes the feature a bad one: the
/// bound keeps the recursion of reading and writing small.
inline constexpr int kMaxCollectionDepth = 16;

/// Longitude step of the points placed along a pole where a cut ring is
/// closed across it.  The pole is an arc of the cone (a point only when a
/// standard parallel is the pole); its chords draw it, and the area adds
/// the circular segments between them and the arc, so that it is the
/// area of the region the arc bounds.
inline constexpr double kPoleStepDegrees = 0.5;

/// What is done to each geometry.
struct GeometryJob {
  bool inverse = false;  ///< plane to longitude and latitude
  bool exact = false;    ///< the inverse latitude by Newton's method
  double densify_m = 0;  ///< > 0: no geodesic edge longer than this, metres
  bool area = false;     ///< measure the area
};

/// GeometryProjector: the work on whole geometries in one definition.
/// Immutable after construction.
class GeometryProjector {
 public:
  /// Throws std::invalid_argument when the definition has no sound
  /// ellipsoid (Definition::problem).
  GeometryProjector(const albers::Definition& d, const GeometryJob& job);

  /// Apply: checks `g`, then (forward) densifies, cuts at the map's edge
  /// and projects it, or (inverse) unprojects and densifies it, in place.
  /// Returns why the geometry is bad ("" when good; `g` is then undefined).
  /// With job.area, `area_m2` receives the area of its polygons in square
  /// metres (holes subtract, orientation does not count; 0 for points and
  /// lines), measured in the plane, where it is the area on the ellipsoid
  /// that the projected outline encloses.
  std::string Apply(Geometry& g, double& area_m2) const;

  const albers::Projection& projection() const { return projection_; }
  const GeometryJob& job() const { return job_; }

 private:
  std::string Prepare(Geometry& g, int depth) const;
  std::string Finish(Geometry& g, double& area_m2, int depth) const;

  albers::Projection projection_;
  albers::Definition definition_;
  GeometryJob job_;
};

/// The longitudes and latitudes of every position of `g`, appended.
void CollectPositions(const Geometry& g, std::vector<Position>& out);

}  // namespace albers::cli
