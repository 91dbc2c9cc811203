/*
 * Declares --crs and --format, reads the system that --crs names, and runs `albers info`, which
 * prints a definition in a chosen form. ReadCrsOption is the one way in for --crs: it refuses
 * conflicting options, reads the text and applies the checks of a whole definition. FromCrs cuts
 * its result down to what a mapping needs, while RunInfo keeps all of it for write_crs. RunInfo
 * turns errors from parsing, checking and writing into messages and exit codes.
 */
#include "crs_option.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "options.h"

namespace albers::cli {

std::string CrsFooter() {
  return "Definitions: --crs in this build reads\n  " + crs_forms_read() +
         ".\n"
         "Axis order: the command's -r and --columns decide the order of the\n"
         "  coordinates in a file, never the axis order a CRS declares (EPSG:4326's\n"
         "  latitude first, EPSG:9221's northing first change nothing); the plane is\n"
         "  easting, northing, as the system's PROJ string gives it.\n";
}

void AddCrsOption(CLI::App& app, DefinitionArgs& a) {
  app.add_option("--crs", a.crs,
                 "the whole definition as a GIS holds it, instead of the options below: an "
                 "authority code (EPSG:5070, ESRI:102003, IAU_2015:49986), WKT1 (OGC, or ESRI "
                 "as in a .prj), WKT2, PROJJSON, a PROJ string, or the name of a file holding "
                 "one; a projected CRS whose method is Albers Equal Area (of a compound CRS, its "
                 "horizontal part), any ellipsoid, prime meridian, false origin and unit; the "
                 "CRS's axis order is not taken (-r and --columns decide)")
      ->type_name("SPEC");
}

CrsDefinition ReadCrsOption(const DefinitionArgs& a) {
  // The conflict check comes first, so a command with competing options is refused before read_crs
  // looks at the text. The caller must have made sure that a.crs is set, since it is dereferenced
  // below.
  RefuseSeparateOptions("--crs", a);
  CrsDefinition c;
  try {
    c = read_crs(*a.crs);
  } catch (const std::invalid_argument& e) {
    throw CLI::ValidationError("--crs", e.what());
  }
  // Called for its checks and its notes; the returned Definition is dropped, because callers of
  // this function want the CrsDefinition. The notes are printed on each call, so a command should
  // read --crs once.
  WholeDefinition("--crs", c.definition, c.notes, c.ellipsoid_named, a);
  return c;
}

Definition FromCrs(const DefinitionArgs& a) {
  return {ReadCrsOption(a).definition, a.inverse, a.exact};
}

void AddFormatOption(CLI::App& app, std::string& format, const std::string& what) {
  app.add_option("--format", format,
                 what +
                     ": proj (a PROJ string), wkt2 (WKT2 2019), esri (ESRI WKT, as a "
                     "shapefile's .prj holds it) or projjson")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"proj", "wkt2", "esri", "projjson"}));
}

int RunInfo(int argc, char** argv) {
  CLI::App app{
      "Prints an Albers definition in the form a GIS takes it: a PROJ string (for PROJ, "
      "pyproj, GDAL's -t_srs), WKT2 2019 (QGIS, GDAL, pyproj), ESRI WKT (a shapefile's .prj) "
      "or PROJJSON.  The definition is given as to albers itself: by --crs, --proj, or --lat0, "
      "--lon0, --lat1 [--lat2] and the ellipsoid.  A system read through PROJ is written with "
      "its names and identifiers; one given by its numbers on PROJ's \"unknown\" datum.",
      "albers info"};
  DefinitionArgs args;
  AddDefinitionOptions(app, args);
  // AddDefinitionOptions also declares the two flags of a mapping. Printing a definition has no
  // direction, so they are taken out again and `albers info --inverse` is a usage error.
  app.remove_option(app.get_option("--inverse"));
  app.remove_option(app.get_option("--exact"));
  std::string format = "proj";
  AddFormatOption(app, format, "the form to print (default proj)");
  app.footer(CrsFooter());
  WrapHelp(app);
  std::string text;
  try {
    app.parse(argc, argv);
    // Dereferenced without a test: the value is either the default "proj" or one that IsMember in
    // AddFormatOption let through. A name added to that list must also be known to
    // parse_crs_format.
    const CrsFormat f = *parse_crs_format(format);
    if (args.crs) {
      text = write_crs(ReadCrsOption(args), f);
    } else {
      // Runs for --proj too, although that branch does not use d: it applies the conflict,
      // ellipsoid and range checks and prints the notes before the string is read again for
      // writing.
      const Definition d = MakeDefinition(args);
      if (args.proj) {
        text = write_crs(read_crs(*args.proj), f);
      } else {
        text = write_crs(d.projection, f, args.ellipsoid.value_or(""));
      }
    }
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp is itself a ParseError, so this handler must stand before the next one, or
    // --help would end as a usage error.
    return HelpExit(app, e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "albers info: %s\nRun 'albers info --help' for usage.\n", e.what());
    return 2;
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "albers info: %s\n", e.what());
    return 2;
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  // Buffered output may fail only when flushed, so both results count; a failed write gives exit
  // status 1.
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace albers::cli
