// Per-point cost of the module's entry points, of albers::Projection, of
// PROJ and GeographicLib on the same axes, and of the elementary functions
// a forward point cannot do without.  Every benchmark sweeps the same
// million points inside a realistic map (20-70 N, central meridian +-40);
// the inputs are made before timing starts.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <GeographicLib/AlbersEqualArea.hpp>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "alb.h"
#include "projection/math/fp_isolation.h"
#include "projection/math/elementary.h"
#include "proj_handle.h"
#include "projection/albers.h"

namespace {

// A conic for the conterminous United States on WGS 84.
constexpr double kLat0 = 23.0, kLon0 = -96.0, kLat1 = 29.5, kLat2 = 45.5;
constexpr int kEllipsoid = 3;
constexpr std::size_t kPoints = 1'000'000;

struct Inputs {
  std::vector<double> lat, lon;      // degrees
  std::vector<double> lat_r, lon_r;  // radians, for PROJ
  std::vector<double> x, y;          // metres, the projected points
};

const Inputs& Data() {
  static const Inputs data = [] {
    Inputs in;
    std::mt19937_64 rng(20261221);
    std::uniform_real_distribution<double> lat(20.0, 70.0), dlon(-40.0, 40.0);
    const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
    for (std::size_t i = 0; i < kPoints; ++i) {
      in.lat.push_back(lat(rng));
      in.lon.push_back(kLon0 + dlon(rng));
      in.lat_r.push_back(in.lat.back() * (M_PI / 180.0));
      in.lon_r.push_back(in.lon.back() * (M_PI / 180.0));
      const albers::PlanePoint p = proj.forward(in.lat.back(), in.lon.back());
      in.x.push_back(p.x);
      in.y.push_back(p.y);
    }
    return in;
  }();
  return data;
}

void Finish(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kPoints));
}

struct Pair {
  double a, b;
};

// Times point(u[i], v[i]) for every point, one call at a time.
template <typename Point>
void SweepPoints(benchmark::State& state, const std::vector<double>& u,
                 const std::vector<double>& v, Point point) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(point(u[i], v[i]));
  }
  Finish(state);
}

// Times batch(out1, out2), a call that fills two arrays of kPoints results.
template <typename Batch>
void SweepBatch(benchmark::State& state, Batch batch) {
  Data();  // the inputs are generated once, outside any timed region
  std::vector<double> out1(kPoints), out2(kPoints);
  for (auto _ : state) {
    batch(out1, out2);
    benchmark::ClobberMemory();
  }
  Finish(state);
}

// --- the module's exported functions, the cone recomputed on every call ---

void BM_ALB(benchmark::State& state) {
  const Inputs& in = Data();
  SweepPoints(state, in.lat, in.lon, [](double lat, double lon) {
    Pair r;
    ALB(lat, lon, &r.a, &r.b, kLat0, kLon0, kLat1, kLat2, kEllipsoid);
    return r;
  });
}
BENCHMARK(BM_ALB)->Unit(benchmark::kMillisecond);

void BM_ALBinv(benchmark::State& state) {
  const Inputs& in = Data();
  SweepPoints(state, in.x, in.y, [](double x, double y) {
    Pair r;
    ALBinv(x, y, &r.a, &r.b, kLat0, kLon0, kLat1, kLat2, kEllipsoid);
    return r;
  });
}
BENCHMARK(BM_ALBinv)->Unit(benchmark::kMillisecond);

// --- albers::Projection ------------------------------------------------------

const albers::Projection& Proj() {
  static const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  return proj;
}

void BM_ProjectionForwardSingle(benchmark::State& state) {
  SweepPoints(state, Data().lat, Data().lon,
              [](double lat, double lon) { return Proj().forward(lat, lon); });
}
BENCHMARK(BM_ProjectionForwardSingle)->Unit(benchmark::kMillisecond);

void BM_ProjectionInverseSingle(benchmark::State& state) {
  SweepPoints(state, Data().x, Data().y, [](double x, double y) { return Proj().inverse(x, y); });
}
BENCHMARK(BM_ProjectionInverseSingle)->Unit(benchmark::kMillisecond);

void BM_ProjectionForwardBatch(benchmark::State& state) {
  SweepBatch(state, [](auto& x, auto& y) { Proj().forward(Data().lat, Data().lon, x, y); });
}
BENCHMARK(BM_ProjectionForwardBatch)->Unit(benchmark::kMillisecond);

void BM_ProjectionInverseBatch(benchmark::State& state) {
  SweepBatch(state, [](auto& lat, auto& lon) { Proj().inverse(Data().x, Data().y, lat, lon); });
}
BENCHMARK(BM_ProjectionInverseBatch)->Unit(benchmark::kMillisecond);

void BM_ProjectionForwardParallel(benchmark::State& state) {
  SweepBatch(state,
             [](auto& x, auto& y) { Proj().forward_parallel(Data().lat, Data().lon, x, y); });
}
BENCHMARK(BM_ProjectionForwardParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- PROJ, the object made once outside the timing ---------------------------

const albers::test::ProjHandle& Pj() {
  static const albers::test::ProjHandle pj(
      "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +a=6378137 +b=6356752.3142 "
      "+x_0=0 +y_0=0 +no_defs");
  return pj;
}

void BM_ProjTransForward(benchmark::State& state) {
  SweepPoints(state, Data().lon_r, Data().lat_r, [](double lon, double lat) {
    return proj_trans(Pj().get(), PJ_FWD, proj_coord(lon, lat, 0, 0));
  });
}
void BM_ProjTransInverse(benchmark::State& state) {
  SweepPoints(state, Data().x, Data().y, [](double x, double y) {
    return proj_trans(Pj().get(), PJ_INV, proj_coord(x, y, 0, 0));
  });
}
BENCHMARK(BM_ProjTransForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransInverse)->Unit(benchmark::kMillisecond);

// proj_trans_generic works in place: the inputs are copied in, untimed.
void ProjGeneric(benchmark::State& state, PJ_DIRECTION dir) {
  const Inputs& in = Data();
  const bool fwd = dir == PJ_FWD;
  std::vector<double> u(kPoints), v(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    u = fwd ? in.lon_r : in.x;
    v = fwd ? in.lat_r : in.y;
    state.ResumeTiming();
    proj_trans_generic(Pj().get(), dir, u.data(), sizeof(double), kPoints, v.data(), sizeof(double),
                       kPoints, nullptr, 0, 0, nullptr, 0, 0);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
void BM_ProjTransGenericForward(benchmark::State& state) { ProjGeneric(state, PJ_FWD); }
void BM_ProjTransGenericInverse(benchmark::State& state) { ProjGeneric(state, PJ_INV); }
BENCHMARK(BM_ProjTransGenericForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransGenericInverse)->Unit(benchmark::kMillisecond);

// --- GeographicLib -----------------------------------------------------------

const GeographicLib::AlbersEqualArea& Aea() {
  static const GeographicLib::AlbersEqualArea aea(6378137.0, 1.0 - 6356752.3142 / 6378137.0, kLat1,
                                                  kLat2, 1.0);
  return aea;
}

void BM_GeographicLibForward(benchmark::State& state) {
  SweepPoints(state, Data().lat, Data().lon, [](double lat, double lon) {
    Pair r;
    Aea().Forward(kLon0, lat, lon, r.a, r.b);
    return r;
  });
}
BENCHMARK(BM_GeographicLibForward)->Unit(benchmark::kMillisecond);

void BM_GeographicLibReverse(benchmark::State& state) {
  SweepPoints(state, Data().x, Data().y, [](double x, double y) {
    Pair r;
    Aea().Reverse(kLon0, x, y, r.a, r.b);
    return r;
  });
}
BENCHMARK(BM_GeographicLibReverse)->Unit(benchmark::kMillisecond);

// --- the floor: one sine, one logarithm, one square root, one sine and cosine
//
// With the platform's libm (the goal's floor), and with the library's own
// functions as the batch calls them (polynomial paths, no range tests), to
// show what the rest of the batch's arithmetic costs on top of its own.

struct PlatformMath {
  static double Sin(double x) { return std::sin(x); }
  static double Log(double x) { return std::log(x); }
  static albers::SineCosine SinCos(double x) { return {std::sin(x), std::cos(x)}; }
};

template <class Math>
void Floor(benchmark::State& state) {
  SweepBatch(state, [](auto& x, auto& y) {
    const Inputs& in = Data();
    for (std::size_t i = 0; i < kPoints; ++i) {
      const double s = Math::Sin(in.lat_r[i]);
      const double l = Math::Log(1.0 + 0.08 * s);
      const double r = std::sqrt(2.0 - l);
      const albers::SineCosine t = Math::SinCos(0.6 * in.lon_r[i]);
      x[i] = t.sin * r;
      y[i] = t.cos * r;
    }
  });
}

void BM_FloorForward(benchmark::State& state) { Floor<PlatformMath>(state); }
BENCHMARK(BM_FloorForward)->Unit(benchmark::kMillisecond);

void BM_FloorForwardOwnFunctions(benchmark::State& state) {
  Floor<albers::elementary::InRange>(state);
}
BENCHMARK(BM_FloorForwardOwnFunctions)->Unit(benchmark::kMillisecond);

// --- what the floating-point isolation of ALB and ALBinv costs a call -------

void BM_FpIsolation(benchmark::State& state) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const albers::exports::FpIsolation isolation;
      benchmark::ClobberMemory();
    }
  }
  Finish(state);
}
BENCHMARK(BM_FpIsolation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
