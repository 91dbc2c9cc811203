// The cone constant n of the cones read from standard input, one a line
// "lat1 lat2 a b" (degrees, metres), by both of the kernel's forms: the
// straight quotient (m1^2 - m2^2) / (q2 - q1) and the near-tangent form,
// whichever the kernel would choose.  Prints "gap n_straight n_near" a line,
// in hexadecimal floating point; cone_constant_crossover.py compares them
// with a 60-digit evaluation.  Built with the tools:
// build/ci/tools/albers-cone-constant
#include <cstdio>

#include "projection/angles.h"
#include "projection/kernel/cone.h"

int main() {
  double lat1, lat2, a, b;
  while (std::scanf("%lf %lf %lf %lf", &lat1, &lat2, &a, &b) == 4) {
    const double phi1 = albers::DegToRad(lat1), phi2 = albers::DegToRad(lat2);
    const albers::ConeTerms t = albers::ConeTermsOf(a, b, 0.0, phi1, phi2);
    const double gap = albers::SineGap(phi1, phi2);
    const double straight = albers::StraightConeConstant(t);
    const double near = albers::NearTangentConeConstant(t.sc1.sin, t.sc2.sin, gap, t.e2, t.e);
    std::printf("%a %a %a\n", gap, straight, near);
  }
}
