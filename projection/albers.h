// The Albers equal-area conic projection: albers::Projection, one
// definition prepared once for projecting many points.
//
// Formulas: Snyder, Map Projections: A Working Manual (USGS Professional
// Paper 1395, 1987), section 14, pp. 98-103; the inverse latitude uses the
// series in the authalic latitude of eq. (3-18), p. 16.  A Projection made
// from a selector gives the bits of the exported ALB and ALBinv (alb.h):
// both run the same kernel, which this header keeps out of sight.
#pragma once

#include "requires_cxx20.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "definition.h"
#include "ellipsoid.h"
#include "points.h"

namespace albers {

/// The constants of one direction's cone, Snyder eqs. (14-12) to (14-14).
struct Cone {
  double n;     ///< cone constant, sin of the apex half-angle; NaN for a degenerate cone
  double C;     ///< Albers constant m1^2 + n q1
  double rho0;  ///< radius of the origin's parallel, metres; NaN when the origin lies
                ///< beyond the pole the cone reaches
};

/// One projection definition, prepared once, for projecting many points.
/// Immutable after construction; safe to share between threads.
///
/// Plane coordinates are in the definition's unit from its false origin
/// (see Definition); made from a selector, in metres from the origin.
class Projection {
 public:
  /// Degrees, and the ellipsoid selector of select_ellipsoid: the same as
  /// Projection(Definition::from_selector(...)).  Computes the forward and
  /// the inverse cone once each, in an isolated floating-point environment
  /// as ALB and ALBinv do (no trap, the default rounding).
  Projection(double lat0, double lon0, double lat1, double lat2, std::int32_t ellipsoid);

  /// Any definition.  Throws std::invalid_argument with the reason when
  /// definition.problem() names one; a degenerate cone is no error (its
  /// points are NaN, as with a selector).
  explicit Projection(const Definition& definition);

  /// forward: geodetic point to plane, Snyder eqs. (14-1) to (14-4), with
  /// the false origin and the unit applied.
  ///   units    degrees in; plane coordinates in the definition's unit
  ///   range    any latitude (it enters only through its sine, so 100
  ///            projects like 80); the longitude difference from the central
  ///            meridian is reduced by one turn at most, so a difference
  ///            beyond 540 degrees stays out of range; a difference of
  ///            exactly +-180 degrees keeps its side (the east or the west
  ///            edge of the map), as in PROJ
  ///   special  on a plain plane (below) the origin gives exactly (0, 0) and
  ///            the central meridian x == 0; a degenerate cone or a NaN
  ///            argument gives (NaN, NaN); both poles project to finite points
  ///   accuracy against an exact evaluation of the same formulas, within
  ///            3e-7 m + 3.5e-9 m / |n| (the radius a/|n| rounds by about
  ///            2 a eps / |n|: 6.5e-7 m for |n| >= 0.01); near the apex,
  ///            where a cone with a parallel near or at a pole brings that
  ///            pole's image, within 3e-7 m + a^2 eps / (n^2 rho) as well,
  ///            and 1e-6 m at most, in both hemispheres alike.
  ///            Against PROJ's aea on the same axes and degrees, within
  ///            0.2 mm + 5e-5 m / |n|: the ten-decimal pi (kPi) moves a
  ///            point by 3.3e-12 of its distance from the apex.  On eleven
  ///            systems of PROJ's database (GRS 80, WGS 84, Clarke 1866,
  ///            feet, US feet, southern cones, false origins, the spheres of
  ///            the Moon and Mars, Mars' ellipsoid), against PROJ on the same
  ///            string, within 0.18 mm.  Measured (tools/bounds/); conditions
  ///            in docs/accuracy.md
  ///
  /// On a plain plane (a selector's definition, or x0 == y0 == 0 and
  /// to_meter == 1) forward and inverse are bit-identical to ALB / ALBinv in
  /// the default floating-point environment (round to nearest, exceptions
  /// masked).  Unlike them, the single-point forms run in the caller's
  /// environment: under another rounding mode their last digits differ, and
  /// with traps unmasked a NaN argument or a degenerate cone traps.
  PlanePoint forward(double lat, double lon) const;

  /// inverse: plane to geodetic point, Snyder eqs. (14-8) to (14-11) and
  /// the authalic series (3-18); no iteration.
  ///   units    plane coordinates in the definition's unit; degrees out
  ///   range    finite plane points in the image of the ellipsoid
  ///   special  on a plain plane (0, 0) gives the origin, and x == 0 with y
  ///            below rho0 the central meridian.  The image of
  ///            the ellipsoid is the sector |theta| <= |n| pi about the apex,
  ///            bounded by the images of the poles: points just beyond a pole
  ///            or the opposite meridian, by no more than rounding (and for
  ///            selectors 2 and 3 the shift between the two columns' images)
  ///            explains, give that edge; points farther out, a degenerate
  ///            cone or NaN give (NaN, NaN).  A point on either edge of the
  ///            map's cut comes back on its own side, within [-180, 180]
  ///            degrees of longitude.  A negative cone constant (both
  ///            parallels south) is inverted exactly like a positive one, so
  ///            southern cones round-trip.
  ///   accuracy the round trip inverse(forward(p)), cones with |n| >= 1e-4,
  ///            returns the latitude within 1.5e-8 degrees up to 60 degrees
  ///            on selector 1 and 2.2e-8 on selector 3 (the truncation of
  ///            the series), 1.3e-4
  ///            degrees in the last degree to a pole on selector 1;
  ///            selector 2 is off by up to 3.4e-5 degrees within 60 degrees
  ///            and 0.044 near the poles because its inverse semi-minor axis
  ///            is 0.2882 m short (selector 3: 6.8e-7 to 89 degrees and 1e-3
  ///            beyond), and in longitude by up to 1.6e-3 degrees (selector
  ///            3: 1.1e-6) where a parallel lies next to a pole.  Measured on
  ///            2,624 cones; docs/accuracy.md gives the table.  Against PROJ
  ///            on the eleven systems of forward, within 1.5e-8 degrees on
  ///            the Earth, and 1.4e-7 on Mars, whose flattening the series
  ///            truncates more
  GeoPoint inverse(double x, double y) const;

  /// inverse_exact: inverse with the latitude refined from the authalic
  /// relation by Newton's method in sin(phi) (Snyder eq. 3-16 as a root of
  /// q(sin phi) = qp sin(beta)), starting from the series, instead of the
  /// truncated series alone.
  ///   units, range, special  as inverse; a point on a pole gives +-90
  ///            degrees.  Results lie within +-90 degrees of latitude
  ///            (Newton's last step can pass a pole by an ulp: it is the
  ///            pole) and +-180 of longitude (a central meridian beyond
  ///            +-180 is taken a turn back at the origin); NaN stays NaN
  ///   accuracy the round trip inverse_exact(forward(p)) returns p to within
  ///            what the plane point holds: q comes from the point as
  ///            (C - t^2) / n with a few ulps of (|C| + |n| qp) / |n|, a
  ///            latitude change of that over dq/dphi = 2 (1 - e2) cos(phi) /
  ///            (1 - e2 sin^2 phi)^2.  Measured (sphere to flattening 1/3,
  ///            cones with |n| > 0.1): within 1e-11 degrees up to 88.8
  ///            degrees of latitude (7e-13 below 80), growing as 1 / cos(phi)
  ///            beyond (1.2e-9 at 0.01 degrees from a pole, 1.1e-7 at 1e-4),
  ///            and within 6e-6 degrees at the poles themselves, where the
  ///            slope vanishes and sin(phi) rounds to 1 within 8.5e-7
  ///            degrees (4.7e-6 measured: tools/bounds/
  ///            exact_inverse_poles.cpp, seeds 1, 7, 12, 23, 99, 3,000 cones
  ///            each); a small |n| scales these by 1 / |n|.  Against
  ///            PROJ's iterated inverse on eleven systems of its database,
  ///            within 1e-11 degrees up to 85 degrees of latitude.
  /// The batch form follows the rules of the other batch forms.
  GeoPoint inverse_exact(double x, double y) const;
  void inverse_exact(std::span<const double> x, std::span<const double> y, std::span<double> lat,
                     std::span<double> lon) const;

  /// factors: the scale factors and the meridian convergence at a geodetic
  /// point, on the forward cone.  On this projection the scale along the
  /// parallel is k = sqrt(C - n q) / m (Snyder eqs. 14-15, 14-16), the map
  /// is equal-area so h = 1 / k, and the meridians are the cone's radii, so
  /// grid north makes the cone angle gamma = n dlambda with true north.
  ///   units    degrees in; h and k dimensionless; gamma in degrees
  ///   range    any latitude, as for forward; the longitude difference is
  ///            reduced by one turn at most, exactly as forward reduces it
  ///   special  gamma is positive east of the central meridian on a northern
  ///            cone (n > 0) and negative there on a southern one.  At a pole
  ///            k is +infinity (h = 0) where the cone maps the pole to a
  ///            circle arc, and sqrt(|n|), the limit, where it maps it to a
  ///            point (a standard parallel on that pole).  A degenerate cone
  ///            gives NaN in all three, a NaN latitude NaN in h and k, a NaN
  ///            longitude NaN in gamma; a sphere takes the limit of the
  ///            eccentricity term, no division by e
  ///   accuracy against GeographicLib's AlbersEqualArea on ten cones (secant,
  ///            southern, tangent, near-tangent, near-pole, small-n, with a
  ///            parallel on a pole; all three ellipsoids), latitudes to
  ///            +-89.5 degrees: k within 3.4e-14 relative (typically 5e-15)
  ///            where no standard parallel is near a pole.  Against a
  ///            60-digit evaluation of eq. (14-16) (tools/bounds/
  ///            factors_vs_exact.py, seeds 7, 12, 23, 99: 3,001 points each,
  ///            a standard parallel 1e-4 to 5 degrees from a pole or at it,
  ///            points 1e-4 to 10 degrees from that pole): within
  ///            2e-12 + 2.6e-15 / x relative at colatitude x (radians; 0.65
  ///            of it at most), the latitude's own rounding, 1.1e-16 / x of
  ///            x, and the rounding of C where the parallel is a degree or
  ///            more from the pole; 2.4e-13 where both parallels are within
  ///            80 degrees of the equator, points to +-89.5.  Near-tangent
  ///            parallels (45 and 45.000001) are as good, 3.8e-15.  On five
  ///            spheres (secant, southern, tangent, a parallel at 89.5),
  ///            latitudes to +-89: within 4.7e-14 of the closed form.
  ///            PROJ's proj_factors differentiates numerically and is no
  ///            reference at these levels.  gamma to a few ulps of n dlambda
  Factors factors(double lat, double lon) const;

  /// Batch forms: element i of the outputs receives the result for element i
  /// of the inputs, bit-identical to the single-point forms in the default
  /// floating-point environment.  All four spans must have one length, or
  /// std::invalid_argument is thrown and nothing is written.  Outputs may
  /// alias the inputs element for element (in-place projection).  Like ALB
  /// and ALBinv they isolate the floating-point environment (once per
  /// call, on each thread), so they give the exported functions' bits in
  /// any host.  They run blocks of 64 points as vector code (AVX2 where the
  /// processor offers it) and redo by the single-point path any point that
  /// leaves the range of the vector code's functions.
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

  /// cone: the constants of the forward or the inverse cone (they differ
  /// only for selectors 2 and 3, whose inverse column has another
  /// semi-minor axis).
  Cone cone(Direction direction) const;

  /// definition: the definition the projection was made from.
  const Definition& definition() const { return def_; }

 private:
  friend struct ProjectionCones;  // the kernel's view of the storage below

  template <class Unproject>
  void InverseBatch(Unproject unproject, std::span<const double> x, std::span<const double> y,
                    std::span<double> lat, std::span<double> lon) const;

  // The kernel's forward and inverse cones, as plain bytes: their types
  // are internal.  The sizes leave room for the kernel to grow a field or
  // two without changing this class; projection.cpp checks that the cones
  // fit.
  static constexpr std::size_t kForwardConeBytes = 96;
  static constexpr std::size_t kInverseConeBytes = 160;
  static constexpr std::size_t kConeAlignment = 16;

  Definition def_;
  bool plain_;  // no false origin, metres: the kernels' own bits
  alignas(kConeAlignment) unsigned char forward_cone_[kForwardConeBytes];
  alignas(kConeAlignment) unsigned char inverse_cone_[kInverseConeBytes];
};

}  // namespace albers
