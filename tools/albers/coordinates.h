// Reading and writing the coordinate fields of one input line.
#pragma once

#include <string>
#include <string_view>

namespace albers::cli {

/// What a coordinate field is, which decides the hemisphere letters it takes.
enum class Axis { Latitude, Longitude, Plane };

/// ParseCoordinate: one field, entirely, or an error message.
///   Plane: a decimal number (std::from_chars syntax, with an optional '+').
///   Latitude / Longitude: the same, or degrees-minutes-seconds as
///   55d45'30.5"N, 55:45:30.5N, 37d37'E, with 'd', ':' or the degree sign
///   between degrees and minutes, ''' or ':' after minutes, '"' after
///   seconds; minutes and seconds below 60; a trailing hemisphere letter
///   (N/S for latitude, E/W for longitude, upper case) gives the sign, and then no sign
///   may lead.  A plain decimal may carry the letter too (55.5N).
struct Parsed {
  double value = 0.0;
  std::string error;  // empty when value is good
};
Parsed ParseCoordinate(std::string_view field, Axis axis);

/// The fields of a line: its first two coordinates and what surrounds them.
/// A field ends at a blank, a tab or a comma; the text between them (the
/// separator) and everything after the second (the rest, with its leading
/// separator) are kept byte for byte.
struct LineFields {
  std::string_view lead;  // blanks before the first field
  std::string_view first;
  std::string_view separator;  // between the two fields
  std::string_view second;
  std::string_view rest;  // from the end of the second field to the end of the line

  bool complete() const { return !first.empty() && !second.empty(); }
};
/// SplitLine: the fields of any line; `second` (or `first`) is empty when
/// the line has fewer than two fields.
LineFields SplitLine(std::string_view line);

/// True for lines copied unchanged: empty, blank, or '#' first non-blank.
bool IsPassThrough(std::string_view line);

/// AppendNumber: the shortest text that reads back to the same binary64
/// (precision < 0), or `precision` decimals; "nan" for every non-finite.
void AppendNumber(std::string& out, double value, int precision);

}  // namespace albers::cli
