/*
 * Finds the fields of a text line as index ranges and converts field text from and to its quoted
 * form. A caller picks a separator with one of the detectors, walks the line with FieldCursor or
 * SplitFields, and takes the text of a span through Unquoted or Unquote. SkipQuoted is the shared
 * rule for where a quoted part ends, so detection and splitting agree on which separators are
 * hidden by quotes.
 */
#include "fields.h"

namespace albers::cli {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Blanks that may surround a field between separator characters: the tab
// is a blank unless it is the separator.
bool IsPad(char c, char separator) { return c == ' ' || c == '\r' || (c == '\t' && separator != '\t'); }

// The end of a quoted field starting at line[i] == '"': one past its
// closing quote, or the end of the line for an unterminated one.
std::size_t SkipQuoted(std::string_view line, std::size_t i) {
  // For `"a""b",c` the pair at indexes 2 and 3 is stepped over and the quote at 5 closes the
  // field, so the result is 6, the index of the comma.
  for (++i; i < line.size(); ++i) {
    if (line[i] != '"') continue;
    if (i + 1 < line.size() && line[i + 1] == '"') {
      ++i;  // a doubled quote stands for one
      continue;
    }
    return i + 1;
  }
  return line.size();
}

}  // namespace

char DetectSeparator(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  // A quoted first field is jumped over, so a comma inside it does not decide the separator.
  if (i < line.size() && line[i] == '"') i = SkipQuoted(line, i);
  while (i < line.size()) {
    const char c = line[i];
    if (c == ',' || c == ';' || c == '\t') return c;
    if (c == ' ') {
      while (i < line.size() && line[i] == ' ') ++i;
      // Spaces may just pad a separator: `12 , 5` gives ',', while `12 5,7` gives kBlanks because
      // the next field starts right after the space.
      if (i < line.size() && (line[i] == ',' || line[i] == ';' || line[i] == '\t')) return line[i];
      return kBlanks;
    }
    ++i;
  }
  return kBlanks;
}

bool HasSeparator(std::string_view line, char c) {
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '"') {
      i = SkipQuoted(line, i);
      continue;
    }
    if (line[i] == c) return true;
    ++i;
  }
  return false;
}

char DetectHeaderSeparator(std::string_view line) {
  for (const char c : {'\t', ';', ','}) {
    if (HasSeparator(line, c)) return c;
  }
  return kBlanks;
}

bool FieldCursor::Next(FieldSpan& field) {
  const std::string_view line = line_;
  const std::size_t n = line.size();
  std::size_t i = pos_;
  if (done_) return false;
  if (separator_ == kBlanks) {
    while (i < n && IsBlank(line[i])) ++i;
    // Blanks at the end of a line make no further field, and an empty line has none.
    if (i == n) {
      done_ = true;
      return false;
    }
    const std::size_t begin = i;
    if (line[i] == '"') i = SkipQuoted(line, i);
    while (i < n && !IsBlank(line[i])) ++i;
    field = {begin, i};
    pos_ = i;
    return true;
  }
  // With a real separator, empty fields count: `a,,b` has three fields, and an empty line has one
  // empty field.
  std::size_t begin = i;
  while (begin < n && IsPad(line[begin], separator_)) ++begin;
  std::size_t end = begin;
  if (end < n && line[end] == '"') end = SkipQuoted(line, end);
  while (end < n && line[end] != separator_) ++end;
  // Kept before the trim below moves `end` back, because the next field starts after the
  // separator, not after the trimmed text.
  const std::size_t next = end;
  while (end > begin && IsPad(line[end - 1], separator_)) --end;
  field = {begin, end};
  // Only a field that reaches the end of the line finishes the walk. After `a,` pos_ equals n with
  // done_ still false, so one more call returns the empty last field.
  if (next == n) {
    done_ = true;
  } else {
    pos_ = next + 1;
  }
  return true;
}

std::size_t SplitFields(std::string_view line, char separator, std::span<FieldSpan> fields) {
  FieldCursor cursor(line, separator);
  std::size_t k = 0;
  while (k < fields.size() && cursor.Next(fields[k])) ++k;
  return k;
}

std::string_view Unquoted(std::string_view field) {
  // The size test keeps a lone '"' from serving as both opening and closing quote.
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    return field.substr(1, field.size() - 2);
  return field;
}

std::string Unquote(std::string_view field) {
  if (field.empty() || field.front() != '"') return std::string(field);
  std::string r;
  const std::size_t end = SkipQuoted(field, 0);
  // An unterminated `"ab` has no closing quote to drop, so all of ab is kept; end > 1 stops the
  // opening quote from being taken for the closing one.
  const std::size_t inner_end = end > 1 && field[end - 1] == '"' ? end - 1 : end;
  for (std::size_t i = 1; i < inner_end; ++i) {
    r += field[i];
    if (field[i] == '"') ++i;  // the second of a doubled quote
  }
  r.append(field.substr(end));  // anything after the closing quote
  return r;
}

std::string QuoteIfNeeded(std::string_view name, char separator) {
  // An empty name is returned as it is, without quotes.
  bool quote = name.empty() ? false : (IsBlank(name.front()) || IsBlank(name.back()));
  for (const char c : name)
    quote = quote || c == '"' || (separator == kBlanks ? IsBlank(c) : c == separator);
  if (!quote) return std::string(name);
  std::string r = "\"";
  for (const char c : name) {
    // Inner quotes are doubled so that Unquote restores the name: a"b is written as "a""b".
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

bool IsPassThrough(std::string_view line) {
  for (char c : line) {
    // '\r' counts as blank, so an empty line with a CRLF end is passed through too.
    if (IsBlank(c)) continue;
    return c == '#';
  }
  return true;
}

}  // namespace albers::cli
