// The module's two exported entry points.  Each is one straight line through
// the projection code: isolate the caller's floating-point environment,
// prepare the cone of its own direction, compute the point, write the two
// results, restore the environment.  Nothing is cached between calls.
#define ALB_BUILDING_MODULE 1
#include "exports/alb.h"

#include <cstdint>

#include "exports/fp_isolation.h"
#include "projection/forward_kernel.h"
#include "projection/inverse_kernel.h"

static_assert(sizeof(int) == sizeof(std::int32_t), "the selector is a 32-bit integer");

extern "C" {

ALB_API void ALB_CALL ALB(double Lat, double Lon, double* X, double* Y, double Lat0, double Lon0,
                          double Lat1, double Lat2, int Ellipsoid) {
  namespace k = albers::kernel;
  const albers::exports::FpIsolation isolation;
  const albers::PlanePoint p =
      k::Project(k::MakeForwardCone(Lat0, Lon0, Lat1, Lat2, Ellipsoid), Lat, Lon);
  *X = p.x;
  *Y = p.y;
}

ALB_API void ALB_CALL ALBinv(double X, double Y, double* Lat, double* Lon, double Lat0, double Lon0,
                             double Lat1, double Lat2, int Ellipsoid) {
  namespace k = albers::kernel;
  const albers::exports::FpIsolation isolation;
  const albers::GeoPoint g =
      k::Unproject(k::MakeInverseCone(Lat0, Lon0, Lat1, Lat2, Ellipsoid), X, Y);
  *Lat = g.lat;
  *Lon = g.lon;
}

}  // extern "C"
