// The arcsine and two-argument arctangent of the Albers inverse.
//
// An inverse point takes one arcsine (the authalic latitude from its sine,
// Snyder eq. (3-11) inverted) and one two-argument arctangent (the polar
// angle of the plane point about the apex, eq. (14-11)).  With the
// platform's libm both are opaque, branchy calls; here, on the ranges the
// inverse meets (every sine in [-1, 1], every plane point of a map), they
// are short straight-line polynomials that inline into the caller and
// vectorise in the batch, like the sine, cosine and logarithm of
// elementary.h.  The arcsine's path serves every binary64; the
// arctangent's takes any other pair there after an exact rescaling (or, for
// zeros, infinities and NaN, a pair of the same angle), so no function of
// the C runtime is called.
//
// Method (after Cody and Waite, Software Manual for the Elementary
// Functions, 1980, chapters 10 and 11, with the reductions carried in two
// parts so that the reduction's roundings do not reach the result):
//  * arcsine: for |x| <= 1/2, asin x = x + x^3 S(x^2).  Above, with
//    z = (1 - |x|) / 2 (exact) and s = sqrt(z), asin |x| = pi/2 - 2 asin s,
//    s <= 1/2 on the same polynomial.  The square root's rounding error is
//    recovered as c = (z - f^2) / (s + f), f being s cut to 21 significant
//    bits (f^2 and z - f^2 are exact), so pi/2 - 2 f is a sum whose error is
//    also recovered exactly, and everything that rounds is smaller than the
//    result by the factor the polynomial term has.
//  * two-argument arctangent: with m = min(|y|, |x|) and M = max(|y|, |x|),
//    atan(m / M) is atan u for u = m / M when m <= tan(pi/8) M, or pi/4 +
//    atan u for u = (m - M) / (m + M) (m - M and m + M each carried in two
//    parts) otherwise; |u| <= tan(pi/8) either way.  The
//    quotient's rounding error is recovered with an exact product (Dekker's,
//    from + - * alone).  The octant adds a multiple k pi/4, k in 0..4, with
//    sign: the angle is k pi/4 +- atan u, summed with its error recovered,
//    then given the sign of y.  Where the angle is the quotient itself
//    (k = 0, m / M < 2^-60) and m is below 2^-450, so that the exact
//    product and the recovered error could underflow, the angle is the
//    correctly rounded quotient m / M.
//
// Only + - * / and sqrt, which IEEE 754 rounds exactly, with the build's
// -ffp-contract=off: the same source gives the same bits on every SSE2 or
// AVX2 build, scalar or vector.  The selections are written as
// conditional expressions on values that are all computed, so that the
// batch loop compiles them to blends rather than branches.
//
// The polynomials are near-minimax fits whose errors are below 2^-61
// relative to the result (tools/elementary_coefficients.py).  Measured
// against extended-precision references on dense samples of the fast
// ranges (tests/test_elementary.cpp, and 1.5e8 arguments of each in a
// longer run, tools/bounds/elementary_error.cpp): arcsine within 0.67 ulp,
// two-argument arctangent within 0.69 ulp, so every result is one of the
// two binary64 values that bracket the exact one; beyond the fast ranges
// (against __float128 in tests/test_elementary_wide.cpp and the same tool)
// within the same bounds.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "elementary.h"

namespace albers {

namespace elementary {

/// Polynomial coefficients, lowest power first, from
/// tools/elementary_coefficients.py; the leading ones are the Taylor values
/// 1/6 and -1/3 rounded to binary64.
///   kAsinS: asin t = t + t^3 S(z), z = t^2, |t| <= 1/2; fit error 2^-61.8
///   kAtanT: atan u = u + u^3 T(z), z = u^2, |u| <= tan(pi/8); 2^-62.0
inline constexpr double kAsinS[] = {
    0x1.5555555555555p-3, 0x1.3333333333388p-4, 0x1.6db6db6dac1e0p-5, 0x1.f1c71c7a52ba3p-6,
    0x1.6e8ba123e494cp-6, 0x1.1c4efce23019fp-6, 0x1.c990ad3d8fdc4p-7, 0x1.7b027ee1dd5c9p-7,
    0x1.3b49de7121246p-7, 0x1.31622469cf2abp-7, 0x1.8f19374334f03p-9, 0x1.406192d12854fp-6,
    -0x1.3b416bb7dee1fp-6, 0x1.e529c6fced698p-6};
inline constexpr double kAtanT[] = {
    -0x1.5555555555555p-2, 0x1.9999999999953p-3,  -0x1.249249248d7eep-3, 0x1.c71c71c304b46p-4,
    -0x1.745d165df3918p-4, 0x1.3b1392d9dbcc6p-4,  -0x1.110e8809a7beep-4, 0x1.e19a13a7120bap-5,
    -0x1.ac7a9300192a8p-5, 0x1.74ddd18d3dae6p-5,  -0x1.1b33b2c14f38ep-5, 0x1.0ad35c1edefbcp-6};

/// c[0] + z (c[1] + ... + c[M-1] z^(M-2)) for 10 <= M <= 17: the
/// parenthesis by Estrin's scheme, its first eight terms combined with the
/// rest through z^8, and the leading coefficient added last, as Polynomial
/// does for the shorter series.
template <std::size_t M>
[[gnu::always_inline]] inline double LongPolynomial(const double (&c)[M], double z) {
  static_assert(M >= 10 && M <= 17);
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double z8 = z4 * z4;
  return c[0] + z * (Estrin<1, 8>(c, z, z2, z4) + z8 * Estrin<9, M - 9>(c, z, z2, z4));
}

/// The arctangent's switch between its two reductions, tan(pi/8) = sqrt(2)
/// - 1 rounded, where both give |u| = tan(pi/8): the polynomial's range is
/// smallest and the cubic term, whose roundings are the largest after the
/// last one, at most a sixteenth of the result.
inline constexpr double kTanEighthPi = 0x1.a827999fcef34p-2;

/// Below this quotient m / M the angle of a point near the positive x axis
/// is the quotient, correctly rounded: atan u = u (1 - u^2/3 + ...), and the
/// exact quotient of two binary64 values is never within 2^-107 of a
/// rounding boundary unless it is on one (a subnormal midpoint).
inline constexpr double kDirectQuotient = 0x1p-60;

/// The two-argument arctangent's fast range: each magnitude zero or in
/// [kFastAtan2Min, kFastAtan2Max], and not both zero (the angle of (0, 0)
/// depends on the zeros' signs).  At most 2^500, the splitter's products
/// and the sum m + M stay far from overflow.  With m >= 2^-450 (or m = 0)
/// and M <= 2^500, the exact product u M of FastAtan2 stays above the
/// underflow threshold, and so does the quotient's rounding error u_lo
/// (u >= 2^-950), so that error is recovered exactly and kept in full.
/// Below it (m subnormal, or an angle near the underflow threshold) the
/// recovered error would be off by as much as u itself, or rounded to the
/// subnormals' spacing, a quarter of an ulp of an angle near 2^-1022.
inline constexpr double kFastAtan2Max = 0x1p500;
inline constexpr double kFastAtan2Min = 0x1p-450;

/// How a kernel selects between two values it has computed (the same value
/// either way, so the same bits).  Branches: a conditional expression, which
/// the compiler makes a branch or a conditional move, the cheaper for a
/// single call.  Blends: bit operations.  A conditional expression on
/// doubles in a loop may stay a branch (the compiler will not execute a
/// floating-point operation that only one arm needs: it could trap), and
/// then the loop is no vector code; a selection of bits never traps.
struct Branches {
  [[gnu::always_inline]] static double Pick(bool cond, double if_true, double if_false) {
    return cond ? if_true : if_false;
  }
};
struct Blends {
  [[gnu::always_inline]] static double Pick(bool cond, double if_true, double if_false) {
    return Select(std::uint64_t{cond}, 0u, if_false, if_true);
  }
};

/// s cut to its sign, exponent and 21 leading significand bits (the high
/// half of its binary64).  For a single point the cut is an andpd in the
/// SSE register: the portable form takes the bits through a general
/// register and back, on the chain of dependent operations of the call
/// (ALBinv took longer on points above 30 degrees).  The batch
/// keeps the portable form, which its loops compile to vector code.
template <class Choice>
[[gnu::always_inline]] inline double HighBits(double s) {
  constexpr std::uint64_t kHigh21Bits = 0xffffffff00000000u;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<Choice, Branches>) {
    const __m128d mask = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(kHigh21Bits)));
    return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(s), mask));
  }
#endif
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(s) & kHigh21Bits);
}

inline bool InFastAtan2Range(double y, double x) {
  const double ay = std::fabs(y);
  const double ax = std::fabs(x);
  // Bitwise, not short-circuit: the batch tests whole vectors at once.
  const bool y_normal = ay >= kFastAtan2Min;
  const bool x_normal = ax >= kFastAtan2Min;
  return (ay <= kFastAtan2Max) & (ax <= kFastAtan2Max) & (y_normal | x_normal) &
         (y_normal | (ay == 0.0)) & (x_normal | (ax == 0.0));
}

/// The polynomial paths alone.  FastAsin serves every binary64 (beyond
/// [-1, 1] and at NaN the square root gives NaN); FastAtan2 is valid for
/// (y, x) in the fast range, and outside it the results are meaningless.
/// Choice is Branches or Blends.
template <class Choice = Branches>
[[gnu::always_inline]] inline double FastAsin(double x) {
  const double ax = std::fabs(x);
  const bool outer = ax > 0.5;
  const double z_outer = 0.5 * (1.0 - ax);  // 1 - |x| is exact for |x| >= 1/2
  const double z_inner = ax * ax;
  const double z = Choice::Pick(outer, z_outer, z_inner);
  const double p = LongPolynomial(kAsinS, z);
  const double inner_result = ax + (ax * z) * p;
  // pi/2 - 2 asin(s) with s = sqrt(z) = f + c.  At |x| = 1, z = 0 and the
  // quotient is 0 / 1 (not 0 / 0, which would raise the invalid flag even
  // where the inner result is the one taken).
  const double s = std::sqrt(z);
  const double f = HighBits<Choice>(s);
  const double s_plus_f = s + f;
  const double c = (z - f * f) / Choice::Pick(z > 0.0, s_plus_f, 1.0);
  const double two_f = 2.0 * f;
  const double h = kHalfPiHi - two_f;
  const double h_err = (kHalfPiHi - h) - two_f;  // exact: kHalfPiHi >= 2 f
  const double outer_result = h + ((h_err + (kHalfPiLo - 2.0 * c)) - ((2.0 * s) * z) * p);
  return std::copysign(Choice::Pick(outer, outer_result, inner_result), x);
}

template <class Choice = Branches>
[[gnu::always_inline]] inline double FastAtan2(double y, double x) {
  const double ay = std::fabs(y);
  const double ax = std::fabs(x);
  const bool steep = ay > ax;  // beyond the diagonal: pi/2 - atan(|x| / |y|)
  const double m = Choice::Pick(steep, ax, ay);
  const double big = Choice::Pick(steep, ay, ax);
  const bool wide = m > kTanEighthPi * big;  // atan(m / M) = pi/4 + atan u
  // num + num_lo = m - M and den + den_lo = m + M exactly where wide: two
  // sums whose errors are exact because M >= m.
  const double diff = m - big;
  const double diff_lo = m - (diff + big);
  const double sum = m + big;
  const double sum_lo = m - (sum - big);
  const double num = Choice::Pick(wide, diff, m);
  const double num_lo = Choice::Pick(wide, diff_lo, 0.0);
  const double den = Choice::Pick(wide, sum, big);
  const double den_lo = Choice::Pick(wide, sum_lo, 0.0);
  const double u = num / den;
  const double inverse = 1.0 / den;
  // u + u_lo = (num + num_lo) / (den + den_lo) to a relative 2^-100:
  // num - u den is exact from the exact product (num - hi, by Sterbenz's
  // lemma, too).
  const TwoParts ud = ExactProduct(u, den);
  const double u_lo = ((((num - ud.hi) - ud.lo) + num_lo) - u * den_lo) * inverse;
  const double z = u * u;
  // atan(u + u_lo) = atan u + u_lo / (1 + z) + ...; u_lo (1 - z) leaves
  // z^2 of u_lo, a sixtieth of an ulp of u at most.
  const double tail = u_lo * (1.0 - z) + (u * z) * LongPolynomial(kAtanT, z);
  // The octant: angle = k pi/4 + sign (u + tail).  Below the diagonal and
  // x >= 0, k = 0 or 1 (wide); above it, 2 - that with the sign flipped;
  // x < 0 reflects about pi/2.
  const bool flip = steep != (x < 0.0);
  const double sign = Choice::Pick(flip, -1.0, 1.0);
  const double base = Choice::Pick(steep, 2.0, Choice::Pick(x < 0.0, 4.0, 0.0));
  const double k = base + sign * Choice::Pick(wide, 1.0, 0.0);
  const double c_hi = k * kQuarterPiHi;  // exact
  const double v = sign * u;
  const double total = c_hi + v;
  const double total_err = (c_hi - total) + v;  // exact: c_hi = 0 or c_hi >= pi/4 > |v|
  const double angle = total + ((total_err + k * kQuarterPiLo) + sign * tail);
  return std::copysign(angle, y);
}

/// The scalings of the arctangent's slower path, powers of two that bring
/// the larger magnitude into the fast range from either side.
inline constexpr double kAtan2ScaleDown = 0x1p-600;
inline constexpr double kAtan2ScaleUp = 0x1p600;

// The two-argument arctangent outside the fast range.  NaN gives NaN, and
// a pair whose angle is its quotient (below kDirectQuotient, near the
// positive x axis) that quotient, correctly rounded (true, with `out`).
// Otherwise (y, x) is replaced by a pair of the same angle in the range
// (false): an infinite component by 1 and a finite one beside it by 0,
// with their signs; (+-0, +-0) by (+-0, +-1), whose angle is +-0 or +-pi
// as IEEE 754 has it; a pair beyond 2^500 or below 2^-450 by the pair
// times a power of two (exact scaling up; scaling down, only a smaller
// magnitude that no longer matters beside k pi/4 may lose bits).  A pair
// in the range but for a tiny smaller magnitude, and not near the positive
// x axis, stays as it is: its angle is k pi/4 and a part far below its ulp.
// Out of line, with its result in memory (see ReduceHuge).
[[gnu::noinline]] inline bool Atan2Outside(double& y, double& x, double& out) {
  const double ay = std::fabs(y);
  const double ax = std::fabs(x);
  if (ay != ay || ax != ax) {
    out = y + x;
    return true;
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (ay == kInf || ax == kInf) {
    y = std::copysign(ay == kInf ? 1.0 : 0.0, y);
    x = std::copysign(ax == kInf ? 1.0 : 0.0, x);
  } else if (ay == 0.0 && ax == 0.0) {
    x = std::copysign(1.0, x);
  } else if (ay < kDirectQuotient * ax && x > 0.0) {
    out = std::copysign(ay / ax, y);
    return true;
  } else if (Fmax(ay, ax) > kFastAtan2Max) {
    y *= kAtan2ScaleDown;
    x *= kAtan2ScaleDown;
  } else if (Fmax(ay, ax) < kFastAtan2Min) {
    y *= kAtan2ScaleUp;
    x *= kAtan2ScaleUp;
  }
  return false;
}

}  // namespace elementary

/// Asin: the arcsine of x.
///   units    radians, in [-pi/2, pi/2]
///   range    any binary64, on one inline polynomial path
///   special  Asin(+-0) = +-0 in every rounding mode; Asin(+-1) = +-pi/2
///            rounded to binary64; |x| > 1 and NaN give NaN
///   accuracy within 0.67 ulp (measured on dense samples of [-1, 1], its
///            ends and the switch at 1/2, and subnormal arguments; the last
///            rounding gives 0.5, the polynomial term's roundings the rest)
[[gnu::always_inline]] inline double Asin(double x) { return elementary::FastAsin(x); }

/// Atan2: the angle of the point (x, y) from the positive x axis.
///   units    radians, in [-pi, pi], with the sign of y
///   range    any binary64 pair; magnitudes zero or in [2^-450, 2^500],
///            not both zero, take the inline polynomial path, anything else the
///            same after a rescaling (Atan2Outside)
///   special  Atan2(+-0, x > 0) = +-0, Atan2(+-0, x < 0) = +-pi,
///            Atan2(y, +-0) = +-pi/2, Atan2(+-0, +-0) = +-0 or +-pi by the
///            sign of x, infinities as IEEE 754 has them, each rounded to
///            binary64; the sign of a zero angle is y's in every rounding
///            mode; NaN gives NaN
///   accuracy within 0.69 ulp (measured on dense samples of every octant,
///            the diagonals, the axes and the switches at |y| = tan(pi/8)
///            |x|: 0.6885 at most on 1.5e8; and against __float128 on 1.5e8
///            pairs of any two exponents, subnormals, magnitudes beyond
///            2^500 and angles near the underflow threshold included: 0.634)
[[gnu::always_inline]] inline double Atan2(double y, double x) {
  if (!elementary::InFastAtan2Range(y, x)) [[unlikely]] {
    double out;
    if (elementary::Atan2Outside(y, x, out)) return out;
  }
  return elementary::FastAtan2(y, x);
}

namespace elementary {

/// The two ways the inverse calls the arcsine and arctangent, as policies
/// of its kernel, like Checked and InRange of elementary.h: CheckedArcs
/// tests the arguments and rescales what is out of range;
/// InRangeArcs takes the polynomial paths with no test, for the batch's
/// vector blocks, which test their points themselves.  On every argument in
/// range the two give the same bits.  Choice is how the kernels around
/// them select (Branches, Blends).
struct CheckedArcs {
  using Choice = Branches;
  [[gnu::always_inline]] static double Asin(double x) { return albers::Asin(x); }
  [[gnu::always_inline]] static double Atan2(double y, double x) { return albers::Atan2(y, x); }
};
struct InRangeArcs {
  using Choice = Blends;
  [[gnu::always_inline]] static double Asin(double x) { return FastAsin<Blends>(x); }
  [[gnu::always_inline]] static double Atan2(double y, double x) { return FastAtan2<Blends>(y, x); }
};

}  // namespace elementary

}  // namespace albers
