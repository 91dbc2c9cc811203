// The library's own sine, cosine and logarithm against extended-precision
// references (the x87 long double functions of the C library, 11 more bits
// than binary64): every result on the fast ranges must be faithfully rounded
// (error below one ulp), and everything outside them must be the platform's.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "projection/elementary.h"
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
  return xs;
}

TEST(ElementaryFunctions, SineAndCosineAreFaithfullyRounded) {
  WorstCase sin_worst, cos_worst;
  for (const double x : AngleSamples()) {
    const SineCosine sc = SinCos(x);
    sin_worst.Add(UlpError(sc.sin, sinl(x)), x);
    cos_worst.Add(UlpError(sc.cos, cosl(x)), x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(Sin(x)), std::bit_cast<std::uint64_t>(sc.sin)) << x;
  }
  EXPECT_LT(sin_worst.error, 0.8) << "at x = " << sin_worst.at;
  EXPECT_LT(cos_worst.error, 0.8) << "at x = " << cos_worst.at;
  RecordProperty("sin_max_ulp", std::to_string(sin_worst.error));
  RecordProperty("cos_max_ulp", std::to_string(cos_worst.error));
  std::printf("sin %.3f ulp at %.17g, cos %.3f ulp at %.17g\n", sin_worst.error, sin_worst.at,
              cos_worst.error, cos_worst.at);
}

TEST(ElementaryFunctions, LogarithmIsFaithfullyRounded) {
  std::mt19937_64 gen(20261223);
  std::uniform_real_distribution<double> range(elementary::kFastLogLow, elementary::kFastLogHigh);
  std::uniform_real_distribution<double> near_one(-1e-6, 1e-6);
  WorstCase worst;
  for (int i = 0; i < 1000000; ++i) {
    const double x = i % 4 == 0 ? 1.0 + near_one(gen) : range(gen);
    worst.Add(UlpError(Log(x), logl(x)), x);
  }
  EXPECT_LT(worst.error, 0.65) << "at x = " << worst.at;
  std::printf("log %.3f ulp at %.17g\n", worst.error, worst.at);
}

// Outside the fast ranges, and at the special values, the results are the
// platform's own, bit for bit: signed zeros, infinities, NaN, large angles.
TEST(ElementaryFunctions, SpecialValuesAndLargeArgumentsAreThePlatforms) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  for (const double x : {0.0, -0.0, kInf, -kInf, kNaN, 256.5, -1e6, 1e300}) {
    EXPECT_TRUE(same(Sin(x), std::sin(x))) << x;
    EXPECT_TRUE(same(SinCos(x).cos, std::cos(x))) << x;
  }
  EXPECT_TRUE(std::signbit(Sin(-0.0)));
  for (const double x : {0.0, -0.0, -1.0, 0.5, 0.8399, 1.1901, 10.0, kInf, kNaN}) {
    EXPECT_TRUE(same(Log(x), std::log(x))) << x;
  }
  EXPECT_EQ(std::bit_cast<std::uint64_t>(Log(1.0)), 0u);  // +0, exactly
  // Tiny angles: sin x = x and cos x = 1, exactly.
  for (const double x : {1e-300, -3e-200, 4.9e-324, 1e-9}) {
    EXPECT_EQ(Sin(x), x);
    EXPECT_EQ(SinCos(x).cos, 1.0);
  }
}

// The batch takes the logarithm's fast path without testing its argument:
// (1 - e s) / (1 + e s) for |s| <= 1 must lie in the fast range on every
// row and column of the ellipsoid table.  A wider eccentricity would make
// the batch's logarithms silently wrong.
TEST(ElementaryFunctions, EveryEllipsoidsLogarithmArgumentsAreInTheFastRange) {
  for (const int selector : {1, 2, 3}) {
    for (const Direction d : {Direction::Forward, Direction::Inverse}) {
      const Axes ax = SelectEllipsoid(selector, d);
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
