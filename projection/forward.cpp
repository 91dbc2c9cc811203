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
  // within the fast range again by the checked path.  The test is stricter
  // than InFastRange, which only costs an occasional needless second pass.
  double reach[kBlock];
  for (std::size_t i = 0; i < count; ++i) {
    const kernel::PointAngles a = kernel::Angles(cone, la[i], lo[i]);
    reach[i] = std::fabs(a.phi) + std::fabs(a.theta);
    const PlanePoint p = kernel::Project<elementary::InRange>(cone, la[i], lo[i]);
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
