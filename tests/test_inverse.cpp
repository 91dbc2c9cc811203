// ALBinv, the inverse projection, and the round trip through ALB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "projection/albers.h"
#include "projection/kernel/kernel.h"
#include "projection/kernel/tolerances.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;
using test::Forward;
using test::Inverse;

const Definition kDefinitions[] = {
    {0, 100, 52, 64, 1},     {23, -96, 29.5, 45.5, 3}, {40, 10, 30, 30, 2},
    {-32, 132, -18, -36, 1}, {-10, 0, -5, 70, 3},      {52, 37, 60, 89.5, 2},
    {-60, -70, -50, -70, 3}, {90, 0, 60, 90, 1},       {-90, 0, -90, -60, 3},
};

class InverseProperties : public testing::TestWithParam<Definition> {};

TEST_P(InverseProperties, PlaneOriginGivesTheProjectionOrigin) {
  const Definition d = GetParam();
  const test::LatLon g = Inverse(d, 0.0, 0.0);
  EXPECT_LE(test::UlpDistance(g.lat, d.lat0), 1u);
  EXPECT_LE(test::UlpDistance(g.lon, d.lon0), 1u);
}

TEST_P(InverseProperties, CentralMeridianGivesCentralLongitude) {
  const Definition d = GetParam();
  for (double lat = -85.0; lat <= 85.0; lat += 10.0) {
    const double y = Forward(d, lat, d.lon0).y;  // x == 0 there
    EXPECT_LE(test::UlpDistance(Inverse(d, 0.0, y).lon, d.lon0), 1u) << d << " y " << y;
  }
}

// Regression: rounding, and for selectors 2 and 3 the inverse column's
// semi-minor axis, pushed q / qp a hair past 1 for about half of all pole
// points, and arcsine then gave NaN.  Every projected pole must come back
// finite and at (nearly) its pole.
TEST_P(InverseProperties, ProjectedPolesComeBackFinite) {
  const Definition d = GetParam();
  for (int sel : {1, 2, 3}) {
    Definition ds = d;
    ds.ellipsoid = sel;
    for (double pole : {90.0, -90.0}) {
      for (double lon = -180.0; lon <= 180.0; lon += 2.5) {
        const test::XY p = Forward(ds, pole, lon);
        const test::LatLon g = Inverse(ds, p.x, p.y);
        ASSERT_TRUE(std::isfinite(g.lat) && std::isfinite(g.lon))
            << ds << " " << pole << " " << lon;
        EXPECT_NEAR(g.lat, pole, 1e-2) << ds << " " << lon;
      }
    }
  }
}

// Points clearly outside the image of the ellipsoid give NaN: a kilometre
// beyond either pole's radius, and far outside the map.
TEST_P(InverseProperties, PointsOutsideTheImageGiveNaN) {
  const Definition d = GetParam();
  const ConeConstants k = MakeInverseCone(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid).cone;
  const double sign = k.n > 0 ? 1.0 : -1.0;
  for (double pole : {90.0, -90.0}) {
    const test::XY p = Forward(d, pole, d.lon0);    // on the central meridian
    const double rho_pole = sign * (k.rho0 - p.y);  // >= 0
    // Beyond the pole, away from the origin: the far pole's radius grows,
    // the near pole's shrinks towards the apex.
    const bool far_pole = (pole > 0) != (k.n > 0);
    const double rho_out = far_pole ? rho_pole + 1000.0 : rho_pole - 1000.0;
    if (rho_out < 0) continue;  // the near pole is the apex itself
    const test::LatLon g = Inverse(d, 0.0, k.rho0 - sign * rho_out);
    EXPECT_TRUE(std::isnan(g.lat) && std::isnan(g.lon))
        << d << " pole " << pole << " lat " << g.lat;
  }
  const test::LatLon far = Inverse(d, 1e9, 1e9);
  EXPECT_TRUE(std::isnan(far.lat) && std::isnan(far.lon));
}

INSTANTIATE_TEST_SUITE_P(Cones, InverseProperties, testing::ValuesIn(kDefinitions));

TEST(InverseWrap, LongitudeJustPast180ComesBackNearMinus180) {
  // Central meridian 170: a point 15 degrees east is at 185 before the wrap.
  const Definition d{40, 170, 30, 50, 1};
  const test::XY p = Forward(d, 45.0, -175.0);
  const test::LatLon g = Inverse(d, p.x, p.y);
  EXPECT_NEAR(g.lon, -175.0, 1e-9);
  const Definition w{40, -170, 30, 50, 1};
  const test::XY q = Forward(w, 45.0, 175.0);
  EXPECT_NEAR(Inverse(w, q.x, q.y).lon, 175.0, 1e-9);
}

// Regression: with both parallels south the cone constant is negative and
// atan2(x, rho0 - y) is half a turn away from the angle ALB used, so the
// longitude came back shifted by pi / n.
TEST(SouthernCone, RoundTripRestoresLongitude) {
  const Definition d{-25, 135, -18, -36, 1};
  for (double lon : {100.0, 120.0, 135.0, 150.0, 175.0}) {
    const test::XY p = Forward(d, -30.0, lon);
    const test::LatLon g = Inverse(d, p.x, p.y);
    EXPECT_NEAR(g.lon, lon, 1e-9);
    EXPECT_NEAR(g.lat, -30.0, 2e-8);
  }
}

// The round trip ALBinv(ALB(p)) over a dense grid from pole to pole, all
// four longitude quadrants, cones north and south, tangent, and straddling
// the equator with a small n, on the three ellipsoids.  Bounds, degrees, by
// |latitude|: the three-term series truncates at about 1.5e-8.  Near a pole
// the latitude is ill-conditioned: rho varies with the square of the
// distance from the pole, so one ulp of rho (2e-9 m at 1e7 m) is some 1e-6
// degrees of latitude there.  IAG 1975 reads the plane on an ellipsoid
// 0.2882 m shorter, so its round trip is off by more, as alb.h documents:
// the shift grows with the distance from the latitude of origin in q, and
// across the equator on a cone of small n reaches 3e-5 degrees by 60
// degrees (cone (89.457, -77.282) from 65.9); WGS 84's 0.0002 m costs
// little but near the poles.  The bounds are those docs/accuracy.md states,
// measured on 2,624 cones with |n| >= 1e-4 (a parallel within 1e-5
// degrees of a pole moves selector 2's longitude by up to 1.6e-3 there).
struct Band {
  double abs_lat_hi;  // band of |latitude| up to this, from the previous band's
  double bound[3];    // selectors 1, 2, 3
};
constexpr Band kBands[] = {
    {60.0, {2e-8, 4e-5, 2.5e-8}},
    {89.0, {2e-8, 1.2e-3, 1e-6}},
    {90.0, {2e-4, 5e-2, 1.5e-3}},
};
constexpr double kLonBound[3] = {2e-12, 1.5e-3, 1e-6};  // |latitude| <= 89

TEST(RoundTrip, DenseGridWithinTheSeriesBound) {
  const Definition cones[] = {{0, 100, 52, 64, 0},        {40, -20, 29.5, 45.5, 0},
                              {10, 0, 10, 10, 0},         {23, 60, 60, 89, 0},
                              {-30, 150, -20, -45, 0},    {0, 10, -68, 88.5, 0},
                              {65.9, 10, 89.45664893, -77.28196422, 0},
                              // a parallel next to a pole brings its image
                              // next to the apex
                              {0, 10, 30, 89.99, 0},      {0, 10, -60, -89.9999, 0}};
  for (int sel : {1, 2, 3}) {
    for (Definition d : cones) {
      d.ellipsoid = sel;
      for (int i = -3600; i <= 3600; i += 3) {
        const double lat = i * 0.025;
        for (double dl = -179.75; dl < 180.0; dl += 3.25) {
          const double lon = d.lon0 + dl;
          const test::XY p = Forward(d, lat, lon);
          const test::LatLon g = Inverse(d, p.x, p.y);
          ASSERT_TRUE(std::isfinite(g.lat) && std::isfinite(g.lon)) << d << lat << " " << lon;
          const Band& b = *std::find_if(std::begin(kBands), std::end(kBands), [&](const Band& k) {
            return std::fabs(lat) <= k.abs_lat_hi;
          });
          ASSERT_LE(std::fabs(g.lat - lat), b.bound[sel - 1]) << d << " lat " << lat << " lon " << lon;
          if (std::fabs(lat) <= 89.0) {
            ASSERT_LE(std::fabs(test::LonDiff(g.lon, lon)), kLonBound[sel - 1])
                << d << " lat " << lat;
          }
        }
      }
    }
  }
}

// The series takes sin 2b, 4b and 6b from sin b and cos b by the multiple-
// angle identities, and b from the library's arcsine.  Reference: Snyder's
// eq. (3-18) written out in extended precision (the x87 long double asin and
// sines, 11 more bits), from the same coefficients A2, A4, A6.  The budget
// is the arcsine's 0.67 ulp and the three roundings of the sum, 0.5 ulp
// each; the multiple angles add nothing visible (measured: 1.93 ulp with
// the library's arcsine and with the platform's alike).
TEST(InverseSeries, MultipleAngleFormMatchesTheSeriesInExtendedPrecision) {
  static_assert(std::numeric_limits<long double>::digits >= 64);
  double worst = 0.0;
  for (int sel : {1, 2, 3}) {
    const InverseCone ik = MakeInverseCone(0, 0, 20, 60, sel);
    for (int i = -65536; i <= 65536; ++i) {
      const double sin_beta = i / 65536.0;
      const long double beta = asinl(sin_beta);
      const long double direct = ((sinl(2 * beta) * ik.A2 + beta) + sinl(4 * beta) * ik.A4) +
                                 sinl(6 * beta) * ik.A6;
      const double ours = GeodeticFromAuthalic(ik, sin_beta);
      const double nearest = static_cast<double>(direct);
      const long double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
      const double error = i == 0 ? 0.0 : static_cast<double>(std::fabs(ours - direct) / ulp);
      worst = std::max(worst, error);
      ASSERT_LT(error, 2.17) << sel << " sin b " << sin_beta;
    }
  }
  std::printf("series latitude within %.3f ulp\n", worst);
}

// NaN and infinite plane points give NaN in both outputs.  Regression: a
// NaN central meridian, or one so large that its radian value overflows,
// left the latitude finite beside a NaN or infinite longitude.
TEST(InverseNonFinite, GivesNaNInBothOutputs) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Definition d{0, 100, 52, 64, 1};
  for (const auto& [x, y] : {std::pair{kNaN, 0.0}, std::pair{0.0, kNaN}, std::pair{kInf, 0.0},
                             std::pair{0.0, -kInf}, std::pair{kInf, kInf}}) {
    const test::LatLon g = Inverse(d, x, y);
    EXPECT_TRUE(std::isnan(g.lat) && std::isnan(g.lon)) << x << " " << y;
  }
  for (double lon0 : {kNaN, -1e308, 7e307}) {
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{1e5, 2e5}}) {
      const test::LatLon g = Inverse({0, lon0, 52, 64, 3}, x, y);
      EXPECT_TRUE(std::isnan(g.lat) && std::isnan(g.lon)) << lon0 << " lat " << g.lat;
    }
  }
}

}  // namespace
}  // namespace albers
