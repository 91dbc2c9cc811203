// A tiny C++ program built against the installed C++ interface.
#include <cmath>
#include <cstdio>
#include <vector>

// Installed, the header is <albers/projection/albers.h> under the prefix's
// include directory; the source tree (add_subdirectory) has it as
// "projection/albers.h".
// Every installed header must resolve its own includes in both layouts.
#ifdef ALBERS_INSTALLED_LAYOUT
#include <albers/gis/advisor.h>
#include <albers/projection/albers.h>
#include <albers/projection/factors.h>
#else
#include "gis/advisor.h"
#include "projection/albers.h"
#include "projection/factors.h"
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
  std::printf("C++ consumer: %.3f %.3f\n", x[0], y[0]);
  return 0;
}
