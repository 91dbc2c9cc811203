/*
 * Declares the options that define a projection and turns what was typed into one checked
 * Definition. The parser fills a DefinitionArgs, and MakeDefinition then takes one of three ways:
 * --crs, --proj, or the separate options. The two whole forms pass through RefuseSeparateOptions
 * before they are read and through WholeDefinition after it; the separate ones are checked value
 * by value and then assembled. Bad values leave as CLI::ValidationError naming an option, so
 * callers can treat them like any other parse error.
 */
#include "definition.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "coordinates.h"
#include "crs_option.h"
#include "gis/proj_string.h"

namespace albers::cli {

// The options are bound to the members of `a` by reference, so `a` must outlive the parse. A
// member whose option is not given stays empty, and the later code relies on that to tell an
// absent option from one given as 0.
void AddDefinitionOptions(CLI::App& app, DefinitionArgs& a) {
  app.add_option("--proj", a.proj,
                 "the whole definition as a PROJ string, as PROJ's tools print it: \"+proj=aea "
                 "+lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 "
                 "+units=m\", instead of the options below; x_0 and y_0 in metres whatever "
                 "the unit, a missing +lat_2 is 0 as in PROJ, +towgs84 and +nadgrids are "
                 "ignored with a note")
      ->type_name("DEF");
  AddCrsOption(app, a);
  app.add_option("--lat0", a.lat0,
                 "latitude of origin, degrees (required without --proj or --crs)")
      ->type_name("D");
  app.add_option("--lon0", a.lon0,
                 "central meridian, degrees (required without --proj or --crs)")
      ->type_name("D");
  app.add_option("--lat1", a.lat1,
                 "first standard parallel, degrees (required without --proj or --crs)")
      ->type_name("D");
  app.add_option("--lat2", a.lat2, "second standard parallel, degrees (default: --lat1)")
      ->type_name("D");
  app.add_option("--ellipsoid", a.ellipsoid,
                 "the ellipsoid (required, or --a, or inside --proj): krassovsky (selector 1), "
                 "iag1975 (2), wgs84 (3), a numeric selector "
                 "(any other number is Krassovsky 1940), or a PROJ ellipsoid name: GRS80, "
                 "WGS84, clrk66, intl, aust_SA, krass, bessel, airy, clrk80, sphere, ..., or a PROJ "
                 "datum name: NAD83, NAD27 (case matters: wgs84 is the table's, WGS84 PROJ's)")
      ->type_name("NAME");
  // The limits in this text and the next are written by hand: 100 to 1e9 repeats kSmallestAxis and
  // kLargestAxis, and 10 is 1 / kLargestFlattening. Change them together.
  app.add_option("--a", a.a,
                 "semi-major axis in metres, 100 to 1e9 (the bodies the inverse is measured "
                 "on), instead of --ellipsoid; alone, a sphere")
      ->type_name("M");
  app.add_option("--rf", a.rf,
                 "inverse flattening, with --a: 10 or more (flattening up to 0.1, Saturn's "
                 "0.098)")
      ->type_name("RF");
  app.add_option("--x0", a.x0, "false easting, metres whatever --units (default 0)")->type_name("M");
  app.add_option("--y0", a.y0, "false northing, metres whatever --units (default 0)")->type_name("M");
  app.add_option("--units", a.units,
                 "unit of easting and northing: m (default), km, ft, us-ft, another PROJ unit "
                 "name, or metres per unit")
      ->type_name("UNIT");
  app.add_flag("-I,--inverse", a.inverse, "easting and northing to latitude and longitude");
  app.add_flag("--exact", a.exact,
               "with --inverse, the latitude to full precision (Newton's method) instead of "
               "the module's series (within 1.5e-8 degrees on the Earth); no effect forward");
}

namespace {

// The module's table: its three names, or any selector number.
std::optional<std::int32_t> TableSelector(const std::string& name) {
  // The three names match exactly, so "WGS84" is not found here and goes on to the PROJ names in
  // ChooseEllipsoid.
  if (name == "krassovsky") return kSelectorKrassovsky1940;
  if (name == "iag1975") return kSelectorIag1975;
  if (name == "wgs84") return kSelectorWgs84;
  std::int32_t selector = 0;
  const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), selector);
  // The whole text must be the number: "7" gives 7, while "7x" stops early and a value too large
  // for 32 bits sets ec. Both give nullopt, and the caller then tries the text as a PROJ name.
  if (ec == std::errc() && ptr == name.data() + name.size()) return selector;
  return std::nullopt;
}

// The name ChooseEllipsoid reads back to the same selector.
std::string EllipsoidName(std::int32_t selector) {
  switch (selector) {
    case kSelectorKrassovsky1940:
      return "krassovsky";
    case kSelectorIag1975:
      return "iag1975";
    case kSelectorWgs84:
      return "wgs84";
    default:
      // Digits are what TableSelector parses, so selector 7 becomes "7" and reads back as 7.
      return std::to_string(selector);
  }
}

}  // namespace

void CheckBody(const std::string& option, const Axes& axes) {
  // A sphere gives 0, an inverse flattening of 298.257 about 0.00335, and a body longer along its
  // polar axis a negative value, which is refused below.
  const double f = 1.0 - axes.b / axes.a;
  char text[200];
  // Written as a negated range so that NaN, which fails every ordered comparison, is refused too.
  // The flattening test below has the same form for the same reason.
  if (!(axes.a >= kSmallestAxis && axes.a <= kLargestAxis)) {
    std::snprintf(text, sizeof text,
                  "a semi-major axis of %.6g m is no body the command serves (it takes %g m to "
                  "%g m: Itokawa's 173 m to the Sun's 6.957e8 m)",
                  axes.a, kSmallestAxis, kLargestAxis);
    throw CLI::ValidationError(option, text);
  }
  if (!(f >= 0.0 && f <= kLargestFlattening)) {
    std::snprintf(text, sizeof text,
                  "a flattening of %.6g is beyond the bodies the inverse is measured on "
                  "(spheres to %g, Saturn's 0.098)",
                  f, kLargestFlattening);
    throw CLI::ValidationError(option, text);
  }
}

void CheckUnit(const std::string& option, double to_meter) {
  // NaN fails both comparisons and so falls through to the error.
  if (to_meter >= kSmallestUnit && to_meter <= kLargestUnit) return;
  char text[160];
  std::snprintf(text, sizeof text,
                "a unit of %.6g m is no unit of a map (it takes %g m to %g m per unit)", to_meter,
                kSmallestUnit, kLargestUnit);
  throw CLI::ValidationError(option, text);
}

EllipsoidChoice ChooseEllipsoid(const std::optional<std::string>& name,
                                const std::optional<double>& a, const std::optional<double>& rf) {
  // Either number selects this branch, so --rf without --a gets its own message instead of the one
  // for a missing ellipsoid.
  if (a || rf) {
    if (name) throw CLI::ValidationError("--a", "and --ellipsoid both give the ellipsoid");
    if (!a) throw CLI::ValidationError("--rf", "needs the semi-major axis --a");
    if (!(std::isfinite(*a) && *a > 0))
      throw CLI::ValidationError("--a", "must be a positive number of metres");
    // This only keeps the arithmetic meaningful; the range of served bodies is left to CheckBody.
    // An --rf of 5 passes here and is refused there for its flattening of 0.2.
    if (rf && !(std::isfinite(*rf) && *rf > 1))
      throw CLI::ValidationError("--rf", "must be a number above 1");
    // Without --rf both axes are equal, which makes a sphere.
    const Axes axes = rf ? axes_from_inverse_flattening(*a, *rf) : Axes{*a, *a};
    CheckBody(rf ? "--rf" : "--a", axes);
    std::string options = "--a ";
    AppendNumber(options, *a, -1);
    if (rf) {
      options += " --rf ";
      AppendNumber(options, *rf, -1);
    }
    return {axes, axes, std::nullopt, options};
  }
  if (!name) {
    throw CLI::ValidationError(
        "--ellipsoid",
        "is required: name the ellipsoid by --ellipsoid (krassovsky, iag1975 or wgs84 of the "
        "module's table, or a PROJ ellipsoid or datum name such as GRS80, WGS84, clrk66, intl, "
        "NAD83, NAD27), by --a [--rf], or inside --proj");
  }
  const std::string& given = *name;
  // The module's table is asked before PROJ's names, so a name or number it knows never reaches
  // the PROJ lookup.
  if (const auto selector = TableSelector(given)) {
    // The row is looked up once for each direction, since the table holds separate forward and
    // inverse columns. The other ways of naming an ellipsoid use one pair of axes for both.
    return {select_ellipsoid(*selector, Direction::Forward),
            select_ellipsoid(*selector, Direction::Inverse), selector,
            "--ellipsoid " + EllipsoidName(*selector)};
  }
  const auto axes = find_ellipsoid(given);
  // Datum names are tried only when no ellipsoid has the name, so the ellipsoid wins if both lists
  // hold it.
  const auto datum = axes ? axes : find_datum_ellipsoid(given);
  if (!datum) {
    throw CLI::ValidationError("--ellipsoid",
                               "unknown ellipsoid '" + given +
                                   "' (use krassovsky, iag1975, wgs84, a numeric selector, a "
                                   "PROJ ellipsoid name such as GRS80 or clrk66, or a datum "
                                   "name such as NAD83)");
  }
  return {*datum, *datum, std::nullopt, "--ellipsoid " + given};
}

double DefinitionAngle(const std::string& option, const std::string& text, Axis axis) {
  const Parsed p = ParseCoordinate(text, axis);
  // A parse error is reported before the range is looked at, because p.value means nothing when
  // the text could not be read.
  if (!p.error.empty()) throw CLI::ValidationError(option, p.error);
  if (const std::string range = RangeError(p.value, axis); !range.empty())
    throw CLI::ValidationError(option, range);
  return p.value;
}

namespace {

double RequiredAngle(const std::string& option, const std::optional<std::string>& text,
                     Axis axis) {
  // Only an absent option is reported as missing; an option given with empty text is present and
  // goes on to the parser, which reports it in its own words.
  if (!text)
    throw CLI::ValidationError(option, "is required (or give the definition by --proj or --crs)");
  return DefinitionAngle(option, *text, axis);
}

double MetresPerUnit(const std::string& text) {
  // Unit names come first, and only a text that is no name is read as a number. "0.3048" gives
  // 0.3048 metres per unit, while "0.3048m" leaves a character unread and ends as an unknown unit.
  if (const auto unit = find_unit(text)) return *unit;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also accepts "inf" and "nan", hence the isfinite test.
  if (ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(v) && v > 0) {
    CheckUnit("--units", v);
    return v;
  }
  throw CLI::ValidationError("--units", "unknown unit '" + text +
                                            "' (use m, km, ft, us-ft, another PROJ unit name, "
                                            "or a positive number of metres per unit)");
}

// A code of a registry (EPSG:5070, ESRI:102003, IAU_2015:30185) or a WKT
// text given where a PROJ string is expected.
bool LooksLikeCodeOrWkt(std::string_view text) {
  const std::size_t colon = text.find(':');
  // EPSG:5070 has its colon at index 4 and none of '=', blank or '+', so it counts as a code. A
  // PROJ string such as "+proj=aea +lat_0=23" fails on its first character, even if a colon
  // follows later.
  const bool code = colon != std::string_view::npos && colon > 0 &&
                    text.find_first_of("= +") == std::string_view::npos;
  // WKT has brackets, as in PROJCS["..."], where a PROJ string has '='. A text holding both is not
  // caught here and goes to the PROJ parser.
  const bool wkt = text.find('[') != std::string_view::npos &&
                   text.find('=') == std::string_view::npos;
  return code || wkt;
}

Definition FromProj(const DefinitionArgs& a) {
  RefuseSeparateOptions("--proj", a);
  // Tested before parsing so that the user is pointed to --crs instead of getting the parser's
  // complaint about a text that was never a PROJ string.
  if (LooksLikeCodeOrWkt(*a.proj)) {
    throw CLI::ValidationError(
        "--proj", QuoteForMessage(*a.proj) +
                      " is not a PROJ string: give the definition (projinfo CODE -o PROJ "
                      "prints it), or give a code or WKT by --crs");
  }
  ParsedDefinition parsed;
  try {
    parsed = parse_proj_string(*a.proj);
  } catch (const std::invalid_argument& e) {
    throw CLI::ValidationError("--proj", e.what());
  }
  return WholeDefinition("--proj", parsed.definition, parsed.notes, parsed.ellipsoid_named, a);
}

}  // namespace

void RefuseSeparateOptions(const std::string& option, const DefinitionArgs& a) {
  // Tests presence, not value: --x0 0 next to --proj is refused as well. --inverse and --exact are
  // left out because they choose the mapping and go with any definition. A new separate option
  // must be added here, or it would be silently ignored beside --proj or --crs.
  const bool separate = a.lat0 || a.lon0 || a.lat1 || a.lat2 || a.ellipsoid || a.a || a.rf ||
                        a.x0 || a.y0 || a.units;
  if (separate || (a.proj && a.crs)) {
    throw CLI::ValidationError(
        option, "gives the whole definition: do not combine it with --proj, --crs, --lat0, "
                "--lon0, --lat1, --lat2, --ellipsoid, --a, --rf, --x0, --y0 or --units");
  }
}

Definition WholeDefinition(const std::string& option, const albers::Definition& d,
                           const std::vector<std::string>& notes, bool ellipsoid_named,
                           const DefinitionArgs& a) {
  // The reader refuses latitudes beyond a pole; the central meridian has
  // the range of the separate option: beyond one and a half turns it is no
  // meridian a map means.
  if (!ellipsoid_named) {
    throw CLI::ValidationError(option,
                               "names no ellipsoid (PROJ would take GRS80 without a word): add "
                               "+ellps=NAME, +datum=NAME, +R=radius or +a=axis");
  }
  // The message speaks the language of the input: +lon_0 for a PROJ string, plain words for --crs,
  // whose text may be WKT or a code. A meridian of 541 degrees is refused.
  if (const std::string range = RangeError(d.lon0, Axis::Longitude); !range.empty())
    throw CLI::ValidationError(
        option, (option == "--proj" ? "+lon_0: " : "the central meridian: ") + range);
  CheckBody(option, d.forward_axes);
  CheckUnit(option, d.to_meter);
  // Notes are printed after the last check, so a refused definition shows its error alone.
  for (const std::string& note : notes) {
    std::fprintf(stderr, "albers: note: %s\n", note.c_str());
  }
  return {d, a.inverse, a.exact};
}

Definition MakeDefinition(const DefinitionArgs& a) {
  // --crs is tested first, so when both whole forms are given it is --crs that the conflict error
  // names. Either form returns here, before the required separate options are asked for.
  if (a.crs) return FromCrs(a);
  if (a.proj) return FromProj(a);

  const double lat0 = RequiredAngle("--lat0", a.lat0, Axis::Latitude);
  const double lon0 = RequiredAngle("--lon0", a.lon0, Axis::Longitude);
  const double lat1 = RequiredAngle("--lat1", a.lat1, Axis::Latitude);
  // A missing --lat2 repeats --lat1 and gives a cone with one standard parallel. This differs from
  // --proj, where a missing +lat_2 is 0.
  const double lat2 = a.lat2 ? DefinitionAngle("--lat2", *a.lat2, Axis::Latitude) : lat1;

  const EllipsoidChoice ellipsoid = ChooseEllipsoid(a.ellipsoid, a.a, a.rf);
  albers::Definition d = albers::Definition::on_ellipsoid(lat0, lon0, lat1, lat2, ellipsoid.forward);
  // on_ellipsoid was given the forward axes only; a table row may have others for the inverse, so
  // they are set afterwards.
  d.inverse_axes = ellipsoid.inverse;
  d.x0 = a.x0.value_or(0.0);
  d.y0 = a.y0.value_or(0.0);
  // Without --units the value set by on_ellipsoid stays. x0 and y0 are in metres either way and
  // are not scaled by the unit.
  if (a.units) d.to_meter = MetresPerUnit(*a.units);
  // Must follow all the assignments, since it judges the finished definition; x0 and y0 have had
  // no check of their own until here.
  if (const auto problem = d.problem()) throw CLI::ValidationError("--x0/--y0", *problem);
  return {d, a.inverse, a.exact};
}

}  // namespace albers::cli
