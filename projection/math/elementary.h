// The sine, cosine and natural logarithm of the Albers computations, and
// the logarithm of 1 + a of its scale factors.
//
// A forward point costs one logarithm and three circular functions.  The
// arguments the projection meets are narrow: angles within a few turns
// (latitudes, and cone angles n * dlambda) and logarithms of
// (1 - e s) / (1 + e s), within 18 % of 1 on every ellipsoid of the table.
// On those ranges the functions below are short straight-line polynomials
// that inline into the caller.  Every other binary64 (huge angles,
// logarithms far from 1 or of subnormal numbers, zeros, infinities, NaN)
// takes a slower path of the library's own, out of line: no function of
// the C runtime is called, so every build gives the same bits for every
// argument.
//
// Method (the classic one of Cody and Waite, Software Manual for the
// Elementary Functions, 1980, chapters 5 and 8):
//  * sine and cosine: x = k pi/2 + r with |r| <= pi/4 (a little more by
//    rounding of k), r carried as r_hi + r_lo against a three-part pi/2;
//    polynomials for sin r and cos r; the quadrant k mod 4 picks and signs
//    the result.  SinCos and the batch evaluate both polynomials and select
//    without a branch (k mod 4 is as good as random across a map); Sin
//    alone evaluates the one its quadrant needs.  Beyond |x| = 256 the
//    reduction is Payne and Hanek's (Radian reduction for trigonometric
//    functions, SIGNUM Newsletter 18, 1983): x times 1216 bits of 2/pi, in
//    exact integer arithmetic on the 224 bits of the product that decide
//    k mod 4 and r, which it gives to a relative 2^-100 for every binary64.
//  * logarithm: f = x - 1 is exact for x in [1/2, 2]; with s = f / (2 + f),
//    log(1 + f) = 2 atanh(s) = f - f^2/2 + s f^2/2 + s^3 R(z), z = s^2; the
//    large part f - f^2/2 is formed last, so the rounding errors of the rest
//    are scaled down by about |f| / 2.  Elsewhere x = 2^k (1 + f) with
//    1 + f in (1/sqrt 2, sqrt 2], f^2 exact in two parts and a longer
//    polynomial, and k ln 2 added in two parts with its rounding error
//    recovered.  Log1p(a) takes f = a itself where 1 + a is in that range,
//    and otherwise 1 + a with its rounding error carried as a correction.
//
// The polynomials are near-minimax fits whose errors are below 2^-60
// relative on the fast ranges (tools/elementary_coefficients.py).  Measured
// against extended-precision references (tests/test_elementary.cpp, and
// 6e9 further arguments, dense where the errors are largest): sine and
// cosine within 0.84 ulp, logarithm within 0.59 ulp, so every result is one
// of the two binary64 values that bracket the exact one.  The bounds are
// the last rounding's 0.5 plus the error before it, measured on its own
// (it varies smoothly enough for sampling to find its maximum): 0.336 ulp
// at |r| next to pi/4, where r^3 P(z) is largest against the result, and
// 0.088 ulp for the logarithm.  The largest errors found: 0.836 (cosine,
// at x = -0.78802388388509992), 0.820 (sine), 0.587 (logarithm).  The
// slower paths, measured against __float128 (tools/bounds/elementary_error.cpp,
// tests/test_elementary_wide.cpp): see the function blocks.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__i386__)
#include <emmintrin.h>
#endif

namespace albers {

/// A sine and a cosine: of one angle (T = double), or of the lanes of a
/// vector of angles (T = elementary::Vec4).
template <class T>
struct SinCosOf {
  T sin;
  T cos;
};
using SineCosine = SinCosOf<double>;

namespace elementary {

/// Four binary64 lanes side by side (GCC's vector extension): one AVX
/// register where the code is built for it, two SSE2 registers otherwise.
/// Every operation acts on each lane as the scalar operation does and
/// rounds alike (no contraction, no reassociation), so a kernel written
/// once for T = double and T = Vec4 gives every lane the bits of the scalar
/// call.  The single call of the projection has four independent sines and
/// four independent logarithms (the three parallels of the cone and the
/// point); as vectors they cost about as much as one each.
using Vec4 = double __attribute__((vector_size(32)));
// Vec4 values never cross a call: every function taking or returning one is
// inlined, so the note that such a call's convention depends on AVX does
// not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
using Bits4 = std::uint64_t __attribute__((vector_size(32)));

/// v in every lane of T.
template <class T>
[[gnu::always_inline]] inline T Splat(double v) {
  if constexpr (std::is_same_v<T, double>) {
    return v;
  } else {
    return T{v, v, v, v};
  }
}

/// The unsigned integer type with T's bits, lane for lane.
template <class T>
struct BitsType {
  using type = std::uint64_t;
};
template <>
struct BitsType<Vec4> {
  using type = Bits4;
};
template <class T>
using BitsOf = typename BitsType<T>::type;

/// All ones where `condition` holds, zeros elsewhere, as T's bits: a bool
/// for double, a lane mask for Vec4.
[[gnu::always_inline]] inline std::uint64_t MaskOf(bool condition) {
  return std::uint64_t{0} - static_cast<std::uint64_t>(condition);
}
template <class M>
[[gnu::always_inline]] inline Bits4 MaskOf(M lanes) {
  return std::bit_cast<Bits4>(lanes);  // comparisons give -1 or 0 per lane
}

/// Polynomial coefficients, lowest power first: near-minimax fits made in
/// 200-bit arithmetic by tools/elementary_coefficients.py, which prints the
/// fit errors.  The leading ones are the Taylor values -1/6, 1/24 and 2/3
/// rounded to binary64.
///   kSinP: sin r = r + r^3 P(z), z = r^2, |r| <= pi/4; fit error 2^-66.9
///   kCosQ: cos r = 1 - z/2 + z^2 Q(z);                fit error 2^-60.3
///   kLogR: 2 atanh(s) = 2 s + s z R(z), z = s^2, |s| <= 0.0870; 2^-64.2
inline constexpr double kSinP[] = {
    -0x1.5555555555555p-3,  0x1.1111111111110p-7,  -0x1.a01a01a019938p-13, 0x1.71de3a546095bp-19,
    -0x1.ae645412c560cp-26, 0x1.61217f0b800d4p-33, -0x1.ab17d404de546p-41};
inline constexpr double kCosQ[] = {0x1.5555555555555p-5,  -0x1.6c16c16c16967p-10,
                                   0x1.a01a019f4eb01p-16, -0x1.27e4fa17da09ep-22,
                                   0x1.1eeb68e93b64bp-29, -0x1.907da367a3769p-37};
inline constexpr double kLogR[] = {0x1.5555555555555p-1, 0x1.999999999a1f6p-2,
                                   0x1.249249216d51ap-2, 0x1.c71c7f9c9b7d4p-3,
                                   0x1.744f59148d627p-3, 0x1.415b1be30dd0bp-3};

/// Estrin's scheme for c[I] + c[I+1] z + ... + c[I+N-1] z^(N-1), N <= 8:
/// pairs c[j] + c[j+1] z, combined with z^2, then with z^4.  Its chain of
/// dependent operations is about half as long as Horner's rule, and a
/// single call of the projection is a chain of dependent steps.  Expanded
/// at compile time into straight-line code in this order (the compiler may
/// not reassociate it), so that every caller, scalar or vector, gets the
/// same bits.
template <std::size_t I, std::size_t N, std::size_t M, class T>
[[gnu::always_inline]] inline T Estrin(const double (&c)[M], T z, T z2, T z4) {
  static_assert(N >= 1 && N <= 8 && I + N <= M);
  if constexpr (N == 1) {
    return Splat<T>(c[I]);
  } else if constexpr (N == 2) {
    return c[I] + z * c[I + 1];
  } else if constexpr (N <= 4) {
    return (c[I] + z * c[I + 1]) + z2 * Estrin<I + 2, N - 2>(c, z, z2, z4);
  } else {
    return Estrin<I, 4>(c, z, z2, z4) + z4 * Estrin<I + 4, N - 4>(c, z, z2, z4);
  }
}

/// c[0] + z (c[1] + c[2] z + ...), the parenthesis by Estrin's scheme.  The
/// leading coefficient, which dominates each of the polynomials here, is
/// added last, as Horner's rule would, so that the rounding errors of the
/// rest are scaled down by |z| times the parenthesis.
template <std::size_t M, class T>
[[gnu::always_inline]] inline T Polynomial(const double (&c)[M], T z) {
  const T z2 = z * z;
  return c[0] + z * Estrin<1, M - 1>(c, z, z2, z2 * z2);
}

/// pi/2 in three parts.  The first two have 33 significant bits, so that
/// k * part is exact for |k| < 2^20; the third is rounded to 53 bits.  What
/// the three leave out is 1.0e-37.
inline constexpr double kHalfPi1 = 0x1.921fb544p+0;
inline constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
inline constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

/// Adding 1.5 * 2^52 to a binary64 of magnitude below 2^51 rounds it to an
/// integer, which then sits in the low bits of the sum's significand.
inline constexpr double kRoundingShift = 0x1.8p+52;

/// Angles of magnitude up to this take the fast path.  It bounds |k| at 163,
/// far inside the 2^20 that keeps k * kHalfPi1 and k * kHalfPi2 exact, and
/// so close to zero that the three parts of pi/2 carry every bit of r:
/// a binary64 this small comes no closer to a multiple of pi/2 than 2^-60
/// of itself.
inline constexpr double kFastAngleLimit = 256.0;

/// The logarithm's fast range: inside [1/2, 2], so that x - 1 is exact,
/// and just wide enough for the projection's arguments (1 - e s)/(1 + e s),
/// which for |s| <= 1 and the table's eccentricities (e <= 0.0819) lie in
/// [0.8487, 1.1783].  There |s| <= 0.0870 and a degree-5 polynomial in s^2
/// suffices.
inline constexpr double kFastLogLow = 0.84;
inline constexpr double kFastLogHigh = 1.19;

/// The largest eccentricity whose logarithm arguments (1 - e s)/(1 + e s),
/// |s| <= 1, all lie in the fast range: (1 + e)/(1 - e) <= kFastLogHigh
/// gives e <= 0.0868, the tighter of the two ends; a relative 2^-40 is taken
/// off for the rounding of the argument.  Above it (Mars, e = 0.108) a batch
/// takes the checked path.
inline constexpr double kFastLogEccentricity =
    (kFastLogHigh - 1.0) / (kFastLogHigh + 1.0) * (1.0 - 0x1p-40);

template <class T>
struct ReducedOf {
  T hi;              ///< r_hi, |r_hi| <= pi/4 + a few ulps
  T lo;              ///< r_lo, within about an ulp of r_hi: r = r_hi + r_lo
  BitsOf<T> octant;  ///< k mod 4 in the two low bits
};
using Reduced = ReducedOf<double>;

// x = k pi/2 + r.  k * kHalfPi1 and k * kHalfPi2 are exact; x - k kHalfPi1
// is exact by Sterbenz's lemma (the two are within a factor of two of each
// other, or k = 0); the subtraction of k kHalfPi2 is an exact two-sum,
// whose error joins k kHalfPi3 in r_lo.  r_hi is the two-sum's rounded sum,
// not renormalised against r_lo: the kernels need r_hi early and r_lo only
// at their end, so the reduction adds little to a call's chain of
// dependent operations.
template <class T>
[[gnu::always_inline]] inline ReducedOf<T> Reduce(T x) {
  const T shifted = x * kTwoOverPi + kRoundingShift;
  const T k = shifted - kRoundingShift;
  const T y = x - k * kHalfPi1;
  const T w = k * kHalfPi2;
  const T hi = y - w;
  const T bv = hi - y;
  const T err = (y - (hi - bv)) + (-w - bv);
  return {hi, err - k * kHalfPi3, std::bit_cast<BitsOf<T>>(shifted) & 3u};
}

/// Below this magnitude k is 0 (x 2/pi < 0.4966 rounds to it) and Reduce
/// gives back {x, 0, octant 0}: y = x - 0, w = 0, and every correction is
/// +0 (the zero signs come out alike too).
inline constexpr double kNoReductionLimit = 0.78;

// Reduce, for a single call: on a map most cone angles, and latitudes below
// about 45 degrees, need no reduction, and skipping it takes its chain of
// dependent operations off the call's critical path.  The same bits as
// Reduce.
[[gnu::always_inline]] inline Reduced ReduceSingle(double x) {
  if (std::fabs(x) < kNoReductionLimit) return {x, 0.0, 0u};
  return Reduce(x);
}

/// pi/4 in two parts.  The binary64 nearest to pi/4 ends in three zero
/// bits, so k * kQuarterPiHi is exact for k <= 4; the second part is rounded
/// to 53 bits, and what the two leave out is 7.5e-34.  pi/2 is twice each.
inline constexpr double kQuarterPiHi = 0x1.921fb54442d18p-1;
inline constexpr double kQuarterPiLo = 0x1.1a62633145c07p-55;
inline constexpr double kHalfPiHi = 2.0 * kQuarterPiHi;
inline constexpr double kHalfPiLo = 2.0 * kQuarterPiLo;

/// Veltkamp's splitter, 2^27 + 1: a binary64 a is hi + lo exactly with hi
/// = (t - (t - a)), t = a * kSplitter, and each part of 26 bits or fewer, so
/// that products of parts are exact.
inline constexpr double kSplitter = 0x1p27 + 1.0;

struct TwoParts {
  double hi;
  double lo;  ///< the exact rest: the value is hi + lo
};

// a * b = hi + lo exactly (Dekker, 1971), for products far from overflow
// and underflow.
[[gnu::always_inline]] inline TwoParts ExactProduct(double a, double b) {
  const double ta = a * kSplitter;
  const double a_hi = ta - (ta - a);
  const double a_lo = a - a_hi;
  const double tb = b * kSplitter;
  const double b_hi = tb - (tb - b);
  const double b_lo = b - b_hi;
  const double p = a * b;
  return {p, (((a_hi * b_hi - p) + a_hi * b_lo) + a_lo * b_hi) + a_lo * b_lo};
}

// a + b = hi + lo exactly (Knuth's two-sum: no condition on the operands).
[[gnu::always_inline]] inline TwoParts ExactSum(double a, double b) {
  const double s = a + b;
  const double bv = s - a;
  return {s, (a - (s - bv)) + (b - bv)};
}

/// The bits of 2/pi after the binary point, 32 to a word, most significant
/// first, behind two words of zeros (the bits "before" the point, so that a
/// window may start there).  1216 bits: the reduction of the largest
/// binary64 reads up to bit 1194.  Printed by
/// tools/elementary_coefficients.py.
inline constexpr std::uint32_t kTwoOverPiBits[] = {
    0x00000000, 0x00000000, 0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
    0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c,
    0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484, 0xe99c7026, 0xb45f7e41, 0x3991d639,
    0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f, 0xef2f118b, 0x5a0a6d1f,
    0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b, 0x3d0739f7,
    0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab};

/// A 32-bit unsigned integer as a binary64, exactly, by its bits (2^52 + u
/// has u in its low significand bits): no integer conversion, which on
/// 32-bit x86 would pass through the x87 unit.
[[gnu::always_inline]] inline double FromWord(std::uint32_t u) {
  return std::bit_cast<double>(0x4330000000000000u | std::uint64_t{u}) - 0x1p52;
}

// Payne-Hanek reduction, for |x| > kFastAngleLimit: x = k pi/2 + r, the
// same form as Reduce's.  |x| = M 2^E with the integer M < 2^53.  The bits
// of 2/pi of weight 2^-i with i <= E - 2 make multiples of 4 in x 2/pi and
// do not matter; those from i = E - 1 on, 224 of them as an integer W,
// give x 2/pi = M W 2^-222 (mod 4) to within M 2^-222 < 2^-169.  The low
// 224 bits of M W (seven 32-bit limbs, products of 32-bit halves) hold
// k mod 4 in their top two bits and the fraction in the other 222, taken
// to [-1/2, 1/2) (the quadrant rounded to nearest) and converted to a
// binary64 pair that is exact to a relative 2^-104.  No binary64 comes
// closer to a multiple of pi/2 than 2^-61 (the closest is
// 6381956970095103 * 2^797), so the fraction keeps 100 bits beyond the
// ones it cancels.  r = fraction times pi/2 in two parts.  Infinities and
// NaN give NaN.  Out of line, with its result in memory: a binary64
// returned from a call travels in an x87 register on 32-bit x86.
[[gnu::noinline]] inline void ReduceHuge(double x, Reduced& out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ffu);
  if (biased == 0x7ff) {
    out = {x - x, 0.0, 0u};
    return;
  }
  const std::uint64_t significand = (bits & 0xfffffffffffffu) | (std::uint64_t{1} << 52);
  const std::uint32_t m[2] = {static_cast<std::uint32_t>(significand),
                              static_cast<std::uint32_t>(significand >> 32)};
  // The window starts at bit E - 1 after the point, bit E + 62 of the
  // table with its 64 leading zeros; E = biased - 1075 >= -44 here.
  const int start = biased - 1075 + 62;
  const int word = start >> 5;
  const int shift = start & 31;
  std::uint32_t w[7];  // W, least significant limb first
  for (int i = 0; i < 7; ++i) {
    const std::uint64_t pair =
        (std::uint64_t{kTwoOverPiBits[word + i]} << 32) | kTwoOverPiBits[word + i + 1];
    w[6 - i] = static_cast<std::uint32_t>(pair >> (32 - shift));
  }
  std::uint32_t p[7] = {};  // M W mod 2^224
  for (int a = 0; a < 2; ++a) {
    std::uint64_t carry = 0;
    for (int b = 0; a + b < 7; ++b) {
      const std::uint64_t t = std::uint64_t{m[a]} * w[b] + p[a + b] + carry;
      p[a + b] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
  }
  std::uint32_t quadrant = p[6] >> 30;
  p[6] &= 0x3fffffffu;
  const bool negative = (p[6] >> 29) != 0;  // fraction >= 1/2: 2^222 minus it
  if (negative) {
    ++quadrant;
    std::uint64_t borrow = 1;
    for (std::uint32_t& limb : p) {
      const std::uint64_t t = std::uint64_t{static_cast<std::uint32_t>(~limb)} + borrow;
      limb = static_cast<std::uint32_t>(t);
      borrow = t >> 32;
    }
    p[6] &= 0x3fffffffu;
  }
  // The fraction's limbs, most significant first, each times its power of
  // two (exact), summed with every rounding error kept.
  double hi = 0.0, lo = 0.0;
  double scale = 0x1p-30;
  for (int i = 6; i >= 0; --i, scale *= 0x1p-32) {
    const TwoParts s = ExactSum(hi, FromWord(p[i]) * scale);
    hi = s.hi;
    lo += s.lo;
  }
  const TwoParts f = ExactSum(hi, lo);
  const TwoParts r = ExactProduct(f.hi, kHalfPiHi);
  const double r_lo = r.lo + (f.hi * kHalfPiLo + f.lo * kHalfPiHi);
  const TwoParts reduced = ExactSum(r.hi, r_lo);
  // x = sign (k pi/2 + r), so x's own k is -k and its r is -r for x < 0.
  const bool flip = negative != (x < 0.0);
  const std::uint32_t k = x < 0.0 ? 0u - quadrant : quadrant;
  out = {flip ? -reduced.hi : reduced.hi, flip ? -reduced.lo : reduced.lo, k & 3u};
}

// sin(hi + lo) = hi + (hi^3 P(hi^2) + lo (1 - hi^2/2)).
template <class T>
[[gnu::always_inline]] inline T SinKernel(T hi, T lo) {
  const T z = hi * hi;
  return hi + ((z * hi) * Polynomial(kSinP, z) + lo * (1.0 - 0.5 * z));
}

// cos(hi + lo) = 1 - hi^2/2 + hi^4 Q(hi^2) - hi lo.  1 - hi^2/2 is formed
// with its rounding error recovered (exact: 1 - w by Sterbenz's lemma), so
// near pi/4, where hi^2/2 is a third of the result, only the rounding of
// hi^2 itself remains, a quarter of an ulp of the result at most.
template <class T>
[[gnu::always_inline]] inline T CosKernel(T hi, T lo) {
  const T z = hi * hi;
  const T hz = 0.5 * z;
  const T w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + ((z * z) * Polynomial(kCosQ, z) - hi * lo));
}

// The quadrant's choice between the two series and its sign, as bit
// operations so that no branch depends on the data.
template <class T>
[[gnu::always_inline]] inline T Select(BitsOf<T> use_second, BitsOf<T> negate, T first, T second) {
  using B = BitsOf<T>;
  const B mask = 0u - use_second;  // all ones or all zeros
  const B bits = (std::bit_cast<B>(first) & ~mask) | (std::bit_cast<B>(second) & mask);
  return std::bit_cast<T>(bits ^ (negate << 63));
}

/// The polynomial paths alone, for callers that test the range themselves
/// (a batch loop that the compiler turns into vector code checks a whole
/// block at once).  Valid for |x| <= kFastAngleLimit and for x in
/// [kFastLogLow, kFastLogHigh]; outside, the results are meaningless.
inline bool InFastAngleRange(double x) { return std::fabs(x) <= kFastAngleLimit; }
inline bool InFastLogRange(double x) { return x >= kFastLogLow && x <= kFastLogHigh; }

/// The sign bit of each lane of x that is zero, and no other bit.  GCC
/// splits a comparison of vectors wider than the machine's registers into
/// one comparison a lane, whose 64-bit results pass through general
/// registers.  On 32-bit x86 each takes two of them and returns to the SSE
/// unit as two 4-byte stores read back by one 8-byte load, which the
/// processor cannot forward: the load waits until the stores have retired,
/// on the cone's chain of dependent operations.  There the two SSE halves
/// of a Vec4 are compared as such.
template <class T>
[[gnu::always_inline]] inline BitsOf<T> ZeroSigns(T x) {
  using B = BitsOf<T>;
  constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
#if defined(__i386__) && !defined(__AVX__)
  if constexpr (std::is_same_v<T, Vec4>) {
    using Half = double __attribute__((vector_size(16)));
    using HalfBits = std::uint64_t __attribute__((vector_size(16)));
    const auto signs = [](Half h) __attribute__((always_inline)) {
      return std::bit_cast<HalfBits>(h == 0.0) & std::bit_cast<HalfBits>(h) & kSignBit;
    };
    return __builtin_shufflevector(signs(__builtin_shufflevector(x, x, 0, 1)),
                                   signs(__builtin_shufflevector(x, x, 2, 3)), 0, 1, 2, 3);
  } else {
    return MaskOf(x == 0.0) & std::bit_cast<B>(x) & kSignBit;
  }
#else
  return MaskOf(x == 0.0) & std::bit_cast<B>(x) & kSignBit;
#endif
}

template <class T>
[[gnu::always_inline]] inline SinCosOf<T> FastSinCos(T x, const ReducedOf<T>& r) {
  using B = BitsOf<T>;
  const T s = SinKernel(r.hi, r.lo);
  const T c = CosKernel(r.hi, r.lo);
  // Octant 0: (s, c); 1: (c, -s); 2: (-s, -c); 3: (-c, s).
  const B odd = r.octant & 1u;
  const B sin_negative = r.octant >> 1;
  const B cos_negative = (r.octant ^ (r.octant >> 1)) & 1u;
  // The reduction's sums turn -0 into +0: the sign of a zero x is put back
  // with bit operations (a branch would keep the loop from vector code).
  const B zero_sign = ZeroSigns(x);
  const T sine = std::bit_cast<T>(std::bit_cast<B>(Select(odd, sin_negative, s, c)) | zero_sign);
  return {sine, Select(odd, cos_negative, c, s)};
}

template <class T>
[[gnu::always_inline]] inline SinCosOf<T> FastSinCos(T x) {
  return FastSinCos(x, Reduce(x));
}

#if defined(__i386__)
/// FastSinCos(x, r) for one angle on 32-bit x86, with its bits: the
/// quadrant's selection and signs as bit operations in the low lanes of SSE
/// registers.  The generic form's 64-bit integers take two general
/// registers each there, and the bits selected in them would return to the
/// SSE unit through memory in two halves, which the processor cannot
/// forward to the 8-byte load (see ZeroSigns): a stall at the end of a
/// forward call's chain, where the cone angle's sine and cosine are taken.
[[gnu::always_inline]] inline SineCosine FastSinCosSse(double x, const Reduced& r) {
  const __m128d s = _mm_set_sd(SinKernel(r.hi, r.lo));
  const __m128d c = _mm_set_sd(CosKernel(r.hi, r.lo));
  // The octant's two bits, moved as one 32-bit value (movd, no memory).
  const __m128i octant = _mm_cvtsi32_si128(static_cast<int>(r.octant & 3u));
  const __m128i odd = _mm_and_si128(octant, _mm_cvtsi32_si128(1));
  const __m128d use_cos = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), odd));
  // Octant 0: (s, c); 1: (c, -s); 2: (-s, -c); 3: (-c, s).  Shifted to the
  // sign bit, bit 1 of the octant is the sine's sign, bit 0 xor bit 1 the
  // cosine's.
  const __m128i high_bit = _mm_srli_epi64(octant, 1);
  const __m128d sin_negative = _mm_castsi128_pd(_mm_slli_epi64(high_bit, 63));
  const __m128d cos_negative =
      _mm_castsi128_pd(_mm_slli_epi64(_mm_xor_si128(octant, high_bit), 63));
  const __m128d sine = _mm_or_pd(_mm_andnot_pd(use_cos, s), _mm_and_pd(use_cos, c));
  const __m128d cosine = _mm_or_pd(_mm_andnot_pd(use_cos, c), _mm_and_pd(use_cos, s));
  // The sign of a zero x, as FastSinCos puts it back.
  const __m128d xv = _mm_set_sd(x);
  const __m128d zero_sign =
      _mm_and_pd(_mm_cmpeq_sd(xv, _mm_setzero_pd()), _mm_and_pd(xv, _mm_set_sd(-0.0)));
  return {_mm_cvtsd_f64(_mm_or_pd(_mm_xor_pd(sine, sin_negative), zero_sign)),
          _mm_cvtsd_f64(_mm_xor_pd(cosine, cos_negative))};
}
#endif

template <class T>
[[gnu::always_inline]] inline T FastLog(T x) {
  const T f = x - 1.0;  // exact
  const T s = f / (2.0 + f);
  const T z = s * s;
  // f - f^2/2 with its rounding error recovered: only the last addition
  // rounds anything larger than the series' correction and f^2/2's own
  // rounding, which is f/4 of an ulp at most.
  const T hfsq = 0.5 * (f * f);
  const T t = f - hfsq;
  const T t_err = (f - t) - hfsq;  // exact: |f| >= f^2/2
  // s (f^2/2 + z R) as s f^2/2 + s^3 R: the two products start as soon as
  // s is known, and only one multiplication waits for the polynomial.
  return t + ((t_err + s * hfsq) + (s * z) * Polynomial(kLogR, z));
}

/// kLogWideR: 2 atanh(s) = 2 s + s z R(z), z = s^2, |s| <= (sqrt 2 - 1) /
/// (sqrt 2 + 1) = 0.1716, the reduced range of the logarithm's slower path
/// (1 + f in (1/sqrt 2, sqrt 2]); fit error 2^-64.8.
inline constexpr double kLogWideR[] = {
    0x1.5555555555555p-1, 0x1.9999999999a38p-2, 0x1.2492492476cccp-2, 0x1.c71c720159177p-3,
    0x1.745cf9048dd95p-3, 0x1.3b1c355a8f7a5p-3, 0x1.0fbe95d715fc7p-3, 0x1.0c039c4998d61p-3};

/// ln 2 in two parts: the first has 42 significant bits, so k * kLn2Hi is
/// exact for |k| < 2^11 (every binary exponent, subnormals' included); what
/// the two leave out is 1.9e-31.
inline constexpr double kLn2Hi = 0x1.62e42fefa3800p-1;
inline constexpr double kLn2Lo = 0x1.ef35793c76730p-45;

/// sqrt 2 rounded: the top of the slower path's reduced range.
inline constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

/// x = 2^k (1 + f) with 1 + f in (1/sqrt 2, sqrt 2] and f exact (by
/// Sterbenz's lemma, as 1 + f is in [1/2, 2]).
struct ExponentSplit {
  double f;
  int k;
};

/// For finite x > 0: subnormals are first scaled by 2^54, exactly.
[[gnu::always_inline]] inline ExponentSplit SplitExponent(double x) {
  int k = 0;
  if (x < 0x1p-1022) {
    x *= 0x1p54;
    k = -54;
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  k += static_cast<int>(bits >> 52) - 1023;
  double m = std::bit_cast<double>((bits & 0xfffffffffffffu) | 0x3ff0000000000000u);
  if (m > kSqrt2) {
    m *= 0.5;
    ++k;
  }
  return {m - 1.0, k};
}

// k ln 2 + log(1 + f) + c, for f in [1/sqrt 2 - 1, sqrt 2 - 1] and a
// correction c far below an ulp of the result.  As FastLog, but with every
// term that is not small beside the result exact in two parts: f^2 / 2,
// s = f / (2 + f) and s f^2/2 (up to a twentieth of the result here, where
// |f| reaches 0.41), and the sums k ln 2 + (f - f^2/2) and that plus
// s f^2/2.  What rounds before the last addition is the polynomial term,
// about a hundredth of the result, and the parts' small rests.
[[gnu::always_inline]] inline double WideLog(double f, int k, double c) {
  const TwoParts square = ExactProduct(f, f);
  const double hfsq = 0.5 * square.hi;
  const double hfsq_lo = 0.5 * square.lo;
  const TwoParts d = ExactSum(2.0, f);
  const double s = f / d.hi;
  const TwoParts sd = ExactProduct(s, d.hi);
  const double s_lo = (((f - sd.hi) - sd.lo) - s * d.lo) / d.hi;
  const double z = s * s;
  const double t = f - hfsq;
  const double t_err = ((f - t) - hfsq) - hfsq_lo;  // (f - t) - hfsq is exact: |f| >= f^2/2
  const double kd = static_cast<double>(k);
  const TwoParts head = ExactSum(kd * kLn2Hi, t);
  const TwoParts shf = ExactProduct(s, hfsq);
  const TwoParts top = ExactSum(head.hi, shf.hi);
  const double rests = ((head.lo + t_err) + (kd * kLn2Lo + c)) + (shf.lo + (s * hfsq_lo + s_lo * hfsq));
  return top.hi + ((top.lo + rests) + (s * z) * Polynomial(kLogWideR, z));
}

// The logarithm outside the fast range: zeros, negative numbers,
// infinities and NaN arithmetically (so that the invalid and divide-by-zero
// flags are raised as IEEE 754 says), the rest by WideLog.  Out of line,
// with its result in memory (see ReduceHuge).
[[gnu::noinline]] inline void LogOutside(double x, double& out) {
  if (!(x > 0.0)) {
    out = x == 0.0 ? -1.0 / std::fabs(x) : (x - x) / (x - x);  // -inf; NaN
  } else if (x == std::numeric_limits<double>::infinity()) {
    out = x;
  } else {
    const ExponentSplit split = SplitExponent(x);
    out = WideLog(split.f, split.k, 0.0);
  }
}

/// Below this magnitude log(1 + a) rounds to a: a - a^2/2 is within
/// 2^-61 of a relative.
inline constexpr double kLog1pIdentityLimit = 0x1p-60;

// log(1 + a) for a not within kLog1pIdentityLimit of 0 and 1 + a not in
// (1/sqrt 2, sqrt 2]: 1 + a = u + e exactly, and log(u + e) = log u + e/u
// to far below an ulp.  Out of line, with its result in memory.
[[gnu::noinline]] inline void Log1pOutside(double a, double& out) {
  if (!(a > -1.0)) {
    out = a == -1.0 ? -1.0 / (a + 1.0) : (a - a) / (a - a);  // -inf; NaN
  } else if (a == std::numeric_limits<double>::infinity()) {
    out = a;
  } else {
    const TwoParts u = ExactSum(1.0, a);
    const ExponentSplit split = SplitExponent(u.hi);
    out = WideLog(split.f, split.k, u.lo / u.hi);
  }
}

}  // namespace elementary

/// Fmin, Fmax: the smaller and the larger of a and b, and the other one
/// where one is NaN, as std::fmin and std::fmax, by a comparison and a
/// selection in SSE registers.  (The C runtime's are calls that on 32-bit
/// x86 return through the x87 unit, which is the host's.)
///   special  NaN only when both are; of two zeros either may come back
[[gnu::always_inline]] inline double Fmin(double a, double b) { return a < b || b != b ? a : b; }
[[gnu::always_inline]] inline double Fmax(double a, double b) { return a > b || b != b ? a : b; }

/// SinCos: the sine and cosine of x.
///   units    radians
///   range    any binary64; |x| <= 256 takes the inline polynomial path,
///            larger magnitudes the exact reduction (ReduceHuge) and the
///            same polynomials
///   special  sin(+-0) = +-0 and cos(+-0) = 1 in every rounding mode; NaN
///            and infinities give NaN
///   accuracy within 0.84 ulp on the polynomial path (measured; the last
///            rounding gives 0.5, the kernels' other roundings up to 0.336,
///            at |r| next to pi/4); beyond, the same kernels on an exact
///            reduction: within 0.80 ulp measured against __float128 on
///            1.5e8 arguments over every binary exponent from 2^8 to 2^1023
///            (largest 0.798), and correctly rounded at
///            6381956970095103 * 2^797, the binary64 closest to a multiple
///            of pi/2
[[gnu::always_inline]] inline SineCosine SinCos(double x) {
  using namespace elementary;
  if (x == 0.0) return {x, 1.0};
  Reduced r;
  if (InFastAngleRange(x)) [[likely]] {
    r = ReduceSingle(x);
  } else {
    ReduceHuge(x, r);
  }
  return FastSinCos(x, r);
}

/// Sin: the sine of x, with the bits of SinCos(x).sin.
///   units, range, special and accuracy as for SinCos
/// Alone, the sine evaluates only the polynomial its quadrant needs: a
/// branch costs less than the other polynomial in a single call.
[[gnu::always_inline]] inline double Sin(double x) {
  using namespace elementary;
  if (x == 0.0) return x;
  Reduced r;
  if (InFastAngleRange(x)) [[likely]] {
    r = ReduceSingle(x);
  } else {
    ReduceHuge(x, r);
  }
  const double v = (r.octant & 1u) != 0 ? CosKernel(r.hi, r.lo) : SinKernel(r.hi, r.lo);
  return (r.octant & 2u) != 0 ? -v : v;
}

/// Log: the natural logarithm of x.
///   range    any binary64; x in [0.84, 1.19] takes the inline polynomial
///            path, anything else the slower one (LogOutside)
///   special  Log(1) = +0 in every rounding mode; Log(+-0) = -inf,
///            Log(+inf) = +inf; negative x and NaN give NaN
///   accuracy within 0.59 ulp on the polynomial path (measured; the last
///            rounding gives 0.5, the rest up to 0.088); elsewhere within
///            0.58 ulp, measured against __float128 on 1.5e8 arguments
///            over every binade, subnormals included, and dense on
///            (1/sqrt 2, sqrt 2) (largest 0.576)
[[gnu::always_inline]] inline double Log(double x) {
  if (!elementary::InFastLogRange(x)) [[unlikely]] {
    double out;
    elementary::LogOutside(x, out);
    return out;
  }
  // x - 1 is -0 at x = 1 when rounding downward; log 1 is +0 all the same.
  const double r = elementary::FastLog(x);
  return x == 1.0 ? 0.0 : r;
}

/// Log1p: the natural logarithm of 1 + a, accurate where a is small.
///   range    any binary64
///   special  Log1p(+-0) = +-0 (and a itself for |a| < 2^-60);
///            Log1p(-1) = -inf, Log1p(+inf) = +inf; a < -1 and NaN give
///            NaN
///   accuracy within 0.55 ulp, measured against __float128 on 1.5e8
///            arguments from next to -1 through tiny |a| to 2^1023 (largest
///            0.549)
[[gnu::always_inline]] inline double Log1p(double a) {
  using namespace elementary;
  if (std::fabs(a) < kLog1pIdentityLimit) return a;
  if (a > kSqrt2 * 0.5 - 1.0 && a <= kSqrt2 - 1.0) return WideLog(a, 0, 0.0);
  double out;
  Log1pOutside(a, out);
  return out;
}

namespace elementary {

/// The two ways the projection calls these functions, as policies of its
/// kernels.  Checked tests every argument and takes what is out of range to
/// the slower paths: the single-point paths and the cone use it.  InRange takes the
/// polynomial path unconditionally, with no branch and no call, so that a
/// batch loop becomes vector code; the batch checks its block's angles
/// itself and redoes any point outside the ranges with Checked.  On every
/// argument in range the two give the same bits.  kTestsRanges says which
/// of the two a kernel runs on: the authalic q (authalic.h) also tests its
/// eccentricity only under Checked, and the batch takes InRange only for a
/// cone whose eccentricity is in [kSeriesEccentricity, kFastLogEccentricity].
struct Checked {
  static constexpr bool kTestsRanges = true;
  [[gnu::always_inline]] static double Sin(double x) { return albers::Sin(x); }
  [[gnu::always_inline]] static SineCosine SinCos(double x) {
#if defined(__i386__)
    if (x == 0.0) return {x, 1.0};  // as albers::SinCos, in every rounding mode
    // ReduceSingle's two cases, each with a copy of the kernels: merged,
    // the first one's zero r_lo was written to the stack as two 4-byte
    // halves and read back as one 8-byte value (see ZeroSigns).
    if (std::fabs(x) < kNoReductionLimit) return FastSinCosSse(x, {x, 0.0, 0u});
    if (InFastAngleRange(x)) return FastSinCosSse(x, Reduce(x));
#endif
    return albers::SinCos(x);
  }
  [[gnu::always_inline]] static double Log(double x) { return albers::Log(x); }
};
struct InRange {
  static constexpr bool kTestsRanges = false;
  [[gnu::always_inline]] static double Sin(double x) { return FastSinCos(x).sin; }
  [[gnu::always_inline]] static SineCosine SinCos(double x) { return FastSinCos(x); }
  [[gnu::always_inline]] static double Log(double x) { return FastLog(x); }
};

}  // namespace elementary

}  // namespace albers

#pragma GCC diagnostic pop
