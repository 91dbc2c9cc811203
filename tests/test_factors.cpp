// Projection::factors against two independent implementations: PROJ's
// proj_factors (numerical derivatives of its own aea forward) and
// GeographicLib's AlbersEqualArea (its own closed forms for the scale and
// the convergence), on the forward column's axes of the ellipsoid table.
#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "geographiclib_cone.h"
#include "proj_handle.h"
#include "projection/albers.h"
#include "projection/definition.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

using test::GeographicLibCone;
using test::kPiRatio;

std::string ProjAeaString(const Definition& d) {
  // The forward column: the inverse column's shorter semi-minor axes (for
  // selectors 2 and 3) belong to the inverse projection, not to its factors.
  const Axes ax = select_ellipsoid(d.ellipsoid, Direction::Forward);
  char def[512];
  std::snprintf(def, sizeof def,
                "+proj=aea +lat_0=%.17g +lon_0=%.17g +lat_1=%.17g +lat_2=%.17g +a=%.17g "
                "+b=%.17g +no_defs",
                d.lat0 * kPiRatio, d.lon0 * kPiRatio, std::clamp(d.lat1 * kPiRatio, -90.0, 90.0),
                std::clamp(d.lat2 * kPiRatio, -90.0, 90.0), ax.a, ax.b);
  return def;
}

// Northern and southern secant cones, a tangent cone, a cone straddling the
// equator, near-tangent and near-pole parallels, a small-n cone, and cones
// with a standard parallel on a pole; all three ellipsoids.
const Definition kDefinitions[] = {
    {23, -96, 29.5, 45.5, 3},    {-32, 132, -18, -36, 1},   {40, 10, 30, 30, 2},
    {0, 100, 52, 64, 1},         {-10, 0, -5, 70, 3},       {45, 25, 45, 45.000001, 1},
    {75, -40, 80, 89.9, 2},      {5, 20, 1, 4, 3},          {60, 0, 60, 90, 1},
    {-70, 0, -60, -89.5, 3},
};

// The rounding the map carries and the reference does not share: C - n q,
// the square of rho n / a, is formed from the cone's rounded C (an absolute
// error of a few eps), so at colatitude x, where C - n q is of order x^2, k
// is good to about eps / x^2.  Elsewhere the factors agree with
// GeographicLib to 1e-13, near-tangent parallels included: both take their
// cone constant from divided differences.  Regression: the straight
// quotient (m1^2 - m2^2) / (q2 - q1) once cost parallels a microdegree apart
// 6e-8 of k.
double Tolerance(double lat) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double colatitude = DegToRad(90.0 - std::fabs(lat));
  return 1e-13 + (colatitude > 0.0 ? 4.0 * eps / (colatitude * colatitude) : 0.0);
}

// PROJ differentiates its own forward numerically, which is good to about
// 1e-8 (measured: up to 4.1e-8 within a degree of the poles), and its cone
// constant carries the rounding of near-tangent parallels too.
constexpr double kProjDifferencing = 1e-7;

class FactorsAgainstReferences : public testing::TestWithParam<Definition> {};

TEST_P(FactorsAgainstReferences, ScaleMatchesGeographicLibAndProj) {
  const Definition& d = GetParam();
  const Projection p(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  const GeographicLibCone gl(d.lat1, d.lat2, d.ellipsoid);
  const test::ProjHandle proj(ProjAeaString(d).c_str());
  ASSERT_NE(proj.get(), nullptr);
  double worst_gl = 0, worst_proj = 0;
  for (double lat = -89.5; lat <= 89.5; lat += 2.75) {
    for (double dl : {-170.0, -61.0, 0.0, 33.0, 179.0}) {
      const double lon = d.lon0 + dl;
      const Factors f = p.factors(lat, lon);
      const test::ReferenceFactors ref = gl.at(lat, dl);
      const double tolerance = Tolerance(lat);
      ASSERT_NEAR(f.k / ref.k, 1.0, tolerance) << d << " lat " << lat << " dl " << dl;
      ASSERT_NEAR(f.h * ref.k, 1.0, tolerance) << d << " lat " << lat << " dl " << dl;
      ASSERT_NEAR(f.gamma, ref.gamma, tolerance * std::max(1.0, std::fabs(ref.gamma)))
          << d << " lat " << lat << " dl " << dl;
      worst_gl = std::max(worst_gl, std::fabs(f.k / ref.k - 1.0));

      const PJ_FACTORS pf = proj_factors(
          proj.get(), proj_coord(proj_torad(lon * kPiRatio), proj_torad(lat * kPiRatio), 0, 0));
      ASSERT_NEAR(f.h / pf.meridional_scale, 1.0, kProjDifferencing + 2.0 * tolerance) << d << " lat " << lat << " dl " << dl;
      ASSERT_NEAR(f.k / pf.parallel_scale, 1.0, kProjDifferencing + 2.0 * tolerance) << d << " lat " << lat << " dl " << dl;
      worst_proj = std::max({worst_proj, std::fabs(f.h / pf.meridional_scale - 1.0),
                             std::fabs(f.k / pf.parallel_scale - 1.0)});
    }
  }
  std::printf("%s: worst relative difference of k: GeographicLib %.2g, PROJ %.2g\n",
              testing::PrintToString(d).c_str(), worst_gl, worst_proj);
}

// The convergence is n times the longitude difference, reduced as the
// forward projection reduces it: once, by a whole turn.
TEST_P(FactorsAgainstReferences, ConvergenceIsConeAngle) {
  const Definition& d = GetParam();
  const Projection p(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  const GeographicLibCone gl(d.lat1, d.lat2, d.ellipsoid);
  // n from GeographicLib: its convergence per degree of longitude.
  const double n = gl.at(10.0, -120.0).gamma / -120.0;
  const struct {
    double dl, reduced;
  } cases[] = {{0, 0}, {45, 45}, {-45, -45}, {190, -170}, {-190, 170}, {600, 240}, {-600, -240}};
  for (const auto& c : cases) {
    const Factors f = p.factors(10.0, d.lon0 + c.dl);
    EXPECT_NEAR(f.gamma, n * c.reduced, Tolerance(10.0) * std::max(1.0, std::fabs(c.reduced)))
        << d << " dl " << c.dl;
  }
  // East of the central meridian grid north is clockwise from true north on
  // a northern cone, anticlockwise on a southern one.
  const double east = p.factors(10.0, d.lon0 + 20.0).gamma;
  EXPECT_EQ(east > 0.0, d.lat1 + d.lat2 > 0.0) << d;
}

INSTANTIATE_TEST_SUITE_P(Definitions, FactorsAgainstReferences, testing::ValuesIn(kDefinitions));

// At a pole the cone makes an arc the parallel scale is infinite; at a pole
// it makes a point (a standard parallel there) it is the limit sqrt(n),
// which GeographicLib's scale approaches; a degenerate cone gives NaN.
TEST(Factors, PolesAndDegenerateCones) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Projection ordinary(23, -96, 29.5, 45.5, 3);
  for (double pole : {90.0, -90.0}) {
    const Factors f = ordinary.factors(pole, 10.0);
    EXPECT_EQ(f.k, kInf) << pole;
    EXPECT_EQ(f.h, 0.0) << pole;
    EXPECT_TRUE(std::isfinite(f.gamma));
  }
  const Definition point_poles[] = {{60, 0, 60, 90, 1}, {-70, 0, -60, -90, 3}};
  for (const Definition& d : point_poles) {
    const Projection p(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
    const GeographicLibCone gl(d.lat1, d.lat2, d.ellipsoid);
    const double pole = d.lat2;
    for (double lat : {pole, pole - std::copysign(1e-7, pole), pole - std::copysign(1e-4, pole)}) {
      const double k = gl.at(lat, 25.0).k;
      const Factors f = p.factors(lat, 25.0);
      EXPECT_NEAR(f.k, k, 1e-12) << d << " lat " << lat;
      EXPECT_NEAR(f.h * k, 1.0, 1e-12) << d << " lat " << lat;
    }
  }
  const Projection degenerate(0, 0, 10, -10, 1);
  const Factors f = degenerate.factors(30, 5);
  EXPECT_TRUE(std::isnan(f.h) && std::isnan(f.k) && std::isnan(f.gamma));
  const Factors nan_lat = ordinary.factors(std::nan(""), 5);
  EXPECT_TRUE(std::isnan(nan_lat.k) && std::isnan(nan_lat.h));
  // A latitude beyond the pole enters through its sine, as in the forward:
  // 100 degrees is 80, but for the ten-decimal pi, which moves the mirror
  // image by 2e-11 radians (k changes by 5e-10 a radian... relative 1e-10).
  EXPECT_NEAR(ordinary.factors(100, 5).k / ordinary.factors(80, 5).k, 1.0, 1e-9);
}

// On a sphere (e = 0) the scale has a closed form, from Snyder's spherical
// equations (14-1 to 14-3): n = (sin phi1 + sin phi2) / 2,
// C = cos^2 phi1 + 2 n sin phi1, k = sqrt(C - 2 n sin phi) / cos phi.
// Regression: the ellipsoid's atanh term divided by e, so every h and k on
// a sphere came out NaN.
// Next to the pole of a standard parallel near it, C - n q cancelled all
// but the cone's rounding of C: k was 1.17e-11 off at 89.497 degrees on the
// cone (89.45, 75.48), and 1.25e-4 at 1.1e-4 degrees from the pole of
// (-89.99983, -88.78).  The term at the pole now comes from the parallel
// nearer the apex.  What remains is the latitude's own rounding (1.1e-16
// rad, a relative 1.1e-16 / x of the colatitude x, by which k goes): the
// stated bound is 2e-12 + 2.6e-15 / x relative.  Expected values: k =
// sqrt(C - n q) / m (Snyder eq. 14-16) in 60 digits (tests/reference).
TEST(Factors, NextToThePoleOfAParallelNearIt) {
  const struct {
    Definition d;
    double lat, k;
  } cases[] = {
      {{0, 0, 89.45, 75.48, 1}, 89.497, 1.0015586322089868049},
      {{54.00450225424623, 0, -89.99983111834692, -88.7803108908619, 3}, -89.99988619273225,
       1.0000680849613203864},
      {{0, 0, -89.9999, -60, 1}, -89.99995, 1.0958333386207506215},
  };
  for (const auto& c : cases) {
    const Projection p(c.d.lat0, c.d.lon0, c.d.lat1, c.d.lat2, c.d.ellipsoid);
    const double colatitude = DegToRad(90.0 - std::fabs(c.lat));
    EXPECT_NEAR(p.factors(c.lat, 10.0).k / c.k, 1.0, 2e-12 + 2.6e-15 / colatitude) << c.d;
  }
}

TEST(Factors, SphereMatchesClosedFormAndProj) {
  const struct {
    double radius, lat1, lat2;
  } cases[] = {{6371007.181, 29.5, 45.5}, {1737400, -18, -36}, {6371007.181, 40, 40},
               {3396190, 60, 89.5},        {6371007.181, -5, 70}};
  double worst = 0;
  for (const auto& c : cases) {
    const Projection p(
        albers::Definition::on_ellipsoid(0, 0, c.lat1, c.lat2, {c.radius, c.radius}));
    const double s1 = std::sin(DegToRad(c.lat1)), s2 = std::sin(DegToRad(c.lat2));
    const double n = (s1 + s2) / 2.0;
    const double cone_c = (1.0 - s1 * s1) + 2.0 * n * s1;
    char def[256];
    std::snprintf(def, sizeof def, "+proj=aea +lat_1=%.17g +lat_2=%.17g +R=%.17g",
                  c.lat1 * kPiRatio, c.lat2 * kPiRatio, c.radius);
    const test::ProjHandle proj(def);
    ASSERT_NE(proj.get(), nullptr);
    for (double lat = -89.0; lat <= 89.0; lat += 0.25) {
      const double phi = DegToRad(lat);
      const double k = std::sqrt(cone_c - 2.0 * n * std::sin(phi)) / std::cos(phi);
      const Factors f = p.factors(lat, 50.0);
      ASSERT_NEAR(f.k / k, 1.0, Tolerance(lat)) << c.radius << " " << c.lat1 << " lat " << lat;
      ASSERT_NEAR(f.h * k, 1.0, Tolerance(lat)) << c.radius << " " << c.lat1 << " lat " << lat;
      worst = std::max(worst, std::fabs(f.k / k - 1.0));
      const PJ_FACTORS pf =
          proj_factors(proj.get(), proj_coord(proj_torad(50.0 * kPiRatio),
                                              proj_torad(lat * kPiRatio), 0, 0));
      ASSERT_NEAR(f.k / pf.parallel_scale, 1.0, kProjDifferencing) << c.lat1 << " lat " << lat;
    }
  }
  std::printf("spheres: worst relative difference of k from the closed form %.2g\n", worst);
}

}  // namespace
}  // namespace albers
