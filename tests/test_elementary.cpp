// The library's own sine, cosine, logarithm, arcsine and two-argument
// arctangent against extended-precision
// references (the x87 long double functions of the C library, 11 more bits
// than binary64): every result on the fast ranges must be faithfully rounded
// (error below one ulp); the special values must be IEEE 754's in every
// rounding mode.  Beyond the fast ranges: test_elementary_wide.cpp.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "projection/math/arcs.h"
#include "projection/math/elementary.h"
#include "projection/ellipsoid.h"

namespace albers {
namespace {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "the references need extended precision");

// Error of `got` in ulps of the binary64 nearest to `exact`.
double UlpError(double got, long double exact) {
  const double nearest = static_cast<double>(exact);
  if (nearest == 0.0) return got == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  const long double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

struct WorstCase {
  double error = 0.0;
  double at = 0.0;
  void Add(double e, double x) {
    if (e > error) {
      error = e;
      at = x;
    }
  }
};

// Arguments of the fast path: uniform over the whole range, dense across
// [-pi/2, pi/2] where latitudes and cone angles live, packed around every
// multiple of pi/4 (at the odd ones |r| is largest and the choice of k may
// go either way; at the even ones r is smallest), and the doubles nearest to
// the multiples of pi/2.
std::vector<double> AngleSamples() {
  std::mt19937_64 gen(20261222);
  std::vector<double> xs;
  std::uniform_real_distribution<double> wide(-elementary::kFastAngleLimit,
                                              elementary::kFastAngleLimit);
  std::uniform_real_distribution<double> map(-1.6, 1.6);
  std::uniform_real_distribution<double> near(-1e-3, 1e-3);
  for (int i = 0; i < 400000; ++i) xs.push_back(wide(gen));
  for (int i = 0; i < 400000; ++i) xs.push_back(map(gen));
  for (int j = -325; j <= 325; ++j) {
    const long double multiple = j * 0.785398163397448309615660845819875721L;
    for (int i = 0; i < 200; ++i) xs.push_back(static_cast<double>(multiple) + near(gen));
    // The doubles nearest a multiple of pi/2, where r is a rounding error of
    // x and only r_lo keeps the sine or cosine accurate.
    if (j % 2 == 0) {
      double x = static_cast<double>(multiple);
      for (int u = 0; u < 8; ++u) x = std::nextafter(x, -INFINITY);
      for (int u = 0; u < 17; ++u, x = std::nextafter(x, INFINITY)) xs.push_back(x);
    }
  }
  // The largest errors a search of 6e9 arguments found: the sine kernel at
  // |r| just below pi/4 (cosines of x just past -pi/4 and pi/4), and a
  // large argument.  Regression: bounds of 0.78 once stated here were
  // exceeded at such points.
  for (const double x : {-0.78802388388509992, 0.78542791468767104, -0.7854263336154349,
                         0.78918594579373458, 143.72962457494867, 93.463294922361712}) {
    xs.push_back(x);
  }
  return xs;
}

// The bounds the library states; below one ulp, so faithful rounding.
constexpr double kSinCosBoundUlp = 0.84;
constexpr double kLogBoundUlp = 0.59;

TEST(ElementaryFunctions, SineAndCosineAreFaithfullyRounded) {
  WorstCase sin_worst, cos_worst;
  for (const double x : AngleSamples()) {
    const SineCosine sc = SinCos(x);
    sin_worst.Add(UlpError(sc.sin, sinl(x)), x);
    cos_worst.Add(UlpError(sc.cos, cosl(x)), x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(Sin(x)), std::bit_cast<std::uint64_t>(sc.sin)) << x;
  }
  EXPECT_LT(sin_worst.error, kSinCosBoundUlp) << "at x = " << sin_worst.at;
  EXPECT_LT(cos_worst.error, kSinCosBoundUlp) << "at x = " << cos_worst.at;
  RecordProperty("sin_max_ulp", std::to_string(sin_worst.error));
  RecordProperty("cos_max_ulp", std::to_string(cos_worst.error));
  std::printf("sin %.3f ulp at %.17g, cos %.3f ulp at %.17g\n", sin_worst.error, sin_worst.at,
              cos_worst.error, cos_worst.at);
}

TEST(ElementaryFunctions, LogarithmIsFaithfullyRounded) {
  std::mt19937_64 gen(20261223);
  std::uniform_real_distribution<double> range(elementary::kFastLogLow, elementary::kFastLogHigh);
  std::uniform_real_distribution<double> near_one(-1e-6, 1e-6);
  std::uniform_real_distribution<double> top(1.18, elementary::kFastLogHigh);
  WorstCase worst;
  for (int i = 0; i < 1000000; ++i) {
    // A quarter next to 1, a quarter at the top of the range, where the
    // largest errors lie (1.1893624494260882: 0.587 ulp), the rest uniform.
    const double x = i % 4 == 0 ? 1.0 + near_one(gen) : i % 4 == 1 ? top(gen) : range(gen);
    worst.Add(UlpError(Log(x), logl(x)), x);
  }
  EXPECT_LT(worst.error, kLogBoundUlp) << "at x = " << worst.at;
  std::printf("log %.3f ulp at %.17g\n", worst.error, worst.at);
}

// The arcsine's samples: uniform over [-1, 1]; packed at the switch of its
// reduction (|x| = 1/2, the doubles on either side of it included), where
// pi/2 - 2 asin(s) cancels most; at the ends, where s = sqrt((1 - |x|) / 2)
// is tiny and only the recovered rounding of the square root keeps the
// result accurate; and tiny arguments, where the result is x.
std::vector<double> AsinSamples() {
  std::mt19937_64 gen(20261224);
  std::uniform_real_distribution<double> whole(-1.0, 1.0);
  std::uniform_real_distribution<double> near(-1e-3, 1e-3);
  std::uniform_real_distribution<double> log_gap(-53.0, -1.0);
  std::vector<double> xs;
  for (int i = 0; i < 600000; ++i) xs.push_back(whole(gen));
  for (int i = 0; i < 100000; ++i) xs.push_back((i % 2 == 0 ? 0.5 : -0.5) + near(gen));
  for (int i = 0; i < 200000; ++i) {
    const double gap = std::exp2(log_gap(gen));  // 1 - |x| from 2^-53 to 1/2
    xs.push_back((i % 2 == 0 ? 1.0 : -1.0) * (1.0 - gap));
    xs.push_back((i % 2 == 0 ? 1.0 : -1.0) * gap * 1e-3);
  }
  for (const double end : {-1.0, -0.5, 0.5, 1.0}) {
    double x = end;
    for (int u = 0; u < 64; ++u) x = std::nextafter(x, -INFINITY);
    for (int u = 0; u < 129; ++u, x = std::nextafter(x, INFINITY)) {
      if (std::fabs(x) <= 1.0) xs.push_back(x);
    }
  }
  return xs;
}

TEST(ElementaryFunctions, ArcsineIsFaithfullyRounded) {
  WorstCase worst;
  for (const double x : AsinSamples()) worst.Add(UlpError(Asin(x), asinl(x)), x);
  EXPECT_LT(worst.error, 0.7) << "at x = " << worst.at;
  std::printf("asin %.3f ulp at %.17g\n", worst.error, worst.at);
}

// The arctangent's samples, in every quadrant (all four sign pairs): angles
// uniform over the circle at magnitudes from 1e-6 to 1e12 (metres of a
// plane far beyond any map), packed at the switches of the reduction (the
// diagonals |y| = |x| and the lines |y| = tan(pi/8) |x| and |x| = tan(pi/8)
// |y|), and near
// the axes, where the result is y / x or pi/2, pi less it.
TEST(ElementaryFunctions, TwoArgumentArctangentIsFaithfullyRounded) {
  std::mt19937_64 gen(20261225);
  std::uniform_real_distribution<double> angle(-3.2, 3.2);
  std::uniform_real_distribution<double> log_size(-6.0, 12.0);
  std::uniform_real_distribution<double> near(-1e-4, 1e-4);
  std::uniform_real_distribution<double> log_ratio(-40.0, 0.0);
  WorstCase worst;
  double worst_y = 0.0;
  const auto check = [&](double y, double x) {
    for (const double sy : {1.0, -1.0}) {
      for (const double sx : {1.0, -1.0}) {
        const double e = UlpError(Atan2(sy * y, sx * x),
                                  atan2l(static_cast<long double>(sy * y), sx * x));
        if (e > worst.error) worst_y = sy * y;
        worst.Add(e, sx * x);
      }
    }
  };
  for (int i = 0; i < 250000; ++i) {
    const double r = std::pow(10.0, log_size(gen));
    const double a = angle(gen);
    check(r * std::sin(a), r * std::cos(a));
    // |y| / |x| near 1, tan(pi/8) and its inverse, and tiny: each switch
    // from both sides.
    const double r2 = std::pow(10.0, log_size(gen));
    constexpr double kSwitch = elementary::kTanEighthPi;
    check(r2 * (1.0 + near(gen)), r2);
    check(r2 * (kSwitch + near(gen)), r2);
    check(r2, r2 * (kSwitch + near(gen)));
    check(r2 * std::exp2(log_ratio(gen)), r2);
    check(r2, r2 * std::exp2(log_ratio(gen)));
  }
  // The doubles at the switches themselves.
  for (const double ratio : {elementary::kTanEighthPi, 1.0}) {
    double t = ratio;
    for (int u = 0; u < 16; ++u) t = std::nextafter(t, 0.0);
    for (int u = 0; u < 33; ++u, t = std::nextafter(t, INFINITY)) {
      check(t * 3.0e6, 3.0e6);
      check(3.0e6, t * 3.0e6);
    }
  }
  EXPECT_LT(worst.error, 0.75) << "at y = " << worst_y << ", x = " << worst.at;
  std::printf("atan2 %.3f ulp at (%.17g, %.17g)\n", worst.error, worst_y, worst.at);
}

// The special values IEEE 754 defines exactly, in every rounding mode: the
// single-point forms of the C++ interface run these functions in the
// caller's floating-point environment.  Each argument passes through a
// volatile, so that nothing is evaluated at compile time in the default
// mode.  Expected values from the definitions (C's Annex F): signed zeros
// kept, log 1 = +0, log 0 = -inf, atan2 of zeros and infinities by the
// signs, NaN for the domain errors.
TEST(ElementaryFunctions, SpecialValuesInEveryRoundingMode) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  struct Unary {
    const char* name;
    double (*f)(double);
    double x, expected;  // NaN: any NaN
  };
  const Unary unary[] = {
      {"sin", [](double x) { return Sin(x); }, 0.0, 0.0},
      {"sin", [](double x) { return Sin(x); }, -0.0, -0.0},
      {"sin", [](double x) { return Sin(x); }, kInf, kNaN},
      {"sin", [](double x) { return Sin(x); }, kNaN, kNaN},
      {"sincos.sin", [](double x) { return SinCos(x).sin; }, 0.0, 0.0},
      {"sincos.sin", [](double x) { return SinCos(x).sin; }, -0.0, -0.0},
      {"sincos.cos", [](double x) { return SinCos(x).cos; }, 0.0, 1.0},
      {"sincos.cos", [](double x) { return SinCos(x).cos; }, -0.0, 1.0},
      {"sincos.cos", [](double x) { return SinCos(x).cos; }, -kInf, kNaN},
      {"log", [](double x) { return Log(x); }, 1.0, 0.0},
      {"log", [](double x) { return Log(x); }, 0.0, -kInf},
      {"log", [](double x) { return Log(x); }, -0.0, -kInf},
      {"log", [](double x) { return Log(x); }, kInf, kInf},
      {"log", [](double x) { return Log(x); }, -1.0, kNaN},
      {"log", [](double x) { return Log(x); }, -kInf, kNaN},
      {"log", [](double x) { return Log(x); }, kNaN, kNaN},
      {"log1p", [](double x) { return Log1p(x); }, 0.0, 0.0},
      {"log1p", [](double x) { return Log1p(x); }, -0.0, -0.0},
      {"log1p", [](double x) { return Log1p(x); }, -1.0, -kInf},
      {"log1p", [](double x) { return Log1p(x); }, kInf, kInf},
      {"log1p", [](double x) { return Log1p(x); }, -2.0, kNaN},
      {"log1p", [](double x) { return Log1p(x); }, kNaN, kNaN},
      {"asin", [](double x) { return Asin(x); }, 0.0, 0.0},
      {"asin", [](double x) { return Asin(x); }, -0.0, -0.0},
      {"asin", [](double x) { return Asin(x); }, 1.0000000000000002, kNaN},
      {"asin", [](double x) { return Asin(x); }, -kInf, kNaN},
      {"asin", [](double x) { return Asin(x); }, kNaN, kNaN},
  };
  struct Binary {
    double y, x, expected;
  };
  const Binary atan2_cases[] = {
      {0.0, 1.0, 0.0},   {-0.0, 1.0, -0.0},  {0.0, 0.0, 0.0},     {-0.0, 0.0, -0.0},
      {0.0, kInf, 0.0},  {-0.0, kInf, -0.0}, {5.0, kInf, 0.0},    {-5.0, kInf, -0.0},
      {kNaN, 1.0, kNaN}, {1.0, kNaN, kNaN},  {0x1p-1074, kInf, 0.0}};
  volatile double opaque = 0.0;
  for (const int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const Unary& c : unary) {
      opaque = c.x;
      const double got = c.f(opaque);
      if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got)) << c.name << "(" << c.x << "), mode " << mode;
      } else {
        EXPECT_EQ(bits(got), bits(c.expected)) << c.name << "(" << c.x << "), mode " << mode;
      }
    }
    for (const Binary& c : atan2_cases) {
      opaque = c.y;
      const double y = opaque;
      opaque = c.x;
      const double got = Atan2(y, opaque);
      if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got)) << "atan2(" << c.y << ", " << c.x << "), mode " << mode;
      } else {
        EXPECT_EQ(bits(got), bits(c.expected)) << "atan2(" << c.y << ", " << c.x << "), mode " << mode;
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

// The angles of the axes and of infinities, and pi for the zeros' signs, to
// the binary64 nearest to k pi/4 in the default mode (Annex F's values).
TEST(ElementaryFunctions, TwoArgumentArctangentOfAxesZerosAndInfinities) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kPiD = 0x1.921fb54442d18p+1;  // pi rounded, from its digits
  struct Case {
    double y, x, expected;
  };
  for (const Case c : {Case{0.0, -0.0, kPiD}, Case{-0.0, -0.0, -kPiD}, Case{0.0, -1.0, kPiD},
                       Case{-0.0, -kInf, -kPiD}, Case{1.0, 0.0, kPiD / 2}, Case{-3.0, -0.0, -kPiD / 2},
                       Case{kInf, 7.0, kPiD / 2}, Case{-kInf, -7.0, -kPiD / 2},
                       Case{kInf, kInf, kPiD / 4}, Case{-kInf, -kInf, -0x1.2d97c7f3321d2p+1},
                       Case{1e300, -1e-300, kPiD / 2}, Case{0x1p-1074, -0x1p-1074, 0x1.2d97c7f3321d2p+1}}) {
    EXPECT_EQ(Atan2(c.y, c.x), c.expected) << c.y << ", " << c.x;
  }
  EXPECT_EQ(Asin(1.0), kPiD / 2);
  EXPECT_EQ(Asin(-1.0), -kPiD / 2);
}

// The batch takes the logarithm's fast path without testing its argument:
// (1 - e s) / (1 + e s) for |s| <= 1 must lie in the fast range on every
// row and column of the ellipsoid table.  A wider eccentricity would make
// the batch's logarithms silently wrong.
TEST(ElementaryFunctions, EveryEllipsoidsLogarithmArgumentsAreInTheFastRange) {
  for (const int selector : {1, 2, 3}) {
    for (const Direction d : {Direction::Forward, Direction::Inverse}) {
      const Axes ax = select_ellipsoid(selector, d);
      const double r = ax.b / ax.a;
      const double e = std::sqrt(1.0 - r * r);
      for (const double s : {-1.0, 1.0}) {
        const double x = (1.0 - e * s) / (1.0 + e * s);
        EXPECT_TRUE(elementary::InFastLogRange(x)) << "selector " << selector << ", s " << s;
      }
    }
  }
}

}  // namespace
}  // namespace albers
