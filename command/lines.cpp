#include "lines.h"

#include "factor_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace albers::cli {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Fields after a coordinate looked at for the rest of an angle split by
// the separator: minutes, seconds and a hemisphere letter.
constexpr std::size_t kAngleParts = 3;
// Header names a message lists before it only counts the rest.
constexpr std::size_t kListedNames = 20;

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Decimal(std::uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return r;
}

// The fields of a line that the coordinates need: the two columns, and the
// few after each that could continue an angle.
struct Picked {
  std::array<FieldSpan, 2> spans{};
  std::array<std::array<FieldSpan, kAngleParts>, 2> after{};
  std::array<std::size_t, 2> after_count{};
  std::size_t fields = 0;  // fields seen, up to the last one needed
};

Picked Pick(std::string_view line, char separator, std::array<std::size_t, 2> columns,
            bool angles) {
  Picked p;
  const std::size_t last = std::max(columns[0], columns[1]) + (angles ? kAngleParts : 0);
  FieldCursor cursor(line, separator);
  FieldSpan f{};
  for (std::size_t i = 0; i <= last && cursor.Next(f); ++i) {
    p.fields = i + 1;
    for (std::size_t c = 0; c < 2; ++c) {
      if (i == columns[c]) p.spans[c] = f;
      if (angles && i > columns[c] && i <= columns[c] + kAngleParts && p.after_count[c] < kAngleParts)
        p.after[c][p.after_count[c]++] = f;
    }
  }
  return p;
}

std::string_view Text(std::string_view line, FieldSpan s) { return line.substr(s.begin, s.end - s.begin); }

// True when the fields after the coordinate in column `c` continue its
// angle: after numbers (the angle's further parts), a field that is only a
// part of one.  The other coordinate's field ends the look.
bool SplitAngle(std::string_view line, const Picked& p, std::size_t c,
                std::array<std::size_t, 2> columns) {
  for (std::size_t j = 0; j < p.after_count[c]; ++j) {
    if (columns[c] + 1 + j == columns[1 - c]) return false;
    const std::string_view t = Unquoted(Text(line, p.after[c][j]));
    if (ContinuesAngle(t)) return true;
    if (t.empty() || ParseCoordinate(t, Axis::Plane).error.size() > 0) return false;
  }
  return false;
}

// The names that say which column is which, whatever their order.
bool LatitudeName(std::string_view n) {
  const std::string l = Lower(n);
  return l == "lat" || l == "latitude" || l == "phi";
}
bool LongitudeName(std::string_view n) {
  const std::string l = Lower(n);
  return l == "lon" || l == "long" || l == "longitude" || l == "lng" || l == "lambda";
}

// The header's field named `name`: exactly, else regardless of case when
// one field alone matches so.
std::optional<std::size_t> FindName(const std::vector<std::string>& names, const std::string& name,
                                    std::string& error) {
  std::vector<std::size_t> exact, folded;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) exact.push_back(i);
    if (Lower(names[i]) == Lower(name)) folded.push_back(i);
  }
  const std::vector<std::size_t>& found = exact.empty() ? folded : exact;
  if (found.size() == 1) return found[0];
  if (found.size() > 1) {
    error = "the header has " + Decimal(found.size()) + " columns named " + QuoteForMessage(name) +
            (exact.empty() ? " regardless of case" : "") + " (fields";
    for (std::size_t i = 0; i < found.size(); ++i)
      error += (i == 0 ? " " : i + 1 == found.size() ? " and " : ", ") + Decimal(found[i] + 1);
    error += "): give the column by its number";
    return std::nullopt;
  }
  error = "no column named " + QuoteForMessage(name) + " in the header; its names are";
  for (std::size_t i = 0; i < names.size() && i < kListedNames; ++i)
    error += (i == 0 ? " " : ", ") + QuoteForMessage(names[i]);
  if (names.size() > kListedNames) error += " and " + Decimal(names.size() - kListedNames) + " more";
  return std::nullopt;
}

// The separator of a file from its first data line: the first of tab,
// semicolon and comma that it holds (outside quotes) and that splits it
// into two readable coordinates within range; else blanks when they do;
// else the separator that ends its first field.
char SniffSeparator(std::string_view line, const FileLayout& f, bool inverse) {
  const std::array<Axis, 2> axes =
      inverse ? std::array{Axis::Plane, Axis::Plane}
              : (f.swap_in ? std::array{Axis::Longitude, Axis::Latitude}
                           : std::array{Axis::Latitude, Axis::Longitude});
  auto readable = [&](char separator) {
    const Picked p = Pick(line, separator, f.columns, false);
    if (p.fields <= std::max(f.columns[0], f.columns[1])) return false;
    if (f.iso6709) return ParseIso6709(Unquoted(Text(line, p.spans[0]))).error.empty();
    for (std::size_t c = 0; c < 2; ++c) {
      const Parsed v = ParseCoordinate(Unquoted(Text(line, p.spans[c])), axes[c]);
      if (!v.error.empty() || !InRange(v.value, axes[c])) return false;
    }
    return true;
  };
  for (const char c : {'\t', ';', ','}) {
    if (HasSeparator(line, c) && readable(c)) return c;
  }
  if (readable(kBlanks)) return kBlanks;
  return DetectSeparator(line);
}

}  // namespace

std::optional<std::string_view> FirstDataLine(std::string_view text, char eol) {
  while (!text.empty()) {
    const std::size_t end = text.find(eol);
    const std::string_view line = text.substr(0, end);
    if (line.size() <= kMaxLineBytes && !IsPassThrough(line)) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::size_t BlockLines(const Output& output) {
  // The widest number AppendNumber writes: the shortest form of a double
  // is at most 24 bytes (-2.2250738585072014e-308); fixed notation a sign,
  // 309 digits, the point and the decimals.  DMS of an angle within 540
  // degrees is shorter than 24 bytes.
  const std::size_t number =
      output.precision < 0 ? 24 : 1 + 309 + 1 + static_cast<std::size_t>(output.precision);
  const std::size_t line = 2 * number + (output.factors ? 3 * (number + 1) : 0) + 2;
  return std::clamp<std::size_t>(kBlockResultBytes / line, 1, kBlockLines);
}

std::optional<FileLayout> ResolveLayout(const Layout& layout, bool inverse,
                                        std::optional<std::string_view> header,
                                        std::optional<std::string_view> first_data,
                                        std::string& error) {
  FileLayout f;
  const std::size_t count = layout.iso6709 ? 1 : 2;  // fields of the point
  if (layout.iso6709) f.columns = {0, 0};
  const bool named = !layout.columns.empty() && !(AllDigits(layout.columns[0]) &&
                                                  AllDigits(layout.columns[count - 1]));
  if (layout.separator) {
    f.separator = *layout.separator;
  } else if (header) {
    f.separator = DetectHeaderSeparator(*header);
  }
  if (!layout.columns.empty()) {
    std::vector<std::string> names;
    if (header) {
      FieldCursor cursor(*header, f.separator);
      for (FieldSpan s{}; cursor.Next(s);) names.push_back(Unquote(Text(*header, s)));
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::string& c = layout.columns[i];
      if (AllDigits(c)) {
        std::size_t n = 0;
        std::from_chars(c.data(), c.data() + c.size(), n);
        f.columns[i] = n - 1;  // 1-based, checked with the options
        continue;
      }
      const std::optional<std::size_t> found = FindName(names, c, error);
      if (!found) return std::nullopt;
      f.columns[i] = *found;
    }
    if (layout.iso6709) f.columns[1] = f.columns[0];
    f.iso6709 = layout.iso6709;
    if (!layout.iso6709 && f.columns[0] == f.columns[1]) {
      error = "--columns names one column twice";
      return std::nullopt;
    }
  }
  f.iso6709 = layout.iso6709;
  // -r orders numbered and default columns; names say which is which.
  f.swap_in = !inverse && !layout.iso6709 &&
              (named ? LongitudeName(layout.columns[0]) && LatitudeName(layout.columns[1])
                     : layout.lonlat);
  if (!layout.separator && !header && first_data) f.separator = SniffSeparator(*first_data, f, inverse);
  return f;
}

LineProcessor::LineProcessor(const Transform& t, const Options& o, const FileLayout& layout,
                             std::string_view file)
    : transform_(t), options_(o), layout_(layout), file_(file) {
  const std::array<Axis, 2> geo = layout.swap_in ? std::array{Axis::Longitude, Axis::Latitude}
                                                 : std::array{Axis::Latitude, Axis::Longitude};
  const std::array<Axis, 2> plane = {Axis::Plane, Axis::Plane};
  swap_out_ = o.layout.lonlat && t.inverse();
  in_axes_ = t.inverse() ? plane : geo;
  out_axes_ = t.inverse() ? (swap_out_ ? std::array{Axis::Longitude, Axis::Latitude}
                                       : std::array{Axis::Latitude, Axis::Longitude})
                          : plane;
}

void LineProcessor::Run(Block& b) const {
  // Room for the most the block can grow to (BlockLines bounds it): no
  // copy on growth, and pages never written are never resident.
  b.out.reserve(b.in.text.size() + kBlockResultBytes + 16);
  std::string_view rest = b.in.text;
  std::uint64_t line_no = b.in.first_line;
  while (!rest.empty()) {
    const std::size_t nl = rest.find(b.in.eol);
    Line(rest.substr(0, nl), line_no, b);
    if (nl == std::string_view::npos) break;
    b.out += b.in.eol;
    rest.remove_prefix(nl + 1);
    ++line_no;
  }
  if (b.in.long_line) {
    LongLine(b, line_no, b.in.long_line_cr);  // the text before it is whole lines
    if (b.in.long_line_newline) b.out += b.in.eol;
  }
}

void LineProcessor::LongLine(Block& b, std::uint64_t line_no, bool cr) const {
  // One message, and nothing of the line's content but a CRLF end's CR.
  Bad(b, line_no, "line longer than " + Decimal(kMaxLineBytes) + " bytes, skipped");
  const char sep = layout_.separator == kBlanks ? ' ' : layout_.separator;
  b.out += "nan";
  b.out += sep;
  b.out += "nan";
  if (cr) b.out += '\r';
}

void LineProcessor::Bad(Block& b, std::uint64_t line_no, std::string_view what) const {
  if (++b.bad > kMaxMessages) return;
  b.err += "albers: ";
  b.err += file_;
  b.err += ':';
  b.err += Decimal(line_no);
  b.err += ": ";
  b.err += what;
  b.err += '\n';
}

void LineProcessor::Line(std::string_view line, std::uint64_t line_no, Block& b) const {
  if (line.size() > kMaxLineBytes) {
    LongLine(b, line_no, line.ends_with('\r'));
    return;
  }
  if (IsPassThrough(line)) {
    b.out += line;
    return;
  }
  const char separator = layout_.separator;
  const bool angles = !transform_.inverse() && !layout_.iso6709;
  const Picked f = Pick(line, separator, layout_.columns, angles);
  const std::size_t need = std::max(layout_.columns[0], layout_.columns[1]) + 1;
  if (f.fields < need) {
    // Nothing to put the results in: the line as it is, reported.
    Bad(b, line_no, "fewer than " + Decimal(need) + " fields");
    b.out += line;
    return;
  }
  // The pair in the direction's order (latitude first forward), and the
  // result as the transform gives it.
  Pair in{kNaN, kNaN}, mapped{kNaN, kNaN};
  Parsed p[2];
  bool good = true;
  if (layout_.iso6709) {
    const ParsedPoint point = ParseIso6709(Unquoted(Text(line, f.spans[0])));
    p[0].value = point.lat;
    p[1].value = point.lon;
    if (!point.error.empty()) {
      Bad(b, line_no, point.error);
      good = false;
    }
  }
  for (std::size_t i = 0; i < 2 && good && !layout_.iso6709; ++i) {
    p[i] = ParseCoordinate(Unquoted(Text(line, f.spans[i])), in_axes_[i]);
    if (!p[i].error.empty()) {
      Bad(b, line_no, p[i].error);
      good = false;
    } else if (angles && SplitAngle(line, f, i, layout_.columns)) {
      Bad(b, line_no,
          "an angle split into fields at " + QuoteForMessage(Text(line, f.spans[i])) +
              ": degrees, minutes and seconds with blanks between them need another field "
              "separator (a comma, a tab or --separator)");
      good = false;
    } else if (!InRange(p[i].value, in_axes_[i])) {
      Bad(b, line_no, RangeError(p[i].value, in_axes_[i]));
      good = false;
    }
  }
  if (good) {
    in = layout_.swap_in ? Pair{p[1].value, p[0].value} : Pair{p[0].value, p[1].value};
    mapped = transform_.Apply(in);
    if (!(std::isfinite(mapped.first) && std::isfinite(mapped.second))) {
      Bad(b, line_no,
          transform_.inverse() ? "no result: the point is outside the projection's image"
                               : "no result: the point has no image on this cone");
    }
  }
  const Pair result = swap_out_ ? Pair{mapped.second, mapped.first} : mapped;
  // The two results, formatted in place of the two fields (in buffers
  // kept per thread: no allocation per line).
  thread_local std::string text[2];
  for (std::size_t i = 0; i < 2; ++i) {
    text[i].clear();
    const double v = i == 0 ? result.first : result.second;
    if (options_.output.dms && out_axes_[i] != Axis::Plane) {
      AppendDms(text[i], v, out_axes_[i],
                options_.output.precision < 0 ? kDefaultDmsDecimals : options_.output.precision);
    } else {
      AppendNumber(text[i], v, options_.output.precision);
    }
  }
  if (options_.output.factors) {
    // h, k and gamma follow the result field that comes later in the line.
    const std::string sep(1, separator == kBlanks ? ' ' : separator);
    AppendFactors(text[layout_.columns[0] < layout_.columns[1] ? 1 : 0], transform_, in, mapped,
                  sep, options_.output.precision);
  }
  Replace(line, f.spans, text[0], text[1], b.out);
}

void LineProcessor::Replace(std::string_view line, std::array<FieldSpan, 2> spans,
                            std::string_view first, std::string_view second,
                            std::string& out) const {
  if (layout_.iso6709) {  // one field holds the point: the two results take its place
    out.append(line.substr(0, spans[0].begin));
    out.append(first);
    out += layout_.separator == kBlanks ? ' ' : layout_.separator;
    out.append(second);
    out.append(line.substr(spans[0].end));
    return;
  }
  const bool ordered = spans[0].begin < spans[1].begin;
  const FieldSpan lo = ordered ? spans[0] : spans[1], hi = ordered ? spans[1] : spans[0];
  out.append(line.substr(0, lo.begin));
  out.append(ordered ? first : second);
  out.append(line.substr(lo.end, hi.begin - lo.end));
  out.append(ordered ? second : first);
  out.append(line.substr(hi.end));
}

std::string LineProcessor::Header(std::string_view line) const {
  const std::vector<std::string>& given = options_.layout.names;
  std::array<std::string, 2> names;
  if (given.size() == 2) {
    names = {given[0], given[1]};
  } else if (!transform_.inverse()) {
    names = {"x", "y"};
  } else {
    names = swap_out_ ? std::array<std::string, 2>{"lon", "lat"}
                      : std::array<std::string, 2>{"lat", "lon"};
  }
  const char separator = layout_.separator;
  const Picked f = Pick(line, separator, layout_.columns, false);
  if (f.fields <= std::max(layout_.columns[0], layout_.columns[1])) return std::string(line);
  std::array<std::string, 2> fields = {QuoteIfNeeded(names[0], separator),
                                       QuoteIfNeeded(names[1], separator)};
  if (options_.output.factors) {
    const char sep = separator == kBlanks ? ' ' : separator;
    for (const char* name : {"h", "k", "gamma"})
      (fields[layout_.columns[0] < layout_.columns[1] ? 1 : 0] += sep) += name;
  }
  std::string out;
  Replace(line, f.spans, fields[0], fields[1], out);
  return out;
}

}  // namespace albers::cli
