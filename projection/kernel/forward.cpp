#include <algorithm>
#include <cmath>

#include "batch.h"
#include "forward_kernel.h"

namespace albers {

ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid) {
  return kernel::MakeForwardCone(lat0, lon0, lat1, lat2, ellipsoid);
}

ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2, Axes axes) {
  return kernel::MakeForwardCone(lat0, lon0, lat1, lat2, axes);
}

PlanePoint ProjectPoint(const ForwardCone& f, double lat, double lon) {
  return kernel::Project(f, lat, lon);
}

namespace {

ALBERS_AVX2_CLONE
void ProjectBlock(const ForwardCone& cone, const double* lat, const double* lon, double* x,
                  double* y, std::size_t count) {
  // Every point by the polynomial paths, marked for the checked path when
  // the sum of its two angles' magnitudes is not within the sine's fast
  // range (NaN included), or when it lies near the apex (its radius from
  // ApexRadicand).  The test is a little stricter than needed (each
  // angle within the range would do), which costs only an occasional
  // needless second pass.  The logarithm needs no test: its argument
  // (1 - e s) / (1 + e s) with |s| <= 1 is in its fast range for every
  // ellipsoid of the table.
  batch::RunBlock(
      lat, lon, x, y, count,
      [&cone](double la, double lo) __attribute__((always_inline)) {
        using Math = elementary::InRange;
        const kernel::PointAngles a = kernel::Angles(cone, la, lo);
        const double reach = std::fabs(a.phi) + std::fabs(a.theta);
        const ConeConstants& k = cone.cone;
        const double q = AuthalicQ<Math>(Math::Sin(a.phi), k.e2, k.e);
        const PlanePoint p = kernel::ProjectQ<Math>(cone, a.phi, q, a.theta);
        const bool apex = NearTheApex(k, k.C - k.n * q);
        const bool redo = !(reach <= elementary::kFastAngleLimit) | apex;
        return batch::Result{p.x, p.y, redo};
      },
      [&cone](double la, double lo) {
        const PlanePoint p = kernel::Project(cone, la, lo);
        return batch::Result{p.x, p.y, false};
      });
}

}  // namespace

void ProjectPoints(const ForwardCone& f, std::span<const double> lat, std::span<const double> lon,
                   std::span<double> x, std::span<double> y) {
  // A local copy: the outputs cannot alias it, so the cone's loop-invariant
  // subexpressions are computed once for the batch, not once per point.
  const ForwardCone cone = f;
  const std::size_t count = lat.size();
  // The vector blocks take the logarithmic form of the authalic q with the
  // polynomial logarithm unchecked; a near-sphere (series form) or an
  // ellipsoid flatter than the fast logarithm's range goes point by point
  // by the checked path.
  const double e = cone.cone.e;
  if (!(e >= kSeriesEccentricity && e <= elementary::kFastLogEccentricity)) {
    for (std::size_t i = 0; i < count; ++i) {
      const PlanePoint p = kernel::Project(cone, lat[i], lon[i]);
      x[i] = p.x;
      y[i] = p.y;
    }
    return;
  }
  batch::ForEachBlock(count, [&](std::size_t start, std::size_t length) {
    ProjectBlock(cone, lat.data() + start, lon.data() + start, x.data() + start, y.data() + start,
                 length);
  });
}

}  // namespace albers
