/*
 * Reads and writes the text of one line for the line projector, without changing anything it does
 * not convert. SplitLine cuts a line into views, the two coordinate views go through
 * ParseCoordinate, and AppendNumber formats the results, while IsPassThrough picks out the lines
 * that skip all this. The parser consumes its view from the front with the Take helpers, which
 * leave the view alone on failure. Nothing here holds state between calls.
 */
#include "coordinates.h"

#include <charconv>
#include <cmath>

namespace albers::cli {

namespace {

// Carriage return counts as blank, so with CRLF input it ends up in the rest of the line and is
// written back.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsFieldEnd(char c) { return IsBlank(c) || c == ','; }

// A non-negative decimal number at the start of s; advances s past it.
bool TakeNumber(std::string_view& s, double& value) {
  // The caller has already taken the one permitted sign, so "--5" and "55d-30" fail here;
  // from_chars alone would accept a minus.
  if (s.empty() || s.front() == '-' || s.front() == '+') return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars also reads "inf" and "nan", which the finiteness test turns away.
  if (ec != std::errc() || !std::isfinite(value)) return false;
  s.remove_prefix(static_cast<std::size_t>(ptr - s.data()));
  return true;
}

bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

}  // namespace

Parsed ParseCoordinate(std::string_view field, Axis axis) {
  Parsed r;
  std::string_view s = field;
  if (s.empty()) {
    r.error = "empty field";
    return r;
  }
  // A trailing hemisphere letter.
  double hemisphere = 1.0;
  // Remembered apart from the factor, because N and E leave the factor at 1 yet still forbid a
  // leading sign.
  bool lettered = false;
  if (axis != Axis::Plane) {
    const char last = s.back();
    const std::string_view letters = axis == Axis::Latitude ? "NS" : "EW";
    const std::string_view wrong = axis == Axis::Latitude ? "EW" : "NS";
    if (letters.find(last) != std::string_view::npos) {
      lettered = true;
      hemisphere = (last == 'S' || last == 'W') ? -1.0 : 1.0;
      s.remove_suffix(1);
    } else if (wrong.find(last) != std::string_view::npos) {
      r.error = std::string("hemisphere letter '") + last + "' in a " +
                (axis == Axis::Latitude ? "latitude" : "longitude");
      return r;
    }
  }
  double sign = 1.0;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    if (lettered) {
      r.error = "both a sign and a hemisphere letter in '" + std::string(field) + "'";
      return r;
    }
    sign = s.front() == '-' ? -1.0 : 1.0;
    s.remove_prefix(1);
  }
  double degrees = 0.0;
  if (!TakeNumber(s, degrees)) {
    r.error = "not a number: '" + std::string(field) + "'";
    return r;
  }
  // Traced for 55d45'30.5"N: 55 + 45/60 + 30.5/3600 = 55.758472 degrees.
  double value = degrees;
  if (!s.empty() && axis != Axis::Plane) {
    // Degrees-minutes-seconds.
    if (!(TakePrefix(s, "d") || TakePrefix(s, "D") || TakePrefix(s, ":") ||
          TakePrefix(s, "\xC2\xB0"))) {
      r.error = "trailing characters in a number: '" + std::string(field) + "'";
      return r;
    }
    double minutes = 0.0, seconds = 0.0;
    // Minutes and seconds may be missing: "55d" is 55.
    if (!s.empty()) {
      if (!TakeNumber(s, minutes) || minutes >= 60.0) {
        r.error = "bad minutes in '" + std::string(field) + "'";
        return r;
      }
      const bool colon = TakePrefix(s, ":");
      if (!colon) TakePrefix(s, "'");
      if (!s.empty()) {
        if (!TakeNumber(s, seconds) || seconds >= 60.0) {
          r.error = "bad seconds in '" + std::string(field) + "'";
          return r;
        }
        TakePrefix(s, "\"");
      }
    }
    value = degrees + minutes / 60.0 + seconds / 3600.0;
  }
  if (!s.empty()) {
    r.error = "trailing characters in a number: '" + std::string(field) + "'";
    return r;
  }
  // The sign is applied to the finished sum, so "-0:30" gives -0.5; a sign carried by the degrees
  // would be lost or would leave the minutes positive.
  r.value = sign * hemisphere * value;
  return r;
}

// The five views joined give the line again, and they point into the caller's text. "1,,2" has an
// empty second field and rest ",2", since the separator takes one comma only.
LineFields SplitLine(std::string_view line) {
  LineFields f;
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  f.lead = line.substr(0, i);
  const std::size_t first_begin = i;
  while (i < line.size() && !IsFieldEnd(line[i])) ++i;
  f.first = line.substr(first_begin, i - first_begin);
  // The separator: blanks, at most one comma, blanks.
  const std::size_t sep_begin = i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i < line.size() && line[i] == ',') ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  f.separator = line.substr(sep_begin, i - sep_begin);
  const std::size_t second_begin = i;
  while (i < line.size() && !IsFieldEnd(line[i])) ++i;
  f.second = line.substr(second_begin, i - second_begin);
  f.rest = line.substr(i);
  return f;
}

bool IsPassThrough(std::string_view line) {
  for (char c : line) {
    if (IsBlank(c)) continue;
    return c == '#';
  }
  return true;
}

void AppendNumber(std::string& out, double value, int precision) {
  if (!std::isfinite(value)) {
    out += "nan";
    return;
  }
  // The result code is not tested, so precision must stay small: sign, 309 digits, point and 30
  // decimals make 341 characters.
  char buf[400];  // fixed notation of 1e308 with many decimals still fits
  const auto res = precision < 0 ? std::to_chars(buf, buf + sizeof buf, value)
                                 : std::to_chars(buf, buf + sizeof buf, value,
                                                 std::chars_format::fixed, precision);
  out.append(buf, res.ptr);
}

}  // namespace albers::cli
