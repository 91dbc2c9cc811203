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
// Beyond the fast ranges, against __float128 (libquadmath, 113 bits; its
// sine and cosine reduce huge arguments exactly): sine and cosine at every
// binary exponent from 2^8 to 2^1023; the logarithm at every binary
// exponent, subnormals included, and dense on its slower path's reduced
// range (1/sqrt 2, sqrt 2); log(1 + a) from next to -1 through tiny |a| to
// 2^1023, dense around its switches; the arctangent at any two exponents
// (subnormals and beyond 2^500 included), at nearby exponents, and with
// the angle near the underflow threshold; the arcsine of tiny and
// subnormal arguments.
// Built with the tools: build/ci/tools/albers-elementary-error 100000000
#include <quadmath.h>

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
  Worst huge_sin, huge_cos, wide_log, log1p, wide_atan2, tiny_asin;
};

// Error in ulps against a __float128 reference; below 2^-1022 the ulp is
// the subnormals' spacing.
double QuadError(double got, __float128 exact) {
  const double nearest = static_cast<double>(exact);
  const double magnitude = std::fabs(nearest);
  if (magnitude == 0.0) return got == 0.0 ? 0.0 : INFINITY;
  const double ulp = magnitude < 0x1p-1022 ? 0x1p-1074 : std::nextafter(magnitude, INFINITY) - magnitude;
  return static_cast<double>(fabsq(static_cast<__float128>(got) - exact) / ulp);
}

// A random binary64 with the binary exponent e (subnormal below -1022).
double WithExponent(std::mt19937_64& gen, int e) {
  return std::ldexp(1.0 + static_cast<double>(gen() >> 12) * 0x1p-52, e);
}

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
        // Beyond the fast ranges.
        const double h = (i & 1 ? -1.0 : 1.0) * WithExponent(gen, 8 + static_cast<int>(gen() % 1016));
        const SineCosine hsc = SinCos(h);
        r.huge_sin.Add(QuadError(hsc.sin, sinq(h)), h);
        r.huge_cos.Add(QuadError(hsc.cos, cosq(h)), h);
        const double w = (i & 1) ? WithExponent(gen, -1074 + static_cast<int>(gen() % 2098))
                                 : 0.70710678118654752 + 0.70710678118654752 * std::fabs(unit(gen));
        r.wide_log.Add(QuadError(Log(w), logq(w)), w);
        const int kind = static_cast<int>(i % 4);
        const double p = kind == 0   ? -1.0 + WithExponent(gen, -1 - static_cast<int>(gen() % 53))
                         : kind == 1 ? (i & 4 ? -1.0 : 1.0) * WithExponent(gen, -static_cast<int>(gen() % 80))
                         : kind == 2 ? WithExponent(gen, static_cast<int>(gen() % 1024))
                                     : -0.3 + 0.5 * (1.0 + unit(gen)) * 0.75;
        r.log1p.Add(QuadError(Log1p(p), log1pq(p)), p);
        const int ey = -1074 + static_cast<int>(gen() % 2098);
        const int ex = (i & 1) ? -1074 + static_cast<int>(gen() % 2098)
                   : (i & 2) ? std::clamp(ey + static_cast<int>(gen() % 161) - 80, -1074, 1023)
                             : std::min(1023, ey + 1022 + static_cast<int>(gen() % 21) - 10);
        const double ty = (i & 4 ? -1.0 : 1.0) * WithExponent(gen, ey);
        const double tx = (i & 8 ? -1.0 : 1.0) * WithExponent(gen, ex);
        const __float128 ta = atan2q(ty, tx);
        r.wide_atan2.Add(QuadError(Atan2(ty, tx), ta), static_cast<double>(ty / tx));
        const double t = (i & 1 ? -1.0 : 1.0) * WithExponent(gen, -1074 + static_cast<int>(gen() % 1074));
        r.tiny_asin.Add(QuadError(Asin(t), asinq(t)), t);
      }
    });
  }
  for (auto& th : pool) th.join();
  Result all;
  for (const Result& r : results) {
    all.sin.Merge(r.sin), all.cos.Merge(r.cos), all.log.Merge(r.log);
    all.sin_pre.Merge(r.sin_pre), all.cos_pre.Merge(r.cos_pre), all.log_pre.Merge(r.log_pre);
    all.asin.Merge(r.asin), all.atan2.Merge(r.atan2);
    all.huge_sin.Merge(r.huge_sin), all.huge_cos.Merge(r.huge_cos), all.wide_log.Merge(r.wide_log);
    all.log1p.Merge(r.log1p), all.wide_atan2.Merge(r.wide_atan2), all.tiny_asin.Merge(r.tiny_asin);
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
  std::printf("beyond the fast ranges, against __float128:\n");
  std::printf("sin  |x| in [2^8, 2^1024): %.4f ulp at %a\n", all.huge_sin.error, all.huge_sin.at);
  std::printf("cos  |x| in [2^8, 2^1024): %.4f ulp at %a\n", all.huge_cos.error, all.huge_cos.at);
  std::printf("log  every binade: %.4f ulp at %a\n", all.wide_log.error, all.wide_log.at);
  std::printf("log1p (-1, 2^1024): %.4f ulp at %a\n", all.log1p.error, all.log1p.at);
  std::printf("atan2 any exponents: %.4f ulp at y / x = %a\n", all.wide_atan2.error, all.wide_atan2.at);
  std::printf("asin tiny and subnormal: %.4f ulp at %a\n", all.tiny_asin.error, all.tiny_asin.at);
}
