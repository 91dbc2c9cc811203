/*
 * Wraps the inline inverse kernel in ordinary functions, for single points and for batches.
 */
#include "projection/inverse_kernel.h"

namespace albers {

InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid) {
  return kernel::MakeInverseCone(lat0, lon0, lat1, lat2, ellipsoid);
}

double GeodeticFromAuthalic(const InverseCone& k, double sin_beta) {
  return kernel::GeodeticFromAuthalic(k, sin_beta);
}

GeoPoint UnprojectPoint(const InverseCone& ik, double x, double y) {
  return kernel::Unproject(ik, x, y);
}
// The count comes from x alone, so the other spans must be at least as long.
void UnprojectPoints(const InverseCone& ik, std::span<const double> x, std::span<const double> y,
                     std::span<double> lat, std::span<double> lon) {
  const InverseCone cone = ik;  // not aliased by the outputs: see ProjectPoints
  const std::size_t count = x.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Both inputs are read before either output is written, so lat and lon may be x and y
    // themselves.
    const GeoPoint g = kernel::Unproject(cone, x[i], y[i]);
    lat[i] = g.lat;
    lon[i] = g.lon;
  }
}

}  // namespace albers
