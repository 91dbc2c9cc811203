// Ellipsoid table, angle conversion and cone constants.
#include <gtest/gtest.h>

#include <cmath>

#include "projection/albers.h"
#include "projection/kernel/kernel.h"
#include "support.h"

namespace albers {
namespace {

struct SelectorCase {
  std::int32_t selector;
  double a, b_forward, b_inverse;
};

// The published table: only 2 and 3 name rows of their own.
constexpr SelectorCase kSelectorCases[] = {
    {0, 6378245.0, 6356863.0188, 6356863.0188},         {1, 6378245.0, 6356863.0188, 6356863.0188},
    {-1, 6378245.0, 6356863.0188, 6356863.0188},        {4, 6378245.0, 6356863.0188, 6356863.0188},
    {INT32_MIN, 6378245.0, 6356863.0188, 6356863.0188}, {2, 6378140.0, 6356755.2882, 6356755.0},
    {3, 6378137.0, 6356752.3142, 6356752.314},
};

class SelectEllipsoidTest : public testing::TestWithParam<SelectorCase> {};

TEST_P(SelectEllipsoidTest, GivesTheTableRowForEachDirection) {
  const SelectorCase& c = GetParam();
  const Axes fwd = select_ellipsoid(c.selector, Direction::Forward);
  const Axes inv = select_ellipsoid(c.selector, Direction::Inverse);
  EXPECT_EQ(fwd.a, c.a);
  EXPECT_EQ(inv.a, c.a);
  EXPECT_EQ(fwd.b, c.b_forward);
  EXPECT_EQ(inv.b, c.b_inverse);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectEllipsoidTest, testing::ValuesIn(kSelectorCases));

// The selector reaches the computation: ALB on the IAG 1975 row is not the
// Krassovsky result (catches a table lookup that ignores its argument).
TEST(SelectEllipsoid, SelectorReachesTheExportedFunctions) {
  const test::Definition kras{0, 0, 30, 60, 1}, iag{0, 0, 30, 60, 2}, wgs{0, 0, 30, 60, 3};
  const double x1 = test::Forward(kras, 45, 10).x;
  EXPECT_NE(x1, test::Forward(iag, 45, 10).x);
  EXPECT_NE(x1, test::Forward(wgs, 45, 10).x);
  EXPECT_EQ(x1, test::Forward({0, 0, 30, 60, 77}, 45, 10).x);
}

TEST(Angles, TenDecimalPi) {
  // (pi * 180) / 180 rounds twice: the library's pi to one ulp, 1.03e-11
  // away from the full-precision one.
  EXPECT_LE(test::UlpDistance(DegToRad(180.0), 3.1415926536), 1u);
  EXPECT_NEAR(DegToRad(180.0) - std::acos(-1.0), 1.0206762e-11, 1e-15);
  EXPECT_LE(test::UlpDistance(RadToDeg(3.1415926536), 180.0), 1u);
  EXPECT_EQ(DegToRad(-180.0), -DegToRad(180.0));
  EXPECT_EQ(kTwoPi, 6.2831853072);
}

TEST(Angles, DegreesRoundTripToThemselves) {
  for (double d = -720.0; d <= 720.0; d += 0.37) {
    EXPECT_LE(test::UlpDistance(RadToDeg(DegToRad(d)), d), 2u) << d;  // four roundings
  }
}

// AuthalicQ against Snyder's closed form at the pole, q(1) = qp, and its
// oddness; the sphere limit q -> 2 sin(phi) as e -> 0.
TEST(AuthalicQ, PoleValueOddnessAndSphereLimit) {
  const double e2 = 0.0066934216229659432, e = std::sqrt(e2);
  const double qp = 1.0 - (1.0 - e2) / (2.0 * e) * std::log((1.0 - e) / (1.0 + e));
  EXPECT_LE(test::UlpDistance(AuthalicQ(1.0, e2, e), qp), 2u);
  EXPECT_EQ(AuthalicQ(-0.3, e2, e), -AuthalicQ(0.3, e2, e));
  const double tiny_e2 = 1e-10, tiny_e = std::sqrt(tiny_e2);
  EXPECT_NEAR(AuthalicQ(0.5, tiny_e2, tiny_e), 1.0, 1e-9);
}

// The standard parallels are true to scale: along a standard parallel the
// parallel scale n rho / (a m) is 1 (Snyder eq. 14-16).  The radius comes
// from the plane coordinates ALB writes; m is computed here.
class StandardParallelScale : public testing::TestWithParam<test::Definition> {};

TEST_P(StandardParallelScale, IsOneOnBothParallels) {
  const test::Definition d = GetParam();
  const Axes ax = select_ellipsoid(d.ellipsoid, Direction::Forward);
  const ConeConstants k =
      ComputeConeConstants(ax.a, ax.b, DegToRad(d.lat0), DegToRad(d.lat1), DegToRad(d.lat2));
  for (double lat : {d.lat1, d.lat2}) {
    const test::XY p = test::Forward(d, lat, d.lon0 + 7.0);
    const double rho = std::hypot(p.x, k.rho0 - p.y);
    const double s = std::sin(DegToRad(lat));
    const double m = std::cos(DegToRad(lat)) / std::sqrt(1.0 - k.e2 * s * s);
    EXPECT_NEAR(std::fabs(k.n) * rho / (ax.a * m), 1.0, 1e-12) << d << " at " << lat;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cones, StandardParallelScale,
    testing::Values(test::Definition{0, 100, 52, 64, 1}, test::Definition{23, -96, 29.5, 45.5, 3},
                    test::Definition{40, 10, 30, 30, 2},  // tangent cone: n = sin(phi1)
                    test::Definition{-32, 132, -18, -36, 1}, test::Definition{-10, 0, -5, 70, 3}));

TEST(ConeConstants, SwappedParallelsGiveTheSameCone) {
  for (int sel : {1, 2, 3}) {
    const Axes ax = select_ellipsoid(sel, Direction::Forward);
    const ConeConstants k12 =
        ComputeConeConstants(ax.a, ax.b, DegToRad(45.0), DegToRad(29.5), DegToRad(45.5));
    const ConeConstants k21 =
        ComputeConeConstants(ax.a, ax.b, DegToRad(45.0), DegToRad(45.5), DegToRad(29.5));
    EXPECT_EQ(k12.n, k21.n);  // numerator and denominator both change sign
    EXPECT_LE(test::UlpDistance(k12.C, k21.C), 4u);
    EXPECT_LE(test::UlpDistance(k12.rho0, k21.rho0), 4u);
  }
}

// Definitions without a sound cone give NaN in both outputs of both
// functions, even at the origin's (0, 0) shortcut of the inverse.
class DegenerateCone : public testing::TestWithParam<test::Definition> {};

TEST_P(DegenerateCone, GivesNaNEverywhere) {
  const test::Definition d = GetParam();
  for (const auto& [lat, lon] : {std::pair{d.lat0, d.lon0}, std::pair{45.0, 10.0}}) {
    const test::XY p = test::Forward(d, lat, lon);
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y)) << d << " x " << p.x << " y " << p.y;
  }
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1000.0, -2000.0}}) {
    const test::LatLon g = test::Inverse(d, x, y);
    EXPECT_TRUE(std::isnan(g.lat) && std::isnan(g.lon)) << d << " lat " << g.lat;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DegenerateCone,
    testing::Values(test::Definition{0, 0, 0, 0, 1},      // both parallels on the equator
                    test::Definition{10, 0, 20, -20, 1},  // symmetric: m1 == m2
                    test::Definition{10, 0, -45, 45, 2}, test::Definition{10, 0, 33.3, -33.3, 3},
                    test::Definition{10, 0, 30, 150, 1},  // equal sines: 0 / 0
                    test::Definition{10, 0, 100, 80, 3}, test::Definition{10, 0, 0, 180, 2},
                    // Mirror images across the pole, close to it.
                    test::Definition{10, 0, 89.9, 90.1, 1},
                    // Parallels close together and symmetric about the equator.
                    test::Definition{10, 0, 0.25, -0.25, 2},
                    // Cones flatter than eps.  Regression: parallels 1e-290
                    // degrees from the equator gave y = 0 at 45 degrees
                    // (rho0 - rho rounds away the whole map), and the
                    // fuzzer's 2.6e-307 and 4e-300 an infinite northing.
                    test::Definition{0, 0, 1e-290, 2e-290, 1},
                    test::Definition{0, 0, 1e-15, 2e-15, 3},
                    test::Definition{-1e-107, 0, 0x1.ep-1019, 0x1.a299dbafd7fp-995, 2},
                    test::Definition{10, 0, 30, -30.0000000000001, 1}));

// Just above kFlattestCone the cone is sound, and as accurate as stated
// (3e-7 m + 3.5e-9 m / |n|): parallels 1e-12 degrees from the equator
// (n = 2.6e-14) give the cylindrical equal-area map's northing y = a q / 2
// (Snyder eqs. 3-12 and 10-15 with k0 = 1): at 45 degrees on Krassovsky
// q = 1.4078912946316, y = 4,489,937.805 m.  Parallels 2e-14 and 3e-14
// degrees (n = 4.4e-16, twice the limit) still give finite values.
TEST(FlattestCone, JustAboveItIsSoundAndWithinTheStatedBound) {
  const test::XY p = test::Forward(test::Definition{0, 0, 1e-12, 2e-12, 1}, 45.0, 0.0);
  const double n = 2.6e-14;
  EXPECT_EQ(p.x, 0.0);
  EXPECT_NEAR(p.y, 4489937.805, 3e-7 + 3.5e-9 / n);
  const test::XY q = test::Forward(test::Definition{0, 0, 2e-14, 3e-14, 3}, 45.0, 10.0);
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << q.x << " " << q.y;
}

}  // namespace
}  // namespace albers
