#include <algorithm>
#include <cmath>

#include "batch.h"
#include "inverse_kernel.h"

namespace albers {

InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2,
                            std::int32_t ellipsoid) {
  return kernel::MakeInverseCone(lat0, lon0, lat1, lat2, ellipsoid);
}

double GeodeticFromAuthalic(const InverseCone& k, double sin_beta) {
  return kernel::GeodeticFromAuthalic(k, sin_beta);
}

InverseCone MakeInverseCone(double lat0, double lon0, double lat1, double lat2, Axes inverse_axes,
                            Axes forward_axes) {
  return kernel::MakeInverseCone(lat0, lon0, lat1, lat2, inverse_axes, forward_axes.b);
}

GeoPoint UnprojectPoint(const InverseCone& ik, double x, double y) {
  return kernel::Unproject(ik, x, y);
}

GeoPoint UnprojectPointExact(const InverseCone& ik, double x, double y) {
  return kernel::Unproject<kernel::ExactLatitude>(ik, x, y);
}
namespace {

// Every point of the block by the polynomial arcsine and arctangent, with
// no branch, marked for the single-point path where that path does
// something else: the origin (its own path), the arctangent's arguments out
// of its fast range, a polar angle beyond the sector's edge and a sine of
// the authalic latitude beyond +-1 (the edge tests and their reaches), a
// longitude that is not finite (NaN to both outputs).  The sine is clamped
// to [-1, 1] for the arcsine and the cosine, so that no marked point takes
// a square root of a negative number; on the unmarked ones the clamp
// changes nothing, and every operation is the single-point path's.
ALBERS_AVX2_CLONE
void UnprojectBlock(const InverseCone& cone, const double* x, const double* y, double* lat,
                    double* lon, std::size_t count) {
  using Arcs = elementary::InRangeArcs;
  using Choice = Arcs::Choice;
  const double edge = kernel::SectorEdge(cone.cone);
  batch::RunBlock(
      x, y, lat, lon, count,
      [&cone, edge](double u, double v) __attribute__((always_inline)) {
        const kernel::PolarPoint p = kernel::Polar<Arcs>(cone, u, v);
        const double sb = p.sin_beta;
        const double clamped = Choice::Pick(sb > 1.0, 1.0, Choice::Pick(sb < -1.0, -1.0, sb));
        const double phi = kernel::GeodeticFromAuthalic<Arcs>(cone, clamped);
        const double lambda = kernel::Longitude<Arcs>(cone, p.theta);
        // Bitwise on the tests' values, all evaluated: no branch for the
        // vectoriser to keep (the calls are taken first, as clang asks).
        const bool in_atan2_range = elementary::InFastAtan2Range(u, p.dy);
        const bool finite_lambda = std::isfinite(lambda);
        const bool redo = ((u == 0.0) & (v == 0.0)) | !in_atan2_range |
                          !(std::fabs(p.theta) <= edge) | !(std::fabs(sb) <= 1.0) | !finite_lambda;
        return batch::Result{CanonicalNaN(RadToDeg(phi)), kernel::LongitudeDegrees<Arcs>(lambda), redo};
      },
      [&cone](double u, double v) {
        const GeoPoint g = kernel::Unproject(cone, u, v);
        return batch::Result{g.lat, g.lon, false};
      });
}

}  // namespace

void UnprojectPoints(const InverseCone& ik, std::span<const double> x, std::span<const double> y,
                     std::span<double> lat, std::span<double> lon) {
  const InverseCone cone = ik;  // not aliased by the outputs: see ProjectPoints
  const std::size_t count = x.size();
  if (std::isnan(cone.cone.n)) {  // no sound cone: NaN everywhere, by the single-point path
    for (std::size_t i = 0; i < count; ++i) {
      const GeoPoint g = kernel::Unproject(cone, x[i], y[i]);
      lat[i] = g.lat;
      lon[i] = g.lon;
    }
    return;
  }
  batch::ForEachBlock(count, [&](std::size_t start, std::size_t length) {
    UnprojectBlock(cone, x.data() + start, y.data() + start, lat.data() + start, lon.data() + start,
                   length);
  });
}

}  // namespace albers
