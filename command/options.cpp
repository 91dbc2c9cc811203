#include "options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "coordinates.h"
#include "crs_option.h"
#include "definition.h"
#include "fields.h"

namespace albers::cli {

namespace {

// The options as written, before CheckLayout reads them.
struct LayoutText {
  std::optional<std::string> columns, names;
  std::string separator;
};

void AddLayoutOptions(CLI::App& app, Layout& l, Output& out, unsigned& threads,
                      LayoutText& text) {
  // --columns and --names take one word "A,B" each (not two values: a file
  // named after them is no third column).
  app.add_option("--columns", text.columns,
                 "the two fields holding the coordinates: 1-based numbers, or names from the "
                 "header (default: 1,2)")
      ->type_name("A,B");
  app.add_flag("--header", l.header,
               "the first line of each file is a header: copied with the two coordinate names "
               "replaced");
  app.add_option("--names", text.names,
                 "names of the two result columns in the header (default: x,y forward, "
                 "lat,lon inverse)")
      ->type_name("A,B");
  app.add_option("--separator", text.separator,
                 "the field separator, one character or 'tab' (default: the one each line uses: "
                 "blanks, tab, comma or semicolon)")
      ->type_name("C");
  app.add_flag("-r,--lonlat", l.lonlat,
               "longitude before latitude, in the input (and with --inverse in the output)");
  app.add_option("--precision", out.precision,
                 "print N decimals instead of the shortest form (with --dms, N decimals of "
                 "seconds)")
      ->type_name("N")
      ->check(CLI::Range(0, 30).description(""));
  app.add_flag("--factors", out.factors,
               "after the two results, the scale along the meridian h, along the parallel k, "
               "and the meridian convergence gamma in degrees (at the recovered point with "
               "--inverse); at a pole the cone makes an arc, h is 0 and k inf");
  app.add_flag("--dms", out.dms,
               "write inverse results as degrees, minutes and seconds (4 decimals of seconds, "
               "about 3e-8 degrees)");
  app.add_option("--threads", threads,
                 "number of threads (default: the processors this process may run on)")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u).description(""));
}

// "A,B" as its two parts; a ValidationError naming the option otherwise.
std::vector<std::string> TwoParts(const std::string& option, const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
      comma == 0 || comma + 1 == text.size())
    throw CLI::ValidationError(option, "takes two names or numbers as one word A,B, not '" +
                                           text + "'");
  return {text.substr(0, comma), text.substr(comma + 1)};
}

// The layout options checked together (CLI11 checks each alone).
void CheckLayout(Layout& l, Output& out, const LayoutText& text) {
  if (text.columns) l.columns = TwoParts("--columns", *text.columns);
  if (text.names) l.names = TwoParts("--names", *text.names);
  const std::string& separator = text.separator;
  if (!separator.empty()) {
    if (separator == "tab" || separator == "\\t") {
      l.separator = '\t';
    } else if (separator.size() == 1 && separator[0] != '"' && separator[0] != '\n') {
      l.separator = separator[0] == ' ' ? kBlanks : separator[0];
    } else {
      throw CLI::ValidationError("--separator", "one character other than '\"' (or 'tab')");
    }
  }
  for (const std::string& c : l.columns) {
    const bool number = !c.empty() && c.find_first_not_of("0123456789") == std::string::npos;
    if (number && (c.size() > 6 || std::stoul(c) == 0))
      throw CLI::ValidationError("--columns", "field numbers run from 1 to 999999");
    if (!number && !l.header)
      throw CLI::ValidationError("--columns", "column names need --header: " + c);
  }
  if (l.columns.size() == 2 && l.columns[0] == l.columns[1])
    throw CLI::ValidationError("--columns", "two different columns are needed");
  if (!l.names.empty() && !l.header) throw CLI::ValidationError("--names", "needs --header");
  if (out.dms && out.precision > kMaxDmsDecimals)
    throw CLI::ValidationError("--precision", "with --dms at most " +
                                                  std::to_string(kMaxDmsDecimals) +
                                                  " decimals of seconds");
}

// What --help says after the options; the manual page albers.1 says the
// same at more length (a test keeps the two in step).
constexpr const char* kFooter =
    "Input:\n"
    "  Fields are split by the separator each line uses (blanks, tab, comma or\n"
    "  semicolon) or by --separator; a field in double quotes (CSV quoting) may\n"
    "  hold the separator. Empty lines and lines starting with # are copied.\n"
    "  A UTF-8 byte-order mark at the start of a file is skipped. Lines longer\n"
    "  than 1 MiB (1048576 bytes) are reported and written as nan nan; memory\n"
    "  stays below about 8 MiB plus 10 MiB per thread whatever the input.\n"
    "  Latitudes and longitudes (and the definition's angles) are decimal\n"
    "  degrees or DMS: 55d45'30.5\"N, 55:45:30.5N, N55d45', 55\u00b045\u203230.5\u2033n,\n"
    "  -37d37.5; a hemisphere letter N S E W (either case) before or after\n"
    "  gives the sign. Latitudes beyond +-90 and longitudes beyond +-540 are\n"
    "  bad lines.\n"
    "Ellipsoids (a, and b forward / b inverse, metres):\n"
    "  krassovsky 1  6378245  6356863.0188 / 6356863.0188\n"
    "  iag1975    2  6378140  6356755.2882 / 6356755\n"
    "  wgs84      3  6378137  6356752.3142 / 6356752.314\n"
    "  The inverse uses the second b: with iag1975 a round trip is off by up to\n"
    "  5e-6 degrees in latitude.\n"
    "Accuracy: forward within 0.25 mm of PROJ; the inverse within 2e-8 degrees\n"
    "  (its series; --exact for full precision), 1e-5 degrees next to a pole.\n"
    "Exit status: 0 all lines projected; 1 some line could not be (written as\n"
    "  nan nan, reported as FILE:LINE: why; the first 100 reports, then a count)\n"
    "  or a file could not be read; 2 a usage error, nothing written.\n"
    "To choose standard parallels for a region: albers suggest --help\n"
    "To print a definition as WKT, ESRI WKT or PROJJSON: albers info --help";

}  // namespace

ParseResult ParseOptions(int argc, char** argv) {
  CLI::App app{
      "Projects coordinates with the Albers equal-area conic projection.\n"
      "Each input line holds latitude and longitude in degrees (or, with --inverse, easting\n"
      "and northing in metres or the --units given) as its first two fields (or --columns),\n"
      "separated by blanks, a tab, a comma or a semicolon; the rest of the line is copied.\n"
      "Results are printed in the shortest form that reads back to the same value. The\n"
      "projection is given by --lat0, --lon0, --lat1 [--lat2] and the ellipsoid, or whole\n"
      "by --proj as PROJ's tools print it (projinfo EPSG:5070 -o PROJ), or by --crs as a GIS\n"
      "holds it (EPSG:5070, WKT, PROJJSON, a .prj file).",
      "albers"};
  ParseResult r;
  Options& o = r.options;
  DefinitionArgs projection;
  AddDefinitionOptions(app, projection);
  LayoutText layout;
  AddLayoutOptions(app, o.layout, o.output, o.threads, layout);
  app.add_option("files", o.files, "input files; none or - for standard input")
      ->type_name("FILE");
  app.set_version_flag("--version", std::string("albers ") + ALBERS_VERSION +
                                        "\ndefinitions: " + crs_forms_read());
  app.footer(CrsFooter() + kFooter);
  try {
    app.parse(argc, argv);
    o.definition = MakeDefinition(projection);
    CheckLayout(o.layout, o.output, layout);
  } catch (const CLI::CallForHelp& e) {
    r.exit_status = app.exit(e);
    return r;
  } catch (const CLI::CallForVersion& e) {
    r.exit_status = app.exit(e);
    return r;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "albers: %s\nRun 'albers --help' for usage.\n", e.what());
    r.exit_status = 2;
    return r;
  }
  if (o.files.empty()) o.files.emplace_back("-");
  return r;
}

}  // namespace albers::cli
