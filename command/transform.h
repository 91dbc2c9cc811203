// What the command does to one point: the projection definition and the
// direction, prepared once and shared by every thread.
#pragma once

#include <cstdint>
#include <string>

#include "projection/albers.h"

namespace albers::cli {

/// A projection definition as the command line gives it, the direction,
/// and which inverse: the series (the module's) or the exact one.
struct Definition {
  albers::Definition projection =
      albers::Definition::from_selector(0, 0, 0, 0, kSelectorKrassovsky1940);
  bool inverse = false;
  bool exact = false;
};

/// The two coordinates of a point, in the order the direction reads them:
/// latitude and longitude (degrees) forward, easting and northing (in the
/// definition's unit) inverse; the results in the order it writes them.
struct Pair {
  double first;
  double second;
};

/// Transform: one definition, ready to map points in its direction.
/// Immutable after construction; safe to share between threads.
class Transform {
 public:
  explicit Transform(const Definition& d);

  /// Forward: (lat, lon) to (x, y); inverse: (x, y) to (lat, lon).  A
  /// non-finite component means there is no sound result.
  Pair Apply(Pair in) const {
    if (inverse_) {
      const GeoPoint g = exact_ ? projection_.inverse_exact(in.first, in.second)
                                : projection_.inverse(in.first, in.second);
      return {g.lat, g.lon};
    }
    const PlanePoint p = projection_.forward(in.first, in.second);
    return {p.x, p.y};
  }
  bool inverse() const { return inverse_; }

  /// The scale factors and convergence at the geodetic point of a mapping:
  /// the input forward, the result inverse.
  Factors FactorsAt(Pair in, Pair result) const {
    return inverse_ ? projection_.factors(result.first, result.second)
                    : projection_.factors(in.first, in.second);
  }

  /// Why the definition has no sound cone in this direction (both cones
  /// of the library are formed from the same angles), or "" when it has
  /// one: no cone at all, an origin outside its image, or a cone so nearly
  /// flat that its error bound, kRoundingBound + kFlatConeBound (a / the
  /// Earth's) / |n|, exceeds kLargestError (parallels of 1e-13 and 2e-13
  /// degrees put northings 37.5 km off).  Checked once, before any input
  /// is read.
  std::string Unsound() const;
  static constexpr double kRoundingBound = 3e-7;   // metres, any cone
  static constexpr double kFlatConeBound = 3.5e-9;  // metres times |n|, on the Earth
  static constexpr double kEarthAxis = 6378137.0;   // metres, the axis those were measured on
  static constexpr double kLargestError = 1.0;      // metres

 private:
  Projection projection_;
  bool inverse_;
  bool exact_;
};

}  // namespace albers::cli
