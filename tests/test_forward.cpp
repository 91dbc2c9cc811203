// ALB, the forward projection: the properties alb.h states.
#include <gtest/gtest.h>

#include <cmath>

#include "projection/albers.h"
#include "projection/kernel/kernel.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;
using test::Forward;

// Cones of every kind: secant and tangent, north and south, all selectors.
const Definition kDefinitions[] = {
    {0, 100, 52, 64, 1},     {23, -96, 29.5, 45.5, 3}, {40, 10, 30, 30, 2},
    {-32, 132, -18, -36, 1}, {-10, 0, -5, 70, 3},      {52, 37, 60, 89.5, 2},
};

class ForwardProperties : public testing::TestWithParam<Definition> {};

TEST_P(ForwardProperties, OriginIsExactlyZero) {
  const Definition d = GetParam();
  const test::XY p = Forward(d, d.lat0, d.lon0);
  EXPECT_EQ(p.x, 0.0);
  EXPECT_EQ(p.y, 0.0);
}

TEST_P(ForwardProperties, CentralMeridianHasZeroEasting) {
  const Definition d = GetParam();
  for (double lat = -90.0; lat <= 90.0; lat += 7.5) {
    EXPECT_EQ(Forward(d, lat, d.lon0).x, 0.0) << lat;
  }
}

TEST_P(ForwardProperties, EastAndWestAreMirrorImages) {
  // With the central meridian at 0 the two radian differences are exact
  // negatives, so the mirror is exact; elsewhere it holds to rounding.
  Definition d = GetParam();
  const double lon0 = d.lon0;
  for (double lat : {-60.0, 0.0, 35.5, 80.0}) {
    for (double dl : {0.5, 45.0, 120.0, 179.0}) {
      d.lon0 = 0.0;
      const test::XY e = Forward(d, lat, dl), w = Forward(d, lat, -dl);
      EXPECT_EQ(e.x, -w.x);
      EXPECT_EQ(e.y, w.y);
      d.lon0 = lon0;
      const test::XY e2 = Forward(d, lat, lon0 + dl), w2 = Forward(d, lat, lon0 - dl);
      EXPECT_NEAR(e2.x, -w2.x, 1e-6);
      EXPECT_NEAR(e2.y, w2.y, 1e-6);
    }
  }
}

TEST_P(ForwardProperties, LatitudeBeyondNinetyEntersThroughItsSine) {
  const Definition d = GetParam();
  for (const auto& [beyond, within] : {std::pair{100.0, 80.0}, std::pair{-135.0, -45.0}}) {
    // Through the ten-decimal pi, DegToRad(100) is not exactly pi minus
    // DegToRad(80): the sines differ by 2e-12, tenths of a millimetre.
    const test::XY a = Forward(d, beyond, d.lon0 + 20), b = Forward(d, within, d.lon0 + 20);
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
  }
}

TEST_P(ForwardProperties, BothPolesProjectToFinitePoints) {
  const Definition d = GetParam();
  for (double lat : {90.0, -90.0}) {
    for (double lon = -180.0; lon <= 180.0; lon += 15.0) {
      const test::XY p = Forward(d, lat, lon);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << d << " " << lat << " " << lon;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, ForwardProperties, testing::ValuesIn(kDefinitions));

// The longitude difference is reduced by at most one turn.  Expected values
// are formed here from the cone's polar coordinates: rho from a point on
// the central meridian, and theta = n * dlambda with dlambda as reduced.
struct WrapCase {
  double dlon;          // longitude minus central meridian, degrees
  double reduced_dlon;  // what a single correction makes of it
};

class LongitudeWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(LongitudeWrap, OneCorrectionAtMost) {
  const WrapCase c = GetParam();
  const Definition d{10, 30, 25, 55, 1};
  const ForwardCone fc = MakeForwardCone(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  const double lat = 48.0;
  const double rho = fc.cone.rho0 - Forward(d, lat, d.lon0).y;
  const double theta = fc.cone.n * (c.reduced_dlon * std::acos(-1.0) / 180.0);
  const test::XY p = Forward(d, lat, d.lon0 + c.dlon);
  // The ten-decimal pi moves theta by about 3e-12 relative: microns.
  EXPECT_NEAR(p.x, rho * std::sin(theta), 1e-3) << c.dlon;
  EXPECT_NEAR(p.y, fc.cone.rho0 - rho * std::cos(theta), 1e-3) << c.dlon;
}

INSTANTIATE_TEST_SUITE_P(Cases, LongitudeWrap,
                         testing::Values(WrapCase{190, -170}, WrapCase{-190, 170},
                                         WrapCase{179, 179}, WrapCase{-179, -179}, WrapCase{360, 0},
                                         WrapCase{600, 240}, WrapCase{-600, -240}));

// Equal parallels give the tangent cone n = sin(phi1), the limit of the
// secant cone as the parallels merge: nearby secant cones bracket it.
TEST(TangentCone, IsTheLimitOfSecantCones) {
  for (int sel : {1, 2, 3}) {
    const test::XY tangent = Forward({40, 0, 35, 35, sel}, 50, 12);
    const test::XY secant = Forward({40, 0, 35 - 1e-4, 35 + 1e-4, sel}, 50, 12);
    EXPECT_NEAR(tangent.x, secant.x, 1e-2) << sel;
    EXPECT_NEAR(tangent.y, secant.y, 1e-2) << sel;
  }
}

// Non-finite points give NaN, never a stale or garbage value.
TEST(ForwardNonFinite, NaNAndInfinitePointsGiveNaN) {
  const Definition d{0, 100, 52, 64, 1};
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [lat, lon] :
       {std::pair{kNaN, 10.0}, std::pair{10.0, kNaN}, std::pair{kInf, 10.0}, std::pair{10.0, kInf},
        std::pair{10.0, -kInf}}) {
    const test::XY p = Forward(d, lat, lon);
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y)) << lat << " " << lon;
  }
}

}  // namespace
}  // namespace albers
