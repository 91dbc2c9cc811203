// Projecting the lines of one input: which fields hold the coordinates,
// reading them, writing the results in their place, reporting bad lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "coordinates.h"
#include "fields.h"
#include "input.h"
#include "options.h"
#include "transform.h"

namespace albers::cli {

/// Per-line messages kept for standard error; the rest are only counted.
inline constexpr std::uint64_t kMaxMessages = 100;

/// Where the coordinates are in the lines of one file.
struct FileLayout {
  char separator = kBlanks;                     // chosen once for the file
  std::array<std::size_t, 2> columns = {0, 1};  // 0-based fields of the pair
  bool swap_in = false;  // the first column holds the longitude (forward)
  bool iso6709 = false;  // one field holds the point (both columns name it)
};

/// ResolveLayout: the layout of one file from the options and, with
/// --header, the file's header line, or else its first data line (the
/// separator, unless --separator gives it, is the header's, or the first
/// of tab, semicolon and comma that splits the first data line into
/// readable coordinates, else blanks: one for the whole file, as CSV
/// readers choose it).  Names are matched exactly, else regardless of case
/// when that is unambiguous; names that the header has twice, or not at
/// all, are errors (the message lists the header's names).  Returns nullopt
/// with `error` set then.
std::optional<FileLayout> ResolveLayout(const Layout& layout, bool inverse,
                                        std::optional<std::string_view> header,
                                        std::optional<std::string_view> first_data,
                                        std::string& error);

/// FirstDataLine: the first line of `text` (lines ending in `eol`) that is
/// not copied unchanged (IsPassThrough), or nullopt.
std::optional<std::string_view> FirstDataLine(std::string_view text, char eol);

/// BlockLines: the most lines a block may hold so that its results stay
/// within kBlockResultBytes beyond its input whatever the lines: the
/// longest result a line can get from these options (two numbers, the
/// factors) bounds it.
inline constexpr std::size_t kBlockResultBytes = std::size_t{4} << 20;
std::size_t BlockLines(const Output& output);

/// The work on one block of lines, done on any thread.
struct Block {
  LineBlock in;
  std::string out;
  std::string err;        // at most kMaxMessages lines
  std::uint64_t bad = 0;  // bad lines, reported or not
};

/// LineProcessor: projects lines; immutable, shared by the threads.
class LineProcessor {
 public:
  LineProcessor(const Transform& t, const Options& o, const FileLayout& layout,
                std::string_view file);

  /// Every line of b.in (and the over-long line after it) to b.out, one
  /// output line per input line, line ends kept.  A line without the two
  /// columns is a bad line, copied whole.
  void Run(Block& b) const;
  /// The header line with the two coordinate names replaced.
  std::string Header(std::string_view line) const;

 private:
  void Line(std::string_view line, std::uint64_t line_no, Block& b) const;
  void LongLine(Block& b, std::uint64_t line_no, bool cr) const;
  void Bad(Block& b, std::uint64_t line_no, std::string_view what) const;
  // The line with the two coordinate fields (at `spans`, in the order of
  // layout_.columns) replaced by `first` and `second`.
  void Replace(std::string_view line, std::array<FieldSpan, 2> spans, std::string_view first,
               std::string_view second, std::string& out) const;

  const Transform& transform_;
  const Options& options_;
  FileLayout layout_;
  std::array<Axis, 2> in_axes_, out_axes_;  // of the pair's two fields
  bool swap_out_;                           // longitude first in the results
  std::string file_;
};

}  // namespace albers::cli
