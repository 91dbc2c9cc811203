// The parallel scale factor k of albers::Projection::factors for the
// points read from standard input, one a line "lat0 lat1 lat2 selector
// lat" (degrees), printed in hexadecimal floating point a line;
// factors_vs_exact.py compares them with a 60-digit evaluation.  Built
// with the tools: build/ci/tools/albers-scale-factor
#include <cstdio>

#include "projection/albers.h"

int main() {
  double lat0, lat1, lat2, lat;
  int selector;
  while (std::scanf("%lf %lf %lf %d %lf", &lat0, &lat1, &lat2, &selector, &lat) == 5) {
    const albers::Projection p(lat0, 0.0, lat1, lat2, selector);
    std::printf("%a\n", p.factors(lat, 10.0).k);
  }
}
