// The geometry features of the command in a build without simdjson and
// GeographicLib (albers.exe, cross-compiled, where those libraries exist for
// Linux only): `albers geojson` and `albers suggest --from` say they are not
// in this build; the lines of coordinates, `albers suggest` on a region and
// its map are all there.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "geojson.h"
#include "geometry.h"

namespace albers::cli {

namespace {

constexpr const char* kAbsent = "is not in this build of albers (it needs simdjson and GeographicLib)";

}  // namespace

int RunGeojson(int, char**) {
  std::fprintf(stderr, "albers: geojson %s\n", kAbsent);
  return 2;
}

Region RegionFromFile(const std::string&, std::vector<Geometry>&) {
  throw CLI::ValidationError("--from", kAbsent);
}

// A map of the user's data is drawn only from what RegionFromFile read, so
// no geometry ever reaches these.
GeometryProjector::GeometryProjector(const albers::Definition& d, const GeometryJob& job)
    : projection_(d), definition_(d), job_(job) {}

std::string GeometryProjector::Apply(Geometry&, double& area_m2) const {
  area_m2 = 0;
  return std::string("geometries ") + kAbsent;
}

}  // namespace albers::cli
