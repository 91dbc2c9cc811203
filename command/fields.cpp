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
  if (i < line.size() && line[i] == '"') i = SkipQuoted(line, i);
  while (i < line.size()) {
    const char c = line[i];
    if (c == ',' || c == ';' || c == '\t') return c;
    if (c == ' ') {
      while (i < line.size() && line[i] == ' ') ++i;
      if (i < line.size() && (line[i] == ',' || line[i] == ';' || line[i] == '\t')) return line[i];
      return kBlanks;
    }
    ++i;
  }
  return kBlanks;
}

char DetectHeaderSeparator(std::string_view line) {
  bool seen[3] = {false, false, false};  // tab, semicolon, comma
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') {
      i = SkipQuoted(line, i);
      continue;
    }
    if (c == '\t') seen[0] = true;
    if (c == ';') seen[1] = true;
    if (c == ',') seen[2] = true;
    ++i;
  }
  return seen[0] ? '\t' : seen[1] ? ';' : seen[2] ? ',' : kBlanks;
}

std::size_t SplitFields(std::string_view line, char separator, std::span<FieldSpan> fields) {
  std::size_t k = 0, i = 0;
  const std::size_t n = line.size();
  if (separator == kBlanks) {
    while (k < fields.size()) {
      while (i < n && IsBlank(line[i])) ++i;
      if (i == n) break;
      const std::size_t begin = i;
      if (line[i] == '"') i = SkipQuoted(line, i);
      while (i < n && !IsBlank(line[i])) ++i;
      fields[k++] = {begin, i};
    }
    return k;
  }
  while (k < fields.size()) {
    std::size_t begin = i;
    while (begin < n && IsPad(line[begin], separator)) ++begin;
    std::size_t end = begin;
    if (end < n && line[end] == '"') end = SkipQuoted(line, end);
    while (end < n && line[end] != separator) ++end;
    const std::size_t next = end;
    while (end > begin && IsPad(line[end - 1], separator)) --end;
    fields[k++] = {begin, end};
    if (next == n) break;
    i = next + 1;
  }
  return k;
}

std::string_view Unquoted(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
    return field.substr(1, field.size() - 2);
  return field;
}

std::string Unquote(std::string_view field) {
  if (field.empty() || field.front() != '"') return std::string(field);
  std::string r;
  const std::size_t end = SkipQuoted(field, 0);
  const std::size_t inner_end = end > 1 && field[end - 1] == '"' ? end - 1 : end;
  for (std::size_t i = 1; i < inner_end; ++i) {
    r += field[i];
    if (field[i] == '"') ++i;  // the second of a doubled quote
  }
  r.append(field.substr(end));  // anything after the closing quote
  return r;
}

std::string QuoteIfNeeded(std::string_view name, char separator) {
  bool quote = name.empty() ? false : (IsBlank(name.front()) || IsBlank(name.back()));
  for (const char c : name)
    quote = quote || c == '"' || (separator == kBlanks ? IsBlank(c) : c == separator);
  if (!quote) return std::string(name);
  std::string r = "\"";
  for (const char c : name) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

bool IsPassThrough(std::string_view line) {
  for (char c : line) {
    if (IsBlank(c)) continue;
    return c == '#';
  }
  return true;
}

}  // namespace albers::cli
