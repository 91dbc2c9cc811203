#include "input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace albers::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

#if !defined(_WIN32)
bool IsRegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}
#endif

}  // namespace

Source::Source(const std::string& name, std::string& error) {
#if defined(_WIN32)
  if (name == "-") {
    fd_ = 0;
    _setmode(fd_, _O_BINARY);
  } else {
    fd_ = _open(name.c_str(), _O_RDONLY | _O_BINARY);
    owned_ = true;
  }
#else
  if (name == "-") {
    fd_ = 0;
  } else {
    do {
      fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    owned_ = true;
  }
#endif
  if (fd_ < 0) error = std::strerror(errno);
}

Source::~Source() {
  if (!owned_ || fd_ < 0) return;
#if defined(_WIN32)
  _close(fd_);
#else
  close(fd_);
#endif
}

long Source::Read(char* dst, std::size_t size) {
#if defined(_WIN32)
  const int n = _read(fd_, dst, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  return n;
#else
  ssize_t n;
  do {
    n = read(fd_, dst, size);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
#endif
}

bool Source::Ready() const {
#if defined(_WIN32)
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // A failed peek is a closed pipe: the end is there to read.
      if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case FILE_TYPE_CHAR:
      return false;  // a console: answer what has been typed
    default:
      return true;
  }
#else
  if (IsRegularFile(fd_)) return true;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  return r != 0;  // readable, hung up, or an error a read will report
#endif
}

bool LineReader::ReadMore(std::string& text) {
  const std::size_t old = text.size();
  text.resize(old + limits_.block_bytes);
  const long n = source_.Read(text.data() + old, limits_.block_bytes);
  if (n < 0) error_ = std::strerror(errno);
  text.resize(old + static_cast<std::size_t>(std::max(n, 0L)));
  return n > 0;
}

void LineReader::SkipLongLine(LineBlock& block) {
  block.long_line = true;
  scratch_.resize(limits_.block_bytes);
  while (true) {
    const long n = source_.Read(scratch_.data(), scratch_.size());
    if (n <= 0) {
      if (n < 0) error_ = std::strerror(errno);
      end_ = true;
      return;
    }
    const char* begin = scratch_.data();
    const char* end = begin + n;
    if (const char* nl = static_cast<const char*>(
            std::memchr(begin, eol_, static_cast<std::size_t>(end - begin)))) {
      block.long_line_newline = true;
      block.long_line_cr = eol_ == '\n' && (nl > begin ? nl[-1] : last_byte_) == '\r';
      carry_.assign(nl + 1, end);
      carry_has_newline_ = true;
      return;
    }
    last_byte_ = end[-1];
  }
}

bool LineReader::Next(LineBlock& block) {
  std::string& text = block.text;
  text.clear();
  text.swap(carry_);
  block.first_line = next_line_;
  block.long_line = block.long_line_newline = block.long_line_cr = false;
  // The newlines are found by one forward scan, which stops at the block's
  // line limit; what was carried over holds none unless it followed a
  // skipped line or a block cut at that limit.
  std::size_t scanned = carry_has_newline_ ? 0 : text.size();
  carry_has_newline_ = false;
  std::size_t lines = 0, cut = 0;  // whole lines so far, and where they end
  // Hands on the whole lines, keeps the rest for the next block.
  auto finish = [&] {
    carry_.assign(text, cut);
    carry_has_newline_ = lines == limits_.block_lines;
    text.resize(cut);
    next_line_ += lines;
    return true;
  };
  while (true) {
    if (!started_ && (end_ || text.size() >= kByteOrderMark.size() ||
                      !kByteOrderMark.starts_with(text))) {
      started_ = true;
      if (std::string_view(text).starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
      scanned = 0;
    }
    if (started_ && !eol_known_) {
      // A CR with no LF after it ends the first line: CR alone ends them
      // all.  Undecided while the first line end is a CR that the input's
      // next byte, not read yet, decides.
      const std::size_t first = text.find_first_of("\r\n");
      if (first == std::string::npos) {
        eol_known_ = end_ || text.size() > limits_.max_line_bytes;
      } else if (text[first] == '\n' || first + 1 < text.size() || end_) {
        eol_known_ = true;
        if (text[first] == '\r' && first + 1 < text.size() && text[first + 1] != '\n') eol_ = '\r';
      }
    }
    block.eol = eol_;
    if (started_ && eol_known_) {
      while (lines < limits_.block_lines && scanned < text.size()) {
        const void* nl = std::memchr(text.data() + scanned, eol_, text.size() - scanned);
        if (nl == nullptr) {
          scanned = text.size();
          break;
        }
        cut = scanned = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
        ++lines;
      }
      if (lines == limits_.block_lines) return finish();
    }
    if (end_) {
      if (text.empty()) return false;
      next_line_ += lines;
      return true;
    }
    if (started_ && eol_known_ && (text.size() >= limits_.block_bytes || !source_.Ready())) {
      if (lines > 0) return finish();
      if (text.size() > limits_.max_line_bytes) {  // all of text is the start of one line
        last_byte_ = text.back();
        text.clear();
        SkipLongLine(block);
        next_line_ += 1;
        return true;
      }
    }
    if (!ReadMore(text)) end_ = true;
  }
}

}  // namespace albers::cli
