/*
 * Projects the geometries of GeoJSON text and finds the region that a file of positions covers.
 * RunGeojson reads a whole document or one record at a time; simdjson parses it, ParseGeometry
 * builds a Geometry, the projector changes that in place and Writer appends it as text. Failures
 * travel up as strings, empty for success, until Converter gives them to Reporter, whose count
 * affects the exit status. Elements point into the parser's memory, so one document must be
 * finished before the same parser takes the next. ReadGeometries and RegionFromFile use the same
 * parsing without projecting.
 */
#include "geojson.h"

#include <simdjson.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "coordinates.h"
#include "definition.h"
#include "fields.h"
#include "input.h"
#include "lines.h"
#include "svg_map.h"
#include "transform.h"

namespace albers::cli {

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

constexpr char kRecordSeparator = '\x1e';  // RFC 8142
// The size of one read, 65536 bytes; ReadChunk grows its buffer by this much before each read.
constexpr std::size_t kChunkBytes = 1 << 16;
// Output of a collection is handed on once this much has gathered.
constexpr std::size_t kFlushBytes = 1 << 20;

// ---------------------------------------------------------------------------
// Reading geometries out of the parsed document.

std::string ParsePosition(element e, Position& p) {
  array a;
  // In simdjson, get() returns an error code that is zero on success, so a true condition here
  // means failure. The same reading applies to each get() test below.
  if (e.get_array().get(a)) return "a position is not an array of numbers";
  const std::size_t n = a.size();
  if (n < 2) return "a position needs two numbers (longitude and latitude, or x and y)";
  if (n > 4) return "a position of more than four numbers";
  // Numbers that are not given stay 0. The count kept in the position, not these zeros, tells the
  // writer how many to print. The check for more than four above also keeps v[i] within its
  // bounds.
  double v[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  for (element x : a) {
    if (x.get_double().get(v[i])) return "a position holds something other than a number";
    ++i;
  }
  p = {v[0], v[1], {v[2], v[3]}, static_cast<std::uint8_t>(n)};
  return "";
}

// Returns a message that starts with ':' or with an index, so that callers can put their own part
// of the path in front. A bad third position of the second ring becomes "coordinates[1][2]: a
// position ...". On failure the line holds the positions before the bad one, and callers drop the
// geometry.
std::string ParseLine(element e, Line& line) {
  array a;
  if (e.get_array().get(a)) return ": an array of positions is expected";
  line.reserve(a.size());
  std::size_t i = 0;
  for (element x : a) {
    Position p{};
    if (std::string why = ParsePosition(x, p); !why.empty())
      return "[" + std::to_string(i) + "]: " + why;
    line.push_back(p);
    ++i;
  }
  return "";
}

std::string ParseLines(element e, std::vector<Line>& lines) {
  array a;
  if (e.get_array().get(a)) return ": an array of lines or rings is expected";
  std::size_t i = 0;
  for (element x : a) {
    // The line is added before it is parsed, so that ParseLine fills it in place and no line is
    // copied.
    lines.emplace_back();
    if (std::string why = ParseLine(x, lines.back()); !why.empty())
      return "[" + std::to_string(i) + "]" + why;
    ++i;
  }
  return "";
}

std::string EscapeJson(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Appends "key":value without a comma; separators are up to the caller. The value is printed from
// its parsed form without white space, whatever its type.
void AppendMember(std::string& out, std::string_view key, element value) {
  out += EscapeJson(key);
  out += ':';
  out += simdjson::minify(value);
}

// Fills `g` from one geometry object and returns why it could not, or an empty string. `depth` is
// 1 for the outermost geometry and grows by one for each collection around it. After a failure `g`
// may be half filled and must not be written.
std::string ParseGeometry(element e, Geometry& g, int depth) {
  object o;
  if (e.get_object().get(o)) return "a geometry is not an object";
  std::string_view type;
  // The type is looked up before the members are walked, because JSON members may come in any
  // order and the type decides how "coordinates" is read.
  if (o["type"].get_string().get(type)) return "a geometry without a type";
  const std::optional<Kind> kind = KindOf(type);
  if (!kind) return "unknown geometry type " + EscapeJson(type);
  g.kind = *kind;
  bool have = false;
  for (const auto field : o) {
    const std::string_view key = field.key;
    if (key == "type") continue;
    if (key == "bbox") {
      // Only the presence of a bbox is noted. Its values describe the input coordinates, so
      // WriteGeometry works them out again from the projected ones.
      g.bbox = true;
      continue;
    }
    if (g.kind == Kind::GeometryCollection && key == "geometries") {
      // Bounds the recursion here and in the other functions that walk members. If the limit is
      // 16, a collection at depth 16 is read and one nested inside it, at depth 17, is refused.
      if (depth > kMaxCollectionDepth)
        return "geometry collections nest deeper than " + std::to_string(kMaxCollectionDepth);
      array a;
      if (field.value.get_array().get(a)) return "geometries: an array is expected";
      std::size_t i = 0;
      for (element m : a) {
        g.members.emplace_back();
        if (std::string why = ParseGeometry(m, g.members.back(), depth + 1); !why.empty())
          return "geometries[" + std::to_string(i) + "]." + why;
        ++i;
      }
      have = true;
      continue;
    }
    if (g.kind != Kind::GeometryCollection && key == "coordinates") {
      std::string why;
      element c = field.value;
      switch (g.kind) {
        // A point is stored as one part with one line of one position, so that every kind has the
        // same nesting of parts, lines and positions. ParsePosition gives no leading ": ", unlike
        // ParseLine and ParseLines, so it is added here.
        case Kind::Point: {
          Position p{};
          why = ParsePosition(c, p);
          if (!why.empty()) why = ": " + why;
          g.parts = {{Line{p}}};
          break;
        }
        case Kind::MultiPoint:
        case Kind::LineString:
          // One part with one empty line must exist before ParseLine is given a reference to it.
          g.parts = {{Line{}}};
          why = ParseLine(c, g.parts[0][0]);
          break;
        case Kind::MultiLineString:
        case Kind::Polygon:
          g.parts.resize(1);
          why = ParseLines(c, g.parts[0]);
          break;
        // MultiPolygon, as GeometryCollection was ruled out by the condition above: each polygon
        // becomes a part of its own, and its rings the lines of that part.
        default: {
          array a;
          if (c.get_array().get(a)) {
            why = ": an array of polygons is expected";
            break;
          }
          std::size_t i = 0;
          for (element poly : a) {
            g.parts.emplace_back();
            why = ParseLines(poly, g.parts.back());
            if (!why.empty()) {
              why = "[" + std::to_string(i) + "]" + why;
              // Leaves only the loop over polygons; `why` carries the failure past the switch to
              // the common return.
              break;
            }
            ++i;
          }
        }
      }
      if (!why.empty()) return "coordinates" + why;
      have = true;
      continue;
    }
    // Every foreign member is stored with its comma in front, so WriteGeometry can append the
    // whole string after the coordinates without knowing whether it is empty.
    g.foreign += ',';
    AppendMember(g.foreign, key, field.value);
  }
  // An empty array counts as having coordinates or geometries; only a missing member is refused
  // here.
  if (!have)
    return g.kind == Kind::GeometryCollection ? "a GeometryCollection without geometries"
                                              : std::string("a ") + KindName(g.kind) +
                                                    " without coordinates";
  return "";
}

// ---------------------------------------------------------------------------
// Writing.

// The extent of positions, for a bbox: two or, when every position has a
// third number, three dimensions.
struct Box {
  // The bounds start inverted, so the first position added replaces both. While `any` is false
  // they are still infinite, which JSON cannot express, so callers test `any` before writing a
  // box.
  double lo[3] = {kInf, kInf, kInf};
  double hi[3] = {-kInf, -kInf, -kInf};
  bool any = false;
  bool heights = true;
  static constexpr double kInf = std::numeric_limits<double>::infinity();

  void Add(const Position& p) {
    // A missing height enters as 0, which would spoil the third bound, but `heights` turns false
    // at the same moment and WriteBox then leaves that dimension out.
    const double v[3] = {p.x, p.y, p.count > 2 ? p.extra[0] : 0};
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v[i]);
      hi[i] = std::max(hi[i], v[i]);
    }
    heights = heights && p.count > 2;
    any = true;
  }
  void Add(const Box& b) {
    // An empty box changes nothing, so a feature with a null geometry does not affect the box of
    // its collection.
    if (!b.any) return;
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], b.lo[i]);
      hi[i] = std::max(hi[i], b.hi[i]);
    }
    heights = heights && b.heights;
    any = true;
  }
};

// Takes the extent of the coordinates as they stand in `g`. It has to be called after Apply for
// the box to match the geometry that is written.
Box BoxOf(const Geometry& g) {
  Box b;
  std::vector<Position> all;
  CollectPositions(g, all);
  for (const Position& p : all) b.Add(p);
  return b;
}

// Turns geometries back into JSON text by appending to a string. It relies on the shape that
// ParseGeometry sets up, such as parts[0][0][0] for a point, and does not check it again.
class Writer {
 public:
  explicit Writer(int precision) : precision_(precision) {}

  // The chosen precision applies to x and y only. Heights and other values pass -1, which gives
  // the shortest form.
  void Number(std::string& out, double v, bool coordinate) const {
    AppendNumber(out, v, coordinate ? precision_ : -1);
  }

  void WriteBox(std::string& out, const Box& b) const {
    out += "\"bbox\":[";
    const int dims = b.heights ? 3 : 2;
    // Writes all the lower bounds, then all the upper ones. With three dimensions, i = 5 takes
    // hi[2], and 5 % 3 = 2 marks it as a height, so it is not rounded to the coordinate precision.
    for (int i = 0; i < 2 * dims; ++i) {
      if (i > 0) out += ',';
      Number(out, i < dims ? b.lo[i] : b.hi[i - dims], i % dims < 2);
    }
    out += ']';
  }

  void WritePosition(std::string& out, const Position& p) const {
    out += '[';
    Number(out, p.x, true);
    out += ',';
    Number(out, p.y, true);
    // The third and fourth numbers follow when the input had them: with a count of 4, i takes 0
    // and 1.
    for (int i = 0; i + 2 < p.count; ++i) {
      out += ',';
      Number(out, p.extra[i], false);
    }
    out += ']';
  }

  void WriteLine(std::string& out, const Line& l) const {
    out += '[';
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (i > 0) out += ',';
      WritePosition(out, l[i]);
    }
    out += ']';
  }

  void WriteLines(std::string& out, const std::vector<Line>& ls) const {
    out += '[';
    for (std::size_t i = 0; i < ls.size(); ++i) {
      if (i > 0) out += ',';
      WriteLine(out, ls[i]);
    }
    out += ']';
  }

  void WriteGeometry(std::string& out, const Geometry& g) const {
    out += "{\"type\":\"";
    out += KindName(g.kind);
    out += '"';
    if (g.kind == Kind::GeometryCollection) {
      out += ",\"geometries\":[";
      for (std::size_t i = 0; i < g.members.size(); ++i) {
        if (i > 0) out += ',';
        WriteGeometry(out, g.members[i]);
      }
      out += ']';
    } else {
      out += ",\"coordinates\":";
      switch (g.kind) {
        case Kind::Point:
          WritePosition(out, g.parts[0][0][0]);
          break;
        case Kind::MultiPoint:
        case Kind::LineString:
          WriteLine(out, g.parts[0][0]);
          break;
        case Kind::MultiLineString:
        case Kind::Polygon:
          WriteLines(out, g.parts[0]);
          break;
        default:
          out += '[';
          for (std::size_t i = 0; i < g.parts.size(); ++i) {
            if (i > 0) out += ',';
            WriteLines(out, g.parts[i]);
          }
          out += ']';
      }
    }
    if (g.bbox) {
      // A geometry without positions, such as an empty collection, loses its bbox, as there is
      // nothing to bound.
      if (const Box b = BoxOf(g); b.any) {
        out += ',';
        WriteBox(out, b);
      }
    }
    out += g.foreign;
    out += '}';
  }

 private:
  int precision_;
};

// ---------------------------------------------------------------------------
// Documents.

struct Settings {
  // A value of -1 means the shortest form that reads back; --precision sets 0 to 30 decimals.
  int precision = -1;
  bool area = false;
  std::string area_name = "area_m2";
  bool keep_geographic = false;  // keep a copy of each geometry for the map
};

// Prints messages up to a limit but counts every failure, so a long stream of bad records cannot
// flood standard error and the exit status still reflects all of them.
class Reporter {
 public:
  explicit Reporter(std::string name) : name_(std::move(name)) {}
  void Report(const std::string& where, const std::string& why) {
    ++bad_;
    if (reported_ < kMaxMessages) {
      std::fprintf(stderr, "albers geojson: %s: %s%s\n", name_.c_str(), where.c_str(), why.c_str());
      ++reported_;
    }
  }
  std::uint64_t bad() const { return bad_; }
  std::uint64_t reported() const { return reported_; }

 private:
  std::string name_;
  std::uint64_t bad_ = 0, reported_ = 0;
};

// Takes parsed documents and appends the converted text to the caller's string. Projector,
// settings and reporter are held by reference and must outlive it, but the precision is copied
// into the writer at construction, so the options must be parsed first.
class Converter {
 public:
  // The sink writes out what it is given and empties it.
  using Sink = std::function<void(std::string&)>;
  Converter(const GeometryProjector& projector, const Settings& s, Reporter& r, Sink sink)
      : projector_(projector), settings_(s), reporter_(r), writer_(s.precision),
        sink_(std::move(sink)) {}

  // The longitude-latitude copies gathered for the map, from all documents together. They stay
  // empty unless keep_geographic is set.
  std::vector<Geometry>& geographic() { return geographic_; }

  // One document (a record of a sequence); `where` prefixes its messages.
  // Appends its output, or nothing when it is no GeoJSON.
  void Document(element doc, const std::string& where, std::string& out) {
    object o;
    std::string_view type;
    // The type is looked up only when the first test found an object; `||` stops at the first
    // failure.
    if (doc.get_object().get(o) || o["type"].get_string().get(type)) {
      reporter_.Report(where, "not GeoJSON: an object with a type member is expected");
      return;
    }
    if (type == "FeatureCollection") {
      Collection(o, where, out);
    } else if (type == "Feature") {
      Box box;
      Feature(o, where + "feature: ", out, box);
    } else if (KindOf(type)) {
      Geometry g;
      double area = 0;
      // A bare geometry has no feature to carry a null, so a failure returns before anything is
      // appended to `out`. Its area is computed when asked for but has no properties to go into.
      std::string why = ParseGeometry(doc, g, 1);
      if (why.empty()) why = Apply(g, area);
      if (!why.empty()) {
        reporter_.Report(where, "geometry: " + why);
        return;
      }
      writer_.WriteGeometry(out, g);
    } else {
      reporter_.Report(where, "not GeoJSON: unknown type " + EscapeJson(type));
      return;
    }
    out += '\n';
  }

 private:
  std::string Apply(Geometry& g, double& area) {
    // The map needs longitude and latitude. Going forward that is the input, which has to be
    // copied before the projector overwrites it; with inverse it is the output, copied after a
    // successful projection.
    if (settings_.keep_geographic && !projector_.job().inverse) geographic_.push_back(g);
    std::string why = projector_.Apply(g, area);
    if (why.empty() && settings_.keep_geographic && projector_.job().inverse)
      geographic_.push_back(g);
    return why;
  }

  // The members of an object joined in order.
  static void Join(std::string& out, const std::vector<std::string>& members) {
    out += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out += ',';
      out += members[i];
    }
    out += '}';
  }

  // A collection, its features written on to `out` one by one (and `out`
  // handed to the sink as it grows: the document is whole and checked
  // already, so what is written is final).  Its other members come first,
  // in their order, and a bbox after the features, once they are known.
  void Collection(object o, const std::string& where, std::string& out) {
    bool box = false;
    array features;
    bool have = false;
    out += '{';
    bool first = true;
    for (const auto field : o) {
      const std::string_view key = field.key;
      if (key == "bbox") {
        box = true;
      } else if (key == "features") {
        if (field.value.get_array().get(features)) {
          // Reported, but the collection is still written, with an empty features array and its
          // other members.
          reporter_.Report(where, "features: an array is expected");
        } else {
          have = true;
        }
      } else {
        if (!first) out += ',';
        first = false;
        AppendMember(out, key, field.value);
      }
    }
    if (!first) out += ',';
    out += "\"features\":[";
    Box all;
    std::size_t i = 0;
    if (have) {
      for (element f : features) {
        object fo;
        std::string_view type;
        const std::string at = where + "features[" + std::to_string(i) + "]: ";
        // The message prefix above uses the index before it is raised here. The first feature gets
        // a line break and the later ones a comma as well, which puts each feature on its own
        // line.
        out += i++ == 0 ? "\n" : ",\n";
        if (f.get_object().get(fo) || fo["type"].get_string().get(type) || type != "Feature") {
          reporter_.Report(at, "not a Feature");
          // A placeholder stands in for an entry that is not a Feature, so the features after it
          // keep their index.
          out += "{\"type\":\"Feature\",\"geometry\":null,\"properties\":null}";
        } else {
          Box b;
          Feature(fo, at, out, b);
          all.Add(b);
        }
        // The sink empties `out`, so from here on it may hold only the tail of the document.
        // Nothing may rely on finding the beginning of the collection in it.
        if (out.size() >= kFlushBytes && sink_) sink_(out);
      }
    }
    out += i > 0 ? "\n]" : "]";
    // The extent covers only features that were projected; when there are none, the bbox is
    // dropped even though the input had one.
    if (box && all.any) {
      out += ',';
      writer_.WriteBox(out, all);
    }
    out += '}';
  }

  // Works in two passes: the geometry is parsed and projected first, then the members are written
  // in their own order. A bbox or properties member that comes before the geometry can then
  // already use the new box and area. `box` stays empty when no geometry was projected.
  void Feature(object o, const std::string& where, std::string& out, Box& box) {
    Geometry g;
    double area = 0;
    bool good = false;
    element ge;
    const bool has_geometry = !o["geometry"].get(ge);
    if (!has_geometry) {
      reporter_.Report(where, "a Feature without a geometry member");
    } else if (!ge.is_null()) {
      std::string why = ParseGeometry(ge, g, 1);
      if (why.empty()) why = Apply(g, area);
      if (why.empty()) {
        good = true;
        box = BoxOf(g);
      } else {
        reporter_.Report(where, "geometry: " + why);
      }
    }
    std::vector<std::string> members;
    bool properties = false;
    for (const auto field : o) {
      const std::string_view key = field.key;
      std::string m;
      if (key == "geometry") {
        m = "\"geometry\":";
        if (good) {
          writer_.WriteGeometry(m, g);
        } else {
          m += "null";
        }
      } else if (key == "bbox") {
        if (!good || !box.any) continue;  // no bbox without a geometry
        writer_.WriteBox(m, box);
      } else if (key == "properties" && settings_.area) {
        properties = true;
        std::vector<std::string> props;
        object p;
        // Properties that are null or otherwise not an object give no entries, and the result is
        // an object with the area alone.
        if (!field.value.get_object().get(p)) {
          for (const auto pf : p) {
            // An input property with the area's name is left out, since the new one is appended
            // below and the name would otherwise appear twice.
            if (pf.key == settings_.area_name) continue;
            props.emplace_back();
            AppendMember(props.back(), pf.key, pf.value);
          }
        }
        props.push_back(AreaMember(good, area));
        m = "\"properties\":";
        Join(m, props);
      } else {
        AppendMember(m, key, field.value);
      }
      members.push_back(std::move(m));
    }
    if (!has_geometry) members.emplace_back("\"geometry\":null");
    // Without a properties member in the input, one is added to carry the area.
    if (settings_.area && !properties) {
      std::string m = "\"properties\":";
      Join(m, {AreaMember(good, area)});
      members.push_back(std::move(m));
    }
    Join(out, members);
  }

  // The area member: a number for a good geometry, null for none.
  std::string AreaMember(bool good, double area) const {
    std::string out = EscapeJson(settings_.area_name) + ":";
    if (good) {
      AppendNumber(out, area, -1);
    } else {
      out += "null";
    }
    return out;
  }

  const GeometryProjector& projector_;
  const Settings& settings_;
  Reporter& reporter_;
  Writer writer_;
  Sink sink_;
  std::vector<Geometry> geographic_;
};

// Why the parser refused a text, in words.
std::string ParseFailure(simdjson::error_code e) {
  if (e == simdjson::DEPTH_ERROR)
    return "not GeoJSON: nests deeper than " + std::to_string(simdjson::DEFAULT_MAX_DEPTH) +
           " arrays and objects";
  return std::string("not JSON: ") + simdjson::error_message(e);
}

// Appends what has arrived of the input, up to kChunkBytes: false at the
// end or on an error (then `failed` is set, errno telling why).
bool ReadChunk(Source& source, std::string& buf, bool& failed) {
  // The buffer is enlarged first so that the source can read straight into it, then cut back to
  // what arrived. If 100 bytes come after 40, it grows to 65576 and shrinks to 140. On an error n
  // is negative and counts as 0, which keeps the earlier bytes.
  const std::size_t at = buf.size();
  buf.resize(at + kChunkBytes);
  const long n = source.Read(buf.data() + at, kChunkBytes);
  buf.resize(at + static_cast<std::size_t>(std::max(n, 0L)));
  if (n < 0) failed = true;
  return n > 0;
}

// Success means that stdio took all the bytes, not that they have reached their destination; only
// fflush shows that, so RunGeojson checks it as well.
bool WriteOut(const std::string& s) {
  return s.empty() || std::fwrite(s.data(), 1, s.size(), stdout) == s.size();
}

// Removes a UTF-8 byte order mark, which some editors put in front of a text and which is not part
// of the JSON.
std::string_view SkipBom(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

bool Blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// One record or document through the parser and the converter.
// The parser reads simdjson::SIMDJSON_PADDING bytes beyond the text, which
// it copies unless `copy` is false (the caller's buffer holds them).
void Convert(simdjson::dom::parser& parser, std::string_view text, bool copy,
             const std::string& where, Converter& c, Reporter& r, std::string& out) {
  element doc;
  if (const auto e = parser.parse(text.data(), text.size(), copy).get(doc)) {
    r.Report(where, ParseFailure(e));
    return;
  }
  // `doc` points into the parser, so the conversion has to finish before the next parse.
  c.Document(doc, where, out);
}

// The definition as the map's title gives it.
std::string DefinitionText(const albers::Definition& d) {
  std::string s = "--lat0 ";
  AppendNumber(s, d.lat0, -1);
  s += " --lon0 ";
  AppendNumber(s, d.lon0, -1);
  s += " --lat1 ";
  AppendNumber(s, d.lat1, -1);
  s += " --lat2 ";
  AppendNumber(s, d.lat2, -1);
  s += " --a ";
  AppendNumber(s, d.forward_axes.a, -1);
  // A sphere has equal axes and no --rf, which would divide by zero. Otherwise it is a / (a - b):
  // axes of 300 and 299 would give 300.
  if (d.forward_axes.b != d.forward_axes.a) {
    s += " --rf ";
    AppendNumber(s, d.forward_axes.a / (d.forward_axes.a - d.forward_axes.b), -1);
  }
  return s;
}

// Draws the collected geometries and writes them to `path`. Returns 0, or 1 after printing the
// reason.
int WriteMap(const std::string& path, const albers::Definition& d,
             std::vector<Geometry>& geographic) {
  std::vector<Position> all;
  for (const Geometry& g : geographic) CollectPositions(g, all);
  // ExtentOf needs at least one position, so this test must come before it.
  if (all.empty()) {
    std::fprintf(stderr, "albers geojson: %s: no positions to draw\n", path.c_str());
    return 1;
  }
  const Region region = ExtentOf(geographic);
  Suggestion s{};
  s.lat0 = d.lat0, s.lon0 = d.lon0, s.lat1 = d.lat1, s.lat2 = d.lat2;
  s.forward_axes = d.forward_axes;
  s.inverse_axes = d.inverse_axes;
  const Projection p(s.definition());
  // The largest scale error is taken over the latitudes that the data covers, for the projection
  // as the user gave it.
  s.max_scale_error = scale_over_band(p, region.south, region.north).max_scale_error;
  // Stays NaN when one_sixth_rule rejects the region, so a map can still be drawn without that
  // figure.
  double rule = std::numeric_limits<double>::quiet_NaN();
  try {
    rule = one_sixth_rule(region, d.forward_axes).max_scale_error;
  } catch (const std::invalid_argument&) {
  }
  const std::string map = DataMapSvg(region, s, rule, DefinitionText(d), geographic);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(map.data(), 1, map.size(), f) == map.size();
  // Buffered bytes may fail only when the file is closed, for instance on a full disk, so the
  // result of fclose counts as part of the writing.
  if (f && std::fclose(f) != 0) f = nullptr;
  if (!written || !f) {
    std::fprintf(stderr, "albers geojson: %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

constexpr const char* kFooter =
    "Input: one GeoJSON document (RFC 7946: a FeatureCollection, a Feature or a\n"
    "  geometry) or a GeoJSON text sequence (RFC 8142: records that begin with\n"
    "  the RS character), read record by record, each written as it is done:\n"
    "  memory follows the largest record, not the stream. Positions of two to\n"
    "  four numbers; the third and fourth are kept as they are. Ids,\n"
    "  properties and foreign members are kept (numbers in them as the same\n"
    "  values); bbox members are recomputed. Integers beyond 64 bits are not\n"
    "  read.\n"
    "The map's edge: a line or ring that crosses the meridian opposite the\n"
    "  central one is cut there into parts on their own sides; a ring that\n"
    "  goes round a pole encloses the pole on the side of its mean latitude\n"
    "  and is closed along the cut and the pole's arc. A position exactly 180\n"
    "  degrees from the central meridian stays on the side of its longitude.\n"
    "Bad input: a document or record that is not GeoJSON, nests deeper than\n"
    "  1024 arrays and objects, or geometry collections deeper than 16; a\n"
    "  position of fewer than two numbers, a latitude beyond +-90, a ring that\n"
    "  does not close. Reported as FILE: [record N: ]features[I]: where: why\n"
    "  (the first 100 reports, then a count); a bad feature is written with a\n"
    "  null geometry, a bad record or document is left out.\n"
    "Exit status: 0 all features projected; 1 some were not, or a file could\n"
    "  not be read or the map written; 2 a usage error, nothing written.";

}  // namespace

// Reads every geometry of a document or text sequence, unprojected and without their features.
// Only the first failure is kept in `error`, and reading goes on after it, so the result can hold
// geometries even when `error` is set.
std::vector<Geometry> ReadGeometries(std::string_view text, std::string& error) {
  std::vector<Geometry> out;
  simdjson::dom::parser parser;
  text = SkipBom(text);
  std::vector<std::string_view> records;
  if (!text.empty() && text.find_first_not_of(" \t\r\n") != std::string_view::npos &&
      text[text.find_first_not_of(" \t\r\n")] == kRecordSeparator) {
    std::size_t at = text.find(kRecordSeparator);
    while (at != std::string_view::npos) {
      const std::size_t next = text.find(kRecordSeparator, at + 1);
      // Takes the text between two separators. With separators at 0 and 8, the first record starts
      // at 1 and is 8 - 0 - 1 = 7 long; the last one runs to the end.
      records.push_back(text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
      at = next;
    }
  } else {
    records.push_back(text);
  }
  const auto note = [&error](const std::string& why) {
    if (error.empty()) error = why;
  };
  // A std::function and not a plain auto lambda, because it calls itself for the features of a
  // collection and the geometry of a feature.
  std::function<void(element)> take = [&](element e) {
    object o;
    std::string_view type;
    if (e.get_object().get(o) || o["type"].get_string().get(type)) return note("not GeoJSON");
    if (type == "FeatureCollection") {
      array a;
      if (o["features"].get_array().get(a)) return note("features: an array is expected");
      for (element f : a) take(f);
    } else if (type == "Feature") {
      element g;
      if (!o["geometry"].get(g) && !g.is_null()) take(g);
    } else {
      Geometry g;
      if (std::string why = ParseGeometry(e, g, 1); why.empty()) {
        out.push_back(std::move(g));
      } else {
        note(why);
      }
    }
  };
  for (std::string_view r : records) {
    if (Blank(r)) continue;
    element doc;
    if (const auto e = parser.parse(r.data(), r.size(), true).get(doc)) {
      note(ParseFailure(e));
      continue;
    }
    take(doc);
  }
  return out;
}

namespace {

// Every edge of the lines and rings of `g` (longitude and latitude), as
// pairs of positions.
void CollectEdges(const Geometry& g, std::vector<std::pair<Position, Position>>& out) {
  for (const Geometry& m : g.members) CollectEdges(m, out);
  // Separate points have no edges, so nothing prevents the gap between two of them from being left
  // out of the region.
  if (g.kind == Kind::Point || g.kind == Kind::MultiPoint) return;
  for (const auto& part : g.parts)
    for (const Line& l : part)
      for (std::size_t i = 1; i < l.size(); ++i) out.emplace_back(l[i - 1], l[i]);
}

// The region taken to each pole that a ring of `g` goes round.
void ExtendToPoles(const Geometry& g, Region& r) {
  for (const Geometry& m : g.members) ExtendToPoles(m, r);
  if (g.kind != Kind::Polygon && g.kind != Kind::MultiPolygon) return;
  for (const auto& poly : g.parts) {
    for (const Line& ring : poly) {
      double winding = 0, mean = 0;
      for (std::size_t i = 1; i < ring.size(); ++i) {
        // Adds up the longitude steps, each taken the short way round. A ring through 0, 90, 180,
        // -90 and 0 has four steps of 90 and reaches 360, while a closed ring that does not go
        // round a pole comes back to 0. The test against 180 separates the two cases and allows
        // for rounding.
        winding += std::remainder(ring[i].x - ring[i - 1].x, 360.0);
        // Only the sign of this sum is used, so it is not divided by the number of positions.
        mean += ring[i].y;
      }
      if (std::fabs(winding) < 180) continue;
      (mean > 0 ? r.north : r.south) = mean > 0 ? 90 : -90;
    }
  }
}

// Whether an edge, taken the short way round, passes longitude `lon`.
bool Spans(const std::pair<Position, Position>& e, double lon) {
  // Both differences are measured from the edge's start, which makes the 180 degree meridian
  // nothing special. From 170 to -170, d is 20; longitude 180 gives 10, which lies between 0 and
  // 20, so the edge passes it. The ends themselves do not count.
  const double d = std::remainder(e.second.x - e.first.x, 360.0);
  const double to = std::remainder(lon - e.first.x, 360.0);
  return d > 0 ? (to > 0 && to < d) : (to < 0 && to > d);
}

}  // namespace

// Finds the smallest band of latitudes and a range of longitudes that leaves out the widest
// uncrossed gap. `data` must hold at least one position. The region may cross the 180 degree
// meridian, and its west is then greater than its east.
Region ExtentOf(const std::vector<Geometry>& data) {
  std::vector<Position> all;
  for (const Geometry& g : data) CollectPositions(g, all);
  // South and north start inverted so that the first latitude replaces both. West and east start
  // as the full circle, which stands when no gap can be left out.
  Region r{90, -90, -180, 180};
  std::vector<double> lons;
  lons.reserve(all.size());
  for (const Position& p : all) {
    r.south = std::min(r.south, p.y);
    r.north = std::max(r.north, p.y);
    lons.push_back(std::remainder(p.x, 360.0));
  }
  std::sort(lons.begin(), lons.end());
  // The gaps between neighbouring longitudes round the circle, widest
  // first: the widest that no edge runs through is left out; when every
  // one is crossed (a ring round a pole), the region takes every longitude.
  struct Gap {
    // West and east are the edges of the region that remains, not of the gap: the gap runs from
    // `east` eastwards to `west`.
    double width, west, east;
  };
  // The first gap is the one across the 180 degree meridian. For longitudes -170, 10 and 170 it is
  // -170 + 360 - 170 = 20 wide; the others are 180 and 160. Without edges the 180 wins, and the
  // region runs from 10 eastwards to -170. A single longitude gives one gap of 360.
  std::vector<Gap> gaps{{lons.front() + 360 - lons.back(), lons.front(), lons.back()}};
  for (std::size_t i = 1; i < lons.size(); ++i)
    if (lons[i] > lons[i - 1]) gaps.push_back({lons[i] - lons[i - 1], lons[i], lons[i - 1]});
  std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.width > b.width; });
  std::vector<std::pair<Position, Position>> edges;
  for (const Geometry& g : data) CollectEdges(g, edges);
  // A ring round a pole encloses it (the pole on the side of its mean
  // latitude, as the map's cut takes it): the region reaches that pole.
  for (const Geometry& g : data) ExtendToPoles(g, r);
  for (const Gap& gap : gaps) {
    // Testing the middle is enough: the ends of all edges are among the sorted longitudes, so none
    // lies inside a gap, and an edge that passes the middle crosses the whole gap.
    const double middle = gap.east + gap.width / 2;
    if (std::none_of(edges.begin(), edges.end(),
                     [middle](const auto& e) { return Spans(e, middle); })) {
      r.west = gap.west;
      r.east = gap.east;
      break;
    }
  }
  return r;
}

// Reads either GeoJSON or lines of coordinates, fills `data` and returns its extent. Every failure
// is thrown as a CLI::ValidationError naming --from, so it reaches the user as an error in that
// option. Unlike the conversion, one bad geometry or line rejects the whole file.
Region RegionFromFile(const std::string& path, std::vector<Geometry>& data) {
  std::string error;
  Source source(path, error);
  if (!source.is_open()) throw CLI::ValidationError("--from", path + ": " + error);
  std::string text;
  bool failed = false;
  while (ReadChunk(source, text, failed)) {
  }
  if (failed) throw CLI::ValidationError("--from", path + ": " + std::strerror(errno));
  if (IsGeoJsonText(text)) {
    data = ReadGeometries(text, error);
    if (!error.empty()) throw CLI::ValidationError("--from", path + ": " + error);
  } else {
    // Lines of coordinates: latitude and longitude, the first two fields.
    std::size_t at = 0, number = 0;
    bool header_allowed = true;
    Line points;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + at, end - at);
      // Moves past the line break; after a last line without one, `at` lies beyond the size and
      // ends the loop.
      at = end + 1;
      ++number;
      if (number == 1) line = SkipBom(line);
      if (IsPassThrough(line)) continue;
      FieldSpan f[2];
      const char sep = DetectSeparator(line);
      std::string why;
      // The file gives latitude first, while a Position has longitude in x and latitude in y, so
      // the two are swapped below.
      Position p{0, 0, {0, 0}, 2};
      if (SplitFields(line, sep, f) < 2) {
        why = "two fields (latitude and longitude) are needed";
      } else {
        const Parsed lat = ParseCoordinate(Unquoted(line.substr(f[0].begin, f[0].end - f[0].begin)), Axis::Latitude);
        const Parsed lon = ParseCoordinate(Unquoted(line.substr(f[1].begin, f[1].end - f[1].begin)), Axis::Longitude);
        why = !lat.error.empty() ? lat.error : lon.error;
        if (why.empty()) why = RangeError(lat.value, Axis::Latitude);
        if (why.empty()) why = RangeError(lon.value, Axis::Longitude);
        p.x = lon.value;
        p.y = lat.value;
      }
      const bool header = header_allowed;
      // Only the first line that is not passed through may be a header. If it reads as coordinates
      // it is data; if it does not, it is skipped, and any later line that fails stops the reading
      // with its number.
      header_allowed = false;
      if (!why.empty()) {
        if (header) continue;
        throw CLI::ValidationError("--from", path + ":" + std::to_string(number) + ": " + why);
      }
      points.push_back(p);
    }
    // All the points go into one MultiPoint, which has no edges, so the order of the lines does
    // not affect the extent.
    if (!points.empty()) data.push_back({Kind::MultiPoint, {{points}}, {}, "", false});
  }
  std::vector<Position> all;
  for (const Geometry& g : data) CollectPositions(g, all);
  if (all.empty()) throw CLI::ValidationError("--from", path + ": no positions");
  return ExtentOf(data);
}

// Looks at the first character that is not white space, after a byte order mark. Every GeoJSON
// text is an object, so '{' or a record separator decides; anything else is taken as not GeoJSON.
bool IsGeoJsonText(std::string_view text) {
  text = SkipBom(text);
  const std::size_t at = text.find_first_not_of(" \t\r\n");
  return at != std::string_view::npos && (text[at] == '{' || text[at] == kRecordSeparator);
}

// Returns 2 for a usage error, before any input is opened, 1 when something could not be read,
// projected or written, and 0 otherwise.
int RunGeojson(int argc, char** argv) {
  CLI::App app{
      "Projects the geometries of a GeoJSON file (RFC 7946) or GeoJSON text sequence (RFC "
      "8142) with the Albers equal-area conic: every position (longitude, latitude in "
      "degrees; with --inverse easting, northing) is projected, lines and rings that cross "
      "the map's edge are cut there, and the result is written as GeoJSON to standard "
      "output, numbers in the shortest form that reads back. The projection is given as "
      "for albers itself.",
      "albers geojson"};
  DefinitionArgs definition_args;
  AddDefinitionOptions(app, definition_args);
  Settings settings;
  double densify_km = 0;
  std::string file = "-", svg;
  app.add_option("--precision", settings.precision,
                 "print coordinates with N decimals instead of the shortest form")
      ->type_name("N")
      ->check(CLI::Range(0, 30).description(""));
  app.add_flag("--area", settings.area,
               "add each feature's area in square metres to its properties (holes subtract; "
               "the orientation of rings does not count), measured in the plane, where it is "
               "the area on the ellipsoid of the region the projected outline encloses");
  app.add_option("--area-name", settings.area_name,
                 "the property that --area writes (default area_m2)")
      ->type_name("NAME");
  app.add_option("--densify", densify_km,
                 "first insert points along the geodesic of each edge so that no two "
                 "consecutive positions lie farther apart than KM kilometres (on the "
                 "longitude-latitude side: before projecting, after --inverse); areas then "
                 "converge to the geodesic polygon's")
      ->type_name("KM")
      ->check(CLI::PositiveNumber.description(""));
  app.add_option("--svg", svg,
                 "also draw the data, projected, over the scale-error bands, the graticule and "
                 "the standard parallels of its extent, to the file MAP")
      ->type_name("MAP");
  app.add_option("file", file, "the input; none or - for standard input")->type_name("FILE");
  app.footer(kFooter);
  Definition definition;
  try {
    app.parse(argc, argv);
    definition = MakeDefinition(definition_args);
    // Asks whether the option was given, not whether its value changed, so naming the default
    // without --area is refused too.
    if (!app.get_option("--area-name")->empty() && !settings.area)
      throw CLI::ValidationError("--area-name", "needs --area");
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "albers geojson: %s\nRun 'albers geojson --help' for usage.\n",
                 e.what());
    return 2;
  }
  // A definition can parse correctly and still be unusable; this is checked before the projector
  // is built from it.
  if (const std::string why = Transform(definition).Unsound(); !why.empty()) {
    std::fprintf(stderr, "albers geojson: %s\n", why.c_str());
    return 2;
  }
  GeometryJob job;
  job.inverse = definition.inverse;
  job.exact = definition.exact;
  job.densify_m = densify_km * 1000;
  job.area = settings.area;
  // Copies of the geometries cost memory that grows with the whole input, so they are kept only
  // when a map is asked for.
  settings.keep_geographic = !svg.empty();
  const GeometryProjector projector(definition.projection, job);

  const std::string name = file == "-" ? "<stdin>" : file;
  std::string error;
  Source source(file, error);
  if (!source.is_open()) {
    std::fprintf(stderr, "albers geojson: %s: %s\n", name.c_str(), error.c_str());
    return 1;
  }
  Reporter reporter(name);
  bool read_failed = false, write_failed = false, flushed = false;
  Converter converter(projector, settings, reporter, [&](std::string& part) {
    if (!WriteOut(part)) write_failed = true;
    part.clear();
    // Tells the record loop that part of a record has already gone out, separator included.
    flushed = true;
  });
  simdjson::dom::parser parser;
  std::string buf, out;
  // The first bytes tell a text sequence from a document.
  while (Blank(SkipBom(buf)) && ReadChunk(source, buf, read_failed)) {
  }
  const std::string_view start = SkipBom(buf);
  const std::size_t first = start.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && start[first] == kRecordSeparator) {
    // Record by record: each one parsed, converted and written as soon as
    // the next separator (or the end) shows it complete.
    std::uint64_t number = 0;
    std::size_t begin = buf.find(kRecordSeparator) + 1;
    bool more = true;
    // One record: converted and written, and flushed when the input
    // pauses, so that a stream that comes slowly is answered as it comes.
    const auto answer = [&](std::string_view record) {
      ++number;
      std::string one(1, kRecordSeparator);
      flushed = false;
      Convert(parser, record, true, "record " + std::to_string(number) + ": ", converter,
              reporter, one);
      // A string of length 1 is the bare separator of a record that gave no output, and it is not
      // written. After a flush the separator has already gone out and whatever remains must follow
      // it.
      if ((flushed || one.size() > 1) && !WriteOut(one)) write_failed = true;
      if (!source.Ready() && std::fflush(stdout) != 0) write_failed = true;
    };
    for (;;) {
      std::size_t end = buf.find(kRecordSeparator, begin);
      while (end == std::string::npos && more) {
        // The input pauses after a record's line end: when what has come
        // is a whole JSON text, the record is complete (anything but a
        // separator after it could not belong to it) and is answered now.
        const std::string_view pending(buf.data() + begin, buf.size() - begin);
        element probe;
        // The order matters: Blank also rules out an empty view, for which back() would not be
        // allowed.
        if (!source.Ready() && !Blank(pending) && pending.back() == '\n' &&
            !parser.parse(pending.data(), pending.size(), true).get(probe)) {
          answer(pending);
          // The record counts as used up, so only what follows it is looked at next. White space
          // before the next separator is then blank and is not answered again.
          begin = buf.size();
        }
        // What was searched already need not be searched again. With begin at 10 and 50 bytes in
        // the buffer, 40 remain after the erase, and the search goes on at 40, where the new chunk
        // starts. The erase also drops finished records, which keeps memory down to the current
        // one.
        const std::size_t scanned = buf.size() - begin;
        buf.erase(0, begin);
        begin = 0;
        more = ReadChunk(source, buf, read_failed);
        end = buf.find(kRecordSeparator, scanned);
      }
      const std::size_t stop = end == std::string::npos ? buf.size() : end;
      const std::string_view record(buf.data() + begin, stop - begin);
      // Blank records are skipped without a number, so the numbers in messages count only records
      // that hold something.
      if (!Blank(record)) answer(record);
      if (end == std::string::npos || write_failed) break;
      begin = end + 1;
    }
  } else {
    while (ReadChunk(source, buf, read_failed)) {
    }
    // Makes room for the bytes that simdjson reads past the end, so that it can parse in place
    // without copying the whole document. The reserve may move the buffer, after which `start`
    // must not be used.
    buf.reserve(buf.size() + simdjson::SIMDJSON_PADDING);
    Convert(parser, SkipBom(buf), buf.capacity() - buf.size() < simdjson::SIMDJSON_PADDING, "",
            converter, reporter, out);
    if (!WriteOut(out)) write_failed = true;
  }
  int status = 0;
  if (read_failed) {
    std::fprintf(stderr, "albers geojson: %s: %s\n", name.c_str(), std::strerror(errno));
    status = 1;
  }
  // Checked even when every write succeeded, since buffered output can fail only here. This
  // returns at once, and no map is drawn.
  if (write_failed || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "albers geojson: error writing standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  if (reporter.bad() > 0) status = 1;
  // Printed only when some messages were held back, so that the user learns the full count.
  if (reporter.bad() > reporter.reported())
    std::fprintf(stderr,
                 "albers geojson: %llu features or records were bad (the first %llu are "
                 "reported above)\n",
                 static_cast<unsigned long long>(reporter.bad()),
                 static_cast<unsigned long long>(reporter.reported()));
  if (!svg.empty() && WriteMap(svg, definition.projection, converter.geographic()) != 0)
    status = 1;
  return status;
}

}  // namespace albers::cli
