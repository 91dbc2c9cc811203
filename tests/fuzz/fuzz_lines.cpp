// libFuzzer target: arbitrary bytes through the albers command's own line
// reader and line processor, and every field through its coordinate parser.
// Checked on every input:
//   - no crash and no sanitizer report (no read beyond a buffer);
//   - one output line per input line: as many line ends out as in, in every
//     layout, with the reader's limits small enough that block cuts (by
//     bytes and by lines) and skipped over-long lines happen in short inputs;
//   - the messages stay text: each is one line of valid UTF-8 without
//     control characters, and a block reports min(bad lines, the cap);
//   - a field the parser accepts prints (shortest form) and parses back to
//     the same binary64, and, as an angle within range, prints as degrees,
//     minutes and seconds and parses back within half a unit of the last
//     decimal.
// Input: byte 0 chooses the layout (direction, longitude first, --dms,
// --factors, the separator, columns), byte 1 the reader's limits and the
// DMS decimals; the rest is the text.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "coordinates.h"
#include "fields.h"
#include "input.h"
#include "lines.h"
#include "options.h"
#include "transform.h"

namespace {

using namespace albers::cli;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz check failed: %s\n  %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The length of the UTF-8 sequence that starts s (a printable character),
// or 0 when s does not start with one.  Control characters (C0, DEL, C1)
// count as unprintable.
std::size_t PrintableUtf8(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return c >= 0x20 && c != 0x7F ? 1 : 0;
  const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates, beyond U+10FFFF, and the C1 controls.
  if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0) ||
      (c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90) || (c == 0xC2 && b(1) < 0xA0))
    return 0;
  return n;
}

void CheckMessages(const Block& b) {
  std::string_view err = b.err;
  std::uint64_t count = 0;
  while (!err.empty()) {
    const std::size_t nl = err.find('\n');
    if (nl == std::string_view::npos) Fail("a message without its newline", err);
    std::string_view m = err.substr(0, nl);
    if (!m.starts_with("albers: fuzz:")) Fail("a message without its place", m);
    while (!m.empty()) {
      const std::size_t n = PrintableUtf8(m);
      if (n == 0) Fail("a message that is not printable UTF-8", err.substr(0, nl));
      m.remove_prefix(n);
    }
    err.remove_prefix(nl + 1);
    ++count;
  }
  if (count != std::min(b.bad, kMaxMessages)) Fail("messages and bad lines differ", b.err);
}

// An accepted angle printed as DMS comes back within half a unit of the
// last decimal of seconds, plus the rounding of summing degrees, minutes
// and seconds: a few ulps of the largest angle read (540 degrees).
double DmsAllowance(int decimals) {
  return 0.5 * std::pow(10.0, -decimals) / 3600.0 +
         8 * 540.0 * std::numeric_limits<double>::epsilon();
}

void CheckField(std::string_view field, int decimals) {
  for (const Axis axis : {Axis::Latitude, Axis::Longitude, Axis::Plane}) {
    const Parsed p = ParseCoordinate(field, axis);
    if (!p.error.empty()) continue;
    if (!std::isfinite(p.value)) Fail("an accepted field that is not finite", field);
    std::string text;
    AppendNumber(text, p.value, -1);
    const Parsed back = ParseCoordinate(text, axis);
    if (!back.error.empty() || std::bit_cast<std::uint64_t>(back.value) !=
                                   std::bit_cast<std::uint64_t>(p.value))
      Fail("the shortest form does not read back", text);
    if (axis == Axis::Plane || !InRange(p.value, axis)) continue;
    text.clear();
    AppendDms(text, p.value, axis, decimals);
    const Parsed dms = ParseCoordinate(text, axis);
    if (!dms.error.empty() || !(std::fabs(dms.value - p.value) <= DmsAllowance(decimals)))
      Fail("the DMS form does not read back", text);
  }
}

// An input for the reader: an anonymous file (a regular file, always
// ready) holding the bytes.
int FileOf(std::string_view text) {
#if defined(__linux__)
  const int fd = memfd_create("fuzz", MFD_CLOEXEC);
#else
  char name[] = "/tmp/albers-fuzz-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) unlink(name);
#endif
  if (fd < 0) Fail("no scratch file", "");
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) Fail("cannot write the scratch file", "");
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The cone of the command's tests (Krassovsky 1940, parallels 52 and 64).
Options OptionsFor(std::uint8_t choice) {
  Options o;
  o.definition.projection = albers::Definition::from_selector(0, 100, 52, 64, 1);
  o.definition.inverse = (choice & 1) != 0;
  o.definition.exact = (choice & 2) != 0;
  o.layout.lonlat = (choice & 4) != 0;
  o.output.dms = (choice & 8) != 0;
  o.output.factors = (choice & 16) != 0;
  o.output.precision = (choice & 32) != 0 ? 3 : -1;
  return o;
}

FileLayout LayoutFor(std::uint8_t choice) {
  FileLayout f;
  static constexpr char kSeparators[] = {'\t', ',', ';', kBlanks};
  f.separator = kSeparators[(choice >> 6) & 3];
  if ((choice & 32) != 0) f.columns = {2, 0};  // the pair later in the line, reversed
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t choice = data[0], limits = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const int decimals = limits % (kMaxDmsDecimals + 1);

  // The processor, with limits from a few bytes up to the command's own.
  const Options options = OptionsFor(choice);
  const Transform transform(options.definition);
  const LineProcessor processor(transform, options, LayoutFor(choice), "fuzz");
  ReadLimits small;
  if ((limits & 0x80) == 0) {
    small.block_bytes = 1 + (limits & 15);
    small.block_lines = 1 + ((limits >> 4) & 3);
    small.max_line_bytes = 1 + (limits & 31);
  }
  const int fd = FileOf(text);
  Source source(fd);
  LineReader reader(source, small);
  std::uint64_t out_lines = 0, in_lines = 0, next_line = 1;
  char eol = '\n';  // the reader's line end: '\n', or a lone '\r' for the whole input
  Block b;
  while (reader.Next(b.in)) {
    if (b.in.first_line != next_line) Fail("line numbers skip", b.in.text);
    b.out.clear();
    b.err.clear();
    b.bad = 0;
    processor.Run(b);
    eol = b.in.eol;
    for (char c : b.out) out_lines += c == eol;
    const std::uint64_t newlines = static_cast<std::uint64_t>(
        std::count(b.in.text.begin(), b.in.text.end(), eol));
    next_line += newlines + (b.in.long_line ? 1 : 0);
    CheckMessages(b);
  }
  close(fd);
  for (char c : text) in_lines += c == eol;
  if (!reader.error().empty()) Fail("a read error", reader.error());
  if (out_lines != in_lines) Fail("output lines differ from input lines", text.substr(0, 200));

  // Every field of every line, split as the command splits it.
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    FieldSpan fields[8];
    const std::size_t k = SplitFields(line, DetectSeparator(line), fields);
    for (std::size_t i = 0; i < k; ++i)
      CheckField(Unquoted(line.substr(fields[i].begin, fields[i].end - fields[i].begin)), decimals);
  }
  return 0;
}
