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
  char separator = kNoSeparator;  // kNoSeparator: each line's own
  std::array<std::size_t, 2> columns = {0, 1};  // 0-based fields of the pair
  static constexpr char kNoSeparator = '\x01';
};

/// ResolveLayout: the layout of one file from the options and, with
/// --header, the file's header line.  Returns nullopt with `error` set when
/// a column name is not in the header.
std::optional<FileLayout> ResolveLayout(const Layout& layout, std::optional<std::string_view> header,
                                        std::string& error);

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
  /// output line per input line, line ends kept.
  void Run(Block& b) const;
  /// The header line with the two coordinate names replaced.
  std::string Header(std::string_view line) const;

 private:
  void Line(std::string_view line, std::uint64_t line_no, Block& b) const;
  void LongLine(Block& b, std::uint64_t line_no) const;
  void Bad(Block& b, std::uint64_t line_no, std::string_view what) const;
  // The line (split into `fields`) with the two coordinate fields replaced
  // by `first` and `second`; fields missing from it are added at its end.
  void Replace(std::string_view line, char separator, std::span<const FieldSpan> fields,
               std::string_view first, std::string_view second, std::string& out) const;

  const Transform& transform_;
  const Options& options_;
  FileLayout layout_;
  std::array<Axis, 2> in_axes_, out_axes_;  // of the pair's two fields
  bool swap_in_, swap_out_;                 // longitude-first order
  std::string file_;
};

}  // namespace albers::cli
