// The kernel's interface: the two cones of a projection definition and the
// point functions on them.  What the exported ALB and ALBinv run on every
// call, and what albers::Projection holds (opaquely, in projection/albers.h)
// and runs per point, so that its results are bit-identical to the
// exported functions on the same build.  Internal to the library: never
// installed; tests include it directly.
//
// Formulas: Snyder, Map Projections: A Working Manual (USGS Professional
// Paper 1395, 1987), section 14, pp. 98-103; the inverse latitude uses the
// series in the authalic latitude of eq. (3-18), p. 16.
#pragma once

#include <cstdint>
#include <new>
#include <span>

#include "../albers.h"
#include "../ellipsoid.h"
#include "../points.h"
#include "cone.h"

namespace albers {

/// What the forward direction needs: the cone on the forward column of the
/// ellipsoid table, and the central meridian in radians and in degrees (the
/// degrees tell a difference of exactly half a turn, which keeps its side).
struct ForwardCone {
  ConeConstants cone;
  double lambda0;
  double lon0;
};

/// What the inverse direction needs: the cone on the inverse column, the
/// authalic constant qp and the coefficients of the latitude series (all
/// functions of e2 alone), and the origin in radians.
struct InverseCone {
  ConeConstants cone;
  double qp;          ///< AuthalicQ at the pole, Snyder eq. (3-12) with phi = 90
  double A2, A4, A6;  ///< Snyder eq. (3-18) coefficients of sin 2b, 4b, 6b
  double phi0;
  double lambda0;
  /// For the edges of the image (poles, the meridian opposite the central
  /// one): the standard parallels in radians and the forward column's
  /// semi-minor axis, whose cone drew the points the inverse receives.
  double phi1, phi2;
  double forward_b;
  bool two_columns;  ///< forward_b differs from the inverse column's
};

/// MakeForwardCone / MakeInverseCone: the cone of one projection definition
/// for one direction (Snyder eqs. 14-12 to 14-15), on the table row of a
/// selector or on given axes.
///   units    degrees; `ellipsoid` is the selector of select_ellipsoid; axes
///            in metres, 0 < b <= a (b == a: a sphere).  The inverse also
///            takes the forward direction's axes, whose cone drew the points
///            it receives (the same axes but for selectors 2 and 3): the
///            edges of the map are placed on that image
///   range    any values; see ComputeConeConstants for degenerate cones
///   accuracy see ComputeConeConstants
ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid);
InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid);
ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2, Axes axes);
InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2, Axes inverse_axes,
                            Axes forward_axes);

/// ProjectPoint / UnprojectPoint / UnprojectPointExact: the points of
/// Projection::forward, inverse and inverse_exact on the cone's own plane
/// (metres from the origin); units, ranges, special cases and accuracy as
/// documented there (projection/albers.h).
PlanePoint ProjectPoint(const ForwardCone& k, double lat, double lon);
GeoPoint UnprojectPoint(const InverseCone& k, double x, double y);
GeoPoint UnprojectPointExact(const InverseCone& k, double x, double y);

/// ProjectPoints / UnprojectPoints: ProjectPoint / UnprojectPoint over
/// spans, element by element, bit-identical to the single-point forms.  The
/// caller guarantees equal lengths (albers::Projection checks them); an
/// output may alias the input of the same element.  Both run blocks of 64
/// points as vector code (AVX2 where the loader offers it) on the
/// branch-free polynomial functions (sine, cosine and logarithm forward;
/// arcsine and two-argument arctangent inverse), and redo by the checked
/// path any point that leaves their ranges or, inverse, takes another path
/// (the origin, the edges of the image, a non-finite longitude).
void ProjectPoints(const ForwardCone& k, std::span<const double> lat, std::span<const double> lon,
                   std::span<double> x, std::span<double> y);
void UnprojectPoints(const InverseCone& k, std::span<const double> x, std::span<const double> y,
                     std::span<double> lat, std::span<double> lon);

/// GeodeticFromAuthalic: geodetic latitude from the sine of the authalic
/// latitude, Snyder eq. (3-18) summed as ((A2 sin 2b + b) + A4 sin 4b) +
/// A6 sin 6b, with the multiple-angle sines from sin b and cos b.
///   units    radians out
///   range    |sin_beta| <= 1; NaN propagates
///   accuracy within 1.93 ulp of the same series evaluated in extended
///            precision (measured; the library's arcsine, within 0.67 ulp,
///            and the sum's three roundings); the series itself truncates at
///            about 2.6e-10 rad (1.5e-8 deg)
double GeodeticFromAuthalic(const InverseCone& k, double sin_beta);

/// The cones a Projection holds in its opaque storage.  Only code that
/// knows the kernel's types reads them: the projection's own functions, the
/// advisor (gis/), and tests of the kernel.
struct ProjectionCones {
  static const ForwardCone& Forward(const Projection& p) {
    return *std::launder(reinterpret_cast<const ForwardCone*>(p.forward_cone_));
  }
  static const InverseCone& Inverse(const Projection& p) {
    return *std::launder(reinterpret_cast<const InverseCone*>(p.inverse_cone_));
  }
};

}  // namespace albers
