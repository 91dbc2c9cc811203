// The single call's side-by-side evaluation (the cone's sines and
// logarithms as vectors of four, with the point's or the pole's) against
// the straight transcription, one scalar function after another: the same
// bits for every cone and point, through the exported functions (whose
// AVX2 code the loader picks where the processor has it) and through the
// kernels inlined here (baseline SSE2 code).
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "projection/kernel/forward_kernel.h"
#include "projection/kernel/inverse_kernel.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A point's two results (plane or geodetic) as a pair.
using Pair = std::array<double, 2>;
template <class P>
Pair AsPair(const P& p) {
  return std::bit_cast<Pair>(p);
}
bool SameBits(const Pair& a, const Pair& b) {
  return Bits(a[0]) == Bits(b[0]) && Bits(a[1]) == Bits(b[1]);
}

// Definitions that reach every branch of the cone: ordinary, southern and
// straddling cones, tangent cones, parallels at and beyond a pole, mirror
// images across a pole (0 / 0), symmetric parallels and the equator (no
// cone), parallels a turn apart, angles beyond the sine's fast range and
// non-finite ones; then a random scatter on the five selectors, and pairs
// of parallels whose sines differ by the near-tangent switch 2^-6 to within
// a few ulps, where the difference of the sines cannot decide and SineGap
// must.
std::vector<Definition> Definitions() {
  std::vector<Definition> defs = {
      {23, -96, 29.5, 45.5, 3},  {0, 100, 52, 64, 1},      {-32, 132, -18, -36, 1},
      {-10, 0, -5, 70, 3},       {40, 10, 30, 30, 2},      {90, 0, 60, 90, 1},
      {-90, 0, -90, -60, 2},     {0, 0, 90, 90, 3},        {45, 0, 89.999999, 90, 1},
      {10, 0, 30, 150, 3},       {10, 0, 100, 80, 1},      {10, 0, 20, -20, 1},
      {10, 0, 0, 0, 2},          {10, 0, 45, 405, 1},      {10, 0, 45, 45 + 1e-13, 3},
      {10, 0, 45, 45.000001, 2}, {10, 0, 45, 45.9, 1},     {10, 0, 100, 120, 1},
      {10, 0, 2e4, 30, 1},       {1e5, 0, 30, 50, 2},      {10, 0, 30, 1e300, 3},
      {kNaN, 0, 30, 50, 1},      {10, 0, kInf, 50, 1},     {10, kNaN, 30, 50, 3},
      {10, 0, -0.0, 1e-300, 1},  {0, 0, 4.9e-324, 1e-9, 2}};
  std::mt19937_64 gen(2026);
  std::uniform_real_distribution<double> lat(-95.0, 95.0), lon(-200.0, 200.0), u(0.0, 1.0);
  for (int i = 0; i < 1500; ++i) {
    defs.push_back({lat(gen), lon(gen), lat(gen), lat(gen), static_cast<int>(i % 5)});
  }
  for (int i = 0; i < 1500; ++i) {
    const double phi1 = std::asin(2.0 * u(gen) - 1.0);
    const double target = std::sin(phi1) + std::ldexp(1.0, -6) * (1.0 + (u(gen) - 0.5) * 1e-14);
    if (!(std::fabs(target) < 1.0)) continue;
    const double deg = 180.0 / test::kTruePi;
    defs.push_back({30, 0, phi1 * deg, std::asin(target) * deg, static_cast<int>(i % 5)});
  }
  return defs;
}

// Points on and off the map: the origin, poles, beyond the poles, the wrap
// in both directions and beyond one turn, out-of-range and non-finite
// values, and a random scatter.
std::vector<std::pair<double, double>> Points(const Definition& d, std::mt19937_64& gen) {
  std::vector<std::pair<double, double>> pts = {{d.lat0, d.lon0},   {90, 0},
                                                {-90, 45},          {100, 20},
                                                {-120, 10},         {45, d.lon0 + 190},
                                                {45, d.lon0 - 190}, {45, d.lon0 + 600},
                                                {2e4, 10},          {kNaN, 0},
                                                {0, kInf},          {-0.0, d.lon0},
                                                {1e-310, 0}};
  std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 180.0);
  for (int i = 0; i < 12; ++i) pts.emplace_back(lat(gen), d.lon0 + lon(gen));
  return pts;
}

// For every definition and each of its points (u, v), the straight
// transcription's results against the side-by-side kernel inlined here and
// the exported function: `make(d)` gives the function of (u, v) that
// returns the three.
template <class PointsOf, class Make>
void ExpectStraightBits(std::uint64_t seed, PointsOf points_of, Make make) {
  std::mt19937_64 gen(seed);
  int calls = 0, different = 0;
  for (const Definition& d : Definitions()) {
    const auto results = make(d);
    for (const auto& [u, v] : points_of(d, gen)) {
      const std::array<Pair, 3> r = results(u, v);  // straight, inlined, exported
      ++calls;
      if ((!SameBits(r[1], r[0]) || !SameBits(r[2], r[0])) && ++different <= 5) {
        ADD_FAILURE() << d << " at (" << u << ", " << v << "): straight " << r[0][0] << " "
                      << r[0][1] << ", inlined " << r[1][0] << " " << r[1][1] << ", exported "
                      << r[2][0] << " " << r[2][1];
      }
    }
  }
  EXPECT_EQ(different, 0) << "of " << calls << " calls";
}

TEST(SideBySide, ForwardCallHasTheStraightBits) {
  ExpectStraightBits(55, Points, [](const Definition& d) {
    const ForwardCone straight = kernel::MakeForwardCone(
        d.lat0, d.lon0, d.lat1, d.lat2, select_ellipsoid(d.ellipsoid, Direction::Forward));
    return [d, straight](double lat, double lon) {
      return std::array<Pair, 3>{
          AsPair(kernel::Project(straight, lat, lon)),
          AsPair(kernel::ProjectCall(lat, lon, d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid)),
          AsPair(test::Forward(d, lat, lon))};
    };
  });
}

// The cone decides the near-tangent form from the difference of the sines
// where it can; the decision must be SineGap's everywhere.
TEST(SideBySide, NearTangentDecisionIsSineGaps) {
  int different = 0;
  for (const Definition& d : Definitions()) {
    const double phi1 = DegToRad(d.lat1), phi2 = DegToRad(d.lat2);
    double gap = 0.0;
    const bool near = NearTangent(phi1, phi2, SinCos(phi1), SinCos(phi2), gap);
    if (near != (std::fabs(SineGap(phi1, phi2)) < kNearTangentSineGap) && ++different <= 5) {
      ADD_FAILURE() << d;
    }
  }
  EXPECT_EQ(different, 0);
}

// The pole as the fourth lane (the inverse's cone: qp's logarithm beside
// the three parallels'), as ALBinv runs it: the same bits as the straight
// transcription wherever it applies.
TEST(SideBySide, ConeWithThePoleLaneHasTheStraightBits) {
  int different = 0;
  int applied = 0;
  for (const Definition& d : Definitions()) {
    const Axes ax = select_ellipsoid(d.ellipsoid, Direction::Inverse);
    const double phi0 = DegToRad(d.lat0), phi1 = DegToRad(d.lat1), phi2 = DegToRad(d.lat2);
    ConeConstants side{};
    FourthLane pole{};
    if (!ConeSideBySide(ax.a, ax.b, elementary::Vec4{phi1, phi2, phi0, 0.0}, true, side, pole)) {
      continue;  // the lane does not apply: the straight form is all there is
    }
    ++applied;
    const ConeConstants k = ComputeConeConstants(ax.a, ax.b, phi0, phi1, phi2);
    const double qp = AuthalicPoleQ(k.e2, k.e);
    const double side_qp = AuthalicPoleQFromLog(side.e2, side.e, pole.log);
    const double got[] = {side.e2, side.e, side.n, side.C, side.rho0, side_qp};
    const double want[] = {k.e2, k.e, k.n, k.C, k.rho0, qp};
    for (int i = 0; i < 6; ++i) {
      if (Bits(got[i]) != Bits(want[i]) && !(std::isnan(got[i]) && std::isnan(want[i]))) {
        if (++different <= 5)
          ADD_FAILURE() << d << ": field " << i << " " << got[i] << " " << want[i];
      }
    }
  }
  EXPECT_EQ(different, 0);
  EXPECT_GT(applied, 0);
}

// Plane points on and off the map for the inverse: the images of the
// forward's points (origin, poles, wrap, a scatter) and points beyond the
// edges, at the apex and far out, and non-finite ones.
std::vector<std::pair<double, double>> PlanePoints(const Definition& d, std::mt19937_64& gen) {
  std::vector<std::pair<double, double>> pts = {{0.0, 0.0},  {-0.0, 0.0}, {1e7, 1e7},
                                                {-3e7, 1e7}, {0.0, -2e7}, {1e-300, 0},
                                                {kNaN, 0.0}, {0.0, kInf}, {1e300, 1.0}};
  for (const auto& [lat, lon] : Points(d, gen)) {
    const test::XY p = test::Forward(d, lat, lon);
    pts.emplace_back(p.x, p.y);
    pts.emplace_back(p.x * 1.0000001, p.y * 1.0000001);  // just off the point, maybe off the map
  }
  return pts;
}

TEST(SideBySide, InverseCallHasTheStraightBits) {
  ExpectStraightBits(56, PlanePoints, [](const Definition& d) {
    const Axes ax = select_ellipsoid(d.ellipsoid, Direction::Inverse);
    const double forward_b = select_ellipsoid(d.ellipsoid, Direction::Forward).b;
    const InverseCone straight =
        kernel::MakeInverseCone(d.lat0, d.lon0, d.lat1, d.lat2, ax, forward_b);
    // Outside the fast ranges ALBinv takes the straight cone, as here.
    InverseCone side{};
    if (!kernel::InverseConeSideBySide(d.lat0, d.lon0, d.lat1, d.lat2, ax, forward_b, side))
      side = straight;
    return [d, straight, side](double x, double y) {
      return std::array<Pair, 3>{AsPair(kernel::Unproject(straight, x, y)),
                                 AsPair(kernel::Unproject(side, x, y)),
                                 AsPair(test::Inverse(d, x, y))};
    };
  });
}

}  // namespace
}  // namespace albers
