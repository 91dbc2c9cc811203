/*
 * Finds the Albers definition with the smallest scale error for a region and prints it with that
 * error, the one-sixth rule's error and, on request, a map. The region comes from four edges or
 * from the extent of a data file. The angles are first turned into text and then read back, and
 * the reported error, the --format text and the map are computed from these read-back values, so
 * they describe what the user actually gets. Bad arguments end with status 2, failed output with
 * 1.
 */
#include "suggest.h"

#include <CLI/CLI.hpp>
#include <algorithm>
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
#include "options.h"
#include "svg_map.h"

namespace albers::cli {

namespace {

// The number as printed, read back: what a user pasting the line gets.
double ReadBack(const std::string& printed) {
  // Callers pass only what Number or Rounded wrote. std::from_chars ignores the locale, so the
  // decimal point is read as a point everywhere.
  double v = 0.0;
  std::from_chars(printed.data(), printed.data() + printed.size(), v);
  return v;
}

std::string Number(double v, int precision) {
  std::string s;
  AppendNumber(s, v, precision);
  return s;
}

// v with at most `decimals` decimals and no trailing zeros (46.29, not
// 46.290), or in full for decimals < 0.
std::string Rounded(double v, int decimals) {
  std::string s = Number(v, decimals);
  // With no decimals the zeros belong to the integer part: stripping would make "40" into "4".
  // With decimals the loop stops at the point at the latest, which then goes too: "30.000" becomes
  // "30." and then "30".
  if (decimals > 0) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// A scale error as a fraction with four significant digits (0.01192).
std::string ErrorFigure(double e) {
  char buf[32];
  // %g drops trailing zeros and turns to exponent form below 1e-4: 0.01 prints as 0.01, and
  // 0.00001234 as 1.234e-05.
  std::snprintf(buf, sizeof buf, "%.4g", e);
  return buf;
}

// How much the printed parallels may cost: rounded to fewer decimals, the
// largest scale error stays within this of the optimum's.
constexpr double kRoundingCost = 1e-6;
// The most decimals a parallel is printed with when rounded (beyond, the
// shortest form that reads back is as short).
constexpr int kMostDecimals = 17;

// The largest scale error over the region's band of the suggestion with
// its parallels as printed.
double PrintedError(Suggestion s, const Region& region, const std::string& lat1,
                    const std::string& lat2) {
  // `s` is a copy, so the caller keeps the unrounded optimum while different roundings are tried.
  s.lat1 = ReadBack(lat1);
  s.lat2 = ReadBack(lat2);
  return scale_over_band(Projection(s.definition()), region.south, region.north).max_scale_error;
}

// The fewest decimals that keep the rounded parallels' largest scale error
// within kRoundingCost of the optimum's, or -1 (the shortest form) when no
// rounding does.
int FewestDecimals(const Suggestion& best, const Region& region) {
  // The search goes from coarse to fine, so the first hit is the fewest decimals. One count serves
  // both parallels: 29.5 and 45.53 may need two, tried as 29.50 and 45.53, and Rounded later takes
  // off the spare zero without changing the value. best.max_scale_error must still be the
  // optimum's here, so this has to run before RunSuggest overwrites it.
  for (int d = 0; d <= kMostDecimals; ++d) {
    if (PrintedError(best, region, Number(best.lat1, d), Number(best.lat2, d)) <=
        best.max_scale_error + kRoundingCost)
      return d;
  }
  return -1;
}

// The flush brings out failures of text still buffered, and ferror remembers those of earlier
// writes.
bool WriteFailed(std::FILE* f) { return std::fflush(f) != 0 || std::ferror(f) != 0; }

}  // namespace

// argv[0] has to be the word "suggest", as main passes it, because CLI11 takes the first entry as
// the program name and not as an argument.
int RunSuggest(int argc, char** argv) {
  CLI::App app{
      "Suggests an Albers equal-area conic for a region: the central meridian in the middle of "
      "its longitudes, the latitude of origin at its middle latitude, and the two standard "
      "parallels that make the largest linear scale error max(k, 1/k) - 1 over its band of "
      "latitudes as small as it can be.  Prints the definition as options of albers, that "
      "error as a fraction, and the error of the one-sixth rule of thumb for comparison.",
      "albers suggest"};
  // The edges stay text until DefinitionAngle reads them, and an empty one means that the option
  // was not given.
  std::string south, north, west, east, svg;
  std::optional<std::string> ellipsoid;
  std::optional<double> a, rf;
  // Not given; the range check below admits only 0 to 17.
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
                 "rounded definition; default: the fewest decimals that keep the parallels' "
                 "largest scale error within 1e-6 of the optimum)")
      ->type_name("N")
      ->check(CLI::Range(0, 17).description(""));
  bool full = false;
  // The exclusion means that precision is still -1 whenever full is set, which the choice of
  // decimals below relies on.
  app.add_flag("--full", full,
               "print the angles in full (the shortest form that reads back to the optimum)")
      ->excludes("--precision");
  app.add_option("--svg", svg,
                 "also draw the region in the suggested projection to FILE (- for standard "
                 "output, the definition then on standard error)")
      ->type_name("FILE");
  std::string format;
  AddFormatOption(app, format,
                  "print the definition in this form instead of as options of albers, the "
                  "scale errors then on standard error");
  WrapHelp(app);
  Region region{};
  EllipsoidChoice choice{};
  std::vector<Geometry> data;
  try {
    app.parse(argc, argv);
    if (!from.empty()) {
      // Even one edge beside --from is refused, so the region never comes from a mixture of both
      // sources.
      if (!(south.empty() && north.empty() && west.empty() && east.empty()))
        throw CLI::ValidationError("--from", "gives the region: not with --south, --north, "
                                             "--west or --east");
      region = RegionFromFile(from, data);
    } else {
      // The edges cannot be marked as required in CLI11 because --from replaces them. The first
      // missing one, in this order, is named in the error.
      for (const auto& [name, value] : {std::pair{"--south", &south}, {"--north", &north},
                                        {"--west", &west}, {"--east", &east}})
        if (value->empty()) throw CLI::ValidationError(name, "is required (or give --from)");
      region = {DefinitionAngle("--south", south, Axis::Latitude),
                DefinitionAngle("--north", north, Axis::Latitude),
                DefinitionAngle("--west", west, Axis::Longitude),
                DefinitionAngle("--east", east, Axis::Longitude)};
    }
    choice = ChooseEllipsoid(ellipsoid, a, rf);
    // Only equal edges are refused here. An eastern edge below the western one passes, as it means
    // crossing the antimeridian: 170 to -170 is a region 20 degrees wide.
    if (region.west == region.east)
      throw CLI::ValidationError("--east", "equals --west: the region has no width");
  } catch (const CLI::CallForHelp& e) {
    return HelpExit(app, e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "albers suggest: %s\nRun 'albers suggest --help' for usage.\n",
                 e.what());
    return 2;
  }

  Suggestion best{}, rule{};
  try {
    // Both suggestions are computed on the same ellipsoid, by selector or by its forward figure,
    // so that their scale errors can be compared.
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
  // A parallel at a pole stays there: no printed value beyond it.
  best.lat1 = std::clamp(best.lat1, -90.0, 90.0);
  best.lat2 = std::clamp(best.lat2, -90.0, 90.0);
  // Without --full and --precision the decimals are searched for, and -1 comes back when no
  // rounding is close enough. With --precision 2 they are 2; with --full they are -1, the shortest
  // exact form. The parallels are clamped before this, so the search tries the values that will be
  // printed.
  const bool fewest = !full && precision < 0;
  const int decimals = fewest ? FewestDecimals(best, region) : precision;
  // The origin and the meridian, the band's and the region's middles, print
  // as they are unless --precision rounds them.
  const int middle = full ? -1 : precision;
  // Zeros are stripped only from searched decimals. If the search gives 3, a parallel of 46.29
  // prints as 46.29, while --precision 3 prints 46.290 as asked.
  const std::string lat0 = Number(best.lat0, middle), lon0 = Number(best.lon0, middle),
                    lat1 = fewest ? Rounded(best.lat1, decimals) : Number(best.lat1, decimals),
                    lat2 = fewest ? Rounded(best.lat2, decimals) : Number(best.lat2, decimals);
  const std::string definition = "--lat0 " + lat0 + " --lon0 " + lon0 + " --lat1 " + lat1 +
                                 " --lat2 " + lat2 + " " + choice.options;
  // The error of the definition as printed, which --precision may round.
  best.lat0 = ReadBack(lat0);
  // From here on `best` is the printed definition and no longer the optimum.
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
    // The fprintf below adds a line break, so one already at the end is removed to avoid an empty
    // line.
    if (printed.back() == '\n') printed.pop_back();
  }
  // With --svg - the map alone goes to standard output.
  std::FILE* text = svg == "-" ? stderr : stdout;
  std::fprintf(text, "%s\n", printed.c_str());
  // With --format the figures go to standard error, which leaves the definition alone on its
  // stream for another program to read. Without it they follow the definition on the same stream.
  std::fprintf(format.empty() ? text : stderr,
               "max scale error: %s\none-sixth rule (--lat1 %s --lat2 %s): max scale error: %s\n",
               ErrorFigure(best.max_scale_error).c_str(), Number(rule.lat1, precision).c_str(),
               Number(rule.lat2, precision).c_str(), ErrorFigure(rule.max_scale_error).c_str());
  if (!svg.empty()) {
    // Both maps get the definition as options of albers, even when --format printed another form.
    const std::string map = from.empty()
                                ? RegionMapSvg(region, best, rule.max_scale_error, definition)
                                : DataMapSvg(region, best, rule.max_scale_error, definition, data);
    const bool to_stdout = svg == "-";
    // Binary mode keeps the line ends as they are on Windows. A failed open gives a null f, which
    // makes `written` false without a write being tried.
    std::FILE* f = to_stdout ? stdout : std::fopen(svg.c_str(), "wb");
    bool written = f && std::fwrite(map.data(), 1, map.size(), f) == map.size();
    // Buffered data may reach the disk only on closing, so a failure there counts as a failed
    // write.
    if (f && !to_stdout && std::fclose(f) != 0) written = false;
    // A failed write to standard output is left to the test at the end, which covers the text as
    // well.
    if (!written && !to_stdout) {
      // errno is saved first, since removing the file may change it before the message is printed.
      const int error = errno;
      if (f) std::remove(svg.c_str());  // no partial map left behind
      std::fprintf(stderr, "albers suggest: %s: %s\n", svg.c_str(), std::strerror(error));
      return 1;
    }
  }
  // Tested even when the map went to a file, because the definition or the figures may have gone
  // to standard output.
  if (WriteFailed(stdout)) {
    std::fprintf(stderr, "albers suggest: error writing standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace albers::cli
