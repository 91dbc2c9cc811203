// How far beyond the image of a pole ALBinv takes a plane point as that
// pole (kernel::PoleReach), in metres, by selector: where the cone makes
// the pole a circle and where it makes it a point (the apex).  Cones: 1,500
// random ones, 400 with a parallel within 1e-5 degrees of a pole (a tenth
// at it), 300 tangent and near-tangent ones; both poles; all and |n| >=
// 0.1.  Also the
// farthest that ALB's own pole points (13 longitudes) land from the image,
// as a fraction of the reach.  The figures of docs/api.md.
// Usage: build/ci/tools/albers-pole-reach [SEED]   (default 23)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "alb.h"
#include "projection/kernel/inverse_kernel.h"

namespace {

struct Cone {
  double lat1, lat2, lat0;
};

}  // namespace

int main(int argc, char** argv) {
  std::mt19937_64 gen(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 23);
  std::uniform_real_distribution<double> u(-90, 90), colat(0, 1e-5), gap(-13, 0);
  std::vector<Cone> cones;
  for (int i = 0; i < 1500; ++i) cones.push_back({u(gen), u(gen), u(gen)});
  for (int i = 0; i < 400; ++i) {
    const double pole = i % 2 ? 90.0 : -90.0;
    cones.push_back({pole - std::copysign(i % 10 ? colat(gen) : 0.0, pole), u(gen), u(gen)});
  }
  for (int i = 0; i < 300; ++i) {
    const double a = u(gen);
    cones.push_back({a, a + std::pow(10.0, gap(gen)) * (a < 0 ? 1 : -1), u(gen)});
  }
  double reach[3][2] = {}, wide[3][2] = {}, landed[3] = {};  // wide: |n| >= 0.1
  for (const Cone& c : cones) {
    for (int sel = 1; sel <= 3; ++sel) {
      const albers::InverseCone ik = albers::kernel::MakeInverseCone(c.lat0, 10, c.lat1, c.lat2, sel);
      if (std::isnan(ik.cone.n)) continue;
      for (const double pole : {1.0, -1.0}) {
        const double q_pole = pole * ik.qp;
        const double r = albers::kernel::PoleReach(ik, q_pole);
        const double rho = albers::kernel::PoleRadius(ik.cone, q_pole).rho;
        const bool point = rho <= r;
        reach[sel - 1][point] = std::max(reach[sel - 1][point], r);
        if (std::fabs(ik.cone.n) >= 0.1) wide[sel - 1][point] = std::max(wide[sel - 1][point], r);
        for (int k = 0; k < 13; ++k) {
          double x, y;
          ALB(90 * pole, -170 + 27.0 * k, &x, &y, c.lat0, 10, c.lat1, c.lat2, sel);
          const double d = std::fabs(std::hypot(x, ik.cone.rho0 - y) - rho);
          if (r > 0) landed[sel - 1] = std::max(landed[sel - 1], d / r);
        }
      }
    }
  }
  std::printf("%zu cones; the largest reach of a pole, metres\n", cones.size());
  for (int s = 0; s < 3; ++s) {
    std::printf("  selector %d: %.3g where the pole is a circle, %.3g where it is a point "
                "(%.3g and %.3g where |n| >= 0.1); ALB's poles within %.3g of the reach\n",
                s + 1, reach[s][0], reach[s][1], wide[s][0], wide[s][1], landed[s]);
  }
}
