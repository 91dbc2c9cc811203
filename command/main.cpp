// albers: projects files of coordinates with the Albers equal-area conic.
//
// Reads the files in order (standard input for none or "-"), writes one
// output line per input line to standard output.  Exit status: 0, all lines
// good; 1, some line could not be projected (it is written with "nan nan"
// and reported on standard error) or a file could not be read; 2, a usage
// error (nothing is written).
//
// options.cpp reads the command line (definition.cpp the projection's part
// of it), input.cpp reads the input as blocks of whole lines, lines.cpp
// projects the lines of a block (fields.cpp splits them, coordinates.cpp
// reads and writes one coordinate); this file runs the blocks on several
// threads and writes their results in order.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "crs_option.h"
#include "geojson.h"
#include "input.h"
#include "lines.h"
#include "options.h"
#include "suggest.h"
#include "threads.h"
#include "transform.h"

namespace {

using namespace albers::cli;

void Message(const std::string& text) {
  std::fputs(("albers: " + text + "\n").c_str(), stderr);
}

bool WriteAll(std::string_view s) {
  return s.empty() || std::fwrite(s.data(), 1, s.size(), stdout) == s.size();
}

// What the run has seen: bad lines, how many of their messages went out.
struct Tally {
  std::uint64_t bad = 0;
  std::uint64_t reported = 0;
  bool write_failed = false;
};

// Writes a finished block: its lines, then its messages while the run's
// limit on messages lasts.
void Emit(const Block& b, Tally& tally) {
  if (!WriteAll(b.out)) tally.write_failed = true;
  std::string_view err = b.err;
  while (!err.empty() && tally.reported < kMaxMessages) {
    const std::size_t nl = err.find('\n');
    std::fwrite(err.data(), 1, nl + 1, stderr);
    err.remove_prefix(nl + 1);
    ++tally.reported;
  }
  tally.bad += b.bad;
}

// The file's layout from its first block (and, with --header, the header
// line, written out with the coordinate names replaced and taken off the
// block).  Without --header or --separator the separator is the first
// data line's: until a block holds one, `settled` stays false and
// Settle() looks again.  False when the header is unusable.
bool StartInput(Block& b, const std::string& name, const Transform& transform, const Options& o,
                std::optional<LineProcessor>& processor, bool& settled, Tally& tally) {
  std::optional<std::string_view> header;
  std::size_t header_end = 0;
  if (o.layout.header) {
    if (b.in.text.empty()) {  // the first line is over-long
      Message(name + ":1: header line longer than " + std::to_string(kMaxLineBytes) + " bytes");
      return false;
    }
    const std::size_t nl = b.in.text.find(b.in.eol);
    header_end = nl == std::string::npos ? b.in.text.size() : nl + 1;
    header = std::string_view(b.in.text).substr(0, nl);
  }
  const std::optional<std::string_view> first_data =
      FirstDataLine(std::string_view(b.in.text).substr(header_end), b.in.eol);
  settled = header || o.layout.separator || first_data;
  std::string error;
  const std::optional<FileLayout> layout =
      ResolveLayout(o.layout, transform.inverse(), header, first_data, error);
  if (!layout) {
    Message(name + ": " + error);
    return false;
  }
  processor.emplace(transform, o, *layout, name);
  if (header) {
    std::string out = processor->Header(*header);
    out.append(b.in.text, header->size(), header_end - header->size());
    if (!WriteAll(out)) tally.write_failed = true;
    b.in.text.erase(0, header_end);
    b.in.first_line += 1;
  }
  return true;
}

// The separator from the first batch that holds a data line, for a file
// whose first block held none (comments, blank or over-long lines only).
void Settle(const std::vector<Block>& batch, const std::string& name, const Transform& transform,
            const Options& o, std::optional<LineProcessor>& processor, bool& settled) {
  for (const Block& b : batch) {
    const std::optional<std::string_view> first_data = FirstDataLine(b.in.text, b.in.eol);
    if (!first_data) continue;
    std::string error;  // numbered columns only: nothing to fail
    if (const auto layout = ResolveLayout(o.layout, transform.inverse(), std::nullopt, first_data, error))
      processor.emplace(transform, o, *layout, name);
    settled = true;
    return;
  }
}

// Up to `count` blocks, as long as input is there without waiting (the
// first one may wait): a slow input is answered line by line.
std::vector<Block> Gather(LineReader& reader, std::size_t count) {
  std::vector<Block> blocks;
  while (blocks.size() < count) {
    Block b;
    if (!reader.Next(b.in)) break;
    blocks.push_back(std::move(b));
    if (!reader.Ready()) break;
  }
  return blocks;
}

// One input, start to end.  Returns false when the file could not be read
// to its end or its header names no column.
//
// A pipeline of two batches of blocks: while the workers project one batch
// (a block each), this thread reads the next, then writes the finished one
// in order.  Reading and writing thus overlap the projecting, which keeps
// all the processors busy; memory is two batches.
bool ProcessInput(LineReader& reader, const std::string& name, const Transform& transform,
                  const Options& o, unsigned threads, Tally& tally) {
  std::optional<LineProcessor> processor;
  bool settled = false;
  std::vector<Block> batch = Gather(reader, threads);
  if (!batch.empty() && !StartInput(batch[0], name, transform, o, processor, settled, tally))
    return false;
  while (!batch.empty() && !tally.write_failed) {
    if (!settled) Settle(batch, name, transform, o, processor, settled);
    std::vector<Block> next;
    if (batch.size() == 1 && !reader.Ready()) {
      processor->Run(batch[0]);  // a slow input: answered at once
    } else {
      std::vector<std::jthread> workers;
      for (Block& b : batch) workers.emplace_back([&processor, &b] { processor->Run(b); });
      if (reader.Ready()) next = Gather(reader, threads);
    }  // the workers are joined here
    for (const Block& b : batch) Emit(b, tally);
    if (next.empty()) {
      if (std::fflush(stdout) != 0) tally.write_failed = true;
      next = Gather(reader, threads);  // waits for input
    }
    batch = std::move(next);
  }
  if (!reader.error().empty()) {
    Message(name + ": " + reader.error());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "suggest") return RunSuggest(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "info") return RunInfo(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "geojson") return RunGeojson(argc - 1, argv + 1);
  ParseResult parsed = ParseOptions(argc, argv);
  if (parsed.exit_status) return *parsed.exit_status;
  const Options& o = parsed.options;
  const Transform transform(o.definition);
  if (const std::string why = transform.Unsound(); !why.empty()) {
    Message(why + "\nRun 'albers --help' for usage.");
    return 2;
  }
  const unsigned threads = o.threads != 0 ? o.threads : AvailableProcessors();
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);  // line ends as the input has them
#endif
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  int status = 0;
  Tally tally;
  for (const std::string& file : o.files) {
    const std::string name = file == "-" ? "<stdin>" : file;
    std::string error;
    Source source(file, error);
    if (!source.is_open()) {
      Message(name + ": " + error);
      status = 1;
      continue;
    }
    LineReader reader(source, {kBlockBytes, BlockLines(o.output), kMaxLineBytes});
    if (!ProcessInput(reader, name, transform, o, threads, tally)) status = 1;
    if (tally.write_failed) break;
  }
  if (tally.write_failed || std::fflush(stdout) != 0) {
    Message(std::string("error writing standard output: ") + std::strerror(errno));
    return 1;
  }
  if (tally.bad > 0) status = 1;
  if (tally.bad > tally.reported)
    Message(std::to_string(tally.bad) + " lines could not be projected (the first " +
            std::to_string(tally.reported) + " are reported above)");
  return status;
}
