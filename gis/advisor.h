// Choosing the standard parallels of an Albers equal-area conic for a region.
//
// On this projection the scale along the parallel, k, depends on the
// latitude alone (Projection::factors), and the scale along the meridian is
// 1 / k, so over a region the linear scale error max(k, 1/k) - 1 is a
// function of latitude on the region's band [south, north].  With the cone
// written as C = n c0, the parallel scale is k^2 = n G(phi) with
//   G(phi) = (c0 - q(phi)) / m(phi)^2                  (Snyder eqs. 14-15, 14-16)
// For two free constants (n, C) the smallest largest error equioscillates at
// three latitudes: both edges of the band, where k > 1, and the interior
// latitude where k is least.  Equal errors at the edges fix c0 (a linear
// condition, independent of n); G then has one interior minimum Gmin, whose
// latitude does not depend on n either; and k(edge) - 1 = 1 / k(min) - 1
// gives n = 1 / sqrt(Gedge Gmin).  The standard parallels are the two
// latitudes where k = 1, one on each side of the minimum.  The largest error
// is (Gedge / Gmin)^(1/4) - 1.  Every step is solved to rounding: the
// minimum by golden-section search, the parallels by bisection to adjacent
// binary64 values.
#pragma once

#include "../projection/requires_cxx20.h"

#include <cstdint>

#include "../projection/albers.h"
#include "../projection/definition.h"

namespace albers {

/// A region, degrees: the band of latitudes south..north and the
/// longitudes from west eastward to east (east < west: across the
/// antimeridian; east == west: a full turn).
struct Region {
  double south;
  double north;
  double west;
  double east;
};

/// A projection definition for a region, with the largest linear scale
/// error max(k, 1/k) - 1 it gives over the region's band.
struct Suggestion {
  double lat0;  ///< latitude of origin: the band's middle, degrees, to a microdegree
  double lon0;  ///< central meridian: the middle of west..east, degrees, to a microdegree
  double lat1;  ///< southern standard parallel, degrees
  double lat2;  ///< northern standard parallel, degrees
  Axes forward_axes;  ///< the ellipsoid the parallels were chosen on, metres
  Axes inverse_axes;  ///< a table row's inverse column, else forward_axes
  double max_scale_error;  ///< a fraction: 0.0117 is 1.17 %

  /// The suggestion as a definition, no false origin, metres; made for a
  /// table row, a Projection from it gives ALB's and ALBinv's bits.
  Definition definition() const;
};

/// The scale along the parallel at the three latitudes where the error of a
/// cone over a band is extremal: the two edges, and the latitude in the band
/// where k is least (an edge when k is monotone there).
struct BandScale {
  double k_south, k_north;  ///< k at the band's edges
  double k_least;           ///< the least k in the band
  double lat_least;         ///< where it is, degrees
  double max_scale_error;   ///< max(k, 1/k) - 1 over the band
};

/// scale_over_band: the extremal parallel scales of a projection over the
/// band south..north.
///   units    degrees; scales dimensionless
///   range    -90 <= south < north <= 90
///   special  a degenerate cone gives NaN throughout; a band reaching a
///            pole that the cone maps to an arc has an infinite error
///   accuracy k at the edges as ParallelScale; the least k to a few ulps
///            (its latitude only to about 1e-6 degrees: k is flat there)
BandScale scale_over_band(const Projection& p, double south, double north);

/// central_meridian: the middle of the longitudes from west eastward to
/// east, in [-180, 180).
///   units    degrees
///   range    any finite longitudes; east < west crosses the antimeridian,
///            east == west is a full turn
double central_meridian(double west, double east);

/// suggest_definition: the definition that minimises the largest linear scale
/// error max(k, 1/k) - 1 over the region's band of latitudes, on the forward
/// axes of `ellipsoid` (a selector of select_ellipsoid, whose two columns the
/// suggestion carries), or on any ellipsoid or sphere given by its axes.
///   units    degrees
///   range    -90 <= south < north <= 90 with south + north != 0; a southern
///            region (south + north < 0) gets a southern cone
///   special  throws std::invalid_argument for a region out of range, for a
///            band symmetric about the equator (its best map is a cylinder,
///            n = 0, which this projection cannot be) and for a band so
///            nearly symmetric that the cone is degenerate
///   accuracy the extremal errors agree to 1e-14; on five real regions
///            the largest error matches an independent brute-force search
///            over GeographicLib's scale to 1e-8, the limit of its sampling
Suggestion suggest_definition(const Region& r, std::int32_t ellipsoid);
Suggestion suggest_definition(const Region& r, Axes ellipsoid);

/// one_sixth_rule: the rule of thumb, standard parallels one sixth of the band
/// inside its edges, with the same origin as suggest_definition and the
/// largest error it gives over the band.
///   units, range and special as for suggest_definition (a symmetric band has
///   a degenerate cone here too)
Suggestion one_sixth_rule(const Region& r, std::int32_t ellipsoid);
Suggestion one_sixth_rule(const Region& r, Axes ellipsoid);

}  // namespace albers
