// The round trip ALBinv(ALB(lat, lon)) - (lat, lon) over random and hard
// cones: the worst latitude error by |n| bin, |latitude| band and selector,
// and the worst longitude error up to 89 degrees; the README's table.
// Cones: the hard ones (straddling the equator, tangent, near-tangent,
// polar, one parallel next to or at a pole, small n) from four latitudes
// of origin, 1,500 random ones, 600 with parallels nearly symmetric about
// the equator and 400 with a parallel within 1e-5 degrees of a pole (a
// tenth of them at it); latitudes every 0.025
// degrees and every 0.00025 over the last tenth of a degree to each pole,
// 13 longitudes.  Built with the tools: build/ci/tools/albers-roundtrip-table
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "alb.h"

namespace {

struct Cone {
  double lat1, lat2, lat0;
};

int NBin(const Cone& c) {  // |n| from the sphere's n = (sin phi1 + sin phi2) / 2
  const double d = std::numbers::pi / 180;
  const double n = std::fabs(std::sin(c.lat1 * d) + std::sin(c.lat2 * d)) / 2;
  return n >= 0.1 ? 0 : n >= 1e-2 ? 1 : n >= 1e-4 ? 2 : 3;
}

struct Worst {
  double error = 0;
  Cone cone{};
  double lat = 0;
  void Add(double e, const Cone& c, double l) {
    if (e > error) error = e, cone = c, lat = l;
  }
};

constexpr int kBins = 4, kBands = 3;
struct Table {
  Worst lat[kBins][3][kBands], lon[kBins][3];
};

double Latitude(int i) {  // i in [-4000, 4000]
  if (i < -3600) return -90 + (i + 4000) * 0.00025;
  if (i > 3600) return 90 - (i - 3600) * 0.00025;
  return i * 0.025;
}

}  // namespace

int main() {
  const Cone hard[] = {{-68, 88.5, 0},       {-9.2, 9.3, 0},        {0.001, 0.001, 0},
                       {-0.001, -0.001, 0},  {0.01, 0.02, 0},       {89.9999, 90, 0},
                       {-90, -89.9999, 0},   {45, 45.0000000000003, 40}, {88, 88.000001, 70},
                       {-10, 10.5, 0},       {20, 25, 0},           {5, 6, 0},
                       {29.5, 45.5, 23},     {-18, -36, -25},       {60, 89, 23},
                       {89, 89, 0},          {-89.5, -89.5, 0},     {-45, 46, 0},
                       {-80, 81, 0},         {10, 10, 10},          {30, 89.99, 0},
                       {-60, -89.9999, 0},   {89.9968, 89.9999, 0}, {-21.3, 89.995, 46},
                       // A parallel within 1e-5 degrees of a pole, or at it.
                       {60, 89.999995, 30},  {-30, -89.999992, -20}, {89.99999, 90, 50},
                       {-89.999999, -60, -45}, {75.48, 89.999997, 60}, {-90, -45, -30},
                       {90, 30, 45}};
  std::vector<Cone> cones;
  for (const Cone& c : hard)
    for (const double lat0 : {c.lat0, 45.0, -60.0, 89.0}) cones.push_back({c.lat1, c.lat2, lat0});
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-90, 90);
  for (int i = 0; i < 1500; ++i) cones.push_back({u(gen), u(gen), u(gen)});
  for (int i = 0; i < 600; ++i) {
    const double a = u(gen);
    cones.push_back({a, -a + std::ldexp(u(gen), -(i % 24)), u(gen)});
  }
  // One parallel within 1e-5 degrees of a pole (or at it), the other and
  // the origin anywhere.
  std::uniform_real_distribution<double> colat(0, 1e-5);
  for (int i = 0; i < 400; ++i) {
    const double pole = i % 2 ? 90.0 : -90.0;
    cones.push_back({pole - std::copysign(i % 10 ? colat(gen) : 0.0, pole), u(gen), u(gen)});
  }

  Table all;
  std::mutex mu;
  std::vector<std::thread> pool;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      Table mine;
      for (size_t ci = t; ci < cones.size(); ci += threads) {
        const Cone c = cones[ci];
        const int bin = NBin(c);
        for (int sel = 1; sel <= 3; ++sel) {
          for (int i = -4000; i <= 4000; ++i) {
            const double lat = Latitude(i);
            for (double dl = -179.5; dl < 180; dl += 29.75) {
              double x, y, la, lo;
              ALB(lat, 10 + dl, &x, &y, c.lat0, 10, c.lat1, c.lat2, sel);
              if (!std::isfinite(x)) continue;  // a cone without a sound result
              ALBinv(x, y, &la, &lo, c.lat0, 10, c.lat1, c.lat2, sel);
              const double s = std::fabs(lat);
              const int band = s <= 60 ? 0 : s <= 89 ? 1 : 2;
              mine.lat[bin][sel - 1][band].Add(std::isfinite(la) ? std::fabs(la - lat) : 1e9, c, lat);
              if (s <= 89) {
                const double e = std::isfinite(lo) ? std::fabs(std::remainder(lo - 10 - dl, 360)) : 1e9;
                mine.lon[bin][sel - 1].Add(e, c, lat);
              }
            }
          }
        }
      }
      std::lock_guard<std::mutex> lock(mu);
      for (int b = 0; b < kBins; ++b)
        for (int s = 0; s < 3; ++s) {
          const Worst& w = mine.lon[b][s];
          all.lon[b][s].Add(w.error, w.cone, w.lat);
          for (int k = 0; k < kBands; ++k) {
            const Worst& v = mine.lat[b][s][k];
            all.lat[b][s][k].Add(v.error, v.cone, v.lat);
          }
        }
    });
  }
  for (auto& th : pool) th.join();

  const char* bins[kBins] = {"|n|>=0.1", "0.01<=|n|<0.1", "1e-4<=|n|<0.01", "|n|<1e-4"};
  const char* bands[kBands] = {"lat, |lat|<=60", "lat, 60<|lat|<=89", "lat, 89<|lat|<=90"};
  std::printf("%zu cones; worst error in degrees (cone lat1 lat2 lat0, at latitude)\n", cones.size());
  for (int b = 0; b < kBins; ++b)
    for (int s = 0; s < 3; ++s) {
      for (int k = 0; k < kBands; ++k) {
        const Worst& w = all.lat[b][s][k];
        std::printf("%-15s sel %d %-18s %.3g (%.10g %.10g %.4g, at %g)\n", bins[b], s + 1, bands[k],
                    w.error, w.cone.lat1, w.cone.lat2, w.cone.lat0, w.lat);
      }
      const Worst& w = all.lon[b][s];
      std::printf("%-15s sel %d %-18s %.3g (%.10g %.10g %.4g, at %g)\n", bins[b], s + 1,
                  "lon, |lat|<=89", w.error, w.cone.lat1, w.cone.lat2, w.cone.lat0, w.lat);
    }
}
