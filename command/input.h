// Reading the input: files and standard input as blocks of whole lines, in
// bounded memory and in one pass, answering each line as soon as it has
// arrived when the input comes slowly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace albers::cli {

/// The longest line the command reads; a longer one is skipped (reported,
/// written as "nan nan") without being held in memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
/// What one read asks for, and the size from which a block is handed on
/// without waiting for more input.
inline constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
/// The most lines in one block.  A short line's results are longer than
/// the line ("1 2" gives some 35 bytes, with --factors 110): the limit keeps
/// a block's output within about kBlockLines * 128 bytes beyond its input.
inline constexpr std::size_t kBlockLines = std::size_t{1} << 15;

/// An open input: a file descriptor read with the system's read(), which
/// returns what has arrived rather than waiting for a whole buffer.
class Source {
 public:
  /// Opens `name` ("-" is standard input) for binary reading; on failure
  /// `error` gets the system's words (strerror) and the source is not open.
  Source(const std::string& name, std::string& error);
  /// An input already open (not closed here).
  explicit Source(int fd) : fd_(fd) {}
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool is_open() const { return fd_ >= 0; }
  /// Reads at most `size` bytes into `dst`: the count, 0 at the end, -1 on
  /// an error (errno set).  Blocks only when nothing has arrived.
  long Read(char* dst, std::size_t size);
  /// True when a Read would not block: more input has arrived (or the end
  /// or an error is there to see).  Regular files are always ready.
  bool Ready() const;

 private:
  int fd_ = -1;
  bool owned_ = false;
};

/// A run of whole lines of one input and what ends it.  Every line in
/// `text` ends in '\n' except perhaps the last line of the input.  When
/// `long_line` is set, one line longer than kMaxLineBytes follows the text
/// (ending in a newline when `long_line_newline` is set); its bytes are gone.
/// Lines in `text` may be longer than the reader's max_line_bytes (up to
/// twice block_bytes); the processor judges them by kMaxLineBytes.
struct LineBlock {
  std::string text;
  std::uint64_t first_line = 1;  // the number of the first line of text
  bool long_line = false;
  bool long_line_newline = false;
  bool long_line_cr = false;  // the long line ended in CRLF
  char eol = '\n';            // the input's line end: '\n', or '\r' alone
};

/// LineReader: the lines of one Source, block by block.  Every byte is
/// looked at a fixed number of times (one forward scan for newlines; the
/// unfinished line at a block's end once more in the next); memory stays
/// below about two blocks plus the longest line.  A UTF-8 byte-order mark
/// at the start is dropped.  Lines end in '\n' (a CRLF line keeps its
/// '\r'), or in '\r' alone where the input's first line end is a CR not
/// followed by '\n' (the old Mac files): one line end for the whole input.
/// The reader's limits; the command uses the defaults, a test may take
/// small ones to reach every boundary with small inputs.
struct ReadLimits {
  std::size_t block_bytes = kBlockBytes;
  std::size_t block_lines = kBlockLines;
  std::size_t max_line_bytes = kMaxLineBytes;
};

class LineReader {
 public:
  explicit LineReader(Source& source, ReadLimits limits = {}) : source_(source), limits_(limits) {}

  /// The next block, or false at the end of the input (or after a read
  /// error; then error() is set).  Reads until a block of block_bytes or
  /// block_lines is full or until no more input has arrived and at least
  /// one whole line is there: a line typed at a terminal is handed on at
  /// once.
  bool Next(LineBlock& block);
  /// True when the next Next() would not wait for input.
  bool Ready() const { return !carry_.empty() || end_ || source_.Ready(); }
  /// The system's words for a read error, or "".
  const std::string& error() const { return error_; }

 private:
  // Reads once, appending to `text`; false at the end or on an error.
  bool ReadMore(std::string& text);
  // Discards the rest of an over-long line; sets long_line_newline and
  // keeps what follows its newline in carry_.
  void SkipLongLine(LineBlock& block);

  Source& source_;
  ReadLimits limits_;
  std::string carry_;              // bytes read but not yet handed on
  bool carry_has_newline_ = false;  // carry_ may hold whole lines
  bool end_ = false;
  bool started_ = false;  // the byte-order mark and the line end have been looked for
  bool eol_known_ = false;  // the first line end has been seen
  char eol_ = '\n';
  char last_byte_ = '\0';  // of what SkipLongLine read last
  std::uint64_t next_line_ = 1;
  std::string error_;
  std::vector<char> scratch_;
};

}  // namespace albers::cli
