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
#include "exports/fp_isolation.h"
#include "projection/albers.h"

namespace {

// A conic for the conterminous United States on WGS 84.
constexpr double kLat0 = 23.0, kLon0 = -96.0, kLat1 = 29.5, kLat2 = 45.5;
constexpr int kEllipsoid = 3;
constexpr std::size_t kPoints = 1'000'000;

struct Inputs {
  std::vector<double> lat, lon;        // degrees
  std::vector<double> lat_r, lon_r;    // radians, for PROJ
  std::vector<double> x, y;            // metres, the projected points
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

// --- the module's exported functions, the cone recomputed on every call ---

void BM_ALB(benchmark::State& state) {
  const Inputs& in = Data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      double x, y;
      ALB(in.lat[i], in.lon[i], &x, &y, kLat0, kLon0, kLat1, kLat2, kEllipsoid);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
    }
  }
  Finish(state);
}
BENCHMARK(BM_ALB)->Unit(benchmark::kMillisecond);

void BM_ALBinv(benchmark::State& state) {
  const Inputs& in = Data();
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      double lat, lon;
      ALBinv(in.x[i], in.y[i], &lat, &lon, kLat0, kLon0, kLat1, kLat2, kEllipsoid);
      benchmark::DoNotOptimize(lat);
      benchmark::DoNotOptimize(lon);
    }
  }
  Finish(state);
}
BENCHMARK(BM_ALBinv)->Unit(benchmark::kMillisecond);

// --- albers::Projection ------------------------------------------------------

void BM_ProjectionForwardSingle(benchmark::State& state) {
  const Inputs& in = Data();
  const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(proj.forward(in.lat[i], in.lon[i]));
  }
  Finish(state);
}
BENCHMARK(BM_ProjectionForwardSingle)->Unit(benchmark::kMillisecond);

void BM_ProjectionForwardBatch(benchmark::State& state) {
  const Inputs& in = Data();
  const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    proj.forward(in.lat, in.lon, x, y);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_ProjectionForwardBatch)->Unit(benchmark::kMillisecond);

void BM_ProjectionInverseSingle(benchmark::State& state) {
  const Inputs& in = Data();
  const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) benchmark::DoNotOptimize(proj.inverse(in.x[i], in.y[i]));
  }
  Finish(state);
}
BENCHMARK(BM_ProjectionInverseSingle)->Unit(benchmark::kMillisecond);

void BM_ProjectionInverseBatch(benchmark::State& state) {
  const Inputs& in = Data();
  const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  std::vector<double> lat(kPoints), lon(kPoints);
  for (auto _ : state) {
    proj.inverse(in.x, in.y, lat, lon);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_ProjectionInverseBatch)->Unit(benchmark::kMillisecond);

void BM_ProjectionForwardParallel(benchmark::State& state) {
  const Inputs& in = Data();
  const albers::Projection proj(kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    proj.forward_parallel(in.lat, in.lon, x, y);
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_ProjectionForwardParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- PROJ, the object made once outside the timing ---------------------------

class ProjAea {
 public:
  ProjAea() {
    char def[256];
    std::snprintf(def, sizeof def,
                  "+proj=aea +lat_0=%g +lon_0=%g +lat_1=%g +lat_2=%g +a=6378137 "
                  "+b=6356752.3142 +x_0=0 +y_0=0 +no_defs",
                  kLat0, kLon0, kLat1, kLat2);
    ctx_ = proj_context_create();
    pj_ = proj_create(ctx_, def);
  }
  ~ProjAea() {
    proj_destroy(pj_);
    proj_context_destroy(ctx_);
  }
  ProjAea(const ProjAea&) = delete;
  ProjAea& operator=(const ProjAea&) = delete;
  PJ* get() const { return pj_; }

 private:
  PJ_CONTEXT* ctx_;
  PJ* pj_;
};

void ProjPerPoint(benchmark::State& state, PJ_DIRECTION dir) {
  const Inputs& in = Data();
  const ProjAea pj;
  const bool fwd = dir == PJ_FWD;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const PJ_COORD c = fwd ? proj_coord(in.lon_r[i], in.lat_r[i], 0, 0)
                             : proj_coord(in.x[i], in.y[i], 0, 0);
      benchmark::DoNotOptimize(proj_trans(pj.get(), dir, c));
    }
  }
  Finish(state);
}
void BM_ProjTransForward(benchmark::State& state) { ProjPerPoint(state, PJ_FWD); }
void BM_ProjTransInverse(benchmark::State& state) { ProjPerPoint(state, PJ_INV); }
BENCHMARK(BM_ProjTransForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjTransInverse)->Unit(benchmark::kMillisecond);

void ProjGeneric(benchmark::State& state, PJ_DIRECTION dir) {
  const Inputs& in = Data();
  const ProjAea pj;
  const bool fwd = dir == PJ_FWD;
  std::vector<double> u(kPoints), v(kPoints);
  for (auto _ : state) {
    state.PauseTiming();  // proj_trans_generic works in place
    u = fwd ? in.lon_r : in.x;
    v = fwd ? in.lat_r : in.y;
    state.ResumeTiming();
    proj_trans_generic(pj.get(), dir, u.data(), sizeof(double), kPoints, v.data(), sizeof(double),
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

void BM_GeographicLibForward(benchmark::State& state) {
  const Inputs& in = Data();
  const GeographicLib::AlbersEqualArea aea(6378137.0, 1.0 - 6356752.3142 / 6378137.0, kLat1,
                                           kLat2, 1.0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      double x, y;
      aea.Forward(kLon0, in.lat[i], in.lon[i], x, y);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
    }
  }
  Finish(state);
}
BENCHMARK(BM_GeographicLibForward)->Unit(benchmark::kMillisecond);

void BM_GeographicLibReverse(benchmark::State& state) {
  const Inputs& in = Data();
  const GeographicLib::AlbersEqualArea aea(6378137.0, 1.0 - 6356752.3142 / 6378137.0, kLat1,
                                           kLat2, 1.0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      double lat, lon;
      aea.Reverse(kLon0, in.x[i], in.y[i], lat, lon);
      benchmark::DoNotOptimize(lat);
      benchmark::DoNotOptimize(lon);
    }
  }
  Finish(state);
}
BENCHMARK(BM_GeographicLibReverse)->Unit(benchmark::kMillisecond);

// --- the floor: one sine, one logarithm, one square root, one sine and cosine

void BM_FloorForward(benchmark::State& state) {
  const Inputs& in = Data();
  std::vector<double> x(kPoints), y(kPoints);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kPoints; ++i) {
      const double s = std::sin(in.lat_r[i]);
      const double l = std::log(1.0 + 0.08 * s);
      const double r = std::sqrt(2.0 - l);
      const double t = 0.6 * in.lon_r[i];
      x[i] = std::sin(t) * r;
      y[i] = std::cos(t) * r;
    }
    benchmark::ClobberMemory();
  }
  Finish(state);
}
BENCHMARK(BM_FloorForward)->Unit(benchmark::kMillisecond);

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
