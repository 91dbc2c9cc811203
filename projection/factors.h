// Scale factors and meridian convergence of the Albers equal-area conic.
//
// Snyder, Map Projections: A Working Manual (USGS Professional Paper 1395,
// 1987), p. 101: on the ellipsoid the scale along the parallel is
//   k = rho n / (a m) = sqrt(C - n q) / m               (eq. 14-16)
// with m = cos(phi) / sqrt(1 - e2 sin^2(phi)) (eq. 14-15), and the map is
// equal-area, so the scale along the meridian is h = 1 / k.  Both depend on
// the latitude alone.  The meridians are the cone's radii, so the angle from
// true north to grid north at a point is the cone angle theta = n dlambda
// (eq. 14-4).
#pragma once

#include "albers.h"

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
///   accuracy measured against GeographicLib's AlbersEqualArea on ten cones
///            (secant, southern, tangent, near-tangent, near-pole, small-n,
///            with a parallel on a pole; all three ellipsoids), latitudes
///            to +-89.5 degrees: within 3.4e-14 relative (typically 5e-15)
///            where no standard parallel is near a pole; with one (80 and
///            89.9, -60 and -89.5) within 2.5e-12 next to that pole, as the
///            cone's rounded C enters C - n q, which is of order x^2 at
///            colatitude x, with an absolute error of a few eps.
///            Near-tangent parallels (45 and 45.000001) are as good, 3.8e-15:
///            their cone constant comes from divided differences.  On five
///            spheres (secant, southern, tangent, a parallel at 89.5),
///            latitudes to +-89: within 4.7e-14 of the closed form.
double ParallelScale(const ConeConstants& k, double phi);

/// PointFactors: h, k and gamma of the forward cone at a geodetic point.
///   units    degrees in; h and k dimensionless; gamma in degrees
///   range    any latitude, as for ProjectPoint; the longitude difference is
///            reduced by one turn at most, exactly as ProjectPoint reduces it
///   special  gamma = n dlambda is positive east of the central meridian on
///            a northern cone (n > 0) and negative there on a southern one;
///            poles as for ParallelScale, with h = 1 / k (0 for an infinite
///            k); a degenerate cone gives NaN in all three, a NaN latitude
///            NaN in h and k, a NaN longitude NaN in gamma
///   accuracy h and k as ParallelScale (PROJ's proj_factors, which
///            differentiates numerically, agrees to 4e-8); gamma to a few
///            ulps of n dlambda
Factors PointFactors(const ForwardCone& f, double lat, double lon);

}  // namespace albers
