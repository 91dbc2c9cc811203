// The inverse computation itself, inlined wherever it runs: into ALBinv,
// into UnprojectPoint and into the batch loop, so that all three perform the
// same operations and give the same bits.  Internal to the library.
#pragma once

#include <cmath>
#include <limits>

#include "kernel.h"
#include "../math/arcs.h"
#include "tolerances.h"

// Vector values (elementary::Vec4) never cross a call here: see elementary.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace albers::kernel {

/// The fields of the inverse's cone besides the cone and qp: the origin,
/// the parallels and the forward column's semi-minor axis (for the edges),
/// and the coefficients of Snyder's series (3-18), geodetic from authalic
/// latitude to e^6.  The coefficients' six quotients are formed as two
/// vector divisions, the same quotients lane by lane: in a single call the
/// divider is busy with the cone's and the point's own.
[[gnu::always_inline]] inline void CompleteInverseCone(InverseCone& k, double phi0, double phi1,
                                                       double phi2, double lon0, double inverse_b,
                                                       double forward_b) {
  k.phi0 = phi0;
  k.lambda0 = DegToRad(lon0);
  k.phi1 = phi1;
  k.phi2 = phi2;
  k.forward_b = forward_b;
  k.two_columns = forward_b != inverse_b;

  using elementary::Vec4;
  const double e2 = k.cone.e2;
  const double e4 = e2 * e2;
  const double e6 = e2 * e4;
  // 31 e4 / 180, e2 / 3, 517 e6 / 5040, 23 e4 / 360; 251 e6 / 3780, 761 e6 / 45360.
  const Vec4 first =
      (Vec4{31.0, 1.0, 517.0, 23.0} * Vec4{e4, e2, e6, e4}) / Vec4{180.0, 3.0, 5040.0, 360.0};
  const Vec4 second =
      (Vec4{251.0, 761.0, 0.0, 0.0} * Vec4{e6, e6, 0.0, 0.0}) / Vec4{3780.0, 45360.0, 1.0, 1.0};
  k.A2 = (first[0] + first[1]) + first[2];
  k.A4 = first[3] + second[0];
  k.A6 = second[1];
}

// The inverse's cone on the axes `ax`; `forward_b` is the semi-minor axis
// of the forward column, whose cone drew the points the inverse receives
// (the same as ax.b but for selectors 2 and 3).
inline InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2, Axes ax,
                                   double forward_b) {
  const double phi0 = DegToRad(lat0);
  const double phi1 = DegToRad(lat1);
  const double phi2 = DegToRad(lat2);
  InverseCone k{};
  k.cone = ComputeConeConstants(ax.a, ax.b, phi0, phi1, phi2);
  k.qp = AuthalicPoleQ(k.cone.e2, k.cone.e);
  CompleteInverseCone(k, phi0, phi1, phi2, lon0, ax.b, forward_b);
  return k;
}

#if !defined(__i386__)
/// ALBinv's cone, with the bits of MakeInverseCone on the selector's two
/// columns: the three parallels and the pole side by side (ConeSideBySide
/// with its pole lane, whose logarithm gives qp), as ALB's cone runs.  Its
/// sines and logarithms are the longest independent steps of the call's
/// chain; as vectors they take about as long as one of each (the benchmark
/// compares the two forms: docs/performance.md).  False, with `k` unfinished, for angles outside the fast
/// range and eccentricities outside the fast logarithm's: those take the
/// straight transcription.
[[gnu::always_inline]] inline bool InverseConeSideBySide(double lat0, double lon0, double lat1,
                                                         double lat2, Axes ax, double forward_b,
                                                         InverseCone& k) {
  const elementary::Vec4 degrees = {lat1, lat2, lat0, 0.0};
  const elementary::Vec4 phi = DegToRad<elementary::Vec4>(degrees);
  FourthLane pole;
  if (!ConeSideBySide(ax.a, ax.b, phi, true, k.cone, pole)) [[unlikely]] {
    return false;
  }
  k.qp = AuthalicPoleQFromLog(k.cone.e2, k.cone.e, pole.log);
  CompleteInverseCone(k, phi[2], phi[0], phi[1], lon0, ax.b, forward_b);
  return true;
}
#endif

[[gnu::always_inline]] inline InverseCone MakeInverseCone(double lat0, double lon0, double lat1,
                                                          double lat2, std::int32_t ellipsoid) {
  return kernel::MakeInverseCone(lat0, lon0, lat1, lat2,
                                 select_ellipsoid(ellipsoid, Direction::Inverse),
                                 select_ellipsoid(ellipsoid, Direction::Forward).b);
}

/// Arcs is the policy of the arcsine (arcs.h): the batch's vector blocks
/// take its polynomial path unchecked, for sines they have clamped to
/// [-1, 1].
template <class Arcs = elementary::CheckedArcs>
[[gnu::always_inline]] inline double GeodeticFromAuthalic(const InverseCone& ik, double sin_beta) {
  // Authalic latitude beta, eq. (3-11), and the series (3-18).  The sines
  // of 2b, 4b and 6b come from sin b and cos b by the double- and
  // triple-angle identities: three fewer library sines, and the series
  // terms are scaled by at most A2 ~ 2.3e-3, so their few-ulp absolute
  // error vanishes in the sum.
  const double beta = Arcs::Asin(sin_beta);
  const double cos_beta = std::sqrt((1.0 - sin_beta) * (1.0 + sin_beta));
  const double sin2 = 2.0 * sin_beta * cos_beta;
  const double cos2 = 1.0 - 2.0 * sin_beta * sin_beta;
  const double sin4 = 2.0 * sin2 * cos2;
  const double sin6 = sin2 * (3.0 - 4.0 * sin2 * sin2);
  return ((sin2 * ik.A2 + beta) + sin4 * ik.A4) + sin6 * ik.A6;
}

// Snyder eq. (3-16) solved by Newton's method in s = sin(phi), where the
// authalic relation q(s) = qp sin(beta) is monotonic with slope
// dq/ds = 2 (1 - e2) / (1 - e2 s^2)^2 >= 2 (1 - e2), and convex for s > 0
// (concave for s < 0), so the iteration never leaves [-1, 1] from the
// series' starting value and converges quadratically.  A pole stays the
// pole, at the module's own 90 degrees.
inline double ExactGeodeticFromAuthalic(const InverseCone& ik, double sin_beta) {
  if (!(std::fabs(sin_beta) < 1.0)) {
    return std::isnan(sin_beta) ? sin_beta : std::copysign(kPi / 2.0, sin_beta);
  }
  const double e2 = ik.cone.e2;
  const double e = ik.cone.e;
  const double q = sin_beta * ik.qp;
  double s = Sin(kernel::GeodeticFromAuthalic(ik, sin_beta));
  for (int step = 0; step < kNewtonMaxSteps; ++step) {
    const double w = 1.0 - e2 * s * s;
    const double ds = (q - AuthalicQ(s, e2, e)) * (w * w) / (2.0 * (1.0 - e2));
    s = Fmin(1.0, Fmax(-1.0, s + ds));
    if (std::fabs(ds) <= kNewtonStepUlps * kEpsilon) break;
  }
  return Asin(s);
}

// The edges of the image of the ellipsoid in the plane are the images of
// the poles (circles about the apex, or the apex itself) and of the
// meridian half a turn from the central one (the two rays at polar angle
// +-|n| pi).  A plane point that ALB produced for a pole or for that
// meridian may land a little outside them; each reach below says how far,
// in metres, from two causes:
//
//  * rounding, which every selector has: a few ulps of the coordinates and,
//    at a pole, of the radicand C - n q, whose rounding error delta moves
//    the radius a sqrt(C - n q) / n by (a / n) (sqrt(R + delta) - sqrt(R)):
//    relative rounding where the pole is a wide circle, the square root of
//    a rounding error where the cone shrinks it to a point;
//  * for selectors 2 and 3, the forward column's other semi-minor axis,
//    which moves the apex, the pole circles and the cone angle of the
//    image that ALB drew: that shift is computed, not guessed, from the
//    forward column's cone.
//
// Anything farther out is outside the image: NaN.  Both are cold paths,
// reached only by points at or beyond an edge.

// The reaches below take the cone by value on x86-64: the copy is made on
// their cold paths alone, and fewer of the fields of ALBinv's side-by-side
// cone go through the stack on every call.  The 32-bit module, which has no
// side-by-side cone, takes it by reference, the faster there (measured:
// docs/performance.md).
#if defined(__i386__)
#define ALBERS_EDGE_REACH [[gnu::cold]] inline bool
using EdgeCone = const InverseCone&;
#else
#define ALBERS_EDGE_REACH [[gnu::cold, gnu::noinline]] inline bool
using EdgeCone = const InverseCone;
#endif

/// The forward column's cone of the inverse's definition.
[[gnu::cold]] inline ConeConstants ForwardColumnCone(const InverseCone& ik) {
  return ComputeConeConstants(ik.cone.a, ik.forward_b, ik.phi0, ik.phi1, ik.phi2);
}

/// Rounding error of the plane coordinates of a point at radius `rho`.
inline double PlaneRounding(const ConeConstants& k, double rho) {
  return kPlaneRoundingUlps * kEpsilon * (rho + std::fabs(k.rho0));
}

/// |ConeRadius(k, q)|, and how far its rounding may move it.
struct RadiusAndRounding {
  double rho;
  double rounding;
};
inline RadiusAndRounding PoleRadius(const ConeConstants& k, double q) {
  const double n = std::fabs(k.n);
  const double radicand = Fmax(k.C - k.n * q, 0.0);
  const double delta = kRadicandRoundingUlps * kEpsilon * (std::fabs(k.C) + std::fabs(k.n * q));
  const double root = std::sqrt(radicand);
  return {std::fabs(ConeRadius(k, q)), (k.a / n) * delta / (std::sqrt(radicand + delta) + root)};
}

// Whether a plane point at radius rho, beyond the pole of authalic q = q_pole,
// is that pole.
/// PoleReach: how far, in metres, a plane point ALB drew for the pole of
/// authalic q = q_pole may lie from the inverse's image of that pole: the
/// rounding of the image and of the plane coordinates, and for selectors 2
/// and 3 the shift between the two columns' images.
/// (Inlined: on 32-bit x86 a double returned from a call would travel
/// through the x87 unit.)
[[gnu::always_inline]] inline double PoleReach(const InverseCone& ik, double q_pole) {
  const ConeConstants& k = ik.cone;
  const RadiusAndRounding pole = PoleRadius(k, q_pole);
  double reach = pole.rounding + PlaneRounding(k, pole.rho);
  if (ik.two_columns) {
    const ConeConstants f = ForwardColumnCone(ik);
    const double qp_f = std::copysign(AuthalicQ(1.0, f.e2, f.e), q_pole);
    reach += std::fabs(f.rho0 - k.rho0) + std::fabs(std::fabs(ConeRadius(f, qp_f)) - pole.rho);
  }
  return reach;
}

ALBERS_EDGE_REACH WithinPoleReach(EdgeCone ik, double rho, double q_pole) {
  return std::fabs(rho - PoleRadius(ik.cone, q_pole).rho) <= PoleReach(ik, q_pole);
}

// Whether a plane point at radius rho and polar angle theta, beyond the
// edge angle |n| pi, is on the meridian half a turn from the central one.
ALBERS_EDGE_REACH WithinSectorReach(EdgeCone ik, double rho, double theta) {
  const ConeConstants& k = ik.cone;
  const double excess = std::fabs(theta) - std::fabs(k.n) * kPi;
  const double distance = rho * Sin(Fmin(excess, 0.5 * kPi));  // from the edge ray
  double reach = PlaneRounding(k, rho);
  if (ik.two_columns) {
    const ConeConstants f = ForwardColumnCone(ik);
    reach += std::fabs(f.rho0 - k.rho0) + rho * kPi * std::fabs(f.n - k.n);
  }
  return distance <= reach;
}

// The two ways from the sine of the authalic latitude to the geodetic
// latitude, as policies of Unproject.
struct SeriesLatitude {
  static double From(const InverseCone& ik, double sin_beta) {
    return kernel::GeodeticFromAuthalic(ik, sin_beta);
  }
};
struct ExactLatitude {
  static double From(const InverseCone& ik, double sin_beta) {
    return kernel::ExactGeodeticFromAuthalic(ik, sin_beta);
  }
};

/// A plane point off the origin about the apex, before the edge tests.
struct PolarPoint {
  double dy;        ///< rho0 - y, metres
  double rho;       ///< distance from the apex, metres, Snyder eq. (14-10)
  double theta;     ///< polar angle, radians, eq. (14-11)
  double sin_beta;  ///< sine of the authalic latitude, eqs. (14-19), (3-11)
};

template <class Arcs = elementary::CheckedArcs>
[[gnu::always_inline]] inline PolarPoint Polar(const InverseCone& ik, double x, double y) {
  const ConeConstants& k = ik.cone;
  const double dy = k.rho0 - y;
  const double rho = std::sqrt(x * x + dy * dy);
  // For n < 0 the radii are negative, so the angle ALB used is that of
  // (-x, -dy); taking it restores the longitude for southern cones instead
  // of one shifted by pi / n.  The arguments are selected, not branched
  // to, for the batch's vector code.
  const bool north = k.n > 0.0;
  using Choice = typename Arcs::Choice;
  const double theta = Arcs::Atan2(Choice::Pick(north, x, -x), Choice::Pick(north, dy, -dy));
  const double t = rho * k.n / k.a;
  const double q = (k.C - t * t) / k.n;
  return {dy, rho, theta, q / ik.qp};
}

/// The edge of the map's image: |theta| <= |n| pi.
[[gnu::always_inline]] inline double SectorEdge(const ConeConstants& k) {
  return std::fabs(k.n) * kPi;
}

/// The arctangent's turn: 2 pi rounded to binary64 (the plane's angles are
/// true angles, whatever pi the module converts degrees with).
inline constexpr double kArctangentTurn = 6.283185307179586;

/// Longitude: eq. (14-9), lambda = theta / n + lambda0, then one turn off if
/// beyond +-kPi, at most once each way (for compatibility of results).
///   * The difference theta / n from the central meridian is at most half a
///     turn, kPi: a point ALB drew on either edge of the image, whose
///     difference rounds a little beyond that, is on that edge, at exactly
///     +-kPi, and keeps its own side (east +180, west -180 with a central
///     meridian of 0) instead of being corrected across the cut.
///   * The arctangent folds the plane's angle into the true (-pi, pi], but
///     the cone angle n dlambda reaches |n| kPi, beyond pi where |n| is
///     within 3.3e-12 of 1 (a tangent cone at a pole, or parallels within
///     2e-4 degrees of one).  There the rays within |n| kPi - pi of the cut
///     are the images of two longitudes, one beyond half a turn on one side
///     and one short of it on the other; they are taken as the former, the
///     fold by a true turn undone, so that the point comes back by the
///     module's own turn (179.9999999999 as itself, not as -179.99999999893,
///     and both edges on their own sides; the edges themselves, which lie
///     on the boundary of those rays, within kEdgeAngleSlack).  Elsewhere
///     no angle is that close to the cut and the test changes nothing.
/// The choices are selected (by bits in the batch's vector code) and the
/// corrections subtracted: subtracting +0 keeps a -0, adding it would not.
template <class Arcs = elementary::CheckedArcs>
[[gnu::always_inline]] inline double Longitude(const InverseCone& ik, double theta) {
  using Choice = typename Arcs::Choice;
  const double n = ik.cone.n;
  const bool folded = std::fabs(theta) >= kArctangentTurn - std::fabs(n) * kPi - kEdgeAngleSlack;
  const double unfolded = theta - Choice::Pick(folded, std::copysign(kArctangentTurn, theta), 0.0);
  const double difference = unfolded / n;
  const double within = Choice::Pick(difference > kPi, kPi,
                                     Choice::Pick(difference < kMinusPi, kMinusPi, difference));
  const double lambda = within + ik.lambda0;
  const double once = lambda - Choice::Pick(lambda > kPi, kTwoPi, 0.0);
  return once - Choice::Pick(once < kMinusPi, -kTwoPi, 0.0);
}

/// LongitudeDegrees: RadToDeg of a longitude, within [-180, 180] for a
/// longitude within [-kPi, kPi]: RadToDeg(kPi) itself rounds to one ulp
/// above 180, and 180.00000000000003 would project back across the cut
/// (its difference from a central meridian of 0 is no longer exactly half a
/// turn).  Only the edge's own value changes.
template <class Arcs = elementary::CheckedArcs>
[[gnu::always_inline]] inline double LongitudeDegrees(double lambda) {
  using Choice = typename Arcs::Choice;
  const double degrees = RadToDeg(lambda);
  const bool over = (std::fabs(degrees) > 180.0) & (std::fabs(lambda) <= kPi);
  return Choice::Pick(over, std::copysign(180.0, degrees), degrees);
}

template <class Latitude = SeriesLatitude>
[[gnu::always_inline]] inline GeoPoint Unproject(const InverseCone& ik, double x, double y) {
  const ConeConstants& k = ik.cone;
  if (std::isnan(k.n)) return {kNaN, kNaN};  // no sound cone

  if (x == 0.0 && y == 0.0) {
    // The origin itself; no wrap on this path.  A NaN or overflowing
    // central meridian leaves the latitude sound: NaN goes to both.  The
    // origin's latitude is the caller's, NaN of any payload among them.
    if (!std::isfinite(ik.lambda0)) return {kNaN, kNaN};
    return {CanonicalNaN(RadToDeg(ik.phi0)), RadToDeg(ik.lambda0)};
  }
  const PolarPoint p = Polar(ik, x, y);
  // The image of the ellipsoid is the sector |theta| <= |n| pi; beyond it
  // (but for rounding at its edge) lies no point of the map.
  if (std::fabs(p.theta) > SectorEdge(k) && !WithinSectorReach(ik, p.rho, p.theta)) [[unlikely]] {
    return {kNaN, kNaN};
  }
  double sin_beta = p.sin_beta;
  if (!(std::fabs(sin_beta) <= 1.0)) {
    // Beyond a pole, or NaN.  Within the reach of WithinPoleReach the
    // point is that pole; farther out it is outside the image.
    if (!WithinPoleReach(ik, p.rho, std::copysign(ik.qp, sin_beta))) return {kNaN, kNaN};
    sin_beta = std::copysign(1.0, sin_beta);
  }
  // From a sine within [-1, 1] either latitude is a number: no NaN to
  // canonicalise here.
  const double phi = Latitude::From(ik, sin_beta);
  const double lambda = Longitude(ik, p.theta);
  // A NaN or overflowing central meridian: NaN goes to both.
  if (!std::isfinite(lambda)) return {kNaN, kNaN};
  return {RadToDeg(phi), LongitudeDegrees(lambda)};
}

/// ALBinv's whole call, with the bits of Unproject(MakeInverseCone(...), x, y):
/// the side-by-side cone where it applies, the straight transcription's
/// otherwise, as a separate call on its own cold path (merged with the
/// side-by-side one, the cone had to live in memory, its fields stored and
/// read back on every call).
[[gnu::cold, gnu::noinline]] inline GeoPoint UnprojectStraight(double x, double y, double lat0,
                                                               double lon0, double lat1,
                                                               double lat2, Axes ax,
                                                               double forward_b) {
  return Unproject(kernel::MakeInverseCone(lat0, lon0, lat1, lat2, ax, forward_b), x, y);
}

[[gnu::always_inline]] inline GeoPoint UnprojectCall(double x, double y, double lat0, double lon0,
                                                     double lat1, double lat2,
                                                     std::int32_t ellipsoid) {
#if defined(__i386__)
  // With eight SSE registers the vectors spill: the 32-bit module keeps the
  // straight transcription, the faster there (docs/performance.md).
  return Unproject(MakeInverseCone(lat0, lon0, lat1, lat2, ellipsoid), x, y);
#else
  const Axes ax = select_ellipsoid(ellipsoid, Direction::Inverse);
  const double forward_b = select_ellipsoid(ellipsoid, Direction::Forward).b;
  InverseCone k;  // filled by InverseConeSideBySide, or unused
  if (!InverseConeSideBySide(lat0, lon0, lat1, lat2, ax, forward_b, k)) [[unlikely]] {
    return UnprojectStraight(x, y, lat0, lon0, lat1, lat2, ax, forward_b);
  }
  return Unproject(k, x, y);
#endif
}

}  // namespace albers::kernel

#pragma GCC diagnostic pop
