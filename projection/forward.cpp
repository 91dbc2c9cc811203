#include "projection/forward_kernel.h"

namespace albers {

ForwardCone MakeForwardCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid) {
  return kernel::MakeForwardCone(lat0, lon0, lat1, lat2, ellipsoid);
}

PlanePoint ProjectPoint(const ForwardCone& f, double lat, double lon) {
  return kernel::Project(f, lat, lon);
}
void ProjectPoints(const ForwardCone& f, std::span<const double> lat, std::span<const double> lon,
                   std::span<double> x, std::span<double> y) {
  // A local copy: the outputs cannot alias it, so the cone's loop-invariant
  // subexpressions are computed once for the batch, not once per point.
  const ForwardCone cone = f;
  const std::size_t count = lat.size();
  for (std::size_t i = 0; i < count; ++i) {
    const PlanePoint p = kernel::Project(cone, lat[i], lon[i]);
    x[i] = p.x;
    y[i] = p.y;
  }
}

}  // namespace albers
