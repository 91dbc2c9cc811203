/* A host with no C runtime at all, for linking with lld-link (the
 * Microsoft-style linker) against albers.lib alone: it projects Moscow and
 * back and exits with status 0 when the round trip returns the point within
 * the inverse series' truncation, and when the plane origin returns the
 * projection origin within the same. */
#include "alb.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
int _fltused = 0; /* the Microsoft ABI's marker of floating-point use */

/* The inverse series' truncation in degrees (against PROJ's iterative
 * inverse, README): what separates ALBinv's answer from the point. */
static const double kSeriesDegrees = 2e-8;

static int Near(double a, double b, double tolerance) {
  return a - b <= tolerance && b - a <= tolerance;
}

void __cdecl start(void) {
  double x = 0, y = 0, lat = 0, lon = 0, lat0 = 0, lon0 = 0;
  ALB(55.7558, 37.6173, &x, &y, 0, 100, 52, 64, ALB_KRASSOVSKY1940);
  ALBinv(x, y, &lat, &lon, 0, 100, 52, 64, ALB_KRASSOVSKY1940);
  ALBinv(0, 0, &lat0, &lon0, 23, -96, 29.5, 45.5, ALB_WGS84);
  ExitProcess(Near(lat, 55.7558, kSeriesDegrees) && Near(lon, 37.6173, kSeriesDegrees) &&
                      Near(lat0, 23, kSeriesDegrees) && Near(lon0, -96, kSeriesDegrees)
                  ? 0
                  : 1);
}
