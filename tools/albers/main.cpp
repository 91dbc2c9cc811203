// albers: projects files of coordinates with the Albers equal-area conic.
//
//   albers --lat0 D --lon0 D --lat1 D [--lat2 D] [--ellipsoid NAME] [-I]
//          [--precision N] [FILE...]
//
// Reads the files in order (standard input for none or "-"), writes one
// output line per input line to standard output.  Exit status: 0, all lines
// good; 1, some line could not be projected (it is written with "nan nan"
// and reported on standard error) or a file could not be read; 2, a usage
// error (nothing is written).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "coordinates.h"
#include "projection/albers.h"

namespace {

using albers::cli::Axis;

// Settings for the whole run, filled by main before any input is opened and only read afterwards.
// A negative precision selects the shortest form.
struct Options {
  double lat0 = 0, lon0 = 0, lat1 = 0, lat2 = 0;
  std::int32_t ellipsoid = albers::kSelectorKrassovsky1940;
  bool inverse = false;
  int precision = -1;
  std::vector<std::string> files;
};

// The work of one block of complete lines, done on any thread.
struct Block {
  // The block owns its text, so the views taken while projecting it stay valid until its output
  // has been written.
  std::string text;  // the input lines, each ending in '\n' but perhaps the last
  // Counted from 1 within the input file, so messages carry the right line number whichever thread
  // does the block.
  std::uint64_t first_line = 1;
  // Collected here instead of printed, so that ProcessStream can write the blocks in input order
  // after they are all done.
  std::string out, err;
  std::uint64_t bad = 0;
};

// One projector serves all threads of a stream: its methods are const and put their results only
// in the Block they are given, so each block must be run by one thread alone.
class LineProjector {
 public:
  LineProjector(const Options& o, std::string_view file)
      : proj_(o.lat0, o.lon0, o.lat1, o.lat2, o.ellipsoid),
        inverse_(o.inverse),
        precision_(o.precision),
        file_(file) {}

  void Run(Block& b) const {
    // A guess at the size that saves reallocations; the output may still grow past it.
    b.out.reserve(b.text.size() + b.text.size() / 2);
    std::string_view rest = b.text;
    std::uint64_t line_no = b.first_line;
    while (!rest.empty()) {
      const std::size_t nl = rest.find('\n');
      const std::string_view line = rest.substr(0, nl);
      Line(line, line_no, b);
      // Text after the last newline is a final unterminated line, and it is written without a
      // newline too. A block that ends in a newline leaves the loop through the empty rest
      // instead.
      if (nl == std::string_view::npos) break;
      b.out += '\n';
      rest.remove_prefix(nl + 1);
      ++line_no;
    }
  }

 private:
  void Line(std::string_view line, std::uint64_t line_no, Block& b) const {
    if (albers::cli::IsPassThrough(line)) {
      b.out += line;
      return;
    }
    const albers::cli::LineFields f = albers::cli::SplitLine(line);
    if (!f.complete()) {
      // What followed the first field is kept, as for any bad line.
      Bad(b, line_no, "fewer than two coordinate fields");
      b.out.append(f.lead);
      b.out += "nan nan";
      // Skipping lead and first field keeps the remainder: "55.7,,x" becomes "nan nan,,x".
      b.out.append(line.substr(f.lead.size() + f.first.size()));
      return;
    }
    const auto a = albers::cli::ParseCoordinate(f.first, inverse_ ? Axis::Plane : Axis::Latitude);
    const auto c = albers::cli::ParseCoordinate(f.second, inverse_ ? Axis::Plane : Axis::Longitude);
    double r1 = 0, r2 = 0;
    if (!a.error.empty() || !c.error.empty()) {
      // With both fields bad only the first error is reported, so a line adds one message and one
      // count.
      Bad(b, line_no, !a.error.empty() ? a.error : c.error);
      // The NaN pair goes through the normal output below, which keeps the layout:
      // "abc,37.6,Moscow" becomes "nan,nan,Moscow".
      r1 = r2 = std::numeric_limits<double>::quiet_NaN();
    } else if (inverse_) {
      const albers::GeoPoint g = proj_.inverse(a.value, c.value);
      r1 = g.lat;
      r2 = g.lon;
    } else {
      const albers::PlanePoint p = proj_.forward(a.value, c.value);
      r1 = p.x;
      r2 = p.y;
    }
    // Only lines whose fields parsed are tested here; the others were already counted above.
    if (a.error.empty() && c.error.empty() && !(std::isfinite(r1) && std::isfinite(r2))) {
      Bad(b, line_no,
          inverse_ ? "no result: the point is outside the projection's image, or the cone is "
                     "degenerate"
                   : "no result: the cone is degenerate (standard parallels symmetric about "
                     "the equator or with equal sines)");
    }
    b.out.append(f.lead);
    albers::cli::AppendNumber(b.out, r1, precision_);
    b.out.append(f.separator);
    albers::cli::AppendNumber(b.out, r2, precision_);
    b.out.append(f.rest);
  }

  void Bad(Block& b, std::uint64_t line_no, std::string_view what) const {
    ++b.bad;
    b.err += "albers: ";
    b.err += file_;
    b.err += ':';
    b.err += std::to_string(line_no);
    b.err += ": ";
    b.err += what;
    b.err += '\n';
  }

  albers::Projection proj_;
  bool inverse_;
  int precision_;
  std::string file_;
};

// The size of one read. A block can be longer, as it starts with the partial line carried over
// from the read before.
constexpr std::size_t kBlockBytes = 1 << 20;

bool WriteAll(std::FILE* f, const std::string& s) {
  return s.empty() || std::fwrite(s.data(), 1, s.size(), f) == s.size();
}

// Streams one input through the projector: reads blocks of whole lines,
// projects up to one block per thread at a time, writes them in order.
// Returns the number of bad lines, or -1 on a write error.
long long ProcessStream(std::FILE* in, std::string_view name, const Options& o, unsigned threads) {
  // Returns -2 when reading failed, besides the -1 for a failed write.
  const LineProjector projector(o, name);
  std::string carry;  // a partial line left over from the last read
  std::uint64_t next_line = 1;
  long long bad = 0;
  bool eof = false;
  std::vector<char> buf(kBlockBytes);
  while (!eof) {
    // Each round reads up to one block per thread, projects them, then writes them, so memory use
    // is bounded by the round and not by the file, long lines aside.
    std::vector<Block> blocks;
    while (blocks.size() < threads && !eof) {
      const std::size_t got = std::fread(buf.data(), 1, buf.size(), in);
      // A short read means end of file or an error; ferror tells them apart after the loop.
      if (got < buf.size()) eof = true;
      std::string text = std::move(carry);
      carry.clear();
      text.append(buf.data(), got);
      if (!eof) {
        const std::size_t nl = text.rfind('\n');
        if (nl == std::string::npos) {  // a line longer than a block: keep reading
          carry = std::move(text);
          continue;
        }
        // Takes the tail before resize cuts it off: a read ending in "...\n55.7 3" keeps "55.7 3"
        // for the front of the next one.
        carry.assign(text, nl + 1, std::string::npos);
        text.resize(nl + 1);
      }
      // Happens at the end of input when the last full read ended exactly on a newline.
      if (text.empty()) continue;
      Block b;
      b.first_line = next_line;
      next_line += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
      b.text = std::move(text);
      blocks.push_back(std::move(b));
    }
    if (blocks.size() == 1) {
      projector.Run(blocks[0]);
    } else if (!blocks.empty()) {
      // The jthreads join when this vector leaves the scope, so every block is finished before the
      // writing below. The blocks vector must not change size while they hold references into it.
      std::vector<std::jthread> workers;
      for (std::size_t i = 1; i < blocks.size(); ++i)
        workers.emplace_back([&projector, &blocks, i] { projector.Run(blocks[i]); });
      // This thread takes the first block itself, so no more than the given number of threads are
      // at work.
      projector.Run(blocks[0]);
    }
    for (const Block& b : blocks) {
      if (!WriteAll(stdout, b.out)) return -1;
      // A failed write of messages is ignored; only standard output decides whether to stop.
      WriteAll(stderr, b.err);
      bad += static_cast<long long>(b.bad);
    }
  }
  // Checked last, so the lines read before the error have been projected and written.
  if (std::ferror(in)) return -2;
  return bad;
}

// Names are matched exactly; otherwise the whole string must be an integer, so "12x" is refused.
// The exception is a CLI::ParseError, which main turns into exit status 2.
std::int32_t ParseEllipsoid(const std::string& name) {
  if (name == "krassovsky") return albers::kSelectorKrassovsky1940;
  if (name == "iag1975") return albers::kSelectorIag1975;
  if (name == "wgs84") return albers::kSelectorWgs84;
  std::int32_t selector = 0;
  const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), selector);
  if (ec == std::errc() && ptr == name.data() + name.size()) return selector;
  throw CLI::ValidationError(
      "--ellipsoid",
      "unknown ellipsoid '" + name + "' (use krassovsky, iag1975, wgs84 or a numeric selector)");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Projects coordinates with the Albers equal-area conic projection.\n"
      "Each input line holds latitude and longitude in degrees (or, with --inverse, easting\n"
      "and northing in metres) as its first two fields, separated by blanks, tabs or a\n"
      "comma; the rest of the line is copied. Results are printed in the shortest form\n"
      "that reads back to the same value.",
      "albers"};
  Options o;
  std::string ellipsoid = "krassovsky";
  // Optional, so that an explicit "--lat2 0" is told apart from no option at all.
  std::optional<double> lat2;
  app.add_option("--lat0", o.lat0, "latitude of origin, degrees")->required();
  app.add_option("--lon0", o.lon0, "central meridian, degrees")->required();
  app.add_option("--lat1", o.lat1, "first standard parallel, degrees")->required();
  app.add_option("--lat2", lat2, "second standard parallel, degrees (default: --lat1)");
  app.add_option("--ellipsoid", ellipsoid,
                 "krassovsky (default), iag1975, wgs84, or a numeric selector");
  app.add_flag("-I,--inverse", o.inverse, "easting and northing to latitude and longitude");
  app.add_option("--precision", o.precision, "print N decimals instead of the shortest form")
      ->check(CLI::Range(0, 30));
  app.add_option("files", o.files, "input files; none or - for standard input");
  app.set_version_flag("--version", std::string("albers ") + ALBERS_VERSION);
  try {
    app.parse(argc, argv);
    // Inside the try block so that an unknown name ends like any other usage error. The help and
    // version handlers come before ParseError, their base class, which would otherwise catch them
    // and return 2.
    o.ellipsoid = ParseEllipsoid(ellipsoid);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "albers: %s\nRun 'albers --help' for usage.\n", e.what());
    return 2;
  }
  // Without --lat2 both standard parallels are equal, giving a cone with a single one.
  o.lat2 = lat2.value_or(o.lat1);
  if (o.files.empty()) o.files.emplace_back("-");

  // hardware_concurrency may return 0 when the count is unknown, and ProcessStream needs at least
  // one thread to make progress.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Static because stdout still uses the buffer when it is flushed at exit, after main's locals
  // are gone.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  int status = 0;
  for (const std::string& file : o.files) {
    const bool is_stdin = file == "-";
    // Binary mode keeps carriage returns in the text, so line endings are copied as they are.
    std::FILE* in = is_stdin ? stdin : std::fopen(file.c_str(), "rb");
    if (!in) {
      std::fprintf(stderr, "albers: %s: %s\n", file.c_str(), std::strerror(errno));
      status = 1;
      continue;
    }
    const long long bad = ProcessStream(in, is_stdin ? "<stdin>" : file, o, threads);
    if (!is_stdin) std::fclose(in);
    // A broken output ends the run, since later files would have nowhere to go; an unreadable
    // input only sets the status and the next file follows.
    if (bad == -1) {
      std::fprintf(stderr, "albers: error writing standard output: %s\n", std::strerror(errno));
      return 1;
    }
    if (bad == -2) {
      std::fprintf(stderr, "albers: %s: read error\n", file.c_str());
      status = 1;
    }
    if (bad > 0) status = 1;
  }
  // Up to a buffer of output may still be pending, and a full disk might show only at this flush.
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "albers: error writing standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}
