// A map of a region in its suggested Albers projection, as a self-contained
// SVG document: the scale error as colour bands with a legend, the
// graticule, the region's outline, the two standard parallels, a scale bar
// and a title giving the definition.
#pragma once

#include <string>
#include <string_view>

#include <vector>

#include "geometry.h"
#include "gis/advisor.h"

namespace albers::cli {

/// RegionMapSvg: the map of region `r` in the projection of `s` (whose
/// max_scale_error is the figure shown), with the one-sixth rule's error
/// `rule_error` for comparison and `definition` (the command's options) in
/// the title.  Pure: the same arguments give the same bytes.
std::string RegionMapSvg(const Region& r, const Suggestion& s, double rule_error,
                         std::string_view definition);

/// DataMapSvg: the same map with `data` drawn on it, projected (and cut at
/// the map's edge) in the projection of `s`: polygons filled and outlined,
/// lines stroked, points as dots.  Positions are longitudes and latitudes.
std::string DataMapSvg(const Region& r, const Suggestion& s, double rule_error,
                       std::string_view definition, const std::vector<Geometry>& data);

}  // namespace albers::cli
