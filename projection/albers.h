// The Albers equal-area conic projection on the module's three ellipsoids.
//
// Formulas: Snyder, Map Projections: A Working Manual (USGS Professional
// Paper 1395, 1987), section 14, pp. 98-103; the inverse latitude uses the
// series in the authalic latitude of eq. (3-18), p. 16.
//
// Two layers share one code path:
//  - MakeForwardCone / ProjectPoint and MakeInverseCone / UnprojectPoint are
//    what the exported ALB and ALBinv run on every call;
//  - albers::Projection holds both cones of one definition and runs the same
//    ProjectPoint / UnprojectPoint, so its results are bit-identical to the
//    exported functions on the same build.
#pragma once

#include <cstdint>
#include <span>

#include "projection/angles.h"
#include "projection/cone.h"
#include "projection/ellipsoid.h"

namespace albers {

/// Plane coordinates, metres: x is the easting, y the northing, both from
/// the projection origin (no false easting or northing).
struct PlanePoint {
  double x;
  double y;
};

/// Geodetic coordinates, degrees.
struct GeoPoint {
  double lat;
  double lon;
};

/// What the forward direction needs: the cone on the forward column of the
/// ellipsoid table, and the central meridian in radians.
struct ForwardCone {
  ConeConstants cone;
  double lambda0;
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
};

/// MakeForwardCone / MakeInverseCone: the cone of one projection definition
/// for one direction (Snyder eqs. 14-12 to 14-15).
///   units    degrees; `ellipsoid` is the selector of SelectEllipsoid
///   range    any values; see ComputeConeConstants for degenerate cones
///   accuracy see ComputeConeConstants
ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid);
InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid);

/// ProjectPoint: geodetic point to plane, Snyder eqs. (14-1) to (14-4).
///   units    degrees in, metres out
///   range    any latitude (it enters only through its sine, so 100 projects
///            like 80); the longitude difference from the central meridian is
///            reduced by one turn at most, so a difference beyond 540 degrees
///            stays out of range
///   special  the origin gives exactly (0, 0); the central meridian gives
///            x == 0; a degenerate cone or a NaN argument gives (NaN, NaN);
///            both poles project to finite points
///   accuracy against PROJ's aea on the same axes, within 0.25 mm over
///            latitudes 80 S..80 N and longitude differences up to 180; the
///            gap is the ten-decimal pi (see angles.h), not rounding
PlanePoint ProjectPoint(const ForwardCone& k, double lat, double lon);

/// UnprojectPoint: plane to geodetic point, Snyder eqs. (14-8) to (14-11)
/// and the authalic series (3-18); no iteration.
///   units    metres in, degrees out
///   range    finite plane points in the image of the ellipsoid
///   special  (0, 0) gives the origin; x == 0 with y below rho0 gives the
///            central meridian.  Points just beyond a pole, by no more than
///            rounding and the inverse column's shorter semi-minor axis
///            explain, give that pole; points clearly outside the image,
///            a degenerate cone or NaN give (NaN, NaN).  A negative cone
///            constant (both parallels south) is inverted exactly like a
///            positive one, so southern cones round-trip.
///   accuracy the round trip UnprojectPoint(ProjectPoint(p)) returns p within
///            2e-8 degrees on selectors other than 2 (the truncation of the
///            series); selector 2 is off by up to about 5e-6 degrees in
///            latitude because its inverse semi-minor axis is 0.2882 m short
GeoPoint UnprojectPoint(const InverseCone& k, double x, double y);

/// ProjectPoints / UnprojectPoints: ProjectPoint / UnprojectPoint over
/// spans, element by element, bit-identical to the single-point forms.  The
/// caller guarantees equal lengths (albers::Projection checks them); an
/// output may alias the input of the same element.  The forward form runs
/// blocks of 64 points as vector code (AVX2 where the loader offers it) with
/// the branch-free polynomial sine, cosine and logarithm, and redoes by the
/// checked path any point whose angles leave the polynomial range.
void ProjectPoints(const ForwardCone& k, std::span<const double> lat, std::span<const double> lon,
                   std::span<double> x, std::span<double> y);
void UnprojectPoints(const InverseCone& k, std::span<const double> x, std::span<const double> y,
                     std::span<double> lat, std::span<double> lon);

/// GeodeticFromAuthalic: geodetic latitude from the sine of the authalic
/// latitude, Snyder eq. (3-18) summed as ((A2 sin 2b + b) + A4 sin 4b) +
/// A6 sin 6b, with the multiple-angle sines from sin b and cos b.
///   units    radians out
///   range    |sin_beta| <= 1; NaN propagates
///   accuracy within one ulp of the same series with three library sines;
///            the series itself truncates at about 2.6e-10 rad (1.5e-8 deg)
double GeodeticFromAuthalic(const InverseCone& k, double sin_beta);

/// One projection definition, prepared once, for projecting many points.
/// Immutable after construction; safe to share between threads.
class Projection {
 public:
  /// Degrees, and the ellipsoid selector of SelectEllipsoid.  Computes the
  /// forward and the inverse cone once each.
  Projection(double lat0, double lon0, double lat1, double lat2, std::int32_t ellipsoid);

  /// Bit-identical to ALB / ALBinv with the same definition.
  PlanePoint forward(double lat, double lon) const { return ProjectPoint(fwd_, lat, lon); }
  GeoPoint inverse(double x, double y) const { return UnprojectPoint(inv_, x, y); }

  /// Batch forms: element i of the outputs receives the result for element i
  /// of the inputs.  All four spans must have one length, or
  /// std::invalid_argument is thrown and nothing is written.  Outputs may
  /// alias the inputs element for element (in-place projection).
  void forward(std::span<const double> lat, std::span<const double> lon, std::span<double> x,
               std::span<double> y) const;
  void inverse(std::span<const double> x, std::span<const double> y, std::span<double> lat,
               std::span<double> lon) const;

  /// As the batch forms, split over `threads` threads of the standard
  /// library (0 means std::thread::hardware_concurrency()).  Results are
  /// bit-identical to the single-threaded forms.
  void forward_parallel(std::span<const double> lat, std::span<const double> lon,
                        std::span<double> x, std::span<double> y, unsigned threads = 0) const;
  void inverse_parallel(std::span<const double> x, std::span<const double> y, std::span<double> lat,
                        std::span<double> lon, unsigned threads = 0) const;

  const ForwardCone& forward_cone() const { return fwd_; }
  const InverseCone& inverse_cone() const { return inv_; }

 private:
  ForwardCone fwd_;
  InverseCone inv_;
};

}  // namespace albers
