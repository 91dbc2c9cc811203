/*
 * Turns the command line into an Options value or an exit status, and fits the --help text into
 * kHelpColumns. ParseOptions binds variables to options, lets CLI11 fill them, then builds the
 * definition and checks the layout options against one another, which CLI11's check of a single
 * option cannot do. These checks throw CLI11's own error types, so one set of handlers deals with
 * both kinds of failure. The help text is wrapped by a formatter that must be installed before
 * HelpExit makes CLI11 print it.
 */
#include "options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string_view>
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
  // Optional, so that an option left out differs from one given as an empty text: the first leaves
  // the defaults, the second is refused by CheckLayout.
  std::optional<std::string> columns, names;
  std::string separator;
};

// CLI11 keeps references to the variables bound here and writes them during parse(), so l, out,
// threads and text must outlive the parsing. Nothing may be read from them before it.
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
                 "the field separator, one character or 'tab' (default: one for each file, from "
                 "its header or its first data line: tab, semicolon, comma or blanks)")
      ->type_name("C");
  app.add_flag("--iso6709", l.iso6709,
               "each point is one field in ISO 6709 form, +DDMMSS+DDDMMSS or +DD.dd+DDD.dd "
               "(as zone1970.tab holds them): the first field, or the one --columns gives "
               "alone; its two results take its place; not with --inverse");
  app.add_flag("-r,--lonlat", l.lonlat,
               "longitude before latitude, in numbered or default columns of the input (named "
               "columns say which is which), and with --inverse in the output");
  // The range applies to a value given on the command line, not to the default: -1 stays in place
  // when the option is absent and selects the shortest form. The empty description keeps the range
  // out of the help text.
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
  // Zero is outside the range, so a thread count of 0 after parsing can only mean that the option
  // was not given.
  app.add_option("--threads", threads,
                 "number of threads (default: the processors this process may run on)")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u).description(""));
}

// "A,B" as its two parts; a ValidationError naming the option otherwise.
std::vector<std::string> TwoParts(const std::string& option, const std::string& text) {
  // Exactly one comma with text on both sides passes: "lat,lon" gives "lat" and "lon", while
  // "lat", ",lon", "lat," and "a,b,c" all throw. Blanks next to the comma stay part of the names.
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
      comma == 0 || comma + 1 == text.size())
    throw CLI::ValidationError(option, "takes two names or numbers as one word A,B, not '" +
                                           text + "'");
  return {text.substr(0, comma), text.substr(comma + 1)};
}

// The layout options checked together (CLI11 checks each alone).
void CheckLayout(Layout& l, Output& out, const LayoutText& text) {
  // With --iso6709 one field holds the whole point, so l.columns gets a single entry. A comma
  // would mean two columns and is refused here instead of being taken as part of a name.
  if (text.columns && l.iso6709) {
    if (text.columns->empty() || text.columns->find(',') != std::string::npos)
      throw CLI::ValidationError("--columns", "with --iso6709 takes the one field of the point");
    l.columns = {*text.columns};
  } else if (text.columns) {
    l.columns = TwoParts("--columns", *text.columns);
  }
  if (l.iso6709 && l.lonlat) throw CLI::ValidationError("--iso6709", "fixes the order: not with -r");
  if (text.names) l.names = TwoParts("--names", *text.names);
  const std::string& separator = text.separator;
  // An empty text leaves l.separator unset, the state in which the separator is chosen for each
  // file.
  if (!separator.empty()) {
    if (separator == "tab" || separator == "\\t") {
      l.separator = '\t';
    } else if (separator.size() == 1 && separator[0] != '"' && separator[0] != '\n') {
      // A single blank is stored as kBlanks, the value FileLayout also starts from, so --separator
      // ' ' asks for the blanks mode and not for a literal one-blank separator.
      l.separator = separator[0] == ' ' ? kBlanks : separator[0];
    } else {
      throw CLI::ValidationError("--separator", "one character other than '\"' (or 'tab')");
    }
  }
  // The loop does nothing when --columns was not given, which leaves l.columns empty for the
  // default fields. A text of digits alone counts as a field number here, even with --header.
  for (const std::string& c : l.columns) {  // one or two
    const bool number = !c.empty() && c.find_first_not_of("0123456789") == std::string::npos;
    // The length is tested first, so std::stoul sees six digits at most and cannot throw for an
    // overflow. "1000000" fails by its length, "0" and "000" by their value, since fields count
    // from 1.
    if (number && (c.size() > 6 || std::stoul(c) == 0))
      throw CLI::ValidationError("--columns", "field numbers run from 1 to 999999");
    if (!number && !l.header)
      throw CLI::ValidationError("--columns", "column names need --header: " + c);
  }
  if (l.columns.size() == 2 && l.columns[0] == l.columns[1])
    throw CLI::ValidationError("--columns", "two different columns are needed");
  if (!l.names.empty() && !l.header) throw CLI::ValidationError("--names", "needs --header");
  // The range check on --precision allows up to 30 and cannot see --dms, so the tighter limit for
  // seconds has to wait until both are known.
  if (out.dms && out.precision > kMaxDmsDecimals)
    throw CLI::ValidationError("--precision", "with --dms at most " +
                                                  std::to_string(kMaxDmsDecimals) +
                                                  " decimals of seconds");
}

// What --help says after the options; the manual page albers.1 says the
// same at more length (a test keeps the two in step).
constexpr const char* kFooter =
    "Input:\n"
    "  One field separator for each file (or --separator): the header's, or the\n"
    "  first of tab, semicolon and comma that splits the first data line into\n"
    "  coordinates, else blanks; a field in double quotes (CSV quoting) may hold\n"
    "  it. Lines end in LF, CRLF or (old Mac files) CR. Empty lines and lines\n"
    "  starting with # are copied; a line without the two columns is reported\n"
    "  and copied whole. A UTF-8 byte-order mark at the start of a file is\n"
    "  skipped. Lines longer than 1 MiB (1048576 bytes) are reported and written\n"
    "  as nan nan; memory stays below about 16 MiB plus 10 MiB per thread\n"
    "  whatever the input and the options.\n"
    "  Latitudes and longitudes (and the definition's angles) are decimal\n"
    "  degrees or DMS: 55d45'30.5\"N, 55:45:30.5N, N55d45', 55\u00b045\u203230.5\u2033n,\n"
    "  -37d37.5, and where the separator is not a blank 38 53 51.72 N; a\n"
    "  hemisphere letter N S E W (either case) before or after gives the sign;\n"
    "  \u2212 is a minus. An angle whose parts the separator splits is a bad line.\n"
    "  Latitudes beyond +-90 and longitudes beyond +-540 are bad lines.\n"
    "Ellipsoids (a, and b forward / b inverse, metres):\n"
    "  krassovsky 1  6378245  6356863.0188 / 6356863.0188\n"
    "  iag1975    2  6378140  6356755.2882 / 6356755\n"
    "  wgs84      3  6378137  6356752.3142 / 6356752.314\n"
    "  The inverse uses the second b: with iag1975 a round trip is off by up to\n"
    "  3.4e-5 degrees in latitude within 60 degrees, 9.8e-4 to 89.\n"
    "  Bodies: --a from 100 m to 1e9 m, flattening up to 0.1 (--rf 10 or more;\n"
    "  Saturn's is 0.098), the range the inverse is measured on; its series\n"
    "  loses accuracy with the flattening (1.1e-6 degrees at 0.01, 0.011 at\n"
    "  0.1): use --exact there. A cone so flat that its error could exceed 1 m\n"
    "  (parallels almost symmetric about the equator) is refused.\n"
    "Accuracy: forward within 0.25 mm of PROJ; the inverse within 2e-8 degrees\n"
    "  (its series; --exact for full precision), 1e-5 degrees next to a pole.\n"
    "Exit status: 0 all lines projected; 1 some line could not be (written as\n"
    "  nan nan, reported as FILE:LINE: why; the first 100 reports, then a count)\n"
    "  or a file could not be read or standard output written; 2 a usage error,\n"
    "  nothing written.\n"
    "Examples:\n"
    "  albers --lat0 23 --lon0 -96 --lat1 29.5 --lat2 45.5 --ellipsoid GRS80 \\\n"
    "      --header --columns lat,lon cities.csv\n"
    "  albers --proj \"$(projinfo EPSG:5070 -o PROJ -q)\" points.txt\n"
    "  albers --proj \"$(projinfo EPSG:5070 -o PROJ -q)\" -I --exact plane.txt\n"
    "  albers --lat0 0 --lon0 0 --lat1 30 --lat2 60 --ellipsoid WGS84 --iso6709 \\\n"
    "      --columns 2 --separator tab zone1970.tab\n"
    "To choose standard parallels for a region: albers suggest --help\n"
    "To print a definition as WKT, ESRI WKT or PROJJSON: albers info --help";

// The columns a UTF-8 text takes: one a character.
std::size_t Columns(std::string_view text) {
  // Bytes of the form 10xxxxxx continue a character and are not counted; the others start one. The
  // degree sign, bytes C2 B0, thus counts as one column, where size() would give two and wrap the
  // line too early.
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// `text` broken at blanks into lines of at most `width` columns (a longer
// word stands alone), its own line breaks kept.
std::string Wrap(std::string_view text, std::size_t width) {
  // `column` is the width of the output line so far, counted in characters. Each pass consumes a
  // line break, one blank or one whole word, so the loop ends.
  std::string out;
  std::size_t column = 0;
  while (!text.empty()) {
    if (text.front() == '\n') {
      out += '\n';
      column = 0;
      text.remove_prefix(1);
      continue;
    }
    // A blank decides whether the word after it still fits. With width 10 and column 6, a word of
    // 3 makes 6 + 1 + 3 = 10 and stays; a word of 4 makes 11, and the line break takes the place
    // of the blank. Blanks at the start of a line are dropped, which is why WrapLines removes the
    // indentation first and puts it back itself.
    if (text.front() == ' ') {
      text.remove_prefix(1);
      if (column > 0) {
        const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
        if (column + 1 + Columns(text.substr(0, end)) > width) {
          out += '\n';
          column = 0;
        } else {
          out += ' ';
          ++column;
        }
      }
      continue;
    }
    // No width test is needed here, as the blank before the word has already made it. A word wider
    // than the line is written whole, since only blanks are places to break.
    const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
    out.append(text.substr(0, end));
    column += Columns(text.substr(0, end));
    text.remove_prefix(end);
  }
  return out;
}

// Each line of `text` within kHelpColumns: a longer one broken at blanks,
// its continuation indented as the line is (two columns for a heading).
std::string WrapLines(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t nl = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, nl);
    if (Columns(line) <= kHelpColumns) {
      out.append(line);
    } else {
      // Wrap gets the text without its indentation and a width reduced by the padding, so that
      // padding plus text stays within the limit. An indent of 6 leaves 74 of 80 columns. A
      // heading with no indent is wrapped at 78 throughout, because its continuation lines get two
      // blanks.
      const std::size_t indent = line.find_first_not_of(' ');
      const std::string pad(indent == 0 ? 2 : indent, ' ');
      const std::string wrapped = Wrap(line.substr(indent), kHelpColumns - pad.size());
      out.append(line.substr(0, indent));
      // The padding follows each break that Wrap put in. The line held no break of its own, having
      // been cut at the first one.
      for (const char c : wrapped) {
        out += c;
        if (c == '\n') out += pad;
      }
    }
    // A break is written only where the text had one, so a last line without it stays without it.
    // The min() below keeps remove_prefix from going past the end in that case.
    if (nl < text.size()) out += '\n';
    text.remove_prefix(std::min(nl + 1, text.size()));
  }
  return out;
}

// The base class builds each text and these overrides only break it into lines. Option
// descriptions are wrapped to the space beside the option names, the opening and closing texts to
// the full width with their indentation kept.
class WrappingFormatter : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* opt) const override {
    // The width is what remains to the right of the column of option names: a column width of 30
    // leaves 50.
    return Wrap(CLI::Formatter::make_option_desc(opt), kHelpColumns - get_column_width());
  }
  std::string make_description(const CLI::App* app) const override {
    return WrapLines(CLI::Formatter::make_description(app));
  }
  std::string make_footer(const CLI::App* app) const override {
    return WrapLines(CLI::Formatter::make_footer(app));
  }
};

}  // namespace

// The app shares ownership of the formatter, so it lives on after this call.
void WrapHelp(CLI::App& app) { app.formatter(std::make_shared<WrappingFormatter>()); }

// `e` must really be a CLI::Error, as CallForHelp and CallForVersion are; another exception makes
// the cast throw std::bad_cast. Taking std::exception lets options.h manage with a forward
// declaration of CLI::App.
int HelpExit(CLI::App& app, const std::exception& e) {
  const int status = app.exit(dynamic_cast<const CLI::Error&>(e));
  // app.exit() writes to std::cout, whose output may still sit in a buffer. It is flushed first
  // and the C stream after it, so that a full disk shows up here and not after the status has been
  // returned. ferror also catches a write that failed earlier.
  std::cout.flush();
  if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: error writing standard output: %s\n", app.get_name().c_str(),
                 std::strerror(errno));
    return 1;
  }
  return status;
}

// On success exit_status stays empty and the options are complete; otherwise the message or help
// is already written and the caller has only to return the status.
ParseResult ParseOptions(int argc, char** argv) {
  CLI::App app{
      "Projects coordinates with the Albers equal-area conic projection.\n"
      "Each input line holds latitude and longitude in degrees (or, with --inverse,\n"
      "easting and northing in metres or the --units given) as its first two fields\n"
      "(or --columns), separated by blanks, a tab, a comma or a semicolon; the rest of\n"
      "the line is copied. Results are printed in the shortest form that reads back to\n"
      "the same value. The projection is given by --lat0, --lon0, --lat1 [--lat2] and\n"
      "the ellipsoid, or whole by --proj as PROJ's tools print it (projinfo EPSG:5070\n"
      "-o PROJ), or by --crs as a GIS holds it (EPSG:5070, WKT, PROJJSON, a .prj file).",
      "albers"};
  ParseResult r;
  // `o` refers into the result, so the variables CLI11 fills are the ones returned.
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
  WrapHelp(app);
  try {
    // parse() throws for --help and --version too, so these work without a complete definition:
    // the steps below are then skipped. MakeDefinition has to come before the --iso6709 test,
    // which reads the direction from the definition.
    app.parse(argc, argv);
    o.definition = MakeDefinition(projection);
    CheckLayout(o.layout, o.output, layout);
    if (o.layout.iso6709 && o.definition.inverse)
      throw CLI::ValidationError("--iso6709", "reads latitude and longitude: not with --inverse");
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp and CallForVersion derive from ParseError in CLI11, so their handlers must stand
    // before the general one, which would turn a request for help into a usage error.
    r.exit_status = HelpExit(app, e);
    return r;
  } catch (const CLI::CallForVersion& e) {
    r.exit_status = HelpExit(app, e);
    return r;
  } catch (const CLI::ParseError& e) {
    // CLI11's own errors and the ValidationErrors thrown by CheckLayout and TwoParts all end here.
    std::fprintf(stderr, "albers: %s\nRun 'albers --help' for usage.\n", e.what());
    r.exit_status = 2;
    return r;
  }
  // Callers loop over the files, so standard input is entered as "-" to give that loop at least
  // one name.
  if (o.files.empty()) o.files.emplace_back("-");
  return r;
}

}  // namespace albers::cli
