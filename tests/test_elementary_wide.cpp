// The library's own elementary functions beyond the ranges a map meets,
// against __float128 references (GCC's libquadmath: 113-bit significands,
// and for the sine and cosine its own exact reduction of huge arguments):
// angles up to the largest binary64, logarithms over every binade with the
// subnormal ones, log(1 + a) over its domain, the arctangent of subnormal
// and tiny quotients and of pairs beyond the fast range, the arcsine of
// subnormal numbers.  Each function must stay within the bound its block
// states; the reproducers are named cases with their values from mpmath.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "exports/alb.h"
#include "projection/math/arcs.h"
#include "projection/math/elementary.h"

namespace albers {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTrueMin = std::numeric_limits<double>::denorm_min();

// Error of `got` in ulps of the binary64 nearest to `exact`; below 2^-1022
// the ulp is the subnormals' spacing.
double UlpError(double got, __float128 exact) {
  const double nearest = static_cast<double>(exact);
  if (nearest == 0.0) return got == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  const double magnitude = std::fabs(nearest);
  const double ulp = magnitude < 0x1p-1022 ? kTrueMin : std::nextafter(magnitude, INFINITY) - magnitude;
  return static_cast<double>(fabsq(static_cast<__float128>(got) - exact) / ulp);
}

struct Worst {
  double error = 0.0;
  double y = 0.0, x = 0.0;
  void Add(double e, double at_x, double at_y = 0.0) {
    if (e > error) error = e, x = at_x, y = at_y;
  }
};

// A random binary64 with the binary exponent e (subnormal below -1022).
double WithExponent(std::mt19937_64& gen, int e) {
  const double significand = 1.0 + static_cast<double>(gen() >> 12) * 0x1p-52;
  return std::ldexp(significand, e);
}

// The bounds the function blocks state for the slower paths.
constexpr double kSinCosBoundUlp = 0.80;
constexpr double kLogBoundUlp = 0.58;
constexpr double kLog1pBoundUlp = 0.55;
constexpr double kAtan2BoundUlp = 0.69;
constexpr double kAsinBoundUlp = 0.67;

// Every binary exponent from the fast range's end (256 = 2^8) to the
// largest, both signs, and the arguments that come closest to a multiple
// of pi/2, where r is a cancellation of 61 bits and only an exact
// reduction keeps the result accurate.
TEST(ElementaryBeyondTheMap, HugeAnglesAreReducedExactly) {
  std::mt19937_64 gen(20270102);
  Worst sin_worst, cos_worst;
  const auto check = [&](double x) {
    const SineCosine sc = SinCos(x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(Sin(x)), std::bit_cast<std::uint64_t>(sc.sin)) << x;
    sin_worst.Add(UlpError(sc.sin, sinq(x)), x);
    cos_worst.Add(UlpError(sc.cos, cosq(x)), x);
  };
  for (int e = 8; e <= 1023; ++e) {
    for (int i = 0; i < 600; ++i) check((i & 1 ? -1.0 : 1.0) * WithExponent(gen, e));
  }
  // The closest approach of a binary64 to a multiple of pi/2
  // (6381956970095103 * 2^797: r = 4.7e-19), the extremes, the first
  // arguments past the switch to the exact reduction, and integers and
  // powers of ten that longitudes and latitudes in degrees become.
  for (const double x : {0x1.6ac5b262ca1ffp+849, kMax, -kMax, 0x1p1023, 256.00000000000006,
                         -256.00000000000006, 1e22, 1e300, 5.2e4, 1.7453292520e298}) {
    check(x);
  }
  EXPECT_LT(sin_worst.error, kSinCosBoundUlp) << "at x = " << sin_worst.x;
  EXPECT_LT(cos_worst.error, kSinCosBoundUlp) << "at x = " << cos_worst.x;
  std::printf("huge: sin %.3f ulp at %a, cos %.3f ulp at %a\n", sin_worst.error, sin_worst.x,
              cos_worst.error, cos_worst.x);
}

// The reduction against values from mpmath (at 4000 bits, then rounded to
// binary64), where a platform's reduction with a 66-bit pi fails outright:
// here each result is the correctly rounded one.
TEST(ElementaryBeyondTheMap, HugeAngleReproducers) {
  struct Case {
    double x, sin, cos;
  };
  for (const Case c : {
           Case{1e300, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},
           Case{0x1.6ac5b262ca1ffp+849, 0x1p+0, -0x1.14ae72e6ba22fp-61},
           Case{1e22, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
       }) {
    const SineCosine sc = SinCos(c.x);
    EXPECT_EQ(sc.sin, c.sin) << c.x;
    EXPECT_EQ(sc.cos, c.cos) << c.x;
  }
}

// Every binade, the subnormal ones included, and the places the slower path
// divides its range: the fast range's ends, 2^k sqrt 2 (where the exponent
// is rounded up), exact powers of two, the extremes.
TEST(ElementaryBeyondTheMap, LogarithmOverEveryBinade) {
  std::mt19937_64 gen(20270103);
  Worst worst;
  const auto check = [&](double x) { worst.Add(UlpError(Log(x), logq(x)), x); };
  for (int e = -1074; e <= 1023; ++e) {
    for (int i = 0; i < 300; ++i) check(WithExponent(gen, e));
    const double split = std::ldexp(elementary::kSqrt2, e);
    check(split);
    check(std::nextafter(split, 0.0));
    check(std::nextafter(split, INFINITY));
    check(std::ldexp(1.0, e));
  }
  std::uniform_real_distribution<double> reduced(0.70710678118654752, 1.4142135623730951);
  for (int i = 0; i < 200000; ++i) check(reduced(gen));  // k = 0 and k = -1 of the slower path
  for (double x : {elementary::kFastLogLow, elementary::kFastLogHigh}) {
    for (int u = 0; u < 64; ++u) check(x = std::nextafter(x, x < 1.0 ? 0.0 : INFINITY));
  }
  for (const double x : {kTrueMin, 0x1p-1022, kMax, 2.0, 0.5}) check(x);
  EXPECT_LT(worst.error, kLogBoundUlp) << "at x = " << worst.x;
  std::printf("log beyond the fast range %.3f ulp at %a\n", worst.error, worst.x);
}

// log(1 + a) from next to -1 to the largest binary64: tiny a (where the
// result is a), a on both sides of the switches at 1/sqrt 2 - 1 and
// sqrt 2 - 1, and large a (where 1 + a rounds and its error is carried).
TEST(ElementaryBeyondTheMap, Log1pOverItsDomain) {
  std::mt19937_64 gen(20270104);
  Worst worst;
  const auto check = [&](double a) { worst.Add(UlpError(Log1p(a), log1pq(a)), a); };
  for (int e = -1074; e <= 1023; ++e) {
    for (int i = 0; i < 100; ++i) {
      const double a = WithExponent(gen, e);
      check(a);
      if (a < 1.0) check(-a);
    }
  }
  std::uniform_real_distribution<double> near(-0.4, 0.6);
  for (int i = 0; i < 200000; ++i) check(near(gen));
  for (int e = -53; e <= -1; ++e) check(-1.0 + WithExponent(gen, e));  // next to -1
  for (double a : {elementary::kSqrt2 * 0.5 - 1.0, elementary::kSqrt2 - 1.0,
                   elementary::kLog1pIdentityLimit, -elementary::kLog1pIdentityLimit}) {
    double below = a, above = a;
    for (int u = 0; u < 32; ++u) {
      check(below = std::nextafter(below, -INFINITY));
      check(above = std::nextafter(above, INFINITY));
    }
  }
  EXPECT_LT(worst.error, kLog1pBoundUlp) << "at a = " << worst.x;
  std::printf("log1p %.3f ulp at %a\n", worst.error, worst.x);
}

// The arctangent where the quotient is tiny or subnormal and its exact
// product would underflow, where the result is near the underflow
// threshold, and on pairs beyond the fast range on either side (both huge,
// both tiny, subnormal, one of each), in all four quadrants.
TEST(ElementaryBeyondTheMap, ArctangentOfTinyQuotientsAndExtremePairs) {
  // Regression: 2.6e8 ulps off, a subnormal y inside the fast range.  The
  // value is mpmath's atan2 at 300 bits, rounded.
  EXPECT_EQ(Atan2(-1.387294436755453e-316, 1.4165084779667114e-17), -0x1.a3c391350d462p-994);
  std::mt19937_64 gen(20270105);
  std::uniform_int_distribution<int> any_exponent(-1074, 1023);
  std::uniform_int_distribution<int> offset(-80, 80);
  Worst worst;
  const auto check = [&](double y, double x) {
    for (const double sy : {1.0, -1.0}) {
      for (const double sx : {1.0, -1.0}) {
        worst.Add(UlpError(Atan2(sy * y, sx * x), atan2q(sy * y, sx * x)), sx * x, sy * y);
      }
    }
  };
  for (int i = 0; i < 200000; ++i) {
    // Any two exponents; two near each other; a result near 2^-1022.
    check(WithExponent(gen, any_exponent(gen)), WithExponent(gen, any_exponent(gen)));
    const int e = any_exponent(gen);
    check(WithExponent(gen, e), WithExponent(gen, std::clamp(e + offset(gen), -1074, 1023)));
    const int ex = std::uniform_int_distribution<int>(-500, 1023)(gen);
    check(WithExponent(gen, std::max(-1074, ex - 1022 + offset(gen) / 8)), WithExponent(gen, ex));
  }
  for (const double v : {kTrueMin, 0x1p-1022, kMax, 0x1p500, 0x1p-500}) {
    for (const double w : {kTrueMin, 0x1p-1022, kMax, 0x1p500, 0x1p-500, 1.0}) check(v, w);
  }
  EXPECT_LT(worst.error, kAtan2BoundUlp) << "at y = " << worst.y << ", x = " << worst.x;
  std::printf("atan2 on extreme pairs %.3f ulp at (%a, %a)\n", worst.error, worst.y, worst.x);
}

TEST(ElementaryBeyondTheMap, ArcsineOfTinyAndSubnormalArguments) {
  std::mt19937_64 gen(20270106);
  Worst worst;
  for (int e = -1074; e <= -1; ++e) {
    for (int i = 0; i < 200; ++i) {
      const double x = (i & 1 ? -1.0 : 1.0) * WithExponent(gen, e);
      worst.Add(UlpError(Asin(x), asinq(x)), x);
    }
  }
  EXPECT_LT(worst.error, kAsinBoundUlp) << "at x = " << worst.x;
}

// ALB on Krassovsky 1940 against its formulas (Snyder eqs. 14-1 to 14-4,
// 14-12 to 14-15, 3-12) evaluated in __float128 on the binary64 radians the
// module converts its degrees to, (3.1415926536 d) / 180: with a latitude
// or a parallel of 1e300 degrees, whose sines only an exact reduction
// gives (the platforms' libraries disagreed here: X bits 415437e1ef360410
// on Linux and 41687673edbe656d from the Windows DLLs).  Within the
// forward bound of 3e-7 m.
TEST(ElementaryBeyondTheMap, ModuleAtAngleOf1e300Degrees) {
  const auto rad = [](double d) { return (3.1415926536 * d) / 180.0; };
  const __float128 a = 6378245.0, b = 6356863.0188;  // the table's binary64 axes
  const __float128 e2 = 1 - (b / a) * (b / a), e = sqrtq(e2);
  const auto q = [&](__float128 s) {
    return (1 - e2) * (s / (1 - e2 * s * s) - logq((1 - e * s) / (1 + e * s)) / (2 * e));
  };
  const auto m2 = [&](double phi) {
    const __float128 s = sinq(phi), c = cosq(phi);
    return c * c / (1 - e2 * s * s);
  };
  struct Case {
    double lat, lon, lat0, lon0, lat1, lat2, dlambda;  // dlambda: reduced by the test's turn
  };
  for (const Case c : {Case{1e300, -180, 0, 100, 52, 64, 1},
                       Case{55.7558, 37.6173, 0, 100, 1e300, 64, 0}}) {
    const __float128 n = (m2(rad(c.lat1)) - m2(rad(c.lat2))) /
                         (q(sinq(rad(c.lat2))) - q(sinq(rad(c.lat1))));
    const __float128 cc = m2(rad(c.lat1)) + n * q(sinq(rad(c.lat1)));
    const __float128 rho0 = a * sqrtq(cc - n * q(sinq(rad(c.lat0)))) / n;
    const __float128 rho = a * sqrtq(cc - n * q(sinq(rad(c.lat)))) / n;
    // The longitude difference with the module's one correction by its turn.
    const __float128 theta =
        n * ((static_cast<__float128>(rad(c.lon)) - rad(c.lon0)) + c.dlambda * 6.2831853072);
    const double x_exact = static_cast<double>(rho * sinq(theta));
    const double y_exact = static_cast<double>(rho0 - rho * cosq(theta));
    double x, y;
    ALB(c.lat, c.lon, &x, &y, c.lat0, c.lon0, c.lat1, c.lat2, 1);
    EXPECT_NEAR(x, x_exact, 3e-7) << c.lat << " " << c.lat1;
    EXPECT_NEAR(y, y_exact, 3e-7) << c.lat << " " << c.lat1;
  }
}

}  // namespace
}  // namespace albers
