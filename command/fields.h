// Splitting one input line into fields.
//
// A line's fields are separated by one character (comma, semicolon, tab or
// a chosen one; blanks around a field are kept but are not part of it) or
// by runs of blanks (spaces and tabs, as awk splits).  A field that starts
// with '"' is quoted as in CSV: it runs to the closing quote ('""' inside
// stands for one '"'), separators inside included.  Lines stand alone: a
// quoted field does not continue on the next line.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace albers::cli {

/// The separator value that means "runs of blanks".
inline constexpr char kBlanks = '\0';

/// DetectSeparator: the separator a data line uses, the one that ends its
/// first field: ',', ';' or '\t' (blanks before it allowed), else kBlanks.
char DetectSeparator(std::string_view line);

/// DetectHeaderSeparator: the separator of a header line, where names may
/// hold blanks: '\t', ';' or ',' (the first of these present outside
/// quotes, in that order), else kBlanks.
char DetectHeaderSeparator(std::string_view line);

/// HasSeparator: `c` stands in `line` outside quoted fields.
bool HasSeparator(std::string_view line, char c);

/// Where one field lies in its line: [begin, end), quotes included and
/// surrounding blanks excluded.
/// (Trivial, so that arrays of it cost nothing to make.)
struct FieldSpan {
  std::size_t begin;
  std::size_t end;
};

/// FieldCursor: the fields of a line one at a time, left to right, without
/// holding them: a line of many fields costs no memory to walk.  A
/// trailing '\r' (a CRLF line end) is never part of a field.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, char separator) : line_(line), separator_(separator) {}
  /// The next field; false when the line has no more.
  bool Next(FieldSpan& field);

 private:
  std::string_view line_;
  char separator_;
  std::size_t pos_ = 0;
  bool done_ = false;
};

/// SplitFields: the first fields.size() fields of `line`; returns how many
/// it has (at most fields.size()).
std::size_t SplitFields(std::string_view line, char separator, std::span<FieldSpan> fields);

/// Unquoted: the text of a field for reading a number -- the inside of a
/// quoted field (as written, '""' not undone: no number holds a quote), or
/// the field itself.
std::string_view Unquoted(std::string_view field);

/// Unquote: the full text of a field, '""' undone; for header names.
std::string Unquote(std::string_view field);

/// QuoteIfNeeded: a name as a field: quoted when it holds the separator
/// (a blank, for kBlanks), a quote, or leading or trailing blanks.
std::string QuoteIfNeeded(std::string_view name, char separator);

/// True for lines copied unchanged: empty, blank, or '#' first non-blank.
bool IsPassThrough(std::string_view line);

}  // namespace albers::cli
