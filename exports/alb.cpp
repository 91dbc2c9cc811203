// The module's two exported entry points.  Each is one straight line through
// the projection code: isolate the caller's floating-point environment,
// prepare the cone of its own direction, compute the point, write the two
// results, restore the environment.  Nothing is cached between calls.
#define ALB_BUILDING_MODULE 1
#include "alb.h"

#include <cstdint>

#include "projection/kernel/dispatch.h"
#include "projection/kernel/forward_kernel.h"
#include "projection/kernel/inverse_kernel.h"
#include "projection/math/fp_isolation.h"

static_assert(sizeof(int) == sizeof(std::int32_t), "the selector is a 32-bit integer");
static_assert(ALB_KRASSOVSKY1940 == albers::kSelectorKrassovsky1940 &&
                  ALB_IAG1975 == albers::kSelectorIag1975 && ALB_WGS84 == albers::kSelectorWgs84,
              "the C header's selector names are the projection's");

extern "C" {

// Both entry points exist as AVX2 code too where the loader can choose it
// (dispatch.h): the cone's four sines and four logarithms (the three
// parallels' and the point's for ALB, the three parallels' and the pole's
// for ALBinv) run as one vector each instead of two halves.
ALBERS_AVX2_CLONE ALB_API void ALB_CALL ALB(double Lat, double Lon, double* X, double* Y,
                                            double Lat0, double Lon0, double Lat1, double Lat2,
                                            int Ellipsoid) {
  namespace k = albers::kernel;
  const albers::exports::FpIsolation isolation;
  const albers::PlanePoint p = k::ProjectCall(Lat, Lon, Lat0, Lon0, Lat1, Lat2, Ellipsoid);
  *X = p.x;
  *Y = p.y;
}

ALBERS_AVX2_CLONE ALB_API void ALB_CALL ALBinv(double X, double Y, double* Lat, double* Lon,
                                               double Lat0, double Lon0, double Lat1, double Lat2,
                                               int Ellipsoid) {
  namespace k = albers::kernel;
  const albers::exports::FpIsolation isolation;
  const albers::GeoPoint g = k::UnprojectCall(X, Y, Lat0, Lon0, Lat1, Lat2, Ellipsoid);
  *Lat = g.lat;
  *Lon = g.lon;
}

}  // extern "C"
