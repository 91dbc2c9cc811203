// The command line of albers: the projection definition, how the input is
// laid out, how results are written, and the files.
//
// The definition options (ProjectionArgs, AddDefinitionOptions,
// MakeDefinition) are the place to add further ways of defining the
// projection; the I/O options (LayoutArgs, OutputArgs) say how lines are
// read and written and know nothing of the projection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "transform.h"

namespace CLI {
class App;
}

namespace albers::cli {

/// Which two fields hold the coordinates and how fields are told apart.
struct Layout {
  /// The two coordinate columns as given (1-based numbers, or header names
  /// when `header` is set); empty means the first two fields.
  std::vector<std::string> columns;
  bool header = false;            // the first line of each file is a header
  std::vector<std::string> names;  // header names of the two result columns
  std::optional<char> separator;  // one chosen field separator
  bool lonlat = false;            // longitude before latitude (-r)
  bool iso6709 = false;  // one field holds the point (+DDMMSS+DDDMMSS); `columns` one name
};

/// How numbers are written.
struct Output {
  int precision = -1;  // decimals; < 0: the shortest form that reads back
  bool dms = false;    // inverse results as degrees, minutes and seconds
  bool factors = false;  // h, k and gamma after the two results
};

struct Options {
  Definition definition;
  Layout layout;
  Output output;
  unsigned threads = 0;  // 0: the processors this process may run on
  std::vector<std::string> files;
};

/// ParseOptions: the whole command line.  Returns nullopt-free options, or
/// the exit status when the command is done already (help, version: 0;
/// usage error, with its message on standard error: 2).
struct ParseResult {
  Options options;
  std::optional<int> exit_status;
};
ParseResult ParseOptions(int argc, char** argv);

/// WrapHelp: --help of `app` within kHelpColumns columns (CLI11 writes each
/// description on one line): descriptions wrapped at blanks under their
/// column.
inline constexpr std::size_t kHelpColumns = 80;
void WrapHelp(CLI::App& app);

/// HelpExit: writes --help or --version as CLI11 does and returns its exit
/// status, or 1 with a message when standard output could not take it (a
/// full disk, a closed pipe).
int HelpExit(CLI::App& app, const std::exception& e);

}  // namespace albers::cli
