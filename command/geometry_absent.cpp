// The geometry entry points of a command built without a JSON parser and a
// geodesic library (the Windows build): each says that this build projects
// coordinate lines only, as a usage error, instead of failing to link.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "geojson.h"

namespace albers::cli {

namespace {

constexpr const char* kAbsent =
    "this build of albers projects coordinate lines only: geometries need simdjson and "
    "GeographicLib, which it was built without";

}  // namespace

int RunGeojson(int, char**) {
  std::fprintf(stderr, "albers geojson: %s\n", kAbsent);
  return 2;
}

Region RegionFromFile(const std::string&, std::vector<Geometry>&) {
  throw CLI::ValidationError("--from", kAbsent);
}

GeometryProjector::GeometryProjector(const albers::Definition& d, const GeometryJob& job)
    : projection_(d), definition_(d), job_(job) {}

std::string GeometryProjector::Apply(Geometry&, double&) const { return kAbsent; }

}  // namespace albers::cli
