// A tiny C++ program built against the installed C++ interface: every
// public header, compiled with warnings as errors by GCC and Clang.
#include <cmath>
#include <cstdio>
#include <vector>

// Installed, the headers are <albers/projection/...> and <albers/gis/...>
// under the prefix's include directory; the source tree (add_subdirectory)
// has them as "projection/..." and "gis/...".  Every installed header must
// resolve its own includes in both layouts.
#ifdef ALBERS_INSTALLED_LAYOUT
#include <albers/gis/advisor.h>
#include <albers/gis/proj_string.h>
#include <albers/projection/albers.h>
#include <albers/projection/angles.h>
#include <albers/projection/definition.h>
#include <albers/projection/ellipsoid.h>
#include <albers/projection/points.h>
#else
#include "gis/advisor.h"
#include "gis/proj_string.h"
#include "projection/albers.h"
#include "projection/angles.h"
#include "projection/definition.h"
#include "projection/ellipsoid.h"
#include "projection/points.h"
#endif

int main() {
  const albers::Projection proj(0, 100, 52, 64, 1);
  std::vector<double> lat{55.7558, 59.9343}, lon{37.6173, 30.3351}, x(2), y(2);
  proj.forward(lat, lon, x, y);
  const albers::GeoPoint back = proj.inverse(x[1], y[1]);
  // PROJ: -3374132.708697 7295224.758861 and -3230652.149110 7913673.574887.
  if (std::fabs(x[0] + 3374132.708697) > 2.5e-4 || std::fabs(y[1] - 7913673.574887) > 2.5e-4 ||
      std::fabs(back.lat - 59.9343) > 2e-8) {
    std::fprintf(stderr, "unexpected: %.6f %.6f %.9f\n", x[0], y[1], back.lat);
    return 1;
  }
  // On a standard parallel the scale is one; the cone constant of 52 and 64
  // degrees on the sphere would be (sin 52 + sin 64) / 2 = 0.8434, and the
  // ellipsoid's is within 1e-3 of it.
  const albers::Factors f = proj.factors(52.0, 100.0);
  const double n = proj.cone(albers::Direction::Forward).n;
  // CONUS Albers (EPSG:5070) from its PROJ string; PROJ puts Washington at
  // 1618883.3074 1924594.2336.
  const albers::Projection conus(albers::parse_proj_string(
      "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +datum=NAD83").definition);
  const albers::PlanePoint dc = conus.forward(38.8895, -77.0353);
  if (std::fabs(f.k - 1.0) > 1e-12 || std::fabs(n - 0.8434) > 1e-3 ||
      std::fabs(dc.x - 1618883.3074) > 1e-3 || std::fabs(dc.y - 1924594.2336) > 1e-3 ||
      !(albers::kPi > 3.14159265358979)) {
    std::fprintf(stderr, "unexpected: k %.15f n %.6f x %.4f y %.4f\n", f.k, n, dc.x, dc.y);
    return 1;
  }
  std::printf("C++ consumer: %.3f %.3f\n", x[0], y[0]);
  return 0;
}
