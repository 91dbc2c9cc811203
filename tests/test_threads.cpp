// Many threads at once, each with its own projection definition, through
// the exported functions and through albers::Projection: every result is
// bit-identical to the same call made alone.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <thread>
#include <vector>

#include "projection/albers.h"
#include "support.h"

namespace albers {
namespace {

using test::Definition;

const Definition kDefinitions[] = {
    {0, 100, 52, 64, 1}, {23, -96, 29.5, 45.5, 3}, {40, 10, 30, 30, 2}, {-32, 132, -18, -36, 1},
    {-10, 0, -5, 70, 3}, {90, 0, 60, 90, 2},       {10, 0, 20, -20, 1}, {52, 37, 60, 89.5, 3},
};

struct Work {
  Definition d;
  std::vector<double> lat, lon;
  std::vector<std::uint64_t> expected;  // x, y, lat back, lon back per point
};

std::vector<std::uint64_t> Compute(const Work& w) {
  std::vector<std::uint64_t> out;
  const Projection proj(w.d.lat0, w.d.lon0, w.d.lat1, w.d.lat2, w.d.ellipsoid);
  for (std::size_t i = 0; i < w.lat.size(); ++i) {
    const test::XY p = test::Forward(w.d, w.lat[i], w.lon[i]);
    const test::LatLon g = test::Inverse(w.d, p.x, p.y);
    const PlanePoint pp = proj.forward(w.lat[i], w.lon[i]);
    const GeoPoint gp = proj.inverse(pp.x, pp.y);
    for (double v : {p.x, p.y, g.lat, g.lon, pp.x, pp.y, gp.lat, gp.lon}) {
      out.push_back(std::bit_cast<std::uint64_t>(v));
    }
  }
  return out;
}

TEST(Threads, ConcurrentCallsMatchCallsMadeAlone) {
  constexpr std::size_t kThreads = 16;
  std::vector<Work> work(kThreads);
  for (std::size_t t = 0; t < kThreads; ++t) {
    Work& w = work[t];
    w.d = kDefinitions[t % std::size(kDefinitions)];
    w.d.lon0 += static_cast<double>(t);  // every thread its own definition
    for (std::size_t i = 0; i < 400; ++i) {
      w.lat.push_back(-89.0 + 178.0 * static_cast<double>((i * 37 + t) % 400) / 400.0);
      w.lon.push_back(w.d.lon0 - 179.0 + 358.0 * static_cast<double>((i * 91 + 3 * t) % 400) / 400.0);
    }
    w.expected = Compute(w);  // alone, on this thread
  }
  std::vector<std::vector<std::uint64_t>> got(kThreads);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 5; ++round) got[t] = Compute(work[t]);
      });
    }
  }
  for (std::size_t t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(got[t] == work[t].expected) << "thread " << t << " " << work[t].d;
  }
}

}  // namespace
}  // namespace albers
