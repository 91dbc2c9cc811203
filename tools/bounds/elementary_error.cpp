// Measures the error of the library's own sine, cosine and logarithm on
// their fast ranges, and of the inverse's arcsine and two-argument
// arctangent (delivered error only), against the x87 long double functions
// (11 more bits),
// in ulps of the result: the error delivered, and the error before the last
// rounding (head + tail summed exactly in long double), whose maximum over
// samples converges far faster than the delivered one's and bounds it by
// 0.5 + that maximum.  Arguments: samples per thread and kind (default 1e8).
// Kinds: uniform over the whole angle range; next to odd multiples of pi/4
// (|r| near pi/4, where the errors are largest); the logarithm's range;
// the arcsine on [-1, 1], alternately uniform and within 2^-53..1/2 of
// +-1 or within 1e-4 of +-1/2 (the ends and the switch of its reduction);
// the arctangent at magnitudes 1e-6 to 1e12 in all four quadrants,
// alternately at uniform ratios |y|/|x| in [0, 1] and within 1e-5 of the
// switches tan(pi/8) and 1, each also with y and x exchanged.
// Built with the tools: build/ci/tools/albers-elementary-error 100000000
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "projection/math/arcs.h"
#include "projection/math/elementary.h"

using namespace albers;
using namespace albers::elementary;

namespace {

long double UlpOf(long double exact) {
  const double n = static_cast<double>(exact);
  return std::nextafter(std::fabs(n), INFINITY) - std::fabs(n);
}

// The kernels' last addition, head + tail, with its operands as the
// kernels form them (projection/math/elementary.h).
struct HeadTail {
  double head, tail;
};
HeadTail SinParts(double hi, double lo) {
  const double z = hi * hi;
  return {hi, (z * hi) * Polynomial(kSinP, z) + lo * (1.0 - 0.5 * z)};
}
HeadTail CosParts(double hi, double lo) {
  const double z = hi * hi, hz = 0.5 * z, w = 1.0 - hz;
  return {w, ((1.0 - w) - hz) + ((z * z) * Polynomial(kCosQ, z) - hi * lo)};
}
HeadTail LogParts(double x) {
  const double f = x - 1.0, s = f / (2.0 + f), z = s * s, hfsq = 0.5 * (f * f);
  const double t = f - hfsq, t_err = (f - t) - hfsq;
  return {t, (t_err + s * hfsq) + (s * z) * Polynomial(kLogR, z)};
}

struct Worst {
  double error = 0, at = 0;
  void Add(double e, double x) {
    if (e > error) error = e, at = x;
  }
  void Merge(const Worst& o) { Add(o.error, o.at); }
};
struct Result {
  Worst sin, cos, log, sin_pre, cos_pre, log_pre, asin, atan2;
};

double Error(double got, long double exact) {
  return static_cast<double>(std::fabs(got - exact) / UlpOf(exact));
}
double PreError(const HeadTail& p, long double exact) {
  // |head + tail| against |exact|: the quadrant's sign is applied after.
  return static_cast<double>(
      std::fabs(std::fabs(static_cast<long double>(p.head) + p.tail) - std::fabs(exact)) /
      UlpOf(exact));
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000000;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Result> results(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::mt19937_64 gen(20261222 + t);
      std::uniform_real_distribution<double> wide(-kFastAngleLimit, kFastAngleLimit);
      std::uniform_real_distribution<double> offset(-0.005, 0.005);
      std::uniform_int_distribution<int> odd(-163, 162);
      std::uniform_real_distribution<double> logs(kFastLogLow, kFastLogHigh);
      std::uniform_real_distribution<double> unit(-1.0, 1.0), gap(-53.0, -1.0),
          magnitude(-6.0, 12.0);
      Result& r = results[t];
      for (long i = 0; i < n; ++i) {
        const double x = (i & 1) ? wide(gen)
                                 : static_cast<double>((2 * odd(gen) + 1) *
                                                       0.785398163397448309615660845819875721L) +
                                       offset(gen);
        const SineCosine sc = SinCos(x);
        const long double es = sinl(x), ec = cosl(x);
        r.sin.Add(Error(sc.sin, es), x);
        r.cos.Add(Error(sc.cos, ec), x);
        const Reduced red = ReduceSingle(x);
        const HeadTail s = SinParts(red.hi, red.lo), c = CosParts(red.hi, red.lo);
        const bool swap = (red.octant & 1u) != 0;  // odd octants swap the kernels
        r.sin_pre.Add(PreError(swap ? c : s, es), x);
        r.cos_pre.Add(PreError(swap ? s : c, ec), x);
        const double y = logs(gen);
        const long double el = logl(y);
        r.log.Add(Error(Log(y), el), y);
        r.log_pre.Add(PreError(LogParts(y), el), y);
        const double sign = (i & 2) ? -1.0 : 1.0;
        const double a = (i & 1) ? sign * unit(gen)
                         : (i & 4) ? sign * (1.0 - std::exp2(gap(gen)))
                                   : sign * (0.5 + 1e-4 * unit(gen));
        r.asin.Add(Error(Asin(a), asinl(a)), a);
        const double size = std::pow(10.0, magnitude(gen));
        const double ratio = (i & 1) ? std::fabs(unit(gen))
                                     : ((i & 4) ? kTanEighthPi : 1.0) * (1.0 + 1e-5 * unit(gen));
        const double u = ((i & 8) ? -size : size) * ((i & 16) ? ratio : 1.0);
        const double v = ((i & 32) ? -size : size) * ((i & 16) ? 1.0 : ratio);
        r.atan2.Add(Error(Atan2(u, v), atan2l(static_cast<long double>(u), v)), u / v);
      }
    });
  }
  for (auto& th : pool) th.join();
  Result all;
  for (const Result& r : results) {
    all.sin.Merge(r.sin), all.cos.Merge(r.cos), all.log.Merge(r.log);
    all.sin_pre.Merge(r.sin_pre), all.cos_pre.Merge(r.cos_pre), all.log_pre.Merge(r.log_pre);
    all.asin.Merge(r.asin), all.atan2.Merge(r.atan2);
  }
  std::printf("%ld samples per thread and kind, %u threads\n", n, threads);
  const auto row = [](const char* name, const Worst& d, const Worst& p) {
    std::printf("%-4s delivered %.4f ulp at %.17g; before the last rounding %.4f ulp at %.17g\n",
                name, d.error, d.at, p.error, p.at);
  };
  row("sin", all.sin, all.sin_pre);
  row("cos", all.cos, all.cos_pre);
  row("log", all.log, all.log_pre);
  std::printf("asin delivered %.4f ulp at %.17g\n", all.asin.error, all.asin.at);
  std::printf("atan2 delivered %.4f ulp at y / x = %.17g\n", all.atan2.error, all.atan2.at);
}
