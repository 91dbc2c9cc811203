// The round trip inverse_exact(forward(p)) at and next to the poles, the
// worst |latitude error| in degrees by distance from the pole: random cones
// with |n| > 0.1 (n taken on the sphere) on ellipsoids from the sphere to a
// flattening of 1/3, both poles, 13 longitudes, points at the pole and
// 1e-6 to 1 degree from it.  The figures of Projection::inverse_exact.
// Usage: build/ci/tools/albers-exact-inverse-poles [SEED]   (default 23)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>

#include "projection/albers.h"
#include "projection/definition.h"

int main(int argc, char** argv) {
  std::mt19937_64 gen(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 23);
  std::uniform_real_distribution<double> lat(-89.0, 89.0), flattening(0.0, 1.0 / 3.0);
  const double colatitudes[] = {0.0, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 0.1, 1.0};
  double worst[8] = {};
  int cones = 0;
  while (cones < 3000) {
    const double lat1 = lat(gen), lat2 = lat(gen), lat0 = lat(gen);
    const double d = std::numbers::pi / 180;
    if (std::fabs(std::sin(lat1 * d) + std::sin(lat2 * d)) / 2 <= 0.1) continue;
    ++cones;
    const double a = 6378137.0;
    const albers::Projection p(albers::Definition::on_ellipsoid(
        lat0, 10.0, lat1, lat2, {a, a * (1.0 - flattening(gen))}));
    for (int i = 0; i < 8; ++i) {
      for (const double pole : {90.0, -90.0}) {
        for (int k = 0; k < 13; ++k) {
          const double la = pole - std::copysign(colatitudes[i], pole);
          const albers::PlanePoint xy = p.forward(la, -170.0 + 27.0 * k);
          const albers::GeoPoint g = p.inverse_exact(xy.x, xy.y);
          if (std::isfinite(g.lat)) worst[i] = std::fmax(worst[i], std::fabs(g.lat - la));
        }
      }
    }
  }
  std::printf("%d cones; worst |latitude error| of inverse_exact, degrees\n", cones);
  for (int i = 0; i < 8; ++i) {
    std::printf("  %g degrees from a pole: %.3g\n", colatitudes[i], worst[i]);
  }
}
