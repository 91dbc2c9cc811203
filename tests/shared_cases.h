/* A table of calls shared by the native tests and the Windows host: the
 * host under Wine compares its results with what the native build wrote
 * for the same rows.  Plain C, so that both compilers read it. */
#ifndef ALBERS_SHARED_CASES_H
#define ALBERS_SHARED_CASES_H

#include <math.h>

typedef struct {
  int inverse; /* 0: ALB(u = lat, v = lon); 1: ALBinv(u = x, v = y) */
  double u, v;
  double lat0, lon0, lat1, lat2;
  int ellipsoid;
} SharedCase;

static const SharedCase kSharedCases[] = {
    /* ordinary points on the three ellipsoids */
    {0, 55.7558, 37.6173, 0, 100, 52, 64, 1},
    {0, 40.7128, -74.0060, 23, -96, 29.5, 45.5, 3},
    {0, 48.8566, 2.3522, 40, 10, 30, 30, 2},
    {0, -33.8688, 151.2093, -32, 132, -18, -36, 1},
    {0, 64.1466, -21.9426, -10, 0, -5, 70, 3},
    {0, 89.99, 170.0, 52, 37, 60, 89.5, 2},
    /* the origin, the central meridian, the wrap, beyond 90 */
    {0, 23, -96, 23, -96, 29.5, 45.5, 3},
    {0, 35, -96, 23, -96, 29.5, 45.5, 3},
    {0, 45, 94, 23, -96, 29.5, 45.5, 3},
    {0, 45, 600, 10, 30, 25, 55, 1},
    {0, 100, 20, 0, 100, 52, 64, 1},
    /* the poles */
    {0, 90, 0, 0, 100, 52, 64, 2},
    {0, -90, 45, 0, 100, 52, 64, 3},
    {0, 90, -135, 90, 0, 60, 90, 1},
    /* degenerate cones: symmetric parallels, equal sines, the equator */
    {0, 45, 10, 10, 0, 20, -20, 1},
    {0, 45, 10, 10, 0, 33.3, -33.3, 2},
    {0, 45, 10, 10, 0, 30, 150, 3},
    {0, 45, 10, 10, 0, 0, 0, 1},
    {1, 0, 0, 10, 0, 20, -20, 1},
    {1, 1000, -2000, 10, 0, -45, 45, 3},
    /* inverse: ordinary points, the origin, a southern cone, outside the image */
    {1, -3374132.7, 7295224.8, 0, 100, 52, 64, 1},
    {1, 1000000, 500000, 23, -96, 29.5, 45.5, 3},
    {1, -250000, -1250000, 40, 10, 30, 30, 2},
    {1, 0, 0, 40, 10, 30, 30, 2},
    {1, 0, 2000000, 23, -96, 29.5, 45.5, 3},
    {1, 1500000, 400000, -25, 135, -18, -36, 1},
    {1, 1e9, 1e9, 23, -96, 29.5, 45.5, 3},
    /* non-finite arguments: NaN out, and no trap or message from the runtime */
    {0, NAN, 10, 0, 100, 52, 64, 1},
    {0, 10, INFINITY, 0, 100, 52, 64, 1},
    {0, -INFINITY, 10, 0, 100, 52, 64, 1},
    {0, 10, 20, NAN, 100, 52, 64, 2},
    {1, NAN, 0, 0, 100, 52, 64, 1},
    {1, INFINITY, -INFINITY, 0, 100, 52, 64, 3},
    {1, 0, 2e7, 0, 100, 52, 64, 1},
    /* huge arguments: 1e300 degrees of latitude, a parallel of 1e300 */
    {0, 1e300, -180, 0, 100, 52, 64, 1},
    {0, 55.7558, 37.6173, 0, 100, 1e300, 64, 1},
};

#define ALBERS_SHARED_TABLE_ROWS ((int)(sizeof kSharedCases / sizeof kSharedCases[0]))

/* After the table, a grid: twelve cones on the three ellipsoids -- secant,
 * southern, straddling the equator, tangent (northern and southern), near
 * tangent, with a parallel on either pole, and three without a sound cone
 * (symmetric parallels, equal sines across a pole, both on the equator).
 * Forward over latitudes -105..105 by 7.5 (the poles and beyond them) and
 * 23 longitude differences: the central meridian, both sides of the wrap at
 * 180 degrees and past it, beyond a turn and past the single correction.
 * Inverse over a 25 x 25 grid of plane points 800 km apart about the
 * origin, which reaches past the poles' images and the edges of the map.
 * Every input is an exact decimal or an integer times an exact step, so
 * every build sees the same bits. */
static const double kGridCones[][4] = {
    {0, 100, 52, 64},         {23, -96, 29.5, 45.5}, {40, 10, 30, 30},     {-32, 132, -18, -36},
    {-10, 0, -5, 70},         {90, 0, 60, 90},       {-45, -60, -40, -40}, {-90, 20, -90, -60},
    {30, 20, 45, 45.0000001}, {10, 0, 20, -20},      {10, 0, 30, 150},     {0, 0, 0, 0}};
static const double kGridLonDiffs[] = {-600, -540,  -370, -190, -180, -179.5, -135, -90,
                                       -45,  -22.5, -0.5, 0,    0.5,  22.5,   45,   90,
                                       135,  179.5, 180,  190,  370,  540,    600};
enum {
  kGridCones_ = (int)(sizeof kGridCones / sizeof kGridCones[0]),
  kGridEllipsoids = 3,
  kGridLats = 29,
  kGridLons = (int)(sizeof kGridLonDiffs / sizeof kGridLonDiffs[0]),
  kGridForward = kGridLats * kGridLons,
  kGridPlane = 25,
  kGridInverse = kGridPlane * kGridPlane,
  kGridPerCone = kGridForward + kGridInverse,
  kGridRows = kGridCones_ * kGridEllipsoids * kGridPerCone
};

/* Last, arguments far beyond a map's ranges, where the sines, cosines and
 * logarithms need their slower paths (the exact reduction of huge angles,
 * subnormal numbers) and the arctangent its rescaling: on four cones and
 * the three ellipsoids, each value as the latitude, as the longitude (from
 * the central meridian and by itself), as each of the four definition
 * angles, and plane points of such magnitudes for the inverse.  No
 * subnormal numbers: a 32-bit host passes its arguments through the x87
 * unit, where they raise the denormal-operand exception of the host's own
 * code. */
static const double kHugeValues[] = {1e300, -1e300, 1.7976931348623157e308, 1e22,
                                     -5.2e4, 16000.5, 7.3e5,   -2.5e-300};
static const double kHugeCones[][4] = {
    {0, 100, 52, 64}, {23, -96, 29.5, 45.5}, {-45, -60, -40, -40}, {90, 0, 60, 90}};
static const double kHugePlane[][2] = {{1e300, 1e300},   {-1e300, 5.0},    {3.0, -1.7e308},
                                       {1e-300, 1e7},    {-1e7, 4e-300},   {1e-300, -1e-300},
                                       {2e-300, 3e-301}, {1e200, -1e-200}};
enum {
  kHugeValueCount = (int)(sizeof kHugeValues / sizeof kHugeValues[0]),
  kHugePlaneCount = (int)(sizeof kHugePlane / sizeof kHugePlane[0]),
  kHugePerCone = 7 * kHugeValueCount + kHugePlaneCount,
  kHugeRows = (int)(sizeof kHugeCones / sizeof kHugeCones[0]) * kGridEllipsoids * kHugePerCone
};

#define ALBERS_SHARED_CASE_COUNT (ALBERS_SHARED_TABLE_ROWS + kGridRows + kHugeRows)

/* Row i of the huge section. */
static SharedCase HugeCaseAt(int i) {
  SharedCase c;
  const int cone = i / (kGridEllipsoids * kHugePerCone);
  int k = i % kHugePerCone, slot;
  double h;
  c.lat0 = kHugeCones[cone][0];
  c.lon0 = kHugeCones[cone][1];
  c.lat1 = kHugeCones[cone][2];
  c.lat2 = kHugeCones[cone][3];
  c.ellipsoid = (i / kHugePerCone) % kGridEllipsoids + 1;
  c.inverse = 0;
  c.u = 45.0;
  c.v = c.lon0 + 10.0;
  if (k >= 7 * kHugeValueCount) {
    k -= 7 * kHugeValueCount;
    c.inverse = 1;
    c.u = kHugePlane[k][0];
    c.v = kHugePlane[k][1];
    return c;
  }
  slot = k / kHugeValueCount;
  h = kHugeValues[k % kHugeValueCount];
  switch (slot) {
    case 0: c.u = h; break;
    case 1: c.v = c.lon0 + h; break;
    case 2: c.v = h; break;
    case 3: c.lat0 = h; break;
    case 4: c.lon0 = h; break;
    case 5: c.lat1 = h; break;
    default: c.lat2 = h; break;
  }
  return c;
}

/* Row i of the whole set: the table first, then the grid, then the huge
 * section. */
static SharedCase SharedCaseAt(int i) {
  SharedCase c;
  int cone, ell, k;
  if (i < ALBERS_SHARED_TABLE_ROWS) return kSharedCases[i];
  i -= ALBERS_SHARED_TABLE_ROWS;
  if (i >= kGridRows) return HugeCaseAt(i - kGridRows);
  cone = i / (kGridEllipsoids * kGridPerCone);
  ell = (i / kGridPerCone) % kGridEllipsoids;
  k = i % kGridPerCone;
  c.lat0 = kGridCones[cone][0];
  c.lon0 = kGridCones[cone][1];
  c.lat1 = kGridCones[cone][2];
  c.lat2 = kGridCones[cone][3];
  c.ellipsoid = ell + 1;
  if (k < kGridForward) {
    c.inverse = 0;
    c.u = -105.0 + 7.5 * (k / kGridLons);
    c.v = c.lon0 + kGridLonDiffs[k % kGridLons];
  } else {
    k -= kGridForward;
    c.inverse = 1;
    c.u = -9600000.0 + 800000.0 * (k / kGridPlane);
    c.v = -9600000.0 + 800000.0 * (k % kGridPlane);
  }
  return c;
}

#endif
