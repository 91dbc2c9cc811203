// Regression tests at the edges of the projection's domain, each named by
// the fault it catches: standard parallels close together, a parallel at a
// pole, plane points outside the map's sector, the reach of the poles, and
// the one NaN.  Expected values come from a 60-digit evaluation of the same
// formulas (tests/reference/albers_exact.py) or from the geometry of the
// image: a sector of angle |n| pi either side of the central meridian,
// bounded by the images of the poles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

struct ExactCase {
  const char* fault;
  double lat, lon;
  Definition d;
  double x, y;  // 60-digit evaluation of the module's formulas
};

// Parallels a few ulps apart or one turn apart divide two differences
// that rounding swamps (NaN, or kilometres off); a parallel at the pole was
// taken for the mirror image of one near it across the pole (the ten-
// decimal pi puts DegToRad(90) just past pi/2, so its cosine is negative).
constexpr ExactCase kExactCases[] = {
    {"parallels one ulp apart gave NaN", 50, 10, {40, 0, 45, 44.99999999999999, 3},
     718129.30568215053, 1154274.3212353838},
    {"parallels 3e-13 degrees apart were 5.6 km off", 50, 10, {40, 0, 45, 45.0000000000003, 3},
     718129.30568215033, 1154274.3212353839},
    {"parallels one turn apart were 30 m off", 50, 10, {40, 0, 45, 405, 1}, 718141.2642775128,
     1154294.1236258627},
    {"parallels 1e-10 degrees apart", 50, 10, {40, 0, 45, 45.0000000001, 2}, 718129.64450588019,
     1154274.8628189586},
    {"a parallel at the north pole gave NaN", 89.5, 20, {80, 0, 89.9999, 90, 1},
     19101.044143181605, 1062947.7287790262},
    {"a parallel at the south pole gave NaN", -89.5, 20, {-80, 0, -89.9999, -90, 2},
     19100.738959654194, -1062930.7293041363},
    {"a near-cylinder with parallels 1e-7 degrees apart", 30, -100, {0, 0, 0.001, 0.0010000001, 1},
     -11132040.970664823, 3171498.8767854229},
};

// Points at a pole, forward alone (there the round trip's latitude is
// ill-conditioned, and at the apex the longitude is any).  Parallels whose
// sines differ by 2^-6 to 2^-3 lost hundreds of ulps of n in the straight
// quotient, which the cone angle carries to the far side of the map.  A
// cone with a standard parallel at or near a pole brings that pole to the
// apex, where rho = a sqrt(C - n q) / n was the square root of the
// rounding of C: the pole of (60, -90) was 0.497 m off, of (80, -90)
// 1.09 m, and of (-89.9995, -89.9914) 0.281 m, while their northern
// mirrors came out 0.48 mm, 4 mm and 0.21 m off.
constexpr ExactCase kPoleCases[] = {
    {"parallels 75 and 80: the straight quotient's n was 1.35e-6 m off on the far side", -90,
     -179.9, {0, 0, 75, 80, 1}, -1019400.5651004950141, 21987063.369844643476},

    {"the south pole of the cone (60, -90) was 0.497 m off", -90, 0, {0, 0, 60, -90, 1}, 0.0,
     -34677088.350292677486},
    {"the north pole of its mirror (-60, 90)", 90, 0, {0, 0, -60, 90, 1}, 0.0,
     34677088.350292677486},
    {"the south pole of the cone (80, -90) was 1.09 m off", -90, 0, {0, 0, 80, -90, 1}, 0.0,
     -102924791.61586980175},
    {"the pole of parallels 5e-4 and 8.6e-3 degrees from it was 0.281 m off", -90,
     111.97531251812651, {55.65113645808847, 115.885810983461, -89.99951024611525,
                          -89.99140749679458, 1},
     -0.00027974841046976964216, -12170125.423564293124},
};

// ALB's point of a case, expected within `tolerance` metres of its value.
test::XY ExpectForwardNear(const ExactCase& c, double tolerance) {
  const test::XY p = Forward(c.d, c.lat, c.lon);
  EXPECT_NEAR(p.x, c.x, tolerance) << c.fault;
  EXPECT_NEAR(p.y, c.y, tolerance) << c.fault;
  return p;
}

class PoleForward : public testing::TestWithParam<ExactCase> {};

// Within the stated 3e-7 m + a^2 eps / (n^2 rho) and 1e-6 m at most near
// the apex (3e-7 m elsewhere); the plane coordinates of the cone (80, -90),
// 1e8 m from the origin, round by 1.5e-8 m.
TEST_P(PoleForward, MatchesTheExactFormulas) { ExpectForwardNear(GetParam(), 1e-6); }

INSTANTIATE_TEST_SUITE_P(Regressions, PoleForward, testing::ValuesIn(kPoleCases));

class ExactForward : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactForward, MatchesTheExactFormulas) {
  const ExactCase& c = GetParam();
  const test::XY p = Forward(c.d, c.lat, c.lon);
  // A micrometre, or where the cone is nearly a cylinder and its apex far
  // away, a few ulps of the apex distance that y = rho0 - rho cos(theta)
  // cancels (3.7e11 m at n = 1.7e-5: its ulp is 6e-5 m).
  const double rho0 = MakeForwardCone(c.d.lat0, c.d.lon0, c.d.lat1, c.d.lat2, c.d.ellipsoid).cone.rho0;
  const double bound = 1e-6 + 8 * kEpsilon * std::fabs(rho0);
  EXPECT_NEAR(p.x, c.x, bound) << c.fault;
  EXPECT_NEAR(p.y, c.y, bound) << c.fault;
  // Through both columns of the table and back: the forward and inverse
  // cones must agree (they once carried different noise, so selectors 2
  // and 3 came back kilometres off, or NaN at the poles).
  // Selector 2's inverse column is 0.2882 m short, which near a pole moves
  // the longitude too (the apex shifts by a metre, half a degree from it).
  const test::LatLon g = Inverse(c.d, p.x, p.y);
  const double round_trip = c.d.ellipsoid == 2 ? 1e-4 : 2e-7;
  EXPECT_NEAR(g.lat, c.lat, round_trip) << c.fault;
  EXPECT_NEAR(test::LonDiff(g.lon, c.lon), 0.0, round_trip) << c.fault;
}

INSTANTIATE_TEST_SUITE_P(Regressions, ExactForward, testing::ValuesIn(kExactCases));

// The antimeridian.  DegToRad(180) is one ulp above the ten-decimal pi, so
// a difference of exactly +-180 degrees from the central meridian was
// corrected by a turn to the other edge of the map (data split at 180
// degrees then spanned the map), and the inverse put an edge point a
// rounding beyond kPi across the cut too.  On the polar tangent cone
// (n = 1) the cone angle reaches kPi, beyond the true pi at which the
// arctangent folds it back by a true turn, losing 2 (kPi - pi): the point
// came back 1.07e-9 degrees past the cut on the other side.  Each point
// projects to its exact value and comes back on its own side, the edges at
// exactly +-180.
constexpr ExactCase kAntimeridianCases[] = {
    {"+180 from a central meridian of 0 went to the west edge", 60, 180, {40, 0, 29.5, 45.5, 1},
     5570950.6572276514657, 9908540.7098899523639},
    {"-180 from a central meridian of 0 went to the east edge", 60, -180, {40, 0, 29.5, 45.5, 1},
     -5570950.6572276514657, 9908540.7098899523639},
    {"179.9999999999 on the polar tangent cone came back as -179.99999999893", 45,
     179.9999999999, {0, 0, 90, 90, 1}, -0.000041372526916520228345, 13899535.257382778485},
    {"the same at the south pole (n = -1)", -45, -179.9999999999, {0, 0, -90, -90, 1},
     0.000041372526916520228345, -13899535.257382778485},
    {"+180 on the polar tangent cone came back on the west edge", 45, 180, {0, 0, 90, 90, 1},
     -0.000049905108124536951913, 13899535.257382778485},
    {"-180 on the polar tangent cone came back on the east edge", 45, -180, {0, 0, 90, 90, 1},
     0.000049905108124536951913, 13899535.257382778485},
};

class Antimeridian : public testing::TestWithParam<ExactCase> {};

TEST_P(Antimeridian, KeepsItsSideBothWays) {
  const ExactCase& c = GetParam();
  const test::XY p = ExpectForwardNear(c, 1e-6);
  const test::LatLon g = Inverse(c.d, p.x, p.y);
  EXPECT_NEAR(g.lat, c.lat, 2e-8) << c.fault;
  // Not modulo a turn: the side is the point.
  EXPECT_NEAR(g.lon, c.lon, 1e-10) << c.fault;
}

INSTANTIATE_TEST_SUITE_P(Regressions, Antimeridian, testing::ValuesIn(kAntimeridianCases));

// The near-tangent form is continuous into the tangent cone: as the second
// parallel closes in on the first, the map converges on the tangent cone's
// (no jump where the form changes, no noise as the gap vanishes).
TEST(NearTangentCone, ConvergesOnTheTangentCone) {
  for (int sel : {1, 2, 3}) {
    for (double lat1 : {-60.0, 0.3, 33.0, 71.0, 89.0}) {
      const Definition tangent{lat1, 0, lat1, lat1, sel};
      const test::XY t = Forward(tangent, lat1 + 0.5, 25.0);
      for (double gap : {1e-13, 1e-11, 1e-9, 1e-7, 1e-5}) {
        const test::XY p = Forward({lat1, 0, lat1, lat1 + gap, sel}, lat1 + 0.5, 25.0);
        // Moving a standard parallel by gap degrees moves the map by about
        // gap / 2 of a degree's worth of radius at most: 6e4 m per degree.
        const double moved = 6e4 * gap + 1e-6;
        EXPECT_NEAR(p.x, t.x, moved) << sel << " " << lat1 << " gap " << gap;
        EXPECT_NEAR(p.y, t.y, moved) << sel << " " << lat1 << " gap " << gap;
      }
    }
  }
}

// Regression: two parallels at the pole (their sines both 1, the second
// just past it) divided by zero into an infinite cone constant, later into
// NaN.  Both are the pole: the tangent cone there, n = 1, the polar
// azimuthal equal-area map, whose pole is the apex and whose radius is
// 2 a sin(chi / 2) on the sphere of the authalic latitude; its origin at
// -10 degrees is finite.
TEST(PolarTangentCone, ParallelsAtThePoleMakeTheAzimuthalMap) {
  const Definition d{-10, 0, 90, 90.00000000023283, 1};
  const InverseCone k = MakeInverseCone(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  EXPECT_EQ(k.cone.n, 1.0);
  const test::XY pole = Forward(d, 90, 30);
  EXPECT_NEAR(pole.x, 0.0, 1e-3);
  EXPECT_NEAR(pole.y, k.cone.rho0, 1e-3);
  const test::LatLon g = Inverse(d, pole.x, pole.y);
  EXPECT_NEAR(g.lat, 90.0, 1e-4);
}

// The image of the ellipsoid is the sector |theta| <= |n| pi about the
// apex.  Points on its edge (the meridian half a turn from the central one)
// come back; points rotated about the apex a metre beyond it, or far
// beyond (where the one longitude correction could not bring the result
// into range), give NaN.
TEST(Sector, EdgeComesBackAndBeyondItIsNaN) {
  const Definition cones[] = {{0, 0, 20, 25, 1},   {0, 0, 5, 6, 2},     {-30, 150, -20, -45, 3},
                              {40, -20, 29.5, 45.5, 3}, {10, 0, 0.001, 0.001, 1}};
  for (const Definition& d : cones) {
    const ConeConstants k = MakeInverseCone(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid).cone;
    for (double lat : {-60.0, 0.0, 45.0, 80.0}) {
      for (double side : {1.0, -1.0}) {
        const test::XY p = Forward(d, lat, d.lon0 + side * 180.0);
        const test::LatLon g = Inverse(d, p.x, p.y);
        ASSERT_TRUE(std::isfinite(g.lat)) << d << " lat " << lat << " side " << side;
        EXPECT_NEAR(std::fabs(test::LonDiff(g.lon, d.lon0)), 180.0, 1e-7) << d << " " << lat;
        // The same point turned about the apex (0, rho0) away from the
        // central meridian by one metre of arc.  (Its polar angle, seen
        // from the apex in the direction of the cone's radii, has the sign
        // of the longitude difference, which keeps its side at +-180.)
        const double dx = p.x, dy = k.rho0 - p.y;
        const double rho = std::hypot(dx, dy);
        const double s = k.n > 0 ? 1.0 : -1.0;
        const double turn = (std::atan2(s * dx, s * dy) > 0 ? 1.0 : -1.0) / rho;
        const double ox = dx * std::cos(turn) + dy * std::sin(turn);
        const double oy = -dx * std::sin(turn) + dy * std::cos(turn);
        const test::LatLon out = Inverse(d, ox, k.rho0 - oy);
        EXPECT_TRUE(std::isnan(out.lat) && std::isnan(out.lon))
            << d << " lat " << lat << " side " << side << " gave " << out.lat << " " << out.lon;
      }
    }
  }
  // Regressions: a point on the far side of the apex came back finite, on a
  // map point elsewhere; with n < 1/3 its longitude was 1518 degrees.
  for (const auto& [y, d] : {std::pair{3.0e7, Definition{0, 0, 20, 25, 1}},
                            std::pair{1.3e8, Definition{0, 0, 5, 6, 1}}}) {
    const test::LatLon g = Inverse(d, 0.0, y);
    EXPECT_TRUE(std::isnan(g.lat) && std::isnan(g.lon)) << d << " gave " << g.lat << " " << g.lon;
  }
}

// The reach of a pole follows from rounding, not from 1 / |n|: on cones of
// small n the pole's image is a huge circle, and a point a metre beyond it
// is off the map (a tangent cone at 0.001 degrees once took points 200 km
// beyond as the pole, parallels -10 and 10.5 points 500 m beyond).  ALB's
// own poles still come back as poles on every selector.  With selector 2
// ALB draws the pole on the forward column's ellipsoid, 0.2882 m taller,
// whose pole circle and apex lie some 3.5 m from the inverse's on the
// (-10, 10.5) cone: that much is the pole too, 20 m beyond is not.
TEST(PoleReach, FollowsRoundingOnConesOfSmallN) {
  const Definition cones[] = {{0, 0, 0.001, 0.001, 1}, {0, 0, -10, 10.5, 1},
                              {0, 0, -10, 10.5, 2},    {0, 0, 0.001, 0.001, 3},
                              {0, 0, -68, 88.5, 3},    {20, 0, -9.2, 9.3, 1}};
  for (const Definition& d : cones) {
    const ConeConstants k = MakeInverseCone(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid).cone;
    const double sign = k.n > 0 ? 1.0 : -1.0;
    for (double pole : {90.0, -90.0}) {
      const test::XY p = Forward(d, pole, d.lon0);  // on the central meridian
      const test::LatLon g = Inverse(d, p.x, p.y);
      ASSERT_TRUE(std::isfinite(g.lat)) << d << " pole " << pole;
      // Away from the origin beyond the far pole, towards the apex beyond
      // the near one: one metre off the map.
      const double rho_pole = sign * (k.rho0 - p.y);
      const bool far_pole = (pole > 0) != (k.n > 0);
      const double off = d.ellipsoid == 2 ? 20.0 : 1.0;
      const double rho_out = far_pole ? rho_pole + off : rho_pole - off;
      const test::LatLon out = Inverse(d, 0.0, k.rho0 - sign * rho_out);
      EXPECT_TRUE(std::isnan(out.lat)) << d << " pole " << pole << " gave " << out.lat;
    }
  }
}

// Every NaN the library writes is the one positive quiet NaN, on every
// path: the exported functions, the single-point and the batch forms.  The
// arithmetic makes a negative NaN from an invalid operation on x86, and a
// NaN argument passes its own sign and payload on.
TEST(NaNBits, OnePositiveQuietNaNOnEveryPath) {
  constexpr std::uint64_t kQuietNaN = 0x7ff8000000000000u;
  const double negative_nan = -std::numeric_limits<double>::quiet_NaN();
  const double payload_nan = std::bit_cast<double>(std::uint64_t{0xfff8000000000123u});
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Definition sound{0, 100, 52, 64, 1}, degenerate{10, 0, 20, -20, 1};
  struct Point {
    Definition d;
    double u, v;  // every one gives NaN in both directions
  };
  const Point points[] = {{sound, negative_nan, 10}, {sound, 10, payload_nan},
                          {sound, kInf, 10},         {sound, 10, -kInf},
                          {degenerate, 45, 10},      {{negative_nan, 100, 52, 64, 1}, 45, 10},
                          {{0, 100, payload_nan, 64, 3}, 45, 10}};
  for (const Point& pt : points) {
    const Projection proj(pt.d.lat0, pt.d.lon0, pt.d.lat1, pt.d.lat2, pt.d.ellipsoid);
    const test::XY a = Forward(pt.d, pt.u, pt.v);
    const PlanePoint s = proj.forward(pt.u, pt.v);
    double bx[1], by[1];
    proj.forward(std::span<const double>(&pt.u, 1), std::span<const double>(&pt.v, 1), bx, by);
    const test::LatLon ia = Inverse(pt.d, pt.u, pt.v);
    const GeoPoint is = proj.inverse(pt.u, pt.v);
    for (const double r : {a.x, a.y, s.x, s.y, bx[0], by[0], ia.lat, ia.lon, is.lat, is.lon}) {
      if (std::isnan(r)) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r), kQuietNaN) << pt.d << " " << pt.u << " " << pt.v;
      }
    }
    EXPECT_TRUE(std::isnan(a.x) && std::isnan(a.y) && std::isnan(ia.lat) && std::isnan(ia.lon))
        << pt.d << " " << pt.u << " " << pt.v;
  }
}

}  // namespace
}  // namespace albers
