#include <algorithm>
#include <cmath>

#include "projection/forward_kernel.h"

namespace albers {

ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid) {
  return kernel::MakeForwardCone(lat0, lon0, lat1, lat2, ellipsoid);
}

PlanePoint ProjectPoint(const ForwardCone& f, double lat, double lon) {
  return kernel::Project(f, lat, lon);
}

namespace {

// Points go through the batch in blocks copied to the stack: the copies
// cannot alias each other or the caller's spans (which may be the same
// arrays, for in-place use), so the block's loop compiles to vector code
// with no run-time overlap test.
constexpr std::size_t kBlock = 64;

// Where the loader resolves indirect functions, the block also exists as
// AVX2 code (four points per instruction, not two), chosen once at load
// time.  AVX2 brings no fused multiply-add, and every operation rounds as
// the scalar code's does, so the bits are the same on either path.
// ThreadSanitizer's run time is not yet up when the loader runs the
// resolver, so its builds keep the one baseline path.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ALBERS_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ALBERS_UNDER_TSAN 1
#endif
#if defined(__x86_64__) && defined(__ELF__) && !defined(ALBERS_UNDER_TSAN)
__attribute__((target_clones("avx2", "default")))
#endif
void ProjectBlock(const ForwardCone& cone, const double* lat, const double* lon, double* x,
                  double* y, std::size_t count) {
  double la[kBlock], lo[kBlock], xs[kBlock], ys[kBlock];
  std::copy_n(lat, count, la);
  std::copy_n(lon, count, lo);
#if defined(__i386__) && !defined(__SSE2_MATH__)
  // The x87 unit has no vector form; one path keeps the bits of ALB's.
  for (std::size_t i = 0; i < count; ++i) {
    const PlanePoint p = kernel::Project(cone, la[i], lo[i]);
    xs[i] = p.x;
    ys[i] = p.y;
  }
#else
  // Every point by the polynomial paths, with the sum of its two angles'
  // magnitudes kept (NaN for a NaN angle); then the points whose sum is not
  // within the sine's fast range again by the checked path.  The test is a
  // little stricter than needed (each angle within the range would do),
  // which costs only an occasional needless second pass.  The logarithm
  // needs no test: its argument (1 - e s) / (1 + e s) with |s| <= 1 is in
  // its fast range for every ellipsoid of the table.
  double reach[kBlock];
  for (std::size_t i = 0; i < count; ++i) {
    const kernel::PointAngles a = kernel::Angles(cone, la[i], lo[i]);
    reach[i] = std::fabs(a.phi) + std::fabs(a.theta);
    const PlanePoint p = kernel::ProjectAngles<elementary::InRange>(cone, a);
    xs[i] = p.x;
    ys[i] = p.y;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (reach[i] <= elementary::kFastAngleLimit) continue;
    const PlanePoint p = kernel::Project(cone, la[i], lo[i]);
    xs[i] = p.x;
    ys[i] = p.y;
  }
#endif
  std::copy_n(xs, count, x);
  std::copy_n(ys, count, y);
}

}  // namespace

void ProjectPoints(const ForwardCone& f, std::span<const double> lat, std::span<const double> lon,
                   std::span<double> x, std::span<double> y) {
  // A local copy: the outputs cannot alias it, so the cone's loop-invariant
  // subexpressions are computed once for the batch, not once per point.
  const ForwardCone cone = f;
  const std::size_t count = lat.size();
  for (std::size_t start = 0; start < count; start += kBlock) {
    ProjectBlock(cone, lat.data() + start, lon.data() + start, x.data() + start,
                 y.data() + start, std::min(kBlock, count - start));
  }
}

}  // namespace albers
