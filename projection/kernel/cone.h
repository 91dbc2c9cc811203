// Constants of the Albers equal-area cone.
//
// Snyder, Map Projections: A Working Manual (USGS Professional Paper 1395,
// 1987), pp. 98-103: the ellipsoidal Albers equal-area conic, equations
// (14-12) to (14-15) and (3-12).
#pragma once

#include <cmath>
#include <limits>

#include "authalic.h"
#include "../math/arcs.h"
#include "../math/elementary.h"
#include "tolerances.h"

// Vector values (elementary::Vec4) never cross a call here: see elementary.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace albers {

/// The cone of one projection definition on one ellipsoid.  A plain value:
/// computed from the definition by ComputeConeConstants and never modified.
struct ConeConstants {
  double a;     ///< semi-major axis, metres
  double e2;    ///< first eccentricity squared, 1 - (b/a)^2
  double e;     ///< first eccentricity
  double n;     ///< cone constant; NaN for a cone without a sound result
  double C;     ///< Albers constant m1^2 + n q1
  double rho0;  ///< radius of the origin parallel on the cone, metres
  /// The standard parallel nearer the apex (the smaller m), radians: radii
  /// near the apex are taken from it (ApexRadicand).
  double apex_phi;
};

/// AuthalicQFromTerm: q from s, the denominator 1 - e2 s^2 and the
/// eccentricity term, for one value or lane by lane.  The logarithmic term
/// is formed first, then subtracted, then scaled (adding its negation is
/// the same operation, bit for bit).
template <class T>
[[gnu::always_inline]] inline T AuthalicQFromTerm(T s, T denominator, double e2, T term) {
  return (1.0 - e2) * (s / denominator + term);
}

/// AuthalicQ: Snyder's q for s = sin(phi), eq. (3-12),
///   q = (1 - e2) [ s / (1 - e2 s^2) - (1 / 2e) ln((1 - e s) / (1 + e s)) ].
///   units    dimensionless
///   range    |s| <= 1 and 0 <= e < 1; q is odd in s, |q| <= qp, q(1) = qp
///   special  e == 0 (a sphere) gives 2 s; eccentricities below
///            kSeriesEccentricity take the series form of AtanhRatio
///   accuracy a few ulps of q: the logarithm's argument is formed from
///            1 - e s and 1 + e s, which are exact to one rounding each
/// Math is the policy of the logarithm (see elementary.h): for |s| <= 1 and
/// the table's eccentricities the argument is always in the fast range.
template <class Math = elementary::Checked>
[[gnu::always_inline]] inline double AuthalicQ(double s, double e2, double e) {
  return AuthalicQFromTerm(s, 1.0 - e2 * s * s, e2, AtanhRatio<Math>(s, e));
}

/// ParallelAtAPole: whether a parallel of latitude phi and cosine cos_phi is
/// a pole, but for the ten-decimal pi's error (and the cosine's rounding).
inline bool ParallelAtAPole(double phi, double cos_phi) {
  return std::fabs(cos_phi) <= kTenDecimalPiError * std::fabs(phi) + kSineRoundingSlack;
}

/// EqualSinesAcrossAPole: whether two different parallels are mirror images
/// across a pole (30 and 150 degrees, 100 and 80), whose cone constant is
/// 0 / 0.  Their cosines have opposite signs and their sines are equal in
/// exact arithmetic; only the ten-decimal pi (and rounding) keeps the sines
/// apart in binary64, by at most kTenDecimalPiError of |phi1| + |phi2|.  The
/// same error moves a parallel at a pole a little past it (DegToRad(90)
/// exceeds pi/2 by 5.1e-12): a cosine within that error of zero is zero
/// here, so that a parallel at the pole is not taken for a mirror of one
/// near it.
inline bool EqualSinesAcrossAPole(double phi1, double phi2, const SineCosine& sc1,
                                  const SineCosine& sc2) {
  const auto cosine_sign = [](double phi, double cos_phi) {
    return ParallelAtAPole(phi, cos_phi) ? 0 : (cos_phi < 0.0 ? -1 : 1);
  };
  return cosine_sign(phi1, sc1.cos) * cosine_sign(phi2, sc2.cos) < 0 &&
         std::fabs(sc1.sin - sc2.sin) <=
             kTenDecimalPiError * (std::fabs(phi1) + std::fabs(phi2)) + kSineRoundingSlack;
}

/// SineGap: sin(phi2) - sin(phi1) as 2 cos((phi1 + phi2) / 2) sin((phi2 -
/// phi1) / 2), accurate to a few ulps of itself however close the two
/// parallels are (the difference of the rounded sines is not: it keeps
/// their rounding errors, an ulp of 1 each), but for the rounding of the
/// half sum, relative to its cosine: near a pole see PolarSineGap.  Parallels a whole turn apart
/// (45 and 405 degrees) are as close as the ten-decimal pi leaves them.
// (Inlined: on 32-bit x86 a double returned from a call would travel
// through the x87 unit.)
[[gnu::always_inline]] inline double SineGap(double phi1, double phi2) {
  return 2.0 * SinCos(0.5 * (phi1 + phi2)).cos * Sin(0.5 * (phi2 - phi1));
}

/// PolarSineGap: sin(phi2) - sin(phi1), as SineGap, but for two angles of
/// one sign beyond 45 degrees from their colatitudes c = pi/2 - |phi|
/// (pi/2 in two parts, so that c is exact to an ulp of itself):
///   sin(phi2) - sin(phi1) = sign 2 sin((c1 + c2) / 2) sin((c1 - c2) / 2).
/// SineGap's half sum (phi1 + phi2) / 2 rounds by an ulp of itself, about
/// 2e-16 near a pole, where its cosine is the colatitude: 4e-11 relative at
/// 1e-3 degrees from the pole.  The colatitudes keep that error relative.
[[gnu::always_inline]] [[gnu::always_inline]] inline double PolarSineGap(double phi1, double phi2) {
  const double a1 = std::fabs(phi1), a2 = std::fabs(phi2);
  if (!((phi1 > 0.0) == (phi2 > 0.0) && a1 >= 0.8 && a1 <= 2.0 && a2 >= 0.8 && a2 <= 2.0)) {
    return SineGap(phi1, phi2);
  }
  // Exact differences (Sterbenz: both angles within a factor 2 of pi/2).
  const double c1 = (elementary::kHalfPiHi - a1) + elementary::kHalfPiLo;
  const double c2 = (elementary::kHalfPiHi - a2) + elementary::kHalfPiLo;
  const double gap = 2.0 * Sin(0.5 * (c1 + c2)) * Sin(0.5 * (c1 - c2));
  return phi1 > 0.0 ? gap : -gap;
}

/// AtanhOverU: atanh(u) / u for |u| < 1, the ratio in which the difference
/// of two authalic q's divides out the difference of their sines.
///   range    |u| < 1; even in u; 1 at u = 0
///   accuracy |u| <= 1/8 (every cone of an ellipsoid with e < 0.3 whose
///            parallels take the near-tangent form: u <= e gap / (1 - e2)):
///            the series 1 + z/3 + z^2/5 + ... + z^9/19, z = u^2 <= 2^-6.
///            Its remainder is below z^10 / 21 / (1 - z) < 2^-64 relative;
///            the terms are positive and the last addition, 1 + z P with
///            z P < 0.0054, is the one rounding that counts: within 0.52
///            ulp of the ratio (beyond the error u brings in, which the
///            ratio scales by 2 z / 3).  Beyond 1/8 (flatter ellipsoids
///            than the Earth's, parallels near a pole) the logarithmic form
///            ln((1 + u) / (1 - u)) / (2 u): its argument carries 1.5 ulp,
///            an absolute error of 1.5 * 2^-53 in a logarithm of at least
///            ln(9/7) = 0.251, that is 3 ulps, with the logarithm's own 0.59
///            and the division's 0.5: within 4.1 ulps.
[[gnu::always_inline]] inline double AtanhOverU(double u) {
  if (std::fabs(u) <= 0.125) {
    const double z = u * u;
    const double p = 1.0 / 11 + z * (1.0 / 13 + z * (1.0 / 15 + z * (1.0 / 17 + z * (1.0 / 19))));
    return 1.0 + z * (1.0 / 3 + z * (1.0 / 5 + z * (1.0 / 7 + z * (1.0 / 9 + z * p))));
  }
  return Log((1.0 + u) / (1.0 - u)) / (2.0 * u);
}

/// NearTangentConeConstant: Snyder's eq. (14-14) with the common factor of
/// its numerator and denominator divided out, for standard parallels close
/// together.  With s = sin(phi) and m^2 = (1 - s^2) / (1 - e2 s^2),
///   m1^2 - m2^2 = (1 - e2) (s2 - s1) (s1 + s2) / D,
///   q2 - q1     = (1 - e2) (s2 - s1) [(1 + e2 s1 s2) / D
///                                     + atanh(u) / (u (1 - e2 s1 s2))],
/// where D = (1 - e2 s1^2)(1 - e2 s2^2) and u = e (s2 - s1) / (1 - e2 s1 s2)
/// (the difference of two inverse hyperbolic tangents), so
///   n = (s1 + s2) / [(1 + e2 s1 s2) + D atanh(u) / (u (1 - e2 s1 s2))].
/// No difference of nearly equal quantities remains: n is accurate to a few
/// ulps, continuous into the tangent cone (s1 = s2 gives n = s1) and, with
/// e = 0, equal to the sphere's (s1 + s2) / 2.  `gap` is s2 - s1 from
/// SineGap.
///   special  parallels symmetric about the equator, s1 + s2 within
///            rounding of zero, give 0: no sound cone
inline double NearTangentConeConstant(double s1, double s2, double gap, double e2, double e) {
  const double sum = s1 + s2;
  if (std::fabs(sum) <= kSineRoundingSlack * (std::fabs(s1) + std::fabs(s2))) return 0.0;
  const double p = e2 * s1 * s2;
  const double u = e * gap / (1.0 - p);
  const double d = (1.0 - e2 * s1 * s1) * (1.0 - e2 * s2 * s2);
  return sum / ((1.0 + p) + d * AtanhOverU(u) / (1.0 - p));
}

/// ComputeConeConstants: the cone through standard parallels phi1 and phi2
/// with its origin at latitude phi0 on the ellipsoid of axes a and b.
///   units    a, b and rho0 in metres; angles in radians
///   range    any finite angles: latitudes enter only through their sines
///            and cosines, so 100 degrees behaves like 80 degrees
///   special  phi1 == phi2 gives the tangent cone, n = sin(phi1), and
///            parallels close together (sines within kNearTangentSineGap,
///            a whole turn apart included) a cone constant continuous into
///            it.  A parallel at a pole is sound.  A cone with no sound
///            result has n = NaN and rho0 = NaN, and every point computed on
///            it is NaN: n == 0 (both parallels on the equator, or symmetric
///            about it), different parallels with equal sines (mirror images
///            across a pole, 30 and 150 degrees), a numerator m1^2 - m2^2
///            that rounding cannot tell from zero (a cone so close to a
///            cylinder that the sign of n is noise), |n| below
///            kFlattestCone (parallels within 1e-14 degrees of the equator
///            or of symmetry about it, whose plane would carry a rounding
///            beyond the ellipsoid's size, or overflow), or an origin radius
///            that overflows.  NaN angles give NaN throughout.
///   accuracy against a 60-digit evaluation of the same formulas, for
///            parallels on one side of the equator: n within 3.2 ulps where
///            the sines differ by less than kNearTangentSineGap, and by the
///            straight quotient within 83 ulps for gaps of 2^-3 to 2^-2, 31
///            to 2^-1 and 14 beyond (tools/bounds/cone_constant_crossover.py,
///            7,588 cones); parallels either side of the equator add the
///            rounding of the two sines, relative to their sum.  C and rho0
///            follow from n
ConeConstants ComputeConeConstants(double a, double b, double phi0, double phi1, double phi2);

/// ConeRadius: rho = a sqrt(C - n q) / n, Snyder eq. (14-3): square root,
/// times a, divided by n, for compatibility of results.  The radicand is
/// never negative for |q| <= qp on a sound cone (it is exactly zero at a pole
/// that the cone shrinks to a point, as when a standard parallel is a pole);
/// a negative value is rounding and is taken as zero.
///   units    metres; negative for a negative cone constant
[[gnu::always_inline]] inline double RadiusFromRadicand(const ConeConstants& k, double difference) {
  // Rounding at a point-like pole; NaN stays NaN.
  const double radicand = difference < 0.0 ? 0.0 : difference;
  return k.a * std::sqrt(radicand) / k.n;
}
[[gnu::always_inline]] inline double ConeRadius(const ConeConstants& k, double q) {
  return RadiusFromRadicand(k, k.C - k.n * q);
}

/// NearTheApex: whether the radicand C - n q of a radius is below
/// kApexRadicandFraction of C, where its rounding (a few ulps of C) is a
/// large part of it.  False for NaN.
[[gnu::always_inline]] inline bool NearTheApex(const ConeConstants& k, double difference) {
  return difference < kApexRadicandFraction * k.C;
}

/// ApexRadicand: C - n q for the point of latitude phi without the
/// cancellation of C against n q, from the standard parallel j nearer the
/// apex: C = m_j^2 + n q_j (Snyder eq. 14-13 on either parallel), so
///   C - n q = m_j^2 + n (q_j - q),
/// and q_j - q is the divided difference of NearTangentConeConstant,
///   (1 - e2) (s_j - s) [(1 + e2 s s_j) / D + atanh(u) / (u (1 - e2 s s_j))],
/// D = (1 - e2 s^2)(1 - e2 s_j^2), u = e (s_j - s) / (1 - e2 s s_j), with
/// s_j - s from PolarSineGap: a few ulps of itself however close the point
/// is to the parallel.  At the parallel itself the radicand is m_j^2 exactly;
/// at a pole that a standard parallel shrinks to the apex, 0 as it should
/// be (but for the ten-decimal pi's m_j, 5e-12).  What remains is the
/// cancellation of m_j^2 against n (q - q_j) between the parallel and a
/// pole beyond it, relative to m_j^2 rather than to C.
[[gnu::always_inline]] [[gnu::always_inline]] inline double ApexRadicand(const ConeConstants& k, double phi) {
  const double s = Sin(phi);
  const SineCosine scj = SinCos(k.apex_phi);
  const double sj = scj.sin;
  const double mj = scj.cos / std::sqrt(1.0 - k.e2 * sj * sj);  // Snyder eq. (14-15)
  const double gap = PolarSineGap(phi, k.apex_phi);
  const double p = k.e2 * s * sj;
  const double u = k.e * gap / (1.0 - p);
  const double d = (1.0 - k.e2 * s * s) * (1.0 - k.e2 * sj * sj);
  const double dq = (1.0 - k.e2) * gap * ((1.0 + p) / d + AtanhOverU(u) / (1.0 - p));
  return mj * mj + k.n * dq;
}

/// PointRadius: the radius of a point of latitude phi and authalic q,
/// ConeRadius but near the apex, where the radicand comes from
/// ApexRadicand.  The origin's radius rho0 is formed the same way, so that
/// the origin projects to y = 0 exactly wherever it lies.
///   accuracy see ProjectPoint
[[gnu::always_inline]] inline double PointRadius(const ConeConstants& k, double q, double phi) {
  const double difference = k.C - k.n * q;
  if (NearTheApex(k, difference)) [[unlikely]] {
    return RadiusFromRadicand(k, ApexRadicand(k, phi));
  }
  return RadiusFromRadicand(k, difference);
}

/// The terms of Snyder's eqs. (14-12) to (14-15) that the three parallels
/// give separately: their sines (with the cosines of the standard
/// parallels), m1, m2 and q0, q1, q2.
struct ConeTerms {
  double e2, e;
  SineCosine sc1, sc2;
  double m1, m2;
  double q0, q1, q2;
};

/// Whether two standard parallels are close enough for the near-tangent
/// form of the cone constant: |SineGap| < kNearTangentSineGap.  Computing
/// SineGap costs two more sines, so the difference of the sines already at
/// hand decides wherever it can: on the fast angle range it is within
/// 1e-12 of SineGap (both are functions of the same two binary64 angles,
/// and SineGap's half sum and half difference of angles whose magnitudes
/// sum to at most 256 round by 2.8e-14 at most),
/// so a difference more than kNearTangentDecisionSlack away from the switch
/// is on the same side as SineGap.  Near the switch, for larger angles and
/// for NaN, SineGap decides.  `gap` receives SineGap
/// when it was computed (it is needed only on the near-tangent side).
/// (Inlined on x86-64, where a call here spilled the side-by-side cone's
/// vector registers; not on 32-bit x86, whose eight SSE registers the
/// inlined test crowds instead.  The measurements are in
/// docs/performance.md.)
#if defined(__i386__)
#define ALBERS_NEAR_TANGENT_INLINE inline
#else
#define ALBERS_NEAR_TANGENT_INLINE [[gnu::always_inline]] inline
#endif
ALBERS_NEAR_TANGENT_INLINE bool NearTangent(double phi1, double phi2, const SineCosine& sc1,
                                            const SineCosine& sc2, double& gap) {
  const double difference = std::fabs(sc2.sin - sc1.sin);
  if (std::fabs(phi1) + std::fabs(phi2) <= elementary::kFastAngleLimit &&
      difference >= kNearTangentSineGap + kNearTangentDecisionSlack) {
    return false;
  }
  gap = SineGap(phi1, phi2);
  return std::fabs(gap) < kNearTangentSineGap;
}

/// StraightConeConstant: Snyder's eq. (14-14) as the quotient
/// (m1^2 - m2^2) / (q2 - q1), for parallels far enough apart that neither
/// difference cancels much.  Symmetric parallels make m1 == m2 in exact
/// arithmetic.  On an x87 unit one of m1, m2 may be held at extended
/// precision while the other was rounded to binary64, so the numerator need
/// not be an exact zero there: a numerator within rounding of zero gives
/// NaN (no sound cone) instead of a huge, meaningless cone constant.
[[gnu::always_inline]] inline double StraightConeConstant(const ConeTerms& t) {
  const double m1sq = t.m1 * t.m1;
  const double m2sq = t.m2 * t.m2;
  const double numerator = m1sq - m2sq;
  return std::fabs(numerator) <= kConeNumeratorSlack * (m1sq + m2sq) ? kNaN
                                                                   : numerator / (t.q2 - t.q1);
}

/// FinishCone: steps 5 to 7 of the cone (Snyder eqs. 14-14, 14-13, 14-3a)
/// from its terms; see ComputeConeConstants for the special cases.
[[gnu::always_inline]] inline ConeConstants FinishCone(double a, double phi0, double phi1,
                                                       double phi2, const ConeTerms& t) {
  ConeConstants k{};
  k.a = a;
  k.e2 = t.e2;
  k.e = t.e;
  const double s1 = t.sc1.sin;
  const double s2 = t.sc2.sin;
  double gap = 0.0;
  if (phi1 == phi2) {
    k.n = s1;  // the tangent cone, Snyder eq. (14-14) in the limit phi2 -> phi1
  } else if (EqualSinesAcrossAPole(phi1, phi2, t.sc1, t.sc2)) {
    // Different parallels with equal sines (30 and 150 degrees, 100 and 80)
    // lie on either side of a pole; the quotient is 0 / 0.
    k.n = kNaN;
  } else if (NearTangent(phi1, phi2, t.sc1, t.sc2, gap)) {
    k.n = NearTangentConeConstant(s1, s2, gap, t.e2, t.e);
  } else {
    k.n = StraightConeConstant(t);
  }
  // Both parallels on the equator make a cylinder (n == 0), and a cone
  // flatter than kFlattestCone has no usable plane.  Two parallels just
  // past a pole whose sines both round to 1 divide by zero (n infinite).
  if (!(std::fabs(k.n) >= kFlattestCone) || std::isinf(k.n)) k.n = kNaN;

  k.C = t.m1 * t.m1 + k.n * t.q1;  // Snyder eq. (14-13)
  const bool first_nearer = std::fabs(t.m1) <= std::fabs(t.m2);
  k.apex_phi = first_nearer ? phi1 : phi2;
  k.rho0 = PointRadius(k, t.q0, phi0);  // Snyder eq. (14-3a)
  if (!std::isfinite(k.rho0)) {
    k.n = kNaN;  // an origin radius that overflows: no usable cone
    k.rho0 = kNaN;
  }
  return k;
}

/// ConeTermsOf: the terms of the cone's three parallels on the axes a, b,
/// by the forward kernel's own functions, so that q0 is the q of a point at
/// the origin, bit for bit, and the origin projects to y = 0 exactly.
inline ConeTerms ConeTermsOf(double a, double b, double phi0, double phi1, double phi2) {
  ConeTerms t{};
  const double r = b / a;
  t.e2 = 1.0 - r * r;
  t.e = std::sqrt(t.e2);
  const double s0 = Sin(phi0);
  t.sc1 = SinCos(phi1);
  t.sc2 = SinCos(phi2);
  const double s1 = t.sc1.sin;
  const double s2 = t.sc2.sin;

  // Snyder eq. (14-15): m = cos(phi) / sqrt(1 - e2 sin^2(phi)).
  t.m1 = t.sc1.cos / std::sqrt(1.0 - t.e2 * s1 * s1);
  t.m2 = t.sc2.cos / std::sqrt(1.0 - t.e2 * s2 * s2);

  t.q0 = AuthalicQ(s0, t.e2, t.e);
  t.q1 = AuthalicQ(s1, t.e2, t.e);
  t.q2 = AuthalicQ(s2, t.e2, t.e);
  return t;
}

inline ConeConstants ComputeConeConstants(double a, double b, double phi0, double phi1,
                                          double phi2) {
  return FinishCone(a, phi0, phi1, phi2, ConeTermsOf(a, b, phi0, phi1, phi2));
}

/// What ConeSideBySide gives besides the cone: for its fourth lane, the
/// authalic q of the lane's sine and the logarithm of that q's eccentricity
/// term.
struct FourthLane {
  double q;
  double log;
};

/// ConeSideBySide: ComputeConeConstants(a, b, phi[2], phi[0], phi[1]) with
/// the three parallels and a fourth angle phi[3] (a point's latitude) side
/// by side, the four sines as one vector and the four logarithms as
/// another; with `pole_lane` the fourth lane's sine is taken as 1 instead
/// (the pole's q, whose logarithm gives qp).  A single call of the
/// projection is a chain of dependent steps, and these are its longest
/// independent ones.  Every lane performs the operations of the scalar
/// transcription in its order (the polynomial paths of the sine and the
/// logarithm, which give the bits of the checked ones on their ranges), so
/// the cone and the lane carry the bits of ComputeConeConstants and
/// AuthalicQ.  The standard parallels take the first two lanes, whose
/// cosines are the only ones needed: where the vector is two SSE2 halves,
/// the second half's cosines are never computed.
///   returns  false, computing nothing, when an angle may lie outside the
///            sine's fast range (or is NaN), or the eccentricity does not
///            take the logarithmic form with the fast logarithm (a sphere,
///            a near-sphere, an ellipsoid flatter than the table's): the
///            caller then takes the scalar path
[[gnu::always_inline]] inline bool ConeSideBySide(double a, double b, elementary::Vec4 phi,
                                                  bool pole_lane, ConeConstants& cone,
                                                  FourthLane& lane) {
  using elementary::Vec4;
  // The sum of the magnitudes is a little stricter than each within the
  // range, and NaN fails it.
  const double reach =
      (std::fabs(phi[0]) + std::fabs(phi[1])) + (std::fabs(phi[2]) + std::fabs(phi[3]));
  if (!(reach <= elementary::kFastAngleLimit)) return false;
  ConeTerms t{};
  const double r = b / a;
  t.e2 = 1.0 - r * r;
  t.e = std::sqrt(t.e2);
  if (!(t.e >= kSeriesEccentricity && t.e <= elementary::kFastLogEccentricity)) return false;

  const SinCosOf<Vec4> sc = elementary::FastSinCos(phi);
  Vec4 s = sc.sin;
  if (pole_lane) s[3] = 1.0;
  const Vec4 denominator = 1.0 - t.e2 * s * s;
  const Vec4 log = elementary::FastLog(AtanhLogArgument(s, t.e));
  const Vec4 q = AuthalicQFromTerm(s, denominator, t.e2, AtanhRatioFromLog(log, t.e));

  t.sc1 = {sc.sin[0], sc.cos[0]};
  t.sc2 = {sc.sin[1], sc.cos[1]};
  t.m1 = t.sc1.cos / std::sqrt(denominator[0]);  // Snyder eq. (14-15)
  t.m2 = t.sc2.cos / std::sqrt(denominator[1]);
  t.q0 = q[2];
  t.q1 = q[0];
  t.q2 = q[1];
  cone = FinishCone(a, phi[2], phi[0], phi[1], t);
  lane = {q[3], log[3]};
  return true;
}

}  // namespace albers

#pragma GCC diagnostic pop
