#include "suggest.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "coordinates.h"
#include "crs_option.h"
#include "definition.h"
#include "geojson.h"
#include "gis/advisor.h"
#include "svg_map.h"

namespace albers::cli {

namespace {

// The number as printed, read back: what a user pasting the line gets.
double ReadBack(const std::string& printed) {
  double v = 0.0;
  std::from_chars(printed.data(), printed.data() + printed.size(), v);
  return v;
}

std::string Number(double v, int precision) {
  std::string s;
  AppendNumber(s, v, precision);
  return s;
}

// A scale error as a fraction with four significant digits (0.01192).
std::string ErrorFigure(double e) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", e);
  return buf;
}

}  // namespace

int RunSuggest(int argc, char** argv) {
  CLI::App app{
      "Suggests an Albers equal-area conic for a region: the central meridian in the middle of "
      "its longitudes, the latitude of origin at its middle latitude, and the two standard "
      "parallels that make the largest linear scale error max(k, 1/k) - 1 over its band of "
      "latitudes as small as it can be.  Prints the definition as options of albers, that "
      "error as a fraction, and the error of the one-sixth rule of thumb for comparison.",
      "albers suggest"};
  std::string south, north, west, east, svg;
  std::optional<std::string> ellipsoid;
  std::optional<double> a, rf;
  int precision = -1;
  std::string from;
  app.add_option("--south", south, "southern edge of the region, degrees (required without --from)")
      ->type_name("D");
  app.add_option("--north", north, "northern edge, degrees")->type_name("D");
  app.add_option("--west", west, "western edge, degrees")->type_name("D");
  app.add_option("--east", east,
                 "eastern edge, degrees (east of the western edge; a smaller value crosses "
                 "the antimeridian)")
      ->type_name("D");
  app.add_option("--from", from,
                 "take the region from the extent of the data in FILE instead: GeoJSON, or "
                 "lines of latitude and longitude as albers reads them (first two fields); "
                 "--svg then draws the data")
      ->type_name("FILE");
  app.add_option("--ellipsoid", ellipsoid,
                 "the ellipsoid (required, or --a): krassovsky, iag1975, wgs84, a numeric "
                 "selector, or a PROJ ellipsoid "
                 "or datum name (GRS80, clrk66, NAD83, ...), as in albers itself")
      ->type_name("NAME");
  app.add_option("--a", a, "semi-major axis in metres, instead of --ellipsoid; alone, a sphere")
      ->type_name("M");
  app.add_option("--rf", rf, "inverse flattening, with --a")->type_name("RF");
  app.add_option("--precision", precision,
                 "print the definition's angles with N decimals (the error is that of the "
                 "rounded definition)")
      ->type_name("N")
      ->check(CLI::Range(0, 17).description(""));
  app.add_option("--svg", svg, "also draw the region in the suggested projection to FILE")
      ->type_name("FILE");
  std::string format;
  AddFormatOption(app, format,
                  "print the definition in this form instead of as options of albers, the "
                  "scale errors then on standard error");
  Region region{};
  EllipsoidChoice choice{};
  std::vector<Geometry> data;
  try {
    app.parse(argc, argv);
    if (!from.empty()) {
      if (!(south.empty() && north.empty() && west.empty() && east.empty()))
        throw CLI::ValidationError("--from", "gives the region: not with --south, --north, "
                                             "--west or --east");
      region = RegionFromFile(from, data);
    } else {
      for (const auto& [name, value] : {std::pair{"--south", &south}, {"--north", &north},
                                        {"--west", &west}, {"--east", &east}})
        if (value->empty()) throw CLI::ValidationError(name, "is required (or give --from)");
      region = {DefinitionAngle("--south", south, Axis::Latitude),
                DefinitionAngle("--north", north, Axis::Latitude),
                DefinitionAngle("--west", west, Axis::Longitude),
                DefinitionAngle("--east", east, Axis::Longitude)};
    }
    choice = ChooseEllipsoid(ellipsoid, a, rf);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "albers suggest: %s\nRun 'albers suggest --help' for usage.\n",
                 e.what());
    return 2;
  }

  Suggestion best{}, rule{};
  try {
    if (choice.selector) {
      best = suggest_definition(region, *choice.selector);
      rule = one_sixth_rule(region, *choice.selector);
    } else {
      best = suggest_definition(region, choice.forward);
      rule = one_sixth_rule(region, choice.forward);
    }
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "albers suggest: %s\n", e.what());
    return 2;
  }
  const std::string lat0 = Number(best.lat0, precision), lon0 = Number(best.lon0, precision),
                    lat1 = Number(best.lat1, precision), lat2 = Number(best.lat2, precision);
  const std::string definition = "--lat0 " + lat0 + " --lon0 " + lon0 + " --lat1 " + lat1 +
                                 " --lat2 " + lat2 + " " + choice.options;
  // The error of the definition as printed, which --precision may round.
  best.lat0 = ReadBack(lat0);
  best.lon0 = ReadBack(lon0);
  best.lat1 = ReadBack(lat1);
  best.lat2 = ReadBack(lat2);
  const Projection p(best.definition());
  best.max_scale_error = scale_over_band(p, region.south, region.north).max_scale_error;

  std::string printed = definition;
  if (!format.empty()) {
    try {
      printed = write_crs(best.definition(), *parse_crs_format(format), ellipsoid.value_or(""));
    } catch (const std::invalid_argument& e) {
      std::fprintf(stderr, "albers suggest: %s\n", e.what());
      return 2;
    }
    if (printed.back() == '\n') printed.pop_back();
  }
  std::printf("%s\n", printed.c_str());
  std::fprintf(format.empty() ? stdout : stderr,
               "max scale error: %s\none-sixth rule (--lat1 %s --lat2 %s): max scale error: %s\n",
               ErrorFigure(best.max_scale_error).c_str(), Number(rule.lat1, precision).c_str(),
               Number(rule.lat2, precision).c_str(), ErrorFigure(rule.max_scale_error).c_str());
  if (!svg.empty()) {
    const std::string map = from.empty()
                                ? RegionMapSvg(region, best, rule.max_scale_error, definition)
                                : DataMapSvg(region, best, rule.max_scale_error, definition, data);
    std::FILE* f = std::fopen(svg.c_str(), "wb");
    const bool written = f && std::fwrite(map.data(), 1, map.size(), f) == map.size();
    if (f && std::fclose(f) != 0) f = nullptr;
    if (!written || !f) {
      std::fprintf(stderr, "albers suggest: %s: %s\n", svg.c_str(), std::strerror(errno));
      return 1;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace albers::cli
