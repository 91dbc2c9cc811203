// The forward computation itself, inlined wherever it runs: into ALB, into
// ProjectPoint and into the batch loop, so that all three perform the same
// operations and give the same bits.  Internal to the library.
#pragma once

#include <cmath>

#include "kernel.h"
#include "../math/elementary.h"

// Vector values (elementary::Vec4) never cross a call here: see elementary.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace albers::kernel {

/// MakeForwardCone: the forward cone of a definition on the axes `ax`
/// (see ComputeConeConstants), with the central meridian in radians and
/// degrees.
inline ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2, Axes ax) {
  return {ComputeConeConstants(ax.a, ax.b, DegToRad(lat0), DegToRad(lat1), DegToRad(lat2)),
          DegToRad(lon0), lon0};
}

inline ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                                   std::int32_t ellipsoid) {
  return kernel::MakeForwardCone(lat0, lon0, lat1, lat2,
                                 select_ellipsoid(ellipsoid, Direction::Forward));
}

/// The two angles a forward point takes the sine or cosine of.
struct PointAngles {
  double phi;    ///< latitude, radians
  double theta;  ///< cone angle n * dlambda, Snyder eq. (14-4)
};

/// HalfTurnFrom: whether lon - lon0 is exactly +180 (east, `side` = 1) or
/// -180 (west, `side` = -1) degrees, in exact arithmetic: the rounded
/// difference is that value and its rounding error (Knuth's two-sum, exact
/// for finite arguments) is zero.
[[gnu::always_inline]] inline bool HalfTurnFrom(double lon, double lon0, double side) {
  const double d = lon - lon0;
  const double lon_part = d - lon;
  const double error = (lon - (d - lon_part)) + (-lon0 - lon_part);
  return (d == 180.0 * side) & (error == 0.0);
}

/// Angles: the latitude in radians and the cone angle theta = n dlambda.
/// The difference dlambda = lambda - lambda0 is reduced by one turn at most
/// (a difference beyond 540 degrees stays out of range, for compatibility
/// of results), and a difference of exactly +-180 degrees keeps its sign,
/// as PROJ's does: DegToRad(180) is one ulp above kPi, so that difference
/// can exceed kPi in radians, and the correction would move a point of
/// the east edge (+180) to the west edge and back.  The correction is
/// selected, not branched to, so that a batch loop can run as vector code;
/// subtracting +0 when none is due keeps a -0.
[[gnu::always_inline]] inline PointAngles Angles(const ForwardCone& f, double lat, double lon) {
  const double dlambda = DegToRad(lon) - f.lambda0;
  const bool above = (dlambda > kPi) & !HalfTurnFrom(lon, f.lon0, 1.0);
  const bool below = (dlambda < kMinusPi) & !HalfTurnFrom(lon, f.lon0, -1.0);  // never both
  const double up_or_none = above ? kTwoPi : 0.0;
  const double correction = below ? -kTwoPi : up_or_none;
  const double reduced = dlambda - correction;
  return {DegToRad(lat), f.cone.n * reduced};
}

/// ProjectQ: the point from its latitude phi, its authalic q and its cone
/// angle, Snyder eqs. (14-1) to (14-3).  The checked policy takes the
/// radius near the apex from ApexRadicand (PointRadius); the batch's
/// polynomial policy takes the straight radius and marks such points for
/// the checked path (NearTheApex).
template <class Math = elementary::Checked>
[[gnu::always_inline]] inline PlanePoint ProjectQ(const ForwardCone& f, double phi, double q,
                                                  double theta) {
  const ConeConstants& k = f.cone;
  double rho;  // eq. (14-3)
  if constexpr (Math::kTestsRanges) {
    rho = PointRadius(k, q, phi);
  } else {
    rho = ConeRadius(k, q);
  }
  // Eqs. (14-1), (14-2).  At the origin rho and rho0 are the same value
  // formed by the same steps, so y is exactly zero there.
  const SineCosine t = Math::SinCos(theta);
  return {CanonicalNaN(t.sin * rho), CanonicalNaN(k.rho0 - t.cos * rho)};
}

/// ProjectAngles: the point from its two angles; the batch forms the angles
/// once and also tests their range.
template <class Math = elementary::Checked>
[[gnu::always_inline]] inline PlanePoint ProjectAngles(const ForwardCone& f, const PointAngles& a) {
  const ConeConstants& k = f.cone;
  const double q = AuthalicQ<Math>(Math::Sin(a.phi), k.e2, k.e);  // eq. (3-12)
  return ProjectQ<Math>(f, a.phi, q, a.theta);
}

[[gnu::always_inline]] inline PlanePoint Project(const ForwardCone& f, double lat, double lon) {
  return ProjectAngles(f, Angles(f, lat, lon));
}

/// ALB's whole call: the forward cone of the definition on the selector's
/// axes and the point on it, with the bits of
/// Project(MakeForwardCone(lat0, lon0, lat1, lat2, ellipsoid), lat, lon).
/// The point's latitude rides in the cone's vectors as their fourth lane
/// (ConeSideBySide): its sine and logarithm need only the eccentricity,
/// not the cone.  What remains after them is a chain of dependent steps:
/// n, the cone angle n dlambda, its sine and cosine, and the radius.  Angles outside the fast range take the scalar path.
[[gnu::always_inline]] inline PlanePoint ProjectCall(double lat, double lon, double lat0,
                                                     double lon0, double lat1, double lat2,
                                                     std::int32_t ellipsoid) {
  const Axes ax = select_ellipsoid(ellipsoid, Direction::Forward);
  const elementary::Vec4 degrees = {lat1, lat2, lat0, lat};
  const elementary::Vec4 phi = DegToRad<elementary::Vec4>(degrees);
  ForwardCone f;
  FourthLane point;
  if (!ConeSideBySide(ax.a, ax.b, phi, false, f.cone, point))
      [[unlikely]] {
    return Project(kernel::MakeForwardCone(lat0, lon0, lat1, lat2, ax), lat, lon);
  }
  f.lambda0 = DegToRad(lon0);
  f.lon0 = lon0;
  return ProjectQ(f, phi[3], point.q, Angles(f, lat, lon).theta);
}

}  // namespace albers::kernel

#pragma GCC diagnostic pop
