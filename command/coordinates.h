// Reading and writing one coordinate: decimal numbers, degrees-minutes-
// seconds, and the judgement of which values a map means.
#pragma once

#include <string>
#include <string_view>

namespace albers::cli {

/// What a coordinate field is, which decides the hemisphere letters it takes.
enum class Axis { Latitude, Longitude, Plane };

/// ParseCoordinate: one field, entirely, or an error message.
///   Plane: a decimal number (std::from_chars syntax, with an optional
///   sign; no "inf" or "nan").
///   Latitude / Longitude: the same, or degrees-minutes-seconds as GeographicLib's
///   DMS reads them: 55d45'30.5"N, 55:45:30.5N, N55d45', 37°37′06″E,
///   -37d37.5.  Components in the order degrees, minutes, seconds, each
///   ended by its mark (degrees d D ° º ˚; minutes ' ′ ’ ´; seconds " ″ ”
///   or ''; or ':' between them) or, for the last, by nothing (the unit
///   after the previous one); only the last may have a fraction; minutes
///   and seconds after a larger unit are below 60.  A hemisphere letter
///   (N/S for latitude, E/W for longitude, either case) before or after
///   gives the sign, and then no sign may be written.  The value is
///   finite; ranges are RangeError's concern.
struct Parsed {
  double value = 0.0;
  std::string error;  // empty when value is good
};
Parsed ParseCoordinate(std::string_view field, Axis axis);

/// ParseIso6709: one field holding a point as ISO 6709 writes it (as in
/// zone1970.tab and photo metadata): a signed latitude of 2, 4 or 6
/// integer digits (degrees, minutes, seconds), then a signed longitude of
/// 3, 5 or 7, each with an optional fraction of its last part; an altitude,
/// a CRS name and a closing '/' may follow and are not read.  +4230+00131,
/// +403520-0734512, +40.20361-075.00417, -33.87+151.21+58/.  Minutes and
/// seconds are below 60; latitude and longitude within +-90 and +-180.
struct ParsedPoint {
  double lat = 0.0, lon = 0.0;
  std::string error;  // empty when the point is good
};
ParsedPoint ParseIso6709(std::string_view field);

/// ContinuesAngle: true for a field that can only be a part of a
/// degrees-minutes-seconds angle, never an angle alone: a lone hemisphere
/// letter (N S E W, either case), or a number of minutes or seconds with
/// its mark (53', 51.72\xE2\x80\xB3).  A line whose separator split an angle
/// into such fields is a bad line: part of a coordinate is no coordinate.
bool ContinuesAngle(std::string_view field);

/// RangeError: why a parsed value means no place on a map, or "" when it
/// means one -- latitudes within +-90, longitudes within +-540 (one and a
/// half turns, what a longitude difference reduced by one turn covers).
/// Plane values are unrestricted.
std::string RangeError(double value, Axis axis);
/// InRange: RangeError(value, axis).empty(), cheaply.
inline bool InRange(double value, Axis axis) {
  const double limit = axis == Axis::Latitude ? 90.0 : 540.0;
  return axis == Axis::Plane || (value >= -limit && value <= limit);
}

/// AppendNumber: the shortest text that reads back to the same binary64
/// (precision < 0), or `precision` decimals; "nan" for every NaN, "inf"
/// and "-inf" for the infinities.
/// Independent of the C runtime's printf and locale (std::to_chars).
void AppendNumber(std::string& out, double value, int precision);

/// AppendDms: an angle as degrees, minutes and seconds with `decimals`
/// decimals of seconds and a hemisphere letter, e.g. 55d45'30.5000"N,
/// 37d37'06.0000"E; ParseCoordinate reads it back to within half a unit
/// of the last decimal.  "nan" for a non-finite value.
///   range    decimals 0 to kMaxDmsDecimals
inline constexpr int kMaxDmsDecimals = 9;
/// Seconds decimals that suit the inverse's accuracy (about 2e-8 degrees,
/// 7e-5 arcseconds): 4 decimals resolve 2.8e-8 degrees.
inline constexpr int kDefaultDmsDecimals = 4;
void AppendDms(std::string& out, double degrees, Axis axis, int decimals);

/// QuoteForMessage: a field as it may stand in a message on a terminal --
/// in single quotes, cut to kQuotedBytes bytes (then "..."), every byte
/// that is not printable UTF-8 shown as \xNN, and backslashes doubled.
inline constexpr std::size_t kQuotedBytes = 40;
std::string QuoteForMessage(std::string_view field);

}  // namespace albers::cli
