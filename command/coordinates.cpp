#include "coordinates.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace albers::cli {

namespace {

// The units of a degrees-minutes-seconds component, in their only order.
enum Unit : int { kDegrees = 0, kMinutes = 1, kSeconds = 2 };
constexpr std::array<double, 3> kUnitDegrees = {1.0, 60.0, 3600.0};  // divisors

struct Mark {
  std::string_view text;
  int unit;
};
// "''" (two apostrophes) is a seconds mark and must be tried before "'".
constexpr std::array<Mark, 13> kMarks = {{
    {"''", kSeconds},
    {"d", kDegrees},
    {"D", kDegrees},
    {"\xC2\xB0", kDegrees},  // ° degree sign
    {"\xC2\xBA", kDegrees},  // º masculine ordinal, typed for the degree sign
    {"\xCB\x9A", kDegrees},  // ˚ ring above
    {"'", kMinutes},
    {"\xE2\x80\xB2", kMinutes},  // ′ prime
    {"\xE2\x80\x99", kMinutes},  // ’ right single quotation mark
    {"\xC2\xB4", kMinutes},      // ´ acute accent
    {"\"", kSeconds},
    {"\xE2\x80\xB3", kSeconds},  // ″ double prime
    {"\xE2\x80\x9D", kSeconds},  // ” right double quotation mark
}};

// The unit of the mark at the start of s (advancing past it), ':' as the
// unit after `previous`, or -1 when no mark starts s.
int TakeMark(std::string_view& s, int previous) {
  if (s.starts_with(':')) {
    s.remove_prefix(1);
    return previous + 1;
  }
  for (const Mark& m : kMarks) {
    if (s.starts_with(m.text)) {
      s.remove_prefix(m.text.size());
      return m.unit;
    }
  }
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A non-negative finite decimal number at the start of s; advances s past
// it.  `fraction` tells whether it had a fractional part or an exponent.
bool TakeNumber(std::string_view& s, double& value, bool& fraction) {
  if (s.empty() || !(IsDigit(s.front()) || s.front() == '.')) return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return false;
  const std::string_view taken = s.substr(0, static_cast<std::size_t>(ptr - s.data()));
  fraction = taken.find_first_of(".eE") != std::string_view::npos;
  s.remove_prefix(taken.size());
  return true;
}

// The sign a hemisphere letter gives on this axis: +1, -1, or 0 when c is
// not a hemisphere letter at all; `wrong` is set for the other axis's.
int HemisphereSign(char c, Axis axis, bool& wrong) {
  const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  const bool lat = u == 'N' || u == 'S', lon = u == 'E' || u == 'W';
  if (!lat && !lon) return 0;
  wrong = axis == Axis::Latitude ? lon : lat;
  return (u == 'S' || u == 'W') ? -1 : 1;
}

std::string Complaint(std::string_view what, std::string_view field) {
  return std::string(what) + " in " + QuoteForMessage(field);
}

constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212, typeset minus
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsNumeric(char c) { return IsDigit(c) || c == '.'; }

// An angle written with blanks between its parts ("38\xC2\xB0 53\xE2\x80\xB2 51.72\xE2\x80\xB3 N",
// "38 53 51.72 N", "- 77 2 11.4"), as one field of a line whose separator is
// not a blank: the same angle without them, a blank between two numbers
// standing for the next unit (as ':' does).  Empty when `field` holds no
// blank.  Plane coordinates are single numbers and take none.
std::string Compact(std::string_view field) {
  std::string r;
  if (field.find_first_of(" \t") == std::string_view::npos) return r;
  for (std::size_t i = 0; i < field.size();) {
    if (!IsSpace(field[i])) {
      r += field[i++];
      continue;
    }
    while (i < field.size() && IsSpace(field[i])) ++i;
    if (!r.empty() && i < field.size() && IsNumeric(r.back()) && IsNumeric(field[i])) r += ':';
  }
  return r;
}

// A field that reads as a number in the C library's words but not here.
bool IsNanOrInf(std::string_view s) {
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  auto lower = [](std::string_view t) {
    std::string l(t);
    for (char& c : l) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return l;
  };
  const std::string l = lower(s);
  return l == "nan" || l == "inf" || l == "infinity";
}

}  // namespace

Parsed ParseCoordinate(std::string_view field, Axis axis) {
  Parsed r;
  if (field.empty()) {
    r.error = "empty field";
    return r;
  }
  if (field.starts_with(kByteOrderMark)) {
    r.error = "a byte-order mark (U+FEFF) inside the file, before " +
              QuoteForMessage(field.substr(kByteOrderMark.size())) +
              " (were two files joined?)";
    return r;
  }
  if (IsNanOrInf(field)) {
    r.error = "not a number: " + QuoteForMessage(field);
    return r;
  }
  // A typeset minus sign is a minus; blanks between the parts of an angle
  // are taken out.  Messages quote the field as written.
  std::string normal;
  if (axis != Axis::Plane) normal = Compact(field);
  if (std::string_view(normal.empty() ? field : normal).starts_with(kMinusSign)) {
    normal = "-" + std::string(std::string_view(normal.empty() ? field : normal).substr(3));
  }
  std::string_view s = normal.empty() ? field : std::string_view(normal);
  // A hemisphere letter, leading or trailing.
  double sign = 1.0;
  bool lettered = false;
  if (axis != Axis::Plane) {
    bool wrong_lead = false, wrong_trail = false;
    const int lead = HemisphereSign(s.front(), axis, wrong_lead);
    const int trail = s.size() > 1 ? HemisphereSign(s.back(), axis, wrong_trail) : 0;
    if (lead != 0 && trail != 0) {
      r.error = Complaint("two hemisphere letters", field);
      return r;
    }
    if (wrong_lead || wrong_trail) {
      r.error = std::string("hemisphere letter of the other axis in a ") +
                (axis == Axis::Latitude ? "latitude" : "longitude") + ": " +
                QuoteForMessage(field);
      return r;
    }
    if (lead != 0) s.remove_prefix(1);
    if (trail != 0) s.remove_suffix(1);
    lettered = lead != 0 || trail != 0;
    sign = (lead + trail) < 0 ? -1.0 : 1.0;
  }
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    if (lettered) {
      r.error = Complaint("both a sign and a hemisphere letter", field);
      return r;
    }
    if (s.front() == '-') sign = -1.0;
    s.remove_prefix(1);
  }
  double value = 0.0;
  bool fraction = false;
  if (!TakeNumber(s, value, fraction)) {
    r.error = "not a number: " + QuoteForMessage(field);
    return r;
  }
  if (!s.empty() && axis != Axis::Plane) {
    // Degrees-minutes-seconds: components of strictly increasing unit.
    int unit = TakeMark(s, -1);
    if (unit < 0) {
      r.error = "trailing characters in a number: " + QuoteForMessage(field);
      return r;
    }
    const int first_unit = unit;
    double total = value / kUnitDegrees[static_cast<std::size_t>(unit)];
    while (!s.empty()) {
      if (fraction) {
        r.error = Complaint("a fraction before the last component", field);
        return r;
      }
      double part = 0.0;
      if (!TakeNumber(s, part, fraction)) {
        r.error = Complaint("bad degrees, minutes or seconds", field);
        return r;
      }
      int next = s.empty() ? unit + 1 : TakeMark(s, unit);
      if (next <= unit || next > kSeconds) {
        r.error = Complaint(next < 0 ? "an unknown mark" : "components out of order", field);
        return r;
      }
      if (part >= 60.0 && next > first_unit) {
        r.error = Complaint(next == kMinutes ? "bad minutes (60 or more)" : "bad seconds (60 or more)",
                            field);
        return r;
      }
      total += part / kUnitDegrees[static_cast<std::size_t>(next)];
      unit = next;
    }
    value = total;
  }
  if (!s.empty()) {
    r.error = "trailing characters in a number: " + QuoteForMessage(field);
    return r;
  }
  r.value = sign * value;
  return r;
}

namespace {

// One ISO 6709 coordinate at the start of s: a sign, `degree_digits`
// digits of degrees, then two of minutes and two of seconds as far as
// given, and a fraction of the last; advances s past it.
bool TakeIso6709Part(std::string_view& s, std::size_t degree_digits, double& value) {
  if (s.empty() || (s.front() != '+' && s.front() != '-')) return false;
  const double sign = s.front() == '-' ? -1.0 : 1.0;
  s.remove_prefix(1);
  std::size_t digits = 0;
  while (digits < s.size() && IsDigit(s[digits])) ++digits;
  if (digits != degree_digits && digits != degree_digits + 2 && digits != degree_digits + 4)
    return false;
  std::size_t end = digits;
  if (end < s.size() && s[end] == '.') {
    ++end;
    while (end < s.size() && IsDigit(s[end])) ++end;
  }
  double last = 0.0;
  const std::size_t last_begin = digits == degree_digits ? 0 : digits - 2;
  if (std::from_chars(s.data() + last_begin, s.data() + end, last).ec != std::errc()) return false;
  double total = 0.0;
  if (digits > degree_digits) {
    double whole = 0;
    std::from_chars(s.data(), s.data() + degree_digits, whole);
    total = whole;
    if (digits == degree_digits + 4) {
      double minutes = 0;
      std::from_chars(s.data() + degree_digits, s.data() + degree_digits + 2, minutes);
      if (minutes >= 60.0 || last >= 60.0) return false;
      total += minutes / 60.0 + last / 3600.0;
    } else {
      if (last >= 60.0) return false;
      total += last / 60.0;
    }
  } else {
    total = last;
  }
  value = sign * total;
  s.remove_prefix(end);
  return true;
}

}  // namespace

ParsedPoint ParseIso6709(std::string_view field) {
  ParsedPoint r;
  std::string_view s = field;
  if (!TakeIso6709Part(s, 2, r.lat) || !TakeIso6709Part(s, 3, r.lon)) {
    r.error = "not an ISO 6709 point (+DDMMSS+DDDMMSS, +DD.dd+DDD.dd): " + QuoteForMessage(field);
    return r;
  }
  // An altitude, a CRS and the closing '/' may follow.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    s.remove_prefix(1);
    while (!s.empty() && (IsDigit(s.front()) || s.front() == '.')) s.remove_prefix(1);
  }
  if (s.starts_with("CRS")) s.remove_prefix(s.find('/') == std::string_view::npos ? s.size() : s.find('/'));
  if (s.starts_with('/')) s.remove_prefix(1);
  if (!s.empty()) {
    r.error = "trailing characters in an ISO 6709 point: " + QuoteForMessage(field);
    return r;
  }
  if (!(std::fabs(r.lat) <= 90.0 && std::fabs(r.lon) <= 180.0)) {
    r.error = "ISO 6709 point beyond +-90 or +-180: " + QuoteForMessage(field);
  }
  return r;
}

bool ContinuesAngle(std::string_view field) {
  if (field.size() == 1) {
    bool wrong = false;
    return HemisphereSign(field.front(), Axis::Latitude, wrong) != 0;
  }
  double value = 0.0;
  bool fraction = false;
  if (!TakeNumber(field, value, fraction) || field.starts_with(':')) return false;
  const int unit = TakeMark(field, kDegrees);
  return field.empty() && (unit == kMinutes || unit == kSeconds);
}

std::string RangeError(double value, Axis axis) {
  if (InRange(value, axis)) return "";
  std::string r = axis == Axis::Latitude ? "latitude " : "longitude ";
  AppendNumber(r, value, -1);
  r += axis == Axis::Latitude ? " is outside -90 to 90" : " is outside -540 to 540";
  return r;
}

void AppendNumber(std::string& out, double value, int precision) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {  // a scale factor at a pole the cone makes an arc
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  char buf[400];  // fixed notation of 1e308 with many decimals still fits
  const auto res = precision < 0 ? std::to_chars(buf, buf + sizeof buf, value)
                                 : std::to_chars(buf, buf + sizeof buf, value,
                                                 std::chars_format::fixed, precision);
  out.append(buf, res.ptr);
}

namespace {

void AppendUnsigned(std::string& out, std::uint64_t v, int min_digits) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  for (auto n = res.ptr - buf; n < min_digits; ++n) out += '0';
  out.append(buf, res.ptr);
}

}  // namespace

void AppendDms(std::string& out, double degrees, Axis axis, int decimals) {
  // In units of 10^-decimals arcseconds, rounded once, so that carries
  // into minutes and degrees come out right (never 60 seconds).
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const double units = std::round(std::fabs(degrees) * 3600.0 * static_cast<double>(scale));
  if (!(units < 0x1p62)) {  // NaN, or beyond any angle DMS is written for
    AppendNumber(out, degrees, -1);
    return;
  }
  const auto total = static_cast<std::uint64_t>(units);
  const std::uint64_t per_minute = 60 * scale, per_degree = 3600 * scale;
  AppendUnsigned(out, total / per_degree, 1);
  out += 'd';
  AppendUnsigned(out, total % per_degree / per_minute, 2);
  out += '\'';
  const std::uint64_t sec = total % per_minute;
  AppendUnsigned(out, sec / scale, 2);
  if (decimals > 0) {
    out += '.';
    AppendUnsigned(out, sec % scale, decimals);
  }
  out += '"';
  const bool negative = std::signbit(degrees);
  out += axis == Axis::Latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
}

namespace {

// The length of the printable UTF-8 sequence at the start of s, or 0 when
// it is malformed (overlong, surrogate, beyond U+10FFFF, cut short) or a
// control or format character that could disturb a terminal: C0, DEL, C1,
// the line and paragraph separators and the bidirectional controls.
std::size_t PrintableUtf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return (b0 >= 0x20 && b0 != 0x7F) ? 1 : 0;
  std::size_t len = 0;
  std::uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  constexpr std::uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0xA0) return 0;                                    // C1 controls
  if (cp == 0x2028 || cp == 0x2029) return 0;                 // line, paragraph separators
  if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E ||
      cp == 0x200F)
    return 0;  // bidirectional controls
  return len;
}

}  // namespace

std::string QuoteForMessage(std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r = "'";
  std::size_t i = 0;
  while (i < field.size() && i < kQuotedBytes) {
    const std::size_t n = PrintableUtf8(field.substr(i));
    if (n == 0) {
      const auto b = static_cast<unsigned char>(field[i]);
      r += "\\x";
      r += kHex[b >> 4];
      r += kHex[b & 15];
      ++i;
      continue;
    }
    if (field[i] == '\\') r += '\\';
    r.append(field.substr(i, n));
    i += n;
  }
  r += '\'';
  if (i < field.size()) r += "...";
  return r;
}

}  // namespace albers::cli
