/*
 * Turns the text of a PROJ Albers string into a Definition, with three name lookups over constant
 * tables for ellipsoids, datums and linear units. The parser works in two passes: it first files
 * each token's value under its key, then reads the filed values in a fixed order, so the order of
 * keys in the text does not affect the definition. Datums resolve through the ellipsoid table, and
 * the parser uses the same lookups as outside callers. Errors the parser finds leave as
 * std::invalid_argument through one helper, while the lookups report an unknown name by an empty
 * optional.
 */
#include "proj_string.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace albers {

namespace {

// PROJ's ellipsoids by name, with the values that define them: a and the
// inverse flattening, or a and b.
struct NamedEllipsoid {
  std::string_view name;
  // Semi-major axis in metres, set in every row.
  double a;
  double rf;  // 0 where b defines the ellipsoid
  // Semi-minor axis in metres; 0 and unread where rf is set.
  double b;
};
// Each row sets exactly one of rf and b. clrk66 has rf 0, so its b of 6356583.8 counts; GRS80 has
// rf 298.257222101, so its b of 0 is never read.
constexpr NamedEllipsoid kEllipsoids[] = {
    {"MERIT", 6378137.0, 298.257, 0},
    {"SGS85", 6378136.0, 298.257, 0},
    {"GRS80", 6378137.0, 298.257222101, 0},
    {"IAU76", 6378140.0, 298.257, 0},
    {"airy", 6377563.396, 299.3249646, 0},
    {"APL4.9", 6378137.0, 298.25, 0},
    {"NWL9D", 6378145.0, 298.25, 0},
    {"mod_airy", 6377340.189, 0, 6356034.446},
    {"andrae", 6377104.43, 300.0, 0},
    {"danish", 6377019.2563, 300.0, 0},
    {"aust_SA", 6378160.0, 298.25, 0},
    {"GRS67", 6378160.0, 298.2471674270, 0},
    {"GSK2011", 6378136.5, 298.2564151, 0},
    {"bessel", 6377397.155, 299.1528128, 0},
    {"bess_nam", 6377483.865, 299.1528128, 0},
    {"clrk66", 6378206.4, 0, 6356583.8},
    {"clrk80", 6378249.145, 293.4663, 0},
    {"clrk80ign", 6378249.2, 293.4660212936269, 0},
    {"CPM", 6375738.7, 334.29, 0},
    {"delmbr", 6376428.0, 311.5, 0},
    {"engelis", 6378136.05, 298.2566, 0},
    {"evrst30", 6377276.345, 300.8017, 0},
    {"evrst48", 6377304.063, 300.8017, 0},
    {"evrst56", 6377301.243, 300.8017, 0},
    {"evrst69", 6377295.664, 300.8017, 0},
    {"evrstSS", 6377298.556, 300.8017, 0},
    {"fschr60", 6378166.0, 298.3, 0},
    {"fschr60m", 6378155.0, 298.3, 0},
    {"fschr68", 6378150.0, 298.3, 0},
    {"helmert", 6378200.0, 298.3, 0},
    {"hough", 6378270.0, 297.0, 0},
    {"intl", 6378388.0, 297.0, 0},
    {"krass", 6378245.0, 298.3, 0},
    {"kaula", 6378163.0, 298.24, 0},
    {"lerch", 6378139.0, 298.257, 0},
    {"mprts", 6397300.0, 191.0, 0},
    {"new_intl", 6378157.5, 0, 6356772.2},
    {"plessis", 6376523.0, 0, 6355863.0},
    {"PZ90", 6378136.0, 298.25784, 0},
    {"SEasia", 6378155.0, 0, 6356773.3205},
    {"walbeck", 6376896.0, 0, 6355834.8467},
    {"WGS60", 6378165.0, 298.3, 0},
    {"WGS66", 6378145.0, 298.25, 0},
    {"WGS72", 6378135.0, 298.26, 0},
    {"WGS84", 6378137.0, 298.257223563, 0},
    {"sphere", 6370997.0, 0, 6370997.0},
};

// PROJ's datums by name, through their ellipsoids.
struct NamedDatum {
  std::string_view name;
  // Must match a name in kEllipsoids letter for letter; otherwise the datum would be reported as
  // unknown.
  std::string_view ellipsoid;
};
constexpr NamedDatum kDatums[] = {
    {"WGS84", "WGS84"},         {"GGRS87", "GRS80"},      {"NAD83", "GRS80"},
    {"NAD27", "clrk66"},        {"potsdam", "bessel"},    {"carthage", "clrk80ign"},
    {"hermannskogel", "bessel"}, {"ire65", "mod_airy"},   {"nzgd49", "intl"},
    {"OSGB36", "airy"},
};

// PROJ's linear units, metres per unit.  The US survey units are exact
// fractions of the metre (1 m = 39.37 US inches).
struct NamedUnit {
  std::string_view name;
  double to_meter;
};
// The US survey rows follow from the inch of 100/3937 m: a yard is 36 inches, hence 3600/3937, and
// a mile 63360 inches, hence 6336000/3937.
constexpr NamedUnit kUnits[] = {
    {"mm", 0.001},          {"cm", 0.01},
    {"dm", 0.1},            {"m", kMetre},
    {"km", 1000.0},         {"ft", kInternationalFoot},
    {"us-ft", kUsSurveyFoot}, {"in", 0.0254},
    {"us-in", 100.0 / 3937.0}, {"yd", 0.9144},
    {"us-yd", 3600.0 / 3937.0}, {"mi", 1609.344},
    {"us-mi", 6336000.0 / 3937.0}, {"kmi", 1852.0},
    {"fath", 1.8288},       {"ch", 20.1168},
    {"us-ch", 79200.0 / 3937.0}, {"link", 0.201168},
    {"ind-ft", 0.30479841}, {"ind-yd", 0.91439523},
    {"ind-ch", 20.11669506},
};

// Linear search by exact, case-sensitive name, for any row type with a name member. The pointer
// leads into the table itself, so it stays valid for tables of static storage like those above;
// null means no such name.
template <class Row, std::size_t N>
const Row* FindRow(const Row (&rows)[N], std::string_view name) {
  for (const Row& r : rows) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

}  // namespace

std::optional<Axes> find_ellipsoid(std::string_view name) {
  const NamedEllipsoid* e = FindRow(kEllipsoids, name);
  if (!e) return std::nullopt;
  // Testing rf first matters: a row defined by b would otherwise pass an inverse flattening of 0.
  // The sphere takes the second branch, with b equal to a.
  return e->rf != 0 ? axes_from_inverse_flattening(e->a, e->rf) : Axes{e->a, e->b};
}

std::optional<Axes> find_datum_ellipsoid(std::string_view name) {
  const NamedDatum* d = FindRow(kDatums, name);
  if (!d) return std::nullopt;
  return find_ellipsoid(d->ellipsoid);
}

std::optional<double> find_unit(std::string_view name) {
  const NamedUnit* u = FindRow(kUnits, name);
  if (!u) return std::nullopt;
  return u->to_meter;
}

namespace {

// The message of a usage error, from its pieces.  (Appending, not
// operator+ on temporaries, which g++ 12 warns about wrongly at -O3.)
[[noreturn]] void Fail(std::initializer_list<std::string_view> pieces) {
  std::string what;
  for (const std::string_view p : pieces) what.append(p);
  throw std::invalid_argument(what);
}

// Reads the whole value as one finite decimal or fails naming the key. "29.5N" stops short of the
// end, "1e999" is out of range, and "inf" and "nan" parse but are not finite, so all four are
// refused.
double Number(std::string_view key, std::string_view value) {
  double v = 0;
  // Taken from value before the sign is dropped; removing a prefix moves only the front, so this
  // is the end of digits as well.
  const char* end = value.data() + value.size();
  // from_chars takes no leading '+'; PROJ's tools print none, but a user may.
  std::string_view digits = value;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
  if (digits.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) {
    Fail({"+", key, ": '", value, "' is not a number"});
  }
  return v;
}

// The keys of an Albers definition, each taken at most once.
enum class Key {
  // The numeric values index both kKeyNames and the parser's array of given values, so a new key
  // goes before kCount and its name at the same place in kKeyNames.
  kProj, kLat0, kLon0, kLat1, kLat2, kX0, kY0, kEllps, kDatum, kR, kA, kB, kRf, kF,
  kUnits, kToMeter, kNoDefs, kWktext, kType, kTowgs84, kNadgrids, kCount
};
// In the order of Key. Too many names fail to compile, but a missing or swapped one does not, and
// would file values under the wrong key.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::kCount)> kKeyNames = {
    "proj", "lat_0", "lon_0", "lat_1", "lat_2", "x_0", "y_0", "ellps", "datum", "R", "a",
    "b",    "rf",    "f",     "units", "to_meter", "no_defs", "wktext", "type", "towgs84",
    "nadgrids"};

// Keys written without '='. The parser demands a value of every other key, +type included.
bool IsFlag(Key k) { return k == Key::kNoDefs || k == Key::kWktext; }

// The methods of PROJ's projections users most often paste by mistake.
std::string_view MethodName(std::string_view proj) {
  struct Method {
    std::string_view key, name;
  };
  constexpr Method kMethods[] = {
      {"merc", "Mercator"},
      {"webmerc", "Web Mercator"},
      {"tmerc", "Transverse Mercator"},
      {"etmerc", "Extended Transverse Mercator"},
      {"utm", "Universal Transverse Mercator"},
      {"lcc", "Lambert Conformal Conic"},
      {"laea", "Lambert Azimuthal Equal Area"},
      {"eqdc", "Equidistant Conic"},
      {"cea", "Cylindrical Equal Area"},
      {"eqc", "Equidistant Cylindrical"},
      {"stere", "Stereographic"},
      {"sterea", "Oblique Stereographic"},
      {"omerc", "Oblique Mercator"},
      {"poly", "Polyconic"},
      {"aeqd", "Azimuthal Equidistant"},
      {"moll", "Mollweide"},
      {"robin", "Robinson"},
      {"sinu", "Sinusoidal"},
      {"longlat", "geographic coordinates, no projection"},
      {"latlong", "geographic coordinates, no projection"},
      {"lonlat", "geographic coordinates, no projection"},
      {"latlon", "geographic coordinates, no projection"},
      {"geocent", "geocentric coordinates, no projection"},
  };
  for (const Method& m : kMethods) {
    // The view refers to a string literal, so it outlives the local table.
    if (m.key == proj) return m.name;
  }
  // Empty makes the caller print the +proj value alone, without a method in parentheses.
  return "";
}

// True for a +towgs84 of three or seven numbers that are all zero: a
// shift of nothing, which PROJ's tools print for datums equal to WGS 84.
bool ZeroShift(std::string_view value) {
  // One number per round until nothing is left; "0,0,0" takes three rounds. The values are tested,
  // not counted.
  while (!value.empty()) {
    // Without a further comma, find gives npos, and the minimum turns that into the rest of the
    // text.
    const std::size_t comma = std::min(value.find(','), value.size());
    const std::string_view number = value.substr(0, comma);
    // Starts non-zero because from_chars leaves it untouched on failure, so unreadable text cannot
    // pass for a zero.
    double v = 1;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (number.empty() || ec != std::errc() || ptr != number.data() + number.size() || v != 0)
      return false;
    // After the last number comma equals the size, and removing one character more than the view
    // holds would be undefined.
    value.remove_prefix(std::min(comma + 1, value.size()));
  }
  return true;
}

}  // namespace

ParsedDefinition parse_proj_string(std::string_view text) {
  // Views into text, indexed by Key. An empty optional means the key was not given; a flag that
  // was given holds an empty view.
  std::array<std::optional<std::string_view>, kKeyNames.size()> given;
  auto at = [&given](Key k) -> std::optional<std::string_view>& {
    return given[static_cast<std::size_t>(k)];
  };
  // Tokens separated by blanks: +key=value or +key.
  std::size_t pos = 0;
  std::string_view unknown;  // the first key an Albers definition has not
  while (true) {
    pos = text.find_first_not_of(" \t\r\n", pos);
    if (pos == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    std::string_view token = text.substr(pos, end - pos);
    pos = end;
    // The token holds at least one non-blank character, so front() is valid.
    if (token.front() == '+') token.remove_prefix(1);
    const std::size_t eq = token.find('=');
    // With no '=', eq is npos and substr takes the whole token. "lat_1=29.5" has eq 5, giving key
    // "lat_1" and value "29.5".
    const std::string_view key = token.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? "" : token.substr(eq + 1);
    std::size_t index = 0;
    while (index < kKeyNames.size() && kKeyNames[index] != key) ++index;
    if (index == kKeyNames.size()) {
      // Reported after +proj: a key of another projection says less than
      // the projection's name.
      if (unknown.empty()) unknown = key;
      continue;
    }
    const Key k = static_cast<Key>(index);
    // The first test catches a flag with '=' and a valued key without one; the second catches
    // "+lat_1=", where the '=' is there but nothing follows.
    if (IsFlag(k) != (eq == std::string_view::npos) || (!IsFlag(k) && value.empty())) {
      Fail({"+", key, IsFlag(k) ? " takes no value" : " needs a value"});
    }
    // Refused even when both values agree, so no occurrence silently wins.
    if (given[index]) Fail({"+", key, " is given twice"});
    given[index] = value;
  }

  // The order of these checks picks the message: "+proj=utm +zone=33" is reported as Universal
  // Transverse Mercator, not as the unknown key zone.
  if (!at(Key::kProj)) Fail({"the definition has no +proj=aea"});
  if (*at(Key::kProj) != "aea") {
    const std::string_view method = MethodName(*at(Key::kProj));
    Fail({"+proj=", *at(Key::kProj), method.empty() ? "" : " (", method,
          method.empty() ? "" : ")", " is not an Albers definition: this takes the Albers "
          "equal-area conic, +proj=aea"});
  }
  if (!unknown.empty()) Fail({"unknown key '+", unknown, "' in an Albers definition"});
  if (at(Key::kType) && *at(Key::kType) != "crs") {
    Fail({"+type=", *at(Key::kType), " is not a coordinate reference system"});
  }
  if (!at(Key::kLat1)) Fail({"the definition has no standard parallel (+lat_1)"});

  // Parses a filed value on demand, or gives the fallback when the key is absent. Text that is not
  // a number fails here, under the key's own name.
  auto number = [&](Key k, double fallback) {
    const auto& v = at(k);
    return v ? Number(kKeyNames[static_cast<std::size_t>(k)], *v) : fallback;
  };
  const double lat1 = number(Key::kLat1, 0);
  Definition d;
  d.lat0 = number(Key::kLat0, 0);
  d.lon0 = number(Key::kLon0, 0);
  d.lat1 = lat1;
  d.lat2 = number(Key::kLat2, 0);  // PROJ reads a missing +lat_2 as 0
  d.x0 = number(Key::kX0, 0);
  d.y0 = number(Key::kY0, 0);
  // A latitude beyond a pole is no parallel: PROJ refuses it too, and the
  // sine it would enter through would quietly fold it back (100 as 80).
  for (const Key k : {Key::kLat0, Key::kLat1, Key::kLat2}) {
    const auto& v = at(k);
    // Exactly 90 and -90 pass, as a pole may be a parallel. Only given values are tested; the
    // fallback of 0 needs no check.
    if (v && !(std::fabs(number(k, 0)) <= 90)) {
      Fail({"+", kKeyNames[static_cast<std::size_t>(k)], "=", *v,
            " is beyond a pole (latitudes lie within -90 to 90)"});
    }
  }

  // The ellipsoid: one of ellps, datum, R or a, the last with at most one
  // of b, rf and f.  PROJ's default is GRS80.
  const int sources = int{at(Key::kEllps).has_value()} + int{at(Key::kDatum).has_value()} +
                      int{at(Key::kR).has_value()} + int{at(Key::kA).has_value()};
  const int shapes = int{at(Key::kB).has_value()} + int{at(Key::kRf).has_value()} +
                     int{at(Key::kF).has_value()};
  // After these three checks at most one source is present, and a shape only beside +a, so the
  // order of the branches below decides nothing. "+ellps=GRS80 +rf=298" fails the third.
  if (sources > 1) Fail({"the ellipsoid is given more than once (+ellps, +datum, +R, +a)"});
  if (shapes > 1) Fail({"the ellipsoid's shape is given more than once (+b, +rf, +f)"});
  if (shapes > 0 && !at(Key::kA)) Fail({"+b, +rf and +f need the semi-major axis +a"});
  Axes axes{};
  if (at(Key::kEllps)) {
    const auto found = find_ellipsoid(*at(Key::kEllps));
    if (!found) Fail({"unknown ellipsoid '+ellps=", *at(Key::kEllps), "'"});
    axes = *found;
  } else if (at(Key::kDatum)) {
    const auto found = find_datum_ellipsoid(*at(Key::kDatum));
    if (!found) Fail({"unknown datum '+datum=", *at(Key::kDatum), "'"});
    axes = *found;
  } else if (at(Key::kR)) {
    const double r = number(Key::kR, 0);
    axes = {r, r};
  } else if (at(Key::kA)) {
    const double a = number(Key::kA, 0);
    if (at(Key::kB)) {
      axes = {a, number(Key::kB, 0)};
    } else if (at(Key::kRf)) {
      const double rf = number(Key::kRf, 0);
      // An inverse flattening of 1 means a flattening of 1, an ellipsoid squashed to zero height.
      // A sphere cannot be written this way; it needs +f=0, +R or +a alone.
      if (!(rf > 1)) Fail({"+rf must exceed 1"});
      axes = axes_from_inverse_flattening(a, rf);
    } else if (at(Key::kF)) {
      const double f = number(Key::kF, 0);
      if (!(f >= 0 && f < 1)) Fail({"+f must lie in [0, 1)"});
      axes = {a, a - a * f};
    } else {
      axes = {a, a};  // +a alone: a sphere, as in PROJ
    }
  } else {
    // Dereferenced unchecked because the table holds GRS80; renaming that row would break this
    // line.
    axes = *find_ellipsoid("GRS80");
  }
  // Both directions get the same axes, unlike selectors 2 and 3, whose inverse uses another
  // semi-minor axis.
  d.forward_axes = axes;
  d.inverse_axes = axes;

  if (at(Key::kUnits) && at(Key::kToMeter)) Fail({"+units and +to_meter are both given"});
  if (at(Key::kUnits)) {
    const auto found = find_unit(*at(Key::kUnits));
    if (!found) Fail({"unknown unit '+units=", *at(Key::kUnits), "'"});
    d.to_meter = *found;
  } else if (at(Key::kToMeter)) {
    // The fallback is never used, as the key is present. With neither key, to_meter keeps the
    // value Definition starts with.
    d.to_meter = number(Key::kToMeter, 1);
  }
  // Runs once every field is set. Radii, axes and +to_meter have so far been checked only as
  // finite numbers, so their signs and how the fields fit together are left to problem().
  if (const auto problem = d.problem()) Fail({*problem});

  ParsedDefinition parsed{d, {}, sources > 0};
  // A zero shift earns no note, but +nadgrids does whatever its value. When both apply they share
  // a single note.
  const bool towgs84 = at(Key::kTowgs84).has_value() && !ZeroShift(*at(Key::kTowgs84));
  const bool nadgrids = at(Key::kNadgrids).has_value();
  if (towgs84 || nadgrids) {
    parsed.notes.push_back(std::string(towgs84 && nadgrids ? "+towgs84 and +nadgrids"
                                       : towgs84           ? "+towgs84"
                                                           : "+nadgrids") +
                           " ignored: a datum shift is not part of the projection; coordinates "
                           "are taken on the definition's own datum");
  }
  return parsed;
}

}  // namespace albers
