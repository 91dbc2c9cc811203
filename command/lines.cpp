#include "lines.h"

#include "factor_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace albers::cli {

namespace {

// Fields split on the stack for the usual column numbers; more are rare.
constexpr std::size_t kStackFields = 64;
// Header names beyond this many fields cannot be looked up.
constexpr std::size_t kMaxHeaderFields = 1 << 16;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Decimal(std::uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Calls f with spans for the first `need` fields of line.
template <class F>
void WithFields(std::string_view line, char separator, std::size_t need, F&& f) {
  if (need <= kStackFields) {
    FieldSpan spans[kStackFields];
    const std::size_t k = SplitFields(line, separator, std::span(spans, need));
    f(std::span<const FieldSpan>(spans, k));
  } else {
    std::vector<FieldSpan> spans(need);
    const std::size_t k = SplitFields(line, separator, spans);
    f(std::span<const FieldSpan>(spans.data(), k));
  }
}

}  // namespace

std::optional<FileLayout> ResolveLayout(const Layout& layout, std::optional<std::string_view> header,
                                        std::string& error) {
  FileLayout f;
  if (layout.separator) {
    f.separator = *layout.separator;
  } else if (header) {
    f.separator = DetectHeaderSeparator(*header);
  }
  if (layout.columns.empty()) return f;
  std::vector<FieldSpan> names;
  if (header) {
    names.resize(std::min(header->size() + 1, kMaxHeaderFields));
    names.resize(SplitFields(*header, f.separator, names));
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string& c = layout.columns[i];
    if (AllDigits(c)) {
      std::size_t n = 0;
      std::from_chars(c.data(), c.data() + c.size(), n);
      f.columns[i] = n - 1;  // 1-based, checked with the options
      continue;
    }
    const auto found = std::find_if(names.begin(), names.end(), [&](const FieldSpan& s) {
      return Unquote(header->substr(s.begin, s.end - s.begin)) == c;
    });
    if (found == names.end()) {
      error = "no column named " + QuoteForMessage(c) + " in the header";
      return std::nullopt;
    }
    f.columns[i] = static_cast<std::size_t>(found - names.begin());
  }
  if (f.columns[0] == f.columns[1]) {
    error = "--columns names one column twice";
    return std::nullopt;
  }
  return f;
}

LineProcessor::LineProcessor(const Transform& t, const Options& o, const FileLayout& layout,
                             std::string_view file)
    : transform_(t), options_(o), layout_(layout), file_(file) {
  const bool lonlat = o.layout.lonlat;
  const std::array<Axis, 2> geo = lonlat ? std::array{Axis::Longitude, Axis::Latitude}
                                         : std::array{Axis::Latitude, Axis::Longitude};
  const std::array<Axis, 2> plane = {Axis::Plane, Axis::Plane};
  in_axes_ = t.inverse() ? plane : geo;
  out_axes_ = t.inverse() ? geo : plane;
  swap_in_ = lonlat && !t.inverse();
  swap_out_ = lonlat && t.inverse();
}

void LineProcessor::Run(Block& b) const {
  b.out.reserve(b.in.text.size() + b.in.text.size() / 2 + 16);
  std::string_view rest = b.in.text;
  std::uint64_t line_no = b.in.first_line;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    Line(rest.substr(0, nl), line_no, b);
    if (nl == std::string_view::npos) break;
    b.out += '\n';
    rest.remove_prefix(nl + 1);
    ++line_no;
  }
  if (b.in.long_line) {
    LongLine(b, line_no);  // the text before it is whole lines
    if (b.in.long_line_newline) b.out += '\n';
  }
}

void LineProcessor::LongLine(Block& b, std::uint64_t line_no) const {
  // One message, and nothing of the line's content.
  Bad(b, line_no, "line longer than " + Decimal(kMaxLineBytes) + " bytes, skipped");
  const char fixed = layout_.separator;
  b.out += "nan";
  b.out += fixed == FileLayout::kNoSeparator || fixed == kBlanks ? ' ' : fixed;
  b.out += "nan";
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

void LineProcessor::Replace(std::string_view line, char separator, std::span<const FieldSpan> f,
                            std::string_view first, std::string_view second,
                            std::string& out) const {
  const std::size_t c0 = layout_.columns[0], c1 = layout_.columns[1];
  const std::size_t lo = std::min(c0, c1), hi = std::max(c0, c1);
  const std::string_view lo_text = c0 < c1 ? first : second, hi_text = c0 < c1 ? second : first;
  {
    if (hi < f.size()) {
      out.append(line.substr(0, f[lo].begin));
      out.append(lo_text);
      out.append(line.substr(f[lo].end, f[hi].begin - f[lo].end));
      out.append(hi_text);
      out.append(line.substr(f[hi].end));
      return;
    }
    // Fields missing: the ones there are replaced, the rest added at the
    // end (before a CRLF line's '\r').
    const std::size_t body = line.ends_with('\r') ? line.size() - 1 : line.size();
    if (lo < f.size()) {
      out.append(line.substr(0, f[lo].begin));
      out.append(lo_text);
      out.append(line.substr(f[lo].end, body - f[lo].end));
    } else {
      out.append(line.substr(0, body));
    }
    const char sep = separator == kBlanks ? ' ' : separator;
    for (std::size_t j = f.size(); j <= hi; ++j) {
      if (j > 0) out += sep;
      if (j == lo) out.append(lo_text);
      if (j == hi) out.append(hi_text);
    }
    out.append(line.substr(body));
  }
}

void LineProcessor::Line(std::string_view line, std::uint64_t line_no, Block& b) const {
  const char fixed = layout_.separator;
  if (line.size() > kMaxLineBytes) {
    LongLine(b, line_no);
    return;
  }
  if (IsPassThrough(line)) {
    b.out += line;
    return;
  }
  const char separator = fixed == FileLayout::kNoSeparator ? DetectSeparator(line) : fixed;
  const std::size_t c0 = layout_.columns[0], c1 = layout_.columns[1];
  const std::size_t need = std::max(c0, c1) + 1;
  WithFields(line, separator, need, [&](std::span<const FieldSpan> f) {
    // The pair in the direction's order (latitude first forward), and the
    // result as the transform gives it.
    Pair in{kNaN, kNaN}, mapped{kNaN, kNaN};
    if (f.size() < need) {
      Bad(b, line_no, "fewer than " + Decimal(need) + " fields");
    } else {
      Parsed p[2];
      bool good = true;
      for (std::size_t i = 0; i < 2 && good; ++i) {
        const FieldSpan s = f[layout_.columns[i]];
        p[i] = ParseCoordinate(Unquoted(line.substr(s.begin, s.end - s.begin)), in_axes_[i]);
        if (!p[i].error.empty()) {
          Bad(b, line_no, p[i].error);
          good = false;
        } else if (!InRange(p[i].value, in_axes_[i])) {
          Bad(b, line_no, RangeError(p[i].value, in_axes_[i]));
          good = false;
        }
      }
      if (good) {
        in = swap_in_ ? Pair{p[1].value, p[0].value} : Pair{p[0].value, p[1].value};
        mapped = transform_.Apply(in);
        if (!(std::isfinite(mapped.first) && std::isfinite(mapped.second))) {
          Bad(b, line_no,
              transform_.inverse() ? "no result: the point is outside the projection's image"
                                   : "no result: the point has no image on this cone");
        }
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
    Replace(line, separator, f, text[0], text[1], b.out);
  });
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
  std::string out;
  const std::size_t need = std::max(layout_.columns[0], layout_.columns[1]) + 1;
  std::array<std::string, 2> fields = {QuoteIfNeeded(names[0], separator),
                                       QuoteIfNeeded(names[1], separator)};
  if (options_.output.factors) {
    const char sep = separator == kBlanks ? ' ' : separator;
    for (const char* name : {"h", "k", "gamma"})
      (fields[layout_.columns[0] < layout_.columns[1] ? 1 : 0] += sep) += name;
  }
  WithFields(line, separator, need, [&](std::span<const FieldSpan> f) {
    Replace(line, separator, f, fields[0], fields[1], out);
  });
  return out;
}

}  // namespace albers::cli
