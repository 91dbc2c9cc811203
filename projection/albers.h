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

#include "angles.h"
#include "kernel/cone.h"
#include "definition.h"
#include "ellipsoid.h"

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

/// Local distortion of the map at one point (see Projection::factors).
struct Factors {
  double h;      ///< scale along the meridian
  double k;      ///< scale along the parallel; h * k == 1 up to rounding
  double gamma;  ///< meridian convergence, degrees: grid north clockwise from true north
};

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
///   units    degrees; `ellipsoid` is the selector of SelectEllipsoid; axes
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

/// ProjectPoint: geodetic point to plane, Snyder eqs. (14-1) to (14-4).
///   units    degrees in, metres out
///   range    any latitude (it enters only through its sine, so 100 projects
///            like 80); the longitude difference from the central meridian is
///            reduced by one turn at most, so a difference beyond 540 degrees
///            stays out of range
///   special  the origin gives exactly (0, 0); the central meridian gives
///            x == 0; a degenerate cone or a NaN argument gives (NaN, NaN);
///            both poles project to finite points
///   accuracy against an exact evaluation of the same formulas, within
///            3e-7 m + 2.5e-9 m / |n| (the radius a/|n| rounds by about
///            2 a eps / |n|: 3e-7 m for |n| >= 0.01); near the apex, where
///            a cone with a parallel near a pole brings that pole's image
///            and rho is the square root of a vanishing difference, within
///            3e-7 m + 6 a^2 eps / (n^2 rho), and 0.25 m at most.
///            Against PROJ's aea on the same axes and degrees, within
///            0.2 mm + 5e-5 m / |n|: the ten-decimal pi (see angles.h) moves
///            a point by 3.3e-12 of its distance from the apex.  Measured
///            (tools/bounds/); conditions in the README
PlanePoint ProjectPoint(const ForwardCone& k, double lat, double lon);

/// UnprojectPoint: plane to geodetic point, Snyder eqs. (14-8) to (14-11)
/// and the authalic series (3-18); no iteration.
///   units    metres in, degrees out
///   range    finite plane points in the image of the ellipsoid
///   special  (0, 0) gives the origin; x == 0 with y below rho0 gives the
///            central meridian.  The image of the ellipsoid is the sector
///            |theta| <= |n| pi about the apex, bounded by the images of
///            the poles: points just beyond a pole or the opposite meridian,
///            by no more than rounding (and for selectors 2 and 3 the shift
///            between the two columns' images) explains, give that edge;
///            points farther out, a degenerate cone or NaN give (NaN, NaN).
///            A negative cone constant (both parallels south) is inverted
///            exactly like a positive one, so southern cones round-trip.
///   accuracy the round trip UnprojectPoint(ProjectPoint(p)), cones with
///            |n| >= 1e-4, returns the latitude within 2e-8 degrees up to 60
///            degrees on selectors 1 and 3 (the truncation of the series),
///            1.3e-4 degrees in the last degree to a pole on selector 1;
///            selector 2 is off by up to 3.1e-5 degrees within 60 degrees and
///            0.042 near the poles because its inverse semi-minor axis is
///            0.2882 m short (selector 3: 6.3e-7 and 1e-3).  Measured on
///            2,196 cones; the README gives the table
GeoPoint UnprojectPoint(const InverseCone& k, double x, double y);

/// UnprojectPointExact: UnprojectPoint with the latitude refined from the
/// authalic relation by Newton's method in sin(phi) (Snyder eq. 3-16 as a
/// root of q(sin phi) = qp sin(beta)), starting from the series, instead of
/// the truncated series alone.
///   units    metres in, degrees out
///   range, special  as UnprojectPoint; a point on a pole gives the
///            module's +-90 degrees (kPi / 2, to an ulp)
///   accuracy the round trip UnprojectPointExact(ProjectPoint(p)) returns p
///            to within what the plane point holds: q comes from the point
///            as (C - t^2) / n with a few ulps of (|C| + |n| qp) / |n|, a
///            latitude change of that over dq/dphi = 2 (1 - e2) cos(phi) /
///            (1 - e2 sin^2 phi)^2.  Measured (sphere to flattening 1/3,
///            cones with |n| > 0.1): within 1e-11 degrees up to 88.8
///            degrees of latitude (7e-13 below 80), growing as 1 / cos(phi)
///            beyond, and within 3.2e-6 degrees at the poles themselves,
///            where the slope vanishes and sin(phi) rounds to 1 within
///            8.5e-7 degrees; a small |n| scales these by 1 / |n|.  Against
///            PROJ's iterated inverse on eleven systems of its database,
///            within 1e-11 degrees up to 85 degrees of latitude.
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

/// One projection definition, prepared once, for projecting many points.
/// Immutable after construction; safe to share between threads.
///
/// Plane coordinates are in the definition's unit from its false origin
/// (see Definition); made from a selector, in metres from the origin.
class Projection {
 public:
  /// Degrees, and the ellipsoid selector of SelectEllipsoid: the same as
  /// Projection(Definition::FromSelector(...)).  Computes the forward and
  /// the inverse cone once each, in an isolated floating-point environment
  /// as ALB and ALBinv do (no trap, the default rounding).
  Projection(double lat0, double lon0, double lat1, double lat2, std::int32_t ellipsoid);

  /// Any definition.  Throws std::invalid_argument with the reason when
  /// definition.problem() names one; a degenerate cone is no error (its
  /// points are NaN, as with a selector).
  explicit Projection(const Definition& definition);

  /// forward / inverse: ProjectPoint / UnprojectPoint, with the false origin
  /// and the unit applied.  On a plain plane (a selector's definition, or
  /// x0 == y0 == 0 and to_meter == 1) bit-identical to ALB / ALBinv in the
  /// default floating-point environment (round to nearest, exceptions
  /// masked).  Unlike them, the single-point forms run in the caller's
  /// environment: under another rounding mode their last digits differ,
  /// and with traps unmasked a NaN argument or a degenerate cone traps.
  ///   units    degrees; plane coordinates in the definition's unit
  ///   range, special, accuracy  as ProjectPoint / UnprojectPoint.  On
  ///            eleven systems of PROJ's database (GRS 80, WGS 84, Clarke
  ///            1866, feet, US feet, southern cones, false origins, the
  ///            spheres of the Moon and Mars, Mars' ellipsoid), against PROJ
  ///            on the same string: forward within 0.18 mm (the ten-decimal
  ///            pi); series inverse within 1.5e-8 degrees on the Earth, and
  ///            1.4e-7 on Mars, whose flattening the series truncates more
  PlanePoint forward(double lat, double lon) const {
    const PlanePoint p = ProjectPoint(fwd_, lat, lon);
    return plain_ ? p : ToUnits(p);
  }
  GeoPoint inverse(double x, double y) const {
    if (plain_) return UnprojectPoint(inv_, x, y);
    const PlanePoint m = ToMetres(x, y);
    return UnprojectPoint(inv_, m.x, m.y);
  }

  /// inverse_exact: UnprojectPointExact (the latitude to the last bits) with
  /// the false origin and the unit applied; see UnprojectPointExact for its
  /// accuracy.  Results lie within +-90 degrees of latitude (Newton's
  /// method can step an ulp past a pole: it is the pole) and +-180 of
  /// longitude (a central meridian beyond +-180 is taken a turn back);
  /// NaN stays NaN.  The batch form follows the rules of the other batch
  /// forms.
  GeoPoint inverse_exact(double x, double y) const;
  void inverse_exact(std::span<const double> x, std::span<const double> y, std::span<double> lat,
                     std::span<double> lon) const;

  /// The scale factors and the meridian convergence at a geodetic point, on
  /// the forward cone; see PointFactors in projection/factors.h.
  Factors factors(double lat, double lon) const;

  /// Batch forms: element i of the outputs receives the result for element i
  /// of the inputs.  All four spans must have one length, or
  /// std::invalid_argument is thrown and nothing is written.  Outputs may
  /// alias the inputs element for element (in-place projection).  Like ALB
  /// and ALBinv they isolate the floating-point environment (once per
  /// call, on each thread), so they give the exported functions' bits in
  /// any host.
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
  const Definition& definition() const { return def_; }

 private:
  // Metres from the origin to the definition's plane, and back; the
  // additions and scalings are those of PROJ: (x + x0) / to_meter and
  // x to_meter - x0.
  PlanePoint ToUnits(PlanePoint p) const {
    return {(p.x + def_.x0) / def_.to_meter, (p.y + def_.y0) / def_.to_meter};
  }
  PlanePoint ToMetres(double x, double y) const {
    return {x * def_.to_meter - def_.x0, y * def_.to_meter - def_.y0};
  }
  template <class Unproject>
  void InverseBatch(Unproject unproject, std::span<const double> x, std::span<const double> y,
                    std::span<double> lat, std::span<double> lon) const;

  Definition def_;
  bool plain_;  // no false origin, metres: the kernels' own bits
  ForwardCone fwd_;
  InverseCone inv_;
};

}  // namespace albers
