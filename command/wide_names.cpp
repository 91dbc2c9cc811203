/*
 * Converts names between UTF-8 and UTF-16 on Windows and uses the bytes unchanged elsewhere. On
 * Windows the constructor narrows the wide command line into strings it owns, and the file
 * functions widen a name again just before the wide runtime call.
 */
#include "wide_names.h"

#include <cerrno>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace albers::cli {

#if defined(_WIN32)
namespace {

std::string Narrow(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminator: "ab" gives 3, so the string gets 2. Zero means failure and
  // 1 an empty string; both return empty.
  if (n <= 1) return {};
  std::string utf8(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::wstring Widen(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(n - 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
  return wide;
}

}  // namespace

Utf8Arguments::Utf8Arguments(int& argc, char**& argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (wide == nullptr) return;  // keep the C runtime's arguments
  for (int i = 0; i < n; ++i) strings_.push_back(Narrow(wide[i]));
  LocalFree(wide);
  // Pointers are taken only once strings_ is complete, because its growth can move short strings'
  // characters.
  for (std::string& s : strings_) pointers_.push_back(s.data());
  // argv ends with a null pointer that argc does not count.
  pointers_.push_back(nullptr);
  argc = n;
  argv = pointers_.data();
}

int OpenForReading(const std::string& name) {
  // Without _O_BINARY a text-mode read could turn CR LF into LF and stop at Ctrl-Z.
  return _wopen(Widen(name).c_str(), _O_RDONLY | _O_BINARY);
}

std::FILE* OpenFile(const std::string& name, const char* mode) {
  return _wfopen(Widen(name).c_str(), Widen(mode).c_str());
}

bool RemoveFile(const std::string& name) { return _wremove(Widen(name).c_str()) == 0; }
#else
Utf8Arguments::Utf8Arguments(int&, char**&) {}

int OpenForReading(const std::string& name) {
  int fd;
  do {
    // A signal can interrupt open before it finishes, so EINTR retries; other errors return -1.
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::FILE* OpenFile(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

bool RemoveFile(const std::string& name) { return std::remove(name.c_str()) == 0; }
#endif

}  // namespace albers::cli
