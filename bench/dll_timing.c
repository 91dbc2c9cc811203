/* Per-call cost of the Windows module, as a host sees it: albers.dll loaded
 * by file name, ALB and ALBinv called through stdcall function pointers,
 * one point a call, each call carrying the whole definition.  The points
 * are those of the native benchmark (bench_albers.cpp): a conic for the
 * conterminous United States on WGS 84, latitudes 20-70 N, longitudes
 * within 40 degrees of the central meridian; the inverse gets the forward's
 * results.  Each figure is the minimum over repetitions of a sweep (the
 * machine is shared: interference only ever adds time).  Run it on one
 * pinned core (the bench-dll target does, with taskset).
 *
 * Usage: albers_dll_timing.exe [POINTS [REPETITIONS]] */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "load_albers.h"

static const double kLat0 = 23.0, kLon0 = -96.0, kLat1 = 29.5, kLat2 = 45.5;
static const int kEllipsoid = 3;

/* A fixed linear congruential sequence in [0, 1): the same points on every
 * build and run. */
static double Uniform(unsigned long long* state) {
  *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(*state >> 11) * (1.0 / 9007199254740992.0);
}

static double Seconds(void) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (double)now.QuadPart / (double)frequency.QuadPart;
}

/* The fastest of `repetitions` sweeps of fn over (u[i], v[i]), in ns a call. */
static double Sweep(AlbFn fn, const double* u, const double* v, int points, int repetitions,
                    double* sink) {
  double best = 1e300;
  int r, i;
  for (r = 0; r < repetitions; ++r) {
    const double start = Seconds();
    double sum = 0.0;
    for (i = 0; i < points; ++i) {
      double a, b;
      fn(u[i], v[i], &a, &b, kLat0, kLon0, kLat1, kLat2, kEllipsoid);
      sum += a + b;
    }
    {
      const double ns = (Seconds() - start) * 1e9 / points;
      if (ns < best) best = ns;
    }
    *sink += sum;
  }
  return best;
}

int main(int argc, char** argv) {
  const int points = argc > 1 ? atoi(argv[1]) : 200000;
  const int repetitions = argc > 2 ? atoi(argv[2]) : 15;
  unsigned long long state = 20261221ULL;
  double sink = 0.0;
  double *lat, *lon, *x, *y;
  HMODULE module;
  AlbFn alb, albinv;
  int i;
  if (points <= 0 || repetitions <= 0) {
    fprintf(stderr, "usage: %s [POINTS [REPETITIONS]]\n", argv[0]);
    return 2;
  }
  module = LoadAlbers(&alb, &albinv);
  if (!module) return 1;
  lat = (double*)malloc(sizeof(double) * (size_t)points);
  lon = (double*)malloc(sizeof(double) * (size_t)points);
  x = (double*)malloc(sizeof(double) * (size_t)points);
  y = (double*)malloc(sizeof(double) * (size_t)points);
  if (!lat || !lon || !x || !y) {
    fprintf(stderr, "set-up failed\n");
    return 1;
  }
  for (i = 0; i < points; ++i) {
    lat[i] = 20.0 + 50.0 * Uniform(&state);
    lon[i] = kLon0 - 40.0 + 80.0 * Uniform(&state);
    alb(lat[i], lon[i], &x[i], &y[i], kLat0, kLon0, kLat1, kLat2, kEllipsoid);
  }
  {
    const double forward = Sweep(alb, lat, lon, points, repetitions, &sink);
    const double inverse = Sweep(albinv, x, y, points, repetitions, &sink);
    printf("%d-bit albers.dll, %d points, minimum of %d sweeps\n", (int)(8 * sizeof(void*)), points,
           repetitions);
    printf("ALB    %.1f ns per call\n", forward);
    printf("ALBinv %.1f ns per call\n", inverse);
  }
  if (sink == 12345.678) printf("\n"); /* keeps the results alive */
  FreeLibrary(module);
  free(lat);
  free(lon);
  free(x);
  free(y);
  return 0;
}
