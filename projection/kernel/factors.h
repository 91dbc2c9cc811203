// Scale factors and meridian convergence of the Albers equal-area conic.
//
// Snyder, Map Projections: A Working Manual (USGS Professional Paper 1395,
// 1987), p. 101: on the ellipsoid the scale along the parallel is
//   k = rho n / (a m) = sqrt(C - n q) / m               (eq. 14-16)
// with m = cos(phi) / sqrt(1 - e2 sin^2(phi)) (eq. 14-15), and the map is
// equal-area, so the scale along the meridian is h = 1 / k.  Both depend on
// the latitude alone.  The meridians are the cone's radii, so the angle from
// true north to grid north at a point is the cone angle theta = n dlambda
// (eq. 14-4).  Internal: Projection::factors is the public form.
#pragma once

#include "kernel.h"

namespace albers {

/// ParallelScale: k of the cone at latitude phi.
///   units    radians in; k dimensionless
///   range    any latitude: as in the forward projection one beyond +-90
///            degrees is its mirror image (100 behaves like 80)
///   special  a latitude whose sine rounds to +-1 is the pole (DegToRad(90)
///            is); there k is +infinity where the cone maps the pole to a
///            circle arc, and sqrt(|n|), the limit, where it maps it to a
///            point (a standard parallel on that pole); a degenerate cone
///            (n NaN) or a NaN latitude gives NaN; a sphere (e = 0) takes
///            the limit of the eccentricity term, no division by e
///   accuracy as k of Projection::factors (projection/albers.h, measured
///            against GeographicLib); near-tangent parallels are as good as
///            others because their cone constant comes from divided
///            differences
double ParallelScale(const ConeConstants& k, double phi);

/// PointFactors: h, k and gamma of the forward cone at a geodetic point:
/// Projection::factors on the cone itself; units, range, special cases and
/// accuracy as documented there.
Factors PointFactors(const ForwardCone& f, double lat, double lon);

}  // namespace albers
