/*
 * Turns a text, or the file it names, into an Albers definition, and writes a definition back as
 * text. read_crs trims the input, tries it as a file name and passes the text to ReadText, which
 * gives PROJ strings to the library's own parser first and other forms to ReadWithProj. That
 * function strips bound and compound systems down to a projected one, from which AlbersDefinition
 * takes the numbers. Two catch sites search a message for ", not an Albers system", so that
 * wording is part of the control flow. Writing starts from kept PROJJSON or a fresh PROJ string,
 * which Convert has PROJ rewrite.
 */
#include "crs.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "proj_string.h"

#if ALBERS_WITH_PROJ
#include <proj.h>
#endif

namespace albers {

namespace {

// Larger than any definition a user writes; a bigger file is no definition.
constexpr std::uintmax_t kMaxDefinitionBytes = 1 << 20;
// A definition text this long or spanning lines is named by its system's
// name, not quoted whole, in a message.
constexpr std::size_t kMaxQuoted = 64;
// Longer than any path a system takes.
constexpr std::size_t kMaxPathBytes = 4096;

// The result is a view into the argument, so the caller's text must outlive it. The early return
// for an all-blank text matters: substr at npos would throw. In "  +proj=aea\n" the first and last
// kept characters are at 2 and 10, so 9 characters remain.
std::string_view Trim(std::string_view s) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Looks at the start alone, so the text must already be trimmed; the leading plus may be missing.
bool IsProjString(std::string_view s) { return s.starts_with('+') || s.starts_with("proj="); }

// Counts bytes, and a text of exactly 64 still passes. read_crs uses the same test to decide
// whether a system's own name replaces the input in messages.
bool Quotable(std::string_view s) {
  return s.size() <= kMaxQuoted && s.find('\n') == std::string_view::npos;
}

// The input as a message names it: a short one as given, a long text by
// its first characters.
std::string Label(std::string_view text) {
  if (text.empty()) return "the empty definition";
  if (Quotable(text)) return std::string(text);
  // First cut at the end of the first line, then to 32 bytes; with no newline, find gives npos and
  // the first cut keeps everything.
  std::string head(text.substr(0, text.find('\n')).substr(0, kMaxQuoted / 2));
  return "the definition beginning '" + head + "...'";
}

// Without a precision, to_chars writes the fewest digits that read back to the same double,
// whatever the locale: 23.0 becomes "23". The longest double takes 24 characters, so 32 suffice
// and the error code needs no look.
std::string Shortest(double v) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

// Exact comparison on purpose: a name may stand for the axes only if it gives the same bits. An
// unknown name, an empty optional, is simply unequal.
bool SameAxes(const std::optional<Axes>& x, const Axes& y) {
  return x && x->a == y.a && x->b == y.b;
}

// The text of a regular file named by `given`, or nothing when no such file
// exists (what was given is then the definition itself).
std::optional<std::string> FileText(std::string_view given) {
  // WKT holds '[' and PROJJSON '{', so these and multi-line texts never reach the file system. Any
  // other short text does, even an authority code: a regular file of that name takes precedence
  // over the code.
  if (given.empty() || given.size() > kMaxPathBytes ||
      given.find_first_of("[{\n") != std::string_view::npos)
    return std::nullopt;
  const std::filesystem::path path{std::string(given)};
  std::error_code ec;
  // The error_code overload answers false instead of throwing, so a text that is no usable path
  // goes on to be read as a definition.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  // The size is checked before the content is loaded, so a huge file named by mistake costs no
  // memory; exactly 1048576 bytes still pass.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxDefinitionBytes)
    throw std::invalid_argument(std::string(given) + ": not a definition (larger than 1 MiB)");
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Buffer iterators set no stream flags, so what shows here is the failure left by an open that
  // did not succeed.
  if (!in && !in.eof()) throw std::invalid_argument(std::string(given) + ": cannot be read");
  return text;
}

// The braces fill CrsDefinition in field order, so reordering its fields breaks this line. The
// empty projjson tells write_crs to work from the numbers.
CrsDefinition FromProjString(std::string_view text) {
  ParsedDefinition parsed = parse_proj_string(text);
  return {parsed.definition, "", "", std::move(parsed.notes), parsed.ellipsoid_named};
}

#if ALBERS_WITH_PROJ

// Equality is exact because PROJ's text may stand in for the numbers only where it means the same
// ones. A NaN on either side compares unequal, which leads to the numbers being used.
bool SameDefinition(const Definition& x, const Definition& y) {
  return x.lat0 == y.lat0 && x.lon0 == y.lon0 && x.lat1 == y.lat1 && x.lat2 == y.lat2 &&
         x.forward_axes.a == y.forward_axes.a && x.forward_axes.b == y.forward_axes.b &&
         x.inverse_axes.a == y.inverse_axes.a && x.inverse_axes.b == y.inverse_axes.b &&
         x.x0 == y.x0 && x.y0 == y.y0 && x.to_meter == y.to_meter;
}

// A latitude or angle of a definition read from a system: finite, and a
// latitude within the poles.
void CheckDefinition(const std::string& label, const Definition& d) {
  const struct {
    const char* what;
    double value;
    bool latitude;
  } angles[] = {{"latitude of false origin", d.lat0, true},
                {"longitude of false origin", d.lon0, false},
                {"latitude of 1st standard parallel", d.lat1, true},
                {"latitude of 2nd standard parallel", d.lat2, true}};
  // Finiteness is tested first because a NaN would slip through the range test: fabs(NaN) > 90 is
  // false. A latitude of exactly 90 passes, and longitudes have no range limit here.
  for (const auto& a : angles) {
    if (!std::isfinite(a.value))
      throw std::invalid_argument(label + ": the " + a.what + " is not a finite number");
    if (a.latitude && std::fabs(a.value) > 90)
      throw std::invalid_argument(label + ": the " + a.what + ", " + Shortest(a.value) +
                                  " degrees, lies beyond a pole");
  }
  if (const auto problem = d.problem()) throw std::invalid_argument(label + ": " + *problem);
}

// A context of its own for every reading: PROJ's contexts are not shared
// between threads, and its messages are collected here instead of printed.
class Context {
 public:
  Context() : ctx_(proj_context_create()) {
    // PROJ keeps this pointer and hands it back to Log, so the object must stay at its address;
    // that is why copying is deleted.
    proj_log_func(ctx_, this, &Context::Log);
    proj_log_level(ctx_, PJ_LOG_ERROR);
  }
  // Objects made in the context must be gone by now. Callers declare the Context first, so reverse
  // destruction order sees to it.
  ~Context() { proj_context_destroy(ctx_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  PJ_CONTEXT* get() const { return ctx_; }

  // PROJ's last message without the function's name, or its error
  // number's text.
  std::string Message() const {
    // Only a message that begins with "proj_" loses its prefix, up to the first colon and blank:
    // "proj_create: some text" becomes "some text". Others may hold a colon of their own and stay
    // whole.
    if (!last_.empty()) {
      const auto colon = last_.find(": ");
      return colon != std::string::npos && last_.compare(0, 5, "proj_") == 0
                 ? last_.substr(colon + 2)
                 : last_;
    }
    const char* s = proj_context_errno_string(ctx_, proj_context_errno(ctx_));
    return s ? s : "unknown error";
  }

 private:
  // Static so that it fits PROJ's C callback, with the Context coming back through self. PROJ's
  // levels rise with verbosity, so <= lets errors alone through; a later message replaces an
  // earlier one.
  static void Log(void* self, int level, const char* message) {
    if (level <= PJ_LOG_ERROR && message) static_cast<Context*>(self)->last_ = message;
  }
  PJ_CONTEXT* ctx_;
  std::string last_;
};

// Lets unique_ptr release objects through PROJ, so the many throws below free whatever they hold.
struct Destroy {
  void operator()(PJ* p) const { proj_destroy(p); }
};
using Object = std::unique_ptr<PJ, Destroy>;

// PROJ returns null for an absent string, and building a std::string or string_view from null is
// undefined.
const char* OrEmpty(const char* s) { return s ? s : ""; }

// The characters belong to the PROJ object; the copy lets the name outlive it, even when the
// object is a temporary in the caller's expression.
std::string NameOf(const PJ* p) { return OrEmpty(proj_get_name(p)); }

// PROJ's object for a text: WKT through the WKT reader (for its grammar
// messages), anything else through proj_create.
Object Create(const Context& c, const std::string& text, const std::string& label) {
  // PROJJSON arrays use '[' too, so a bracket means WKT only when there is no brace.
  if (text.find('[') != std::string::npos && text.find('{') == std::string::npos) {
    PROJ_STRING_LIST warnings = nullptr, errors = nullptr;
    const char* const options[] = {"STRICT=NO", nullptr};
    Object o(proj_create_from_wkt(c.get(), text.c_str(), options, &warnings, &errors));
    std::string why;
    // The list may itself be null, and it ends with a null entry. Its messages are copied into why
    // because both lists are freed before the throw.
    for (PROJ_STRING_LIST e = errors; e && *e; ++e)
      why += (why.empty() ? "" : "; ") + std::string(*e);
    proj_string_list_destroy(warnings);
    proj_string_list_destroy(errors);
    if (!o) {
      throw std::invalid_argument(label + ": not a WKT definition PROJ reads (PROJ: " +
                                  (why.empty() ? c.Message() : why) + ")");
    }
    return o;
  }
  Object o(proj_create(c.get(), text.c_str()));
  if (!o) {
    // These tests only choose the wording of the failure. "EPSG:99999" has a colon after its first
    // character and no blank, so it is called a code; "maps/x.prj" has a slash and no colon, so it
    // is called a file; "hello" is neither.
    const auto colon = text.find(':');
    const bool code = Quotable(text) && colon != std::string::npos && colon > 0 &&
                      text.find_first_of(" \t[{=") == std::string::npos;
    const bool file = Quotable(text) && !code && text.find_first_of("/.") != std::string::npos &&
                      text.find_first_of(" \t[{=") == std::string::npos;
    throw std::invalid_argument(label +
                                (code   ? ": no such code in PROJ's database (PROJ: "
                                 : file ? ": no such file, nor a definition PROJ reads (PROJ: "
                                        : ": not a definition PROJ reads (PROJ: ") +
                                c.Message() + ")");
  }
  return o;
}

// Each phrase carries its article because it is placed after "is" in a message. The default also
// serves PJ_TYPE_UNKNOWN, which ReadWithProj uses when a compound system yields no horizontal
// part.
std::string KindOf(PJ_TYPE type) {
  switch (type) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_GEOGRAPHIC_CRS:
      return "a geographic CRS";
    case PJ_TYPE_GEOCENTRIC_CRS:
      return "a geocentric CRS";
    case PJ_TYPE_GEODETIC_CRS:
      return "a geodetic CRS";
    case PJ_TYPE_VERTICAL_CRS:
      return "a vertical CRS";
    case PJ_TYPE_ENGINEERING_CRS:
      return "an engineering CRS";
    case PJ_TYPE_TEMPORAL_CRS:
      return "a temporal CRS";
    case PJ_TYPE_COMPOUND_CRS:
      return "a compound CRS";
    case PJ_TYPE_ELLIPSOID:
      return "an ellipsoid";
    case PJ_TYPE_PRIME_MERIDIAN:
      return "a prime meridian";
    case PJ_TYPE_GEODETIC_REFERENCE_FRAME:
    case PJ_TYPE_DYNAMIC_GEODETIC_REFERENCE_FRAME:
    case PJ_TYPE_DATUM_ENSEMBLE:
      return "a datum";
    case PJ_TYPE_CONVERSION:
      return "a conversion without a CRS";
    case PJ_TYPE_TRANSFORMATION:
    case PJ_TYPE_CONCATENATED_OPERATION:
    case PJ_TYPE_OTHER_COORDINATE_OPERATION:
      return "a coordinate operation";
    default:
      return "another kind of object";
  }
}

// EPSG's parameters of method 9822, Albers Equal Area.
enum Parameter { kLat0, kLon0, kLat1, kLat2, kX0, kY0, kParameters };
// Rows are indexed by Parameter and must keep its order. A missing row would be filled with empty
// strings, which would match any parameter that has no code.
constexpr struct {
  std::string_view code;
  std::string_view name;
} kAlbersParameters[kParameters] = {
    {"8821", "Latitude of false origin"},          {"8822", "Longitude of false origin"},
    {"8823", "Latitude of 1st standard parallel"}, {"8824", "Latitude of 2nd standard parallel"},
    {"8826", "Easting at false origin"},           {"8827", "Northing at false origin"}};

// One radian's worth of a degree, as PROJ's units carry it.
constexpr double kDegreeInRadians = std::numbers::pi / 180;

// An angle given in a unit of `to_radian` radians, in degrees: exact for
// degrees, one rounding for other units (grads, radians).
double Degrees(double value, double to_radian) {
  // The equality test spares degrees a multiplication and a division that could change the last
  // bit. For grads, 100 times pi/200 divided by pi/180 gives 90.
  return to_radian == kDegreeInRadians ? value : value * to_radian / kDegreeInRadians;
}

// Hands the method's name back through `method`, also when the answer is false, since the callers
// quote it in their refusal. If PROJ has no method information, `method` is left as it was.
bool IsAlbers(const Context& c, const PJ* conversion, std::string& method) {
  const char *name = nullptr, *auth = nullptr, *code = nullptr;
  if (!proj_coordoperation_get_method_info(c.get(), conversion, &name, &auth, &code)) return false;
  method = OrEmpty(name);
  return (std::string_view(OrEmpty(auth)) == "EPSG" && std::string_view(OrEmpty(code)) == "9822") ||
         method == "Albers Equal Area";
}

// The definition of a projected CRS whose conversion is Albers.
Definition AlbersDefinition(const Context& c, const PJ* crs, const std::string& label,
                            std::vector<std::string>& notes) {
  const Object conversion(proj_crs_get_coordoperation(c.get(), crs));
  // Optionals keep a parameter that is absent apart from one that is zero; the defaults below
  // depend on that.
  std::optional<double> values[kParameters];
  const int count = proj_coordoperation_get_param_count(c.get(), conversion.get());
  for (int i = 0; i < count; ++i) {
    const char *name = nullptr, *auth = nullptr, *code = nullptr, *unit_name = nullptr,
               *category = nullptr;
    double value = 0, to_unit = 0;
    proj_coordoperation_get_param(c.get(), conversion.get(), i, &name, &auth, &code, &value,
                                  nullptr, &to_unit, &unit_name, nullptr, nullptr, &category);
    for (int k = 0; k < kParameters; ++k) {
      // Either the code or the name is enough, so a parameter without an EPSG code is still found
      // by its name. The angles come first in the enum, which makes k < kX0 the test for an angle.
      if (kAlbersParameters[k].code != OrEmpty(code) && kAlbersParameters[k].name != OrEmpty(name))
        continue;
      const bool angle = k < kX0;
      // A factor of 0 means no unit was given, and degrees or metres are assumed. Otherwise
      // lengths become metres: a false easting of 1000 with a factor of 0.3048 is stored as 304.8.
      if (to_unit == 0) to_unit = angle ? kDegreeInRadians : 1;
      values[k] = angle ? Degrees(value, to_unit) : value * to_unit;
    }
  }
  if (!values[kLat1]) {
    throw std::invalid_argument(label +
                                ": the Albers conversion has no latitude of 1st "
                                "standard parallel");
  }
  // Only the first parallel is indispensable. A missing second one takes its value, which makes a
  // cone with a single standard parallel; the other parameters default to 0.
  Definition d;
  d.lat0 = values[kLat0].value_or(0);
  d.lon0 = values[kLon0].value_or(0);
  d.lat1 = *values[kLat1];
  d.lat2 = values[kLat2].value_or(d.lat1);
  d.x0 = values[kX0].value_or(0);
  d.y0 = values[kY0].value_or(0);

  // The central meridian from Greenwich: the parameter is counted from the
  // system's prime meridian.
  if (const Object pm{proj_get_prime_meridian(c.get(), crs)}) {
    double longitude = 0, to_radian = 0;
    proj_prime_meridian_get_parameters(c.get(), pm.get(), &longitude, &to_radian, nullptr);
    // For Paris, 2.5969213 grads east of Greenwich become 2.33722917 degrees, so a central
    // meridian of 10 is stored as 12.33722917. Greenwich itself adds neither an offset nor a note.
    if (longitude != 0) {
      const double pm_degrees = Degrees(longitude, to_radian == 0 ? kDegreeInRadians : to_radian);
      notes.push_back(label + ": the prime meridian " + NameOf(pm.get()) + " (" +
                      Shortest(pm_degrees) +
                      " degrees east of Greenwich) is folded into the "
                      "central meridian");
      d.lon0 += pm_degrees;
    }
  }

  const Object ellipsoid(proj_get_ellipsoid(c.get(), crs));
  if (!ellipsoid) throw std::invalid_argument(label + ": the system has no ellipsoid");
  double a = 0, b = 0, rf = 0;
  int b_computed = 0;
  proj_ellipsoid_get_parameters(c.get(), ellipsoid.get(), &a, &b, &b_computed, &rf);
  // Defined by a and 1/f, the ellipsoid's b is computed as parse_proj_string
  // computes it, so that both readings give the same bits.
  const Axes axes = rf != 0 && b_computed ? axes_from_inverse_flattening(a, rf) : Axes{a, b};
  // A system has one ellipsoid, so forward and inverse share the same axes here.
  d.forward_axes = d.inverse_axes = axes;

  const Object cs(proj_crs_get_coordinate_system(c.get(), crs));
  const int axis_count = cs ? proj_cs_get_axis_count(c.get(), cs.get()) : 0;
  std::string directions;
  for (int i = 0; i < axis_count; ++i) {
    const char* direction = nullptr;
    double to_meter = 0;
    proj_cs_get_axis_info(c.get(), cs.get(), i, nullptr, nullptr, &direction, &to_meter, nullptr,
                          nullptr, nullptr);
    // The first axis alone sets the plane's unit. A factor that is not positive leaves the
    // Definition's default in place.
    if (i == 0 && to_meter > 0) d.to_meter = to_meter;
    const std::string_view dir = OrEmpty(direction);
    if (dir != "east" && dir != "north")
      directions += (directions.empty() ? "" : ", ") + std::string(dir);
  }
  if (!directions.empty()) {
    notes.push_back(label + ": the system's axes point " + directions +
                    "; albers writes easting and northing (a CRS's axis order and "
                    "direction are not taken)");
  }
  // Checked last, so that the central meridian is tested with the prime meridian already added.
  CheckDefinition(label, d);
  return d;
}

// A bound CRS's source, with a note that its datum shift is left out.
Object Unbound(const Context& c, Object o, const std::string& label,
               std::vector<std::string>& notes) {
  // Takes ownership and returns either the same object or the source of the bound system; one
  // layer is removed. The note must begin with label, because ReadWithProj later replaces exactly
  // that prefix.
  if (proj_get_type(o.get()) != PJ_TYPE_BOUND_CRS) return o;
  notes.push_back(label + ": the datum shift to " +
                  NameOf(Object(proj_get_target_crs(c.get(), o.get())).get()) +
                  " is not a projection and is ignored");
  return Object(proj_get_source_crs(c.get(), o.get()));
}

// `by_name`: a long text, named in messages by its system's name.
CrsDefinition ReadWithProj(const std::string& text, const std::string& given_label, bool by_name) {
  const Context c;
  std::vector<std::string> notes;
  Object o = Unbound(c, Create(c, text, given_label), given_label, notes);
  const std::string name = NameOf(o.get());
  // A long text is named by its system's name.
  const std::string label = by_name && !name.empty() ? "'" + name + "'" : given_label;
  // Only Unbound has written notes so far, under given_label; they are renamed so that all notes
  // carry the same label.
  for (std::string& note : notes) note.replace(0, given_label.size(), label);

  std::string method;
  PJ_TYPE type = proj_get_type(o.get());
  if (type == PJ_TYPE_COMPOUND_CRS) {
    // Part 0 is the horizontal one, and it may be bound itself, hence the second Unbound. The
    // vertical part is dropped.
    Object horizontal = Unbound(c, Object(proj_crs_get_sub_crs(c.get(), o.get(), 0)), label, notes);
    const PJ_TYPE htype = horizontal ? proj_get_type(horizontal.get()) : PJ_TYPE_UNKNOWN;
    // The type is tested first, so `method` is filled in only for a projected part; the message
    // below makes the same distinction.
    if (htype != PJ_TYPE_PROJECTED_CRS ||
        !IsAlbers(c, Object(proj_crs_get_coordoperation(c.get(), horizontal.get())).get(),
                  method)) {
      const std::string hname = horizontal ? NameOf(horizontal.get()) : "";
      throw std::invalid_argument(
          label + " is a compound CRS whose horizontal part " + hname + " is " +
          (htype == PJ_TYPE_PROJECTED_CRS ? method : KindOf(htype)) + ", not an Albers system");
    }
    // From here a compound system is handled as its horizontal part: that part gives the numbers,
    // the name and the PROJJSON, while label still names the whole input.
    o = std::move(horizontal);
    type = htype;
  }
  if (type != PJ_TYPE_PROJECTED_CRS) {
    throw std::invalid_argument(label + " is " + KindOf(type) +
                                (name.empty() ? "" : " (" + name + ")") + ", not an Albers system");
  }
  if (!IsAlbers(c, Object(proj_crs_get_coordoperation(c.get(), o.get())).get(), method))
    throw std::invalid_argument(label + " is " + method + ", not an Albers system");
  CrsDefinition result;
  result.definition = AlbersDefinition(c, o.get(), label, notes);
  result.name = NameOf(o.get());
  // Taken from the object after unwrapping, so writing it back later includes neither the datum
  // shift nor the vertical part.
  result.projjson = OrEmpty(proj_as_projjson(c.get(), o.get(), nullptr));
  result.notes = std::move(notes);
  return result;
}

// A PROJ text (an authority code, WKT, PROJJSON, a PROJ string) in another
// form.
std::string Convert(const std::string& text, CrsFormat format) {
  const Context c;
  const Object o(proj_create(c.get(), text.c_str()));
  if (!o) throw std::invalid_argument("PROJ does not read the definition (" + c.Message() + ")");
  const char* written = nullptr;
  // WKT comes out on several lines by default; this option is passed for the ESRI form alone.
  const char* const one_line[] = {"MULTILINE=NO", nullptr};
  switch (format) {
    case CrsFormat::kProj:
      written = proj_as_proj_string(c.get(), o.get(), PJ_PROJ_5, nullptr);
      break;
    case CrsFormat::kWkt2:
      written = proj_as_wkt(c.get(), o.get(), PJ_WKT2_2019, nullptr);
      break;
    case CrsFormat::kEsri:
      written = proj_as_wkt(c.get(), o.get(), PJ_WKT1_ESRI, one_line);
      break;
    case CrsFormat::kProjjson:
      written = proj_as_projjson(c.get(), o.get(), nullptr);
      break;
  }
  if (!written) {
    throw std::invalid_argument("PROJ cannot write " + NameOf(o.get()) + " in that form (" +
                                c.Message() + ")");
  }
  // The characters belong to PROJ, so they are copied into the returned string before o and c are
  // destroyed. That needs the null test above.
  return written;
}

#endif  // ALBERS_WITH_PROJ

CrsDefinition ReadText(std::string_view text, const std::string& label, bool by_name) {
  // Covers a blank file as well as a blank argument, since both arrive here trimmed.
  if (text.empty()) throw std::invalid_argument(label + ": nothing to read, not a definition");
#if ALBERS_WITH_PROJ
  if (IsProjString(text)) {
    // The library's own reader first, as --proj reads it; PROJ for what it
    // refuses (+pm=, +init=, another projection), its message kept.
    CrsDefinition own;
    try {
      own = FromProjString(text);
    } catch (const std::invalid_argument& e) {
      std::string with_type(text);
      // Without +type=crs PROJ reads such a string as a bare operation, which ReadWithProj would
      // refuse because it is not a CRS.
      if (with_type.find("type=crs") == std::string::npos) with_type += " +type=crs";
      try {
        return ReadWithProj(with_type, label, by_name);
      } catch (const std::invalid_argument& proj_error) {
        const std::string why = proj_error.what();
        // If PROJ did read the text but found another projection, its message says more and passes
        // unchanged. In other cases the message of the library's own parser is the one reported.
        if (why.find(", not an Albers system") != std::string::npos) throw;
        // PROJ 4's +init= files are gone from PROJ's reading of CRSs.
        const bool init = text.find("init=") != std::string_view::npos;
        throw std::invalid_argument(label + ": " + e.what() +
                                    (init ? " (for +init=AUTH:CODE give the code itself)" : ""));
      }
    }
    std::string with_type(text);
    if (with_type.find("type=crs") == std::string::npos) with_type += " +type=crs";
    // PROJ's reading keeps the datum's name for writing, where it is the
    // same definition (PROJ takes a missing +lat_2 as 0, this reader as
    // +lat_1).
    try {
      CrsDefinition proj = ReadWithProj(with_type, label, by_name);
      // Only the PROJJSON is taken over; numbers, notes and ellipsoid_named stay those of the own
      // reader. When the definitions differ, projjson stays empty and write_crs goes by the
      // numbers.
      if (SameDefinition(proj.definition, own.definition)) own.projjson = std::move(proj.projjson);
    } catch (const std::invalid_argument&) {
      // PROJ reads nothing more: the definition is written from its numbers.
    }
    return own;
  }
  return ReadWithProj(std::string(text), label, by_name);
#else
  (void)by_name;  // no system is read, so none names a long text
  if (IsProjString(text)) return FromProjString(text);
  throw std::invalid_argument(label +
                              ": this albers is built without PROJ and reads PROJ "
                              "strings only (+proj=aea ...); authority codes, WKT and "
                              "PROJJSON need a build with PROJ");
#endif
}

}  // namespace

// An undefined macro counts as 0 in #if but does not compile here, so the build must define
// ALBERS_WITH_PROJ as a number.
bool crs_reader_has_proj() { return ALBERS_WITH_PROJ != 0; }

std::string crs_forms_read() {
  return crs_reader_has_proj() ? "authority codes, WKT1 (OGC, ESRI), WKT2, PROJJSON, PROJ strings"
                               : "PROJ strings only (built without PROJ)";
}

CrsDefinition read_crs(std::string_view spec) {
  const std::string_view given = Trim(spec);
  // The optional lives through the whole branch, which the view passed to ReadText relies on.
  if (const std::optional<std::string> file = FileText(given)) {
    const std::string label(given);
    try {
      return ReadText(Trim(*file), label, false);
    } catch (const std::invalid_argument& e) {
      const std::string why = e.what();
      if (why.find(", not an Albers system") != std::string::npos) throw;
      // Strips a label already in front so the path is not named twice: for a blank a.prj, "a.prj:
      // nothing to read, not a definition" becomes "a.prj: not a definition (nothing to read, not
      // a definition)".
      throw std::invalid_argument(label + ": not a definition (" +
                                  why.substr(why.starts_with(label + ": ") ? label.size() + 2 : 0) +
                                  ")");
    }
  }
  // A text too long to quote starts out with its first characters as label, and by_name lets the
  // system's name take over once PROJ has read it.
  return ReadText(given, Label(given), !Quotable(given));
}

// The match is exact and case-sensitive: "PROJ" gives nothing.
std::optional<CrsFormat> parse_crs_format(std::string_view name) {
  if (name == "proj") return CrsFormat::kProj;
  if (name == "wkt2") return CrsFormat::kWkt2;
  if (name == "esri") return CrsFormat::kEsri;
  if (name == "projjson") return CrsFormat::kProjjson;
  return std::nullopt;
}

std::string proj_string_of(const Definition& d, std::string_view ellipsoid_name) {
  std::string s = "+proj=aea +lat_0=" + Shortest(d.lat0) + " +lon_0=" + Shortest(d.lon0) +
                  " +lat_1=" + Shortest(d.lat1) + " +lat_2=" + Shortest(d.lat2) +
                  " +x_0=" + Shortest(d.x0) + " +y_0=" + Shortest(d.y0);
  const Axes& e = d.forward_axes;
  // The name is a hint that must prove itself: it is written only if its axes equal the forward
  // axes exactly, as a datum first and then as an ellipsoid. Otherwise the numbers are written,
  // without an error. inverse_axes is not written at all.
  if (!ellipsoid_name.empty() && SameAxes(find_datum_ellipsoid(ellipsoid_name), e)) {
    s += " +datum=" + std::string(ellipsoid_name);
  } else if (!ellipsoid_name.empty() && SameAxes(find_ellipsoid(ellipsoid_name), e)) {
    s += " +ellps=" + std::string(ellipsoid_name);
  } else if (e.a == e.b) {
    s += " +R=" + Shortest(e.a);
  } else {
    s += " +a=" + Shortest(e.a) + " +b=" + Shortest(e.b);
  }
  // Also exact: 0.3048 is written as ft, while a factor one bit away is spelled out with
  // +to_meter, so that no unit is rounded to a named one.
  if (d.to_meter == kMetre) {
    s += " +units=m";
  } else if (d.to_meter == kInternationalFoot) {
    s += " +units=ft";
  } else if (d.to_meter == kUsSurveyFoot) {
    s += " +units=us-ft";
  } else {
    s += " +to_meter=" + Shortest(d.to_meter);
  }
  return s + " +no_defs +type=crs";
}

std::string write_crs(const Definition& d, CrsFormat format, std::string_view ellipsoid_name) {
  // The PROJ string is also the source for every other form, so a form can carry only what that
  // string expresses.
  const std::string proj = proj_string_of(d, ellipsoid_name);
  if (format == CrsFormat::kProj) return proj;
#if ALBERS_WITH_PROJ
  return Convert(proj, format);
#else
  throw std::invalid_argument("this albers is built without PROJ and writes PROJ strings only");
#endif
}

std::string write_crs(const CrsDefinition& c, CrsFormat format) {
#if ALBERS_WITH_PROJ
  // While projjson is set, the output comes from it alone: a change made to c.definition after
  // reading does not show. Clear projjson to write the changed numbers.
  if (!c.projjson.empty()) return Convert(c.projjson, format);
#endif
  // No ellipsoid name is passed on, so the axes are written as +R or as +a and +b.
  return write_crs(c.definition, format);
}

}  // namespace albers
