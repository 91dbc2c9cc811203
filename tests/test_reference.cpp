// ALB and ALBinv against PROJ's Albers equal-area conic (+proj=aea), an
// independent implementation: PROJ's forward is Snyder's closed form, its
// inverse iterates to convergence instead of summing a series.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "proj_handle.h"
#include "projection/albers.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

// Giving PROJ the angles the module really uses (degrees scaled by
// kPiRatio) leaves only rounding between the two; giving it the same degree
// values leaves the pi difference as well.
using test::kPiRatio;

// PROJ's aea on the axes of one direction of the ellipsoid table, with every
// angle of the definition times `angle_scale`.
class ProjAea {
 public:
  ProjAea(const Definition& d, Direction dir, double angle_scale)
      : handle_(ProjString(d, dir, angle_scale).c_str()) {}
  bool ok() const { return handle_.get() != nullptr; }

  test::XY forward(double lat_deg, double lon_deg, double angle_scale) const {
    const PJ_COORD c = proj_trans(
        handle_.get(), PJ_FWD,
        proj_coord(proj_torad(lon_deg * angle_scale), proj_torad(lat_deg * angle_scale), 0, 0));
    return {c.xy.x, c.xy.y};
  }
  test::LatLon inverse(double x, double y) const {
    const PJ_COORD c = proj_trans(handle_.get(), PJ_INV, proj_coord(x, y, 0, 0));
    return {proj_todeg(c.lp.phi), proj_todeg(c.lp.lam)};
  }

 private:
  static std::string ProjString(const Definition& d, Direction dir, double angle_scale) {
    const Axes ax = select_ellipsoid(d.ellipsoid, dir);
    char def[512];
    std::snprintf(def, sizeof def,
                  "+proj=aea +lat_0=%.17g +lon_0=%.17g +lat_1=%.17g +lat_2=%.17g "
                  "+a=%.17g +b=%.17g +x_0=0 +y_0=0 +no_defs",
                  d.lat0 * angle_scale, d.lon0 * angle_scale, d.lat1 * angle_scale,
                  d.lat2 * angle_scale, ax.a, ax.b);
    return def;
  }

  test::ProjHandle handle_;
};

const Definition kDefinitions[] = {
    {0, 100, 52, 64, 1},     {23, -96, 29.5, 45.5, 3}, {40, 10, 30, 30, 2},
    {-32, 132, -18, -36, 1}, {-10, 0, -5, 70, 3},      {52, 37, 60, 89.5, 2},
    {45, 25, 42, 48, 1},     {0, 0, 10, 40, 2},        {-60, -70, -50, -70, 3},
};

class AgainstProj : public testing::TestWithParam<Definition> {
 protected:
  // ALB against PROJ's forward over the globe but the polar caps, with
  // PROJ given every angle times `angle_scale`.
  static void ExpectForwardWithin(const Definition& d, double angle_scale, double tolerance) {
    const ProjAea proj(d, Direction::Forward, angle_scale);
    ASSERT_TRUE(proj.ok());
    for (double lat = -80.0; lat <= 80.0; lat += 2.5) {
      for (double dl = -175.0; dl <= 175.0; dl += 12.5) {
        const test::XY ours = test::Forward(d, lat, d.lon0 + dl);
        const test::XY ref = proj.forward(lat, d.lon0 + dl, angle_scale);
        ASSERT_NEAR(ours.x, ref.x, tolerance) << d << " lat " << lat << " dl " << dl;
        ASSERT_NEAR(ours.y, ref.y, tolerance) << d << " lat " << lat << " dl " << dl;
      }
    }
  }
};

// Same radians on both sides: the two must agree to rounding.  Radii reach
// 2e7 m, whose ulp is 4e-9 m; the cancellations in rho0 - rho cos(theta)
// and in n cost at most a few hundred of them: 1 micrometre.
TEST_P(AgainstProj, ForwardMatchesOnTheSameRadians) {
  ExpectForwardWithin(GetParam(), kPiRatio, 1e-6);
}

// Same degrees on both sides: now the ten-decimal pi shows.  Every angle is
// 3.3e-12 too large relative, which moves a point by that fraction of its
// distance from the cone's apex (up to about 3e7 m at n ~ 0.2) times the
// cone's angular lever: 0.1 to 0.2 mm.  0.25 mm is the bound.
TEST_P(AgainstProj, ForwardWithinTheTenDecimalPiOfProj) {
  ExpectForwardWithin(GetParam(), 1.0, 2.5e-4);
}

// The inverse on PROJ's inverse with the inverse column's axes: the series
// truncation is the only difference, 2e-8 degrees on every selector.
TEST_P(AgainstProj, InverseWithinTheSeriesBound) {
  const Definition d = GetParam();
  const ProjAea fwd(d, Direction::Inverse, kPiRatio);
  ASSERT_TRUE(fwd.ok());
  for (double lat = -85.0; lat <= 85.0; lat += 2.5) {
    for (double dl = -175.0; dl <= 175.0; dl += 12.5) {
      // A plane point from PROJ itself, on the inverse's ellipsoid.
      const test::XY p = fwd.forward(lat, d.lon0 + dl, kPiRatio);
      const test::LatLon ours = test::Inverse(d, p.x, p.y);
      const test::LatLon ref = fwd.inverse(p.x, p.y);
      ASSERT_NEAR(ours.lat, ref.lat / kPiRatio, 2e-8) << d << " lat " << lat << " dl " << dl;
      // Compared in true degrees, modulo a turn.  Where the longitude
      // passes 180 the two wrap by different turns: PROJ by a true 2 pi,
      // the module by twice its ten-decimal pi, 2.04e-11 rad more.
      const double wrap_gap = std::fabs(d.lon0 + dl) > 180.0 ? 360.0 * (kPiRatio - 1.0) : 0.0;
      ASSERT_NEAR(test::LonDiff(ours.lon * kPiRatio, ref.lon), wrap_gap * (ours.lon < 0 ? -1 : 1),
                  1e-10)
          << d << " dl " << dl << " lat " << lat;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, AgainstProj, testing::ValuesIn(kDefinitions));

// The antimeridian on every whole-degree central meridian: the point half a
// turn from it (as a longitude within [-180, 180], where PROJ, which
// reduces the point's longitude first, means the same; both for a central
// meridian of 0).  A longitude difference of exactly +-180 degrees keeps
// its sign, as PROJ keeps it, and the inverse gives the edge back on its
// own side.  Many once flipped: the radians of the difference rounded one
// ulp beyond the ten-decimal pi and were corrected by a turn.
TEST(Antimeridian, BothEdgesOnTheirOwnSideOnEveryWholeDegreeMeridian) {
  for (const Definition cone : {Definition{40, 0, 29.5, 45.5, 1}, Definition{-30, 0, -18, -36, 1}}) {
    for (int lon0 = -180; lon0 <= 180; ++lon0) {
      Definition d = cone;
      d.lon0 = lon0;
      const ProjAea proj(d, Direction::Forward, 1.0);
      ASSERT_TRUE(proj.ok());
      for (double side : {1.0, -1.0}) {
        const double lon = lon0 + side * 180.0;
        if (std::fabs(lon) > 180.0) continue;
        const double lat = cone.lat1 + 10.0;
        const test::XY ours = test::Forward(d, lat, lon);
        const test::XY ref = proj.forward(lat, lon, 1.0);
        // The ten-decimal pi moves an edge point by 3.3e-12 of its radius
        // times the cone's half-turn: 0.1 mm.  A flip is 1e7 m.
        ASSERT_NEAR(ours.x, ref.x, 2.5e-4) << d << " lon " << lon;
        ASSERT_NEAR(ours.y, ref.y, 2.5e-4) << d << " lon " << lon;
        const test::LatLon g = test::Inverse(d, ours.x, ours.y);
        ASSERT_NEAR(g.lon, lon, 1e-9) << d << " lon " << lon;
        ASSERT_NEAR(g.lat, lat, 2e-8) << d << " lon " << lon;
      }
    }
  }
}

// Cones of small n, on the same degrees: the apex recedes as 1/|n|, and the
// ten-decimal pi's 3.3e-12 of that distance with it.  The stated bound is
// 0.2 mm + 5e-5 m / |n|, with |n| taken here on the sphere, (sin phi1 +
// sin phi2) / 2.  Parallels straddling the equator (n = 0.036, 0.0043,
// 0.0060) and nearly symmetric ones (n = 1.5e-4).
class SmallConeAgainstProj : public AgainstProj {};

TEST_P(SmallConeAgainstProj, ForwardWithinTheStatedOneOverNBound) {
  const Definition d = GetParam();
  const double n = std::fabs(std::sin(d.lat1 * M_PI / 180) + std::sin(d.lat2 * M_PI / 180)) / 2;
  ExpectForwardWithin(d, 1.0, 2e-4 + 5e-5 / n);
}

const Definition kSmallCones[] = {
    {-29, 0, -68, 88.5, 3},
    {0, 0, -10, 10.5, 1},
    {20, 0, -45, 46, 2},
    {-40, 0, -36.56873392449929, 36.604029162920966, 1},
};
INSTANTIATE_TEST_SUITE_P(Cones, SmallConeAgainstProj, testing::ValuesIn(kSmallCones));

}  // namespace
}  // namespace albers
