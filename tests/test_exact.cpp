// The authalic q on every eccentricity, the sphere included, and the exact
// inverse's round trip on ellipsoids from the sphere to one of flattening
// 1/3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>

#include "projection/albers.h"
#include "projection/kernel/kernel.h"
#include "support.h"

namespace albers {
namespace {

// q against an extended-precision evaluation of the closed form with the
// inverse hyperbolic tangent, q = (1 - e2) (s / (1 - e2 s^2) + atanh(e s) / e),
// which has no cancellation for small e; on the sphere q = 2 s exactly.
TEST(AuthalicQ, FullPrecisionFromTheSphereToFlatEllipsoids) {
  const double eccentricities[] = {1e-300, 1e-12, 1e-8,  1e-4,  0.01, 0.049,
                                   0.0499, 0.0501, 0.051, 0.0818, 0.108, 0.5};
  for (const double e : eccentricities) {
    const double e2 = e * e;
    for (double s = -1.0; s <= 1.0; s += 1.0 / 64.0) {
      const long double le = e, ls = s, le2 = static_cast<long double>(e2);
      const long double ref =
          (1.0L - le2) * (ls / (1.0L - le2 * ls * ls) + std::atanh(le * ls) / le);
      const double q = AuthalicQ(s, e2, e);
      // A few ulps of q; the logarithmic form adds the logarithm's rounding
      // (an ulp of its argument, near 1) divided by 2e, about 10 ulps of 1
      // just above the switch and 2.7 ulps on the table's ellipsoids.
      const double log_form = e < kSeriesEccentricity ? 0.0 : kEpsilon / e;
      EXPECT_NEAR(q, static_cast<double>(ref), 4 * kEpsilon * std::fabs(q) + log_form)
          << "e " << e << " s " << s;
    }
  }
  for (double s = -1.0; s <= 1.0; s += 1.0 / 64.0) EXPECT_EQ(AuthalicQ(s, 0.0, 0.0), 2.0 * s);
  EXPECT_EQ(AuthalicPoleQ(0.0, 0.0), 2.0);
}

struct Body {
  const char* name;
  Axes axes;
};
std::ostream& operator<<(std::ostream& os, const Body& b) { return os << b.name; }

const Body kBodies[] = {
    {"sphere", {6370997.0, 6370997.0}},
    {"GRS80", axes_from_inverse_flattening(6378137.0, 298.257222101)},
    {"Clarke 1866", {6378206.4, 6356583.8}},
    {"Mars", {3396190.0, 3376200.0}},
    {"near-sphere", axes_from_inverse_flattening(6378137.0, 1e9)},
    {"e = 0.0499", {1e6, 1e6 * 0.99875421901487}},  // just below the series switch
    {"e = 0.0501", {1e6, 1e6 * 0.99874420649133}},  // just above it
    {"flattening 1/3", axes_from_inverse_flattening(1e6, 3.0)},
};

// UnprojectPointExact(ProjectPoint(p)) == p, to within what the plane
// point holds.  The inverse finds q from the point as (C - t^2) / n, which
// carries a few ulps of |C| + |n| qp divided by |n| (the forward's rounding
// of sin(phi) is smaller); a change dq of q is a latitude change of
// dq / (dq/dphi), with dq/dphi = 2 (1 - e2) cos(phi) / (1 - e2 s^2)^2, and
// beside a pole, where that slope vanishes, of about sqrt(dq / (1 - e2)).
// The bound takes 32 ulps (measured: at most 0.3 of the bound); on an
// ordinary cone it is 1e-11 degrees up to 88.8 degrees of latitude, and
// 3e-6 degrees at the poles themselves.
double RoundTripBound(const InverseCone& k, double lat) {
  const ConeConstants& c = k.cone;
  const double dq = 32.0 * kEpsilon * (std::fabs(c.C) + std::fabs(c.n) * k.qp) / std::fabs(c.n);
  const double slope = 2.0 * (1.0 - c.e2) * std::fabs(std::cos(DegToRad(lat)));
  return RadToDeg(std::fmin(dq / slope, 2.0 * std::sqrt(dq / (1.0 - c.e2)))) + 1e-13;
}

class ExactRoundTrip : public testing::TestWithParam<Body> {};

TEST_P(ExactRoundTrip, WithinTheRoundingOfTheForward) {
  const Body& body = GetParam();
  struct Cone {
    double lat0, lat1, lat2;
  };
  const Cone cones[] = {
      {23, 29.5, 45.5},  {0, -18, -36},  {40, 89.5, 60},     {-90, -60, -89},
      {30, 30, 30},      {90, 90, 70},   {0, 5, -4},         {45, 45, 45.0000001},
  };
  double worst = 0;
  for (const Cone& c : cones) {
    const Projection p(Definition::on_ellipsoid(c.lat0, 10, c.lat1, c.lat2, body.axes));
    for (double lat = -90.0; lat <= 90.0; lat += 0.173) {
      for (const double point_lat : {lat, std::copysign(90.0, lat) - lat * 1e-9}) {
        for (double dl = -179.0; dl <= 179.0; dl += 44.5) {
          const PlanePoint xy = p.forward(point_lat, 10 + dl);
          const GeoPoint g = p.inverse_exact(xy.x, xy.y);
          const double err = std::fabs(g.lat - point_lat);
          const double bound = RoundTripBound(ProjectionCones::Inverse(p), point_lat);
          ASSERT_LE(err, bound) << body << " cone " << c.lat1 << "/" << c.lat2 << " lat "
                                << point_lat << " dl " << dl;
          worst = std::fmax(worst, err / bound);
          if (std::fabs(point_lat) <= 88.8 && std::fabs(ProjectionCones::Inverse(p).cone.n) > 0.1) {
            ASSERT_LE(err, 1e-11) << body << " lat " << point_lat;
          }
          if (std::fabs(point_lat) < 89.9) {
            ASSERT_NEAR(test::LonDiff(g.lon, 10 + dl), 0.0, 1e-11) << body << " lat " << point_lat;
          }
        }
      }
    }
    // The poles themselves, and the origin.
    for (const double pole : {90.0, -90.0}) {
      const PlanePoint xy = p.forward(pole, 0);
      ASSERT_NEAR(p.inverse_exact(xy.x, xy.y).lat, pole, RoundTripBound(ProjectionCones::Inverse(p), pole))
          << body;
    }
    const GeoPoint o = p.inverse_exact(0, 0);
    EXPECT_NEAR(o.lat, c.lat0, 1e-13);
  }
  RecordProperty("worst_fraction_of_bound", std::to_string(worst));
}

INSTANTIATE_TEST_SUITE_P(Bodies, ExactRoundTrip, testing::ValuesIn(kBodies));

// Regression: the exact inverse of a pole's image gave 90.00000000000001
// on the CONUS and Russian cones (Newton's last step an ulp past the
// pole), and the origin of a central meridian given beyond 180 kept it.
// A result is a place on the globe: the pole itself, 500 - 360 = 140.
TEST(ExactInverse, ResultsStayOnTheGlobe) {
  struct Cone {
    double lat0, lon0, lat1, lat2;
    std::int32_t selector;
  };
  const Cone cones[] = {{23, -96, 29.5, 45.5, 1}, {23, -96, 29.5, 45.5, 3}, {0, 100, 52, 64, 2},
                        {50, -154, 55, 65, 1},    {-30, 20, -40, -40, 3}};
  for (const Cone& c : cones) {
    const Projection p(Definition::from_selector(c.lat0, c.lon0, c.lat1, c.lat2, c.selector));
    for (const double pole : {90.0, -90.0}) {
      const PlanePoint xy = p.forward(pole, c.lon0 + 30);
      const GeoPoint g = p.inverse_exact(xy.x, xy.y);
      EXPECT_LE(std::fabs(g.lat), 90.0) << c.lat1 << "/" << c.lat2 << " selector " << c.selector;
      EXPECT_LE(std::fabs(g.lon), 180.0);
      double lat = 0, lon = 0;
      p.inverse_exact(std::span(&xy.x, 1), std::span(&xy.y, 1), std::span(&lat, 1),
                      std::span(&lon, 1));
      EXPECT_EQ(lat, g.lat);  // the batch form gives the same bits
      EXPECT_EQ(lon, g.lon);
    }
  }
  const Projection far(Definition::from_selector(40, 500, 30, 50, 3));
  const GeoPoint o = far.inverse_exact(0, 0);
  EXPECT_EQ(o.lat, 40.0);
  EXPECT_EQ(o.lon, 140.0);
}

}  // namespace
}  // namespace albers
