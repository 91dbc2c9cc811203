// albers::Projection, the C++ interface for many points: bit-identical to
// the exported functions, batch forms, and their misuse; the cone it tells.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "projection/albers.h"
#include "projection/kernel/kernel.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

class ProjectionMatchesExports : public testing::TestWithParam<Definition> {
 protected:
  // Geodetic points over the whole globe and beyond: poles, the wrap, the
  // out-of-range latitudes and the non-finite values, signed zeros, a dense
  // random scatter (every octant of every angle, in every lane of the
  // batch's vector code), and angles beyond the polynomial range of the
  // sine, which the batch must redo by the checked path amid their block.
  static std::vector<std::pair<double, double>> GeoPoints(double lon0) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> pts;
    for (double lat = -100.0; lat <= 100.0; lat += 6.25)
      for (double lon = -400.0; lon <= 400.0; lon += 17.5) pts.emplace_back(lat, lon);
    for (double pole : {90.0, -90.0})
      for (double lon = -180.0; lon <= 180.0; lon += 5.0) pts.emplace_back(pole, lon);
    pts.emplace_back(std::numeric_limits<double>::quiet_NaN(), 1.0);
    pts.emplace_back(1.0, kInf);
    for (const double zero : {0.0, -0.0}) pts.emplace_back(zero, lon0);
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 180.0);
    for (int i = 0; i < 3000; ++i) pts.emplace_back(lat(gen), lon(gen));
    for (const auto& p : std::vector<std::pair<double, double>>{
             {2e4, 10.0}, {-1e300, 10.0}, {-kInf, 0.0}, {45.0, 1e6}, {45.0, -1e300}, {1e5, 1e5}})
      pts.insert(pts.begin() + 1000, p);
    return pts;
  }
};

TEST_P(ProjectionMatchesExports, SingleAndBatchAreBitIdentical) {
  const Definition d = GetParam();
  const Projection proj(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
  const auto pts = GeoPoints(d.lon0);
  std::vector<double> lat, lon;
  for (const auto& [a, b] : pts) {
    lat.push_back(a);
    lon.push_back(b);
  }
  std::vector<double> x(pts.size()), y(pts.size()), blat(pts.size()), blon(pts.size());
  proj.forward(lat, lon, x, y);
  proj.inverse(x, y, blat, blon);
  std::vector<double> px(pts.size()), py(pts.size());
  proj.forward_parallel(lat, lon, px, py, 3);

  for (std::size_t i = 0; i < pts.size(); ++i) {
    const test::XY ref = test::Forward(d, lat[i], lon[i]);
    const PlanePoint single = proj.forward(lat[i], lon[i]);
    ASSERT_TRUE(SameBits(single.x, ref.x) && SameBits(single.y, ref.y)) << d << " " << i;
    ASSERT_TRUE(SameBits(x[i], ref.x) && SameBits(y[i], ref.y)) << d << " " << i;
    ASSERT_TRUE(SameBits(px[i], ref.x) && SameBits(py[i], ref.y)) << d << " " << i;

    const test::LatLon back = test::Inverse(d, ref.x, ref.y);
    const GeoPoint gsingle = proj.inverse(ref.x, ref.y);
    ASSERT_TRUE(SameBits(gsingle.lat, back.lat) && SameBits(gsingle.lon, back.lon))
        << d << " " << i;
    ASSERT_TRUE(SameBits(blat[i], back.lat) && SameBits(blon[i], back.lon)) << d << " " << i;
  }
  // The plane origin takes the inverse's shortcut.
  const test::LatLon o = test::Inverse(d, 0.0, 0.0);
  const GeoPoint po = proj.inverse(0.0, 0.0);
  EXPECT_TRUE(SameBits(po.lat, o.lat) && SameBits(po.lon, o.lon));

  // Plane points that no forward point makes, amid ordinary ones in the
  // batch's blocks: a grid far past the poles' circles and the sector's
  // edges, the apex (whose angle is the platform's atan2(0, 0)), the
  // origin, signed zeros, magnitudes outside the arctangent's fast range.
  std::vector<double> u, v;
  for (double s = -3e7; s <= 3e7; s += 7.5e5) {
    for (double t = -3e7; t <= 3e7; t += 1.25e6) {
      u.push_back(s);
      v.push_back(t);
    }
  }
  const double ry = MakeInverseCone(d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid).cone.rho0;
  for (const auto& [a, b] : std::vector<std::pair<double, double>>{
           {0.0, ry}, {-0.0, ry}, {0.0, 0.0}, {-0.0, -0.0}, {1e-200, 0.0}, {0.0, 1e-300},
           {1e200, 3.0}, {3.0, -1e200}, {0x1p-600, ry}}) {
    u.insert(u.begin() + static_cast<std::ptrdiff_t>(u.size() / 2), a);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), b);
  }
  std::vector<double> plat(u.size()), plon(u.size());
  proj.inverse(u, v, plat, plon);
  for (std::size_t i = 0; i < u.size(); ++i) {
    const test::LatLon back = test::Inverse(d, u[i], v[i]);
    ASSERT_TRUE(SameBits(plat[i], back.lat) && SameBits(plon[i], back.lon))
        << d << " " << u[i] << " " << v[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cones, ProjectionMatchesExports,
    testing::Values(Definition{0, 100, 52, 64, 1}, Definition{23, -96, 29.5, 45.5, 3},
                    Definition{40, 10, 30, 30, 2}, Definition{-32, 132, -18, -36, 1},
                    Definition{90, 0, 60, 90, 2}, Definition{10, 0, 20, -20, 1},  // degenerate
                    Definition{10, 0, 30, 150, 3}));

TEST(ProjectionBatch, UnequalLengthsThrowAndWriteNothing) {
  const Projection proj(0, 100, 52, 64, 1);
  std::vector<double> a(4, 50.0), b(4, 90.0), out1(3, -1.0), out2(4, -1.0);
  EXPECT_THROW(proj.forward(a, b, out1, out2), std::invalid_argument);
  EXPECT_THROW(proj.inverse(a, std::span<const double>(b).first(3), out2, out2),
               std::invalid_argument);
  EXPECT_THROW(proj.forward_parallel(a, b, out2, out1), std::invalid_argument);
  EXPECT_THROW(proj.inverse_parallel(a, b, out1, out2), std::invalid_argument);
  for (double v : out1) EXPECT_EQ(v, -1.0);
  for (double v : out2) EXPECT_EQ(v, -1.0);
}

TEST(ProjectionBatch, InPlaceAndEmpty) {
  const Projection proj(0, 100, 52, 64, 1);
  std::vector<double> u{55.0, 60.0, 45.0}, v{37.0, 100.0, 131.0};
  const PlanePoint first = proj.forward(55.0, 37.0);
  proj.forward(u, v, u, v);  // overwrite the inputs
  EXPECT_TRUE(SameBits(u[0], first.x) && SameBits(v[0], first.y));
  proj.inverse(u, v, u, v);
  EXPECT_NEAR(u[2], 45.0, 2e-8);
  EXPECT_NEAR(v[2], 131.0, 1e-10);
  std::vector<double> none;
  EXPECT_NO_THROW(proj.forward(none, none, none, none));
  EXPECT_NO_THROW(proj.inverse_parallel(none, none, none, none));
}

// Large batches split over threads give the single-threaded bits.
TEST(ProjectionBatch, ParallelMatchesSerialOnLargeInput) {
  const Projection proj(40, -96, 29.5, 45.5, 3);
  const std::size_t n = 100003;  // not a multiple of any slice count
  std::vector<double> lat(n), lon(n);
  for (std::size_t i = 0; i < n; ++i) {
    lat[i] = 20.0 + 50.0 * static_cast<double>(i % 997) / 997.0;
    lon[i] = -136.0 + 80.0 * static_cast<double>(i % 1009) / 1009.0;
  }
  std::vector<double> x(n), y(n), px(n), py(n), lt(n), ln(n), plt(n), pln(n);
  proj.forward(lat, lon, x, y);
  proj.forward_parallel(lat, lon, px, py, 0);
  proj.inverse(x, y, lt, ln);
  proj.inverse_parallel(x, y, plt, pln, 7);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(SameBits(x[i], px[i]) && SameBits(y[i], py[i])) << i;
    ASSERT_TRUE(SameBits(lt[i], plt[i]) && SameBits(ln[i], pln[i])) << i;
  }
}

// Projection::cone against the sphere's closed forms, Snyder eqs. (14-6),
// (14-7) and (14-3a) with q = 2 sin(phi): n = (sin phi1 + sin phi2) / 2,
// C = cos^2 phi1 + 2 n sin phi1, rho0 = R sqrt(C - 2 n sin phi0) / n,
// evaluated here with the true pi (the library's ten-decimal pi moves them
// by a few 1e-12 relative).  Both directions read the one sphere.
TEST(ProjectionCone, SphereMatchesTheClosedForms) {
  struct Case {
    double lat0, lat1, lat2;
  };
  constexpr double kR = 6371000.0;
  constexpr double kRelative = 1e-10;
  constexpr double kDegree = std::numbers::pi / 180.0;
  for (const Case c : {Case{0, 52, 64}, Case{23, 29.5, 45.5}, Case{-32, -18, -36},
                       Case{40, 30, 30}, Case{-60, 10, 80}}) {
    const Projection p(albers::Definition::on_ellipsoid(c.lat0, 10, c.lat1, c.lat2, {kR, kR}));
    const double s0 = std::sin(c.lat0 * kDegree), s1 = std::sin(c.lat1 * kDegree),
                 c1 = std::cos(c.lat1 * kDegree), s2 = std::sin(c.lat2 * kDegree);
    const double n = (s1 + s2) / 2.0;
    const double cc = c1 * c1 + 2.0 * n * s1;
    const double rho0 = kR * std::sqrt(cc - 2.0 * n * s0) / n;
    for (const Direction d : {Direction::Forward, Direction::Inverse}) {
      const Cone k = p.cone(d);
      EXPECT_NEAR(k.n, n, kRelative * std::fabs(n)) << c.lat1 << " " << c.lat2;
      EXPECT_NEAR(k.C, cc, kRelative * std::fabs(cc)) << c.lat1 << " " << c.lat2;
      EXPECT_NEAR(k.rho0, rho0, kRelative * std::fabs(rho0)) << c.lat1 << " " << c.lat2;
    }
  }
}

// Parallels symmetric about the equator make the cylinder n = 0, which no
// cone is: n is NaN in both directions, as the points are.
TEST(ProjectionCone, SymmetricParallelsHaveNoCone) {
  const Projection p(0, 0, 20, -20, 3);
  EXPECT_TRUE(std::isnan(p.cone(Direction::Forward).n));
  EXPECT_TRUE(std::isnan(p.cone(Direction::Inverse).n));
  EXPECT_TRUE(std::isnan(p.forward(10, 10).x));
}

}  // namespace
}  // namespace albers
