// File names as the command holds them: UTF-8 bytes on every system.
//
// Linux hands a program its arguments as the bytes the user typed (UTF-8
// in any current locale) and opens files by those bytes.  Windows keeps
// both in UTF-16: the narrow argv of a C runtime is the command line
// converted to the ANSI code page, where a name outside that page (a
// Cyrillic folder on a Western system, CJK anywhere but East Asia) turns
// into '?' and cannot be opened.  On Windows the command therefore takes
// the wide command line, converts it to UTF-8, and opens files by their
// wide names; a name in a message is written as the same UTF-8 bytes the
// Linux command writes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace albers::cli {

/// Replaces `argc`/`argv` with the command line as UTF-8: on Windows the
/// wide command line (GetCommandLineW, split by CommandLineToArgvW),
/// elsewhere the arguments as given.  The object holds the strings: it
/// must outlive every use of the new argv.
class Utf8Arguments {
 public:
  Utf8Arguments(int& argc, char**& argv);

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

/// Opens the file named by UTF-8 `name` for reading as bytes: a descriptor,
/// or -1 with errno set.
int OpenForReading(const std::string& name);

/// std::fopen of the file named by UTF-8 `name`; `mode` is ASCII.
std::FILE* OpenFile(const std::string& name, const char* mode);

/// std::remove of the file named by UTF-8 `name`: true when removed.
bool RemoveFile(const std::string& name);

}  // namespace albers::cli
