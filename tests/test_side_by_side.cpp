// The single call's side-by-side evaluation (the cone's sines and
// logarithms as vectors of four, with the point's or the pole's) against
// the straight transcription, one scalar function after another: the same
// bits for every cone and point, through the exported functions (whose
// AVX2 code the loader picks where the processor has it) and through the
// kernels inlined here (baseline SSE2 code).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "projection/forward_kernel.h"
#include "projection/inverse_kernel.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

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

TEST(SideBySide, ForwardCallHasTheStraightBits) {
  std::mt19937_64 gen(55);
  int calls = 0, different = 0;
  for (const Definition& d : Definitions()) {
    const ForwardCone straight = kernel::MakeForwardCone(
        d.lat0, d.lon0, d.lat1, d.lat2, SelectEllipsoid(d.ellipsoid, Direction::Forward));
    for (const auto& [lat, lon] : Points(d, gen)) {
      const PlanePoint want = kernel::Project(straight, lat, lon);
      const PlanePoint inlined =
          kernel::ProjectCall(lat, lon, d.lat0, d.lon0, d.lat1, d.lat2, d.ellipsoid);
      const test::XY exported = test::Forward(d, lat, lon);
      ++calls;
      if (Bits(inlined.x) != Bits(want.x) || Bits(inlined.y) != Bits(want.y) ||
          Bits(exported.x) != Bits(want.x) || Bits(exported.y) != Bits(want.y)) {
        if (++different <= 5) {
          ADD_FAILURE() << d << " at (" << lat << ", " << lon << "): straight " << want.x << " "
                        << want.y << ", inlined " << inlined.x << " " << inlined.y << ", exported "
                        << exported.x << " " << exported.y;
        }
      }
    }
  }
  EXPECT_EQ(different, 0) << "of " << calls << " calls";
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
// the three parallels').  ALBinv takes the straight form, which measured
// faster for it; the lane keeps the same bits wherever it applies.
TEST(SideBySide, ConeWithThePoleLaneHasTheStraightBits) {
  int different = 0;
  int applied = 0;
  for (const Definition& d : Definitions()) {
    const Axes ax = SelectEllipsoid(d.ellipsoid, Direction::Inverse);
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

}  // namespace
}  // namespace albers
