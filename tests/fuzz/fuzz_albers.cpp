// libFuzzer target: arbitrary bit patterns for every parameter of ALB and
// ALBinv.  Checked on every input:
//   - no crash and no sanitizer report;
//   - both outputs are written (they start as a signalling-NaN sentinel);
//   - finite arguments (finite in radians, too) with a sound cone give
//     finite outputs, and the
//     inverse's latitude lies on the ellipsoid (|lat| <= 90) but at the
//     plane origin, which returns the latitude of origin as given;
//   - NaN comes in both outputs or in neither;
//   - for a valid point on a well-conditioned cone, ALBinv(ALB(p)) returns
//     p within the documented bound;
//   - albers::Projection's batch forms give ALB's and ALBinv's bits (the
//     point is repeated across a few vector widths, so the vector code and
//     its checked second pass both see it).
// Input: six binary64 values (point u, v; lat0, lon0, lat1, lat2) and a
// 32-bit selector, 52 bytes; shorter inputs are padded with zeros.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alb.h"
#include "projection/albers.h"
#include "projection/kernel/kernel.h"

namespace {

constexpr std::uint64_t kSentinel = 0x7FF4'0000'0000'DEADull;  // a signalling NaN

[[noreturn]] void Fail(const char* what, const double* p, int ell) {
  std::fprintf(stderr, "fuzz check failed: %s\n  u %a v %a lat0 %a lon0 %a lat1 %a lat2 %a ell %d\n",
               what, p[0], p[1], p[2], p[3], p[4], p[5], ell);
  std::abort();
}

bool Written(double v) { return std::bit_cast<std::uint64_t>(v) != kSentinel; }

// Finite arguments whose radian values are finite too: DegToRad multiplies
// by pi before dividing by 180, so beyond 5.7e307 degrees it overflows, and
// such an angle has no sound result.
bool AllFiniteInRadians(const double* p, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(albers::DegToRad(p[i]))) return false;
  return true;
}

// Round-trip bound for a point of latitude lat on selector ell, degrees:
// the three-term series on Krassovsky 1940, and the inverse column's
// shorter semi-minor axis for WGS 84 (0.0002 m) and IAG 1975 (0.2882 m).
struct Bound {
  double lat, lon;
};
// Near a pole the cone's apex is close, so the inverse column's shift of
// the plane turns into a larger angle there, in longitude as in latitude.
Bound RoundTripBound(double lat, int ell) {
  const bool polar = std::fabs(lat) > 60.0;
  if (ell == albers::kSelectorIag1975) return polar ? Bound{5e-3, 1e-3} : Bound{1.5e-5, 2e-4};
  if (ell == albers::kSelectorWgs84) return polar ? Bound{3e-6, 1e-6} : Bound{2e-8, 1e-8};
  return {2e-8, 1e-8};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char buf[52] = {};
  std::memcpy(buf, data, size < sizeof buf ? size : sizeof buf);
  double p[6];
  std::int32_t ell;
  std::memcpy(p, buf, sizeof p);
  std::memcpy(&ell, buf + sizeof p, sizeof ell);
  const double u = p[0], v = p[1], lat0 = p[2], lon0 = p[3], lat1 = p[4], lat2 = p[5];

  double r[2];
  std::memcpy(&r[0], &kSentinel, 8);
  std::memcpy(&r[1], &kSentinel, 8);
  ALB(u, v, &r[0], &r[1], lat0, lon0, lat1, lat2, ell);
  if (!Written(r[0]) || !Written(r[1])) Fail("ALB left an output unwritten", p, ell);
  const bool forward_sound =
      !std::isnan(albers::MakeForwardCone(lat0, lon0, lat1, lat2, ell).cone.n);
  if (AllFiniteInRadians(p, 6) && forward_sound && !(std::isfinite(r[0]) && std::isfinite(r[1])))
    Fail("ALB: finite arguments, sound cone, non-finite result", p, ell);

  double g[2];
  std::memcpy(&g[0], &kSentinel, 8);
  std::memcpy(&g[1], &kSentinel, 8);
  ALBinv(u, v, &g[0], &g[1], lat0, lon0, lat1, lat2, ell);
  if (!Written(g[0]) || !Written(g[1])) Fail("ALBinv left an output unwritten", p, ell);
  if (std::isfinite(g[0]) != std::isfinite(g[1])) Fail("ALBinv: one output NaN only", p, ell);
  // The plane origin gives back the latitude of origin as the caller gave
  // it, beyond 90 or not; every other point lies on the ellipsoid.
  const bool origin = u == 0.0 && v == 0.0;
  if (!origin && std::isfinite(g[0]) && !(std::fabs(g[0]) <= 90.0))
    Fail("ALBinv: latitude off the ellipsoid", p, ell);

  {
    constexpr std::size_t kCopies = 11;  // a few vector widths and a remainder
    const albers::Projection proj(lat0, lon0, lat1, lat2, ell);
    double a[kCopies], b[kCopies], x[kCopies], y[kCopies];
    for (std::size_t i = 0; i < kCopies; ++i) {
      a[i] = u;
      b[i] = v;
    }
    proj.forward(a, b, x, y);
    proj.inverse(a, b, a, b);  // in place
    const auto same = [](double m, double n) {
      return std::bit_cast<std::uint64_t>(m) == std::bit_cast<std::uint64_t>(n) ||
             (std::isnan(m) && std::isnan(n));
    };
    for (std::size_t i = 0; i < kCopies; ++i) {
      if (!same(x[i], r[0]) || !same(y[i], r[1])) Fail("batch forward differs from ALB", p, ell);
      if (!same(a[i], g[0]) || !same(b[i], g[1])) Fail("batch inverse differs from ALBinv", p, ell);
    }
  }

  // The round trip, where the point and the cone are valid and the cone is
  // well-conditioned: parallels and origin within +-89 degrees, parallels
  // equal or at least 0.5 degrees apart, |n| >= 0.05 both ways, the point
  // within +-89 degrees of latitude and 179 of the central meridian.
  const bool in_range = std::fabs(lat0) <= 89 && std::fabs(lon0) <= 360 && std::fabs(lat1) <= 89 &&
                        std::fabs(lat2) <= 89 && (lat1 == lat2 || std::fabs(lat1 - lat2) >= 0.5) &&
                        std::fabs(u) <= 89 && std::fabs(v - lon0) <= 179;
  if (in_range) {
    const double n_fwd = albers::MakeForwardCone(lat0, lon0, lat1, lat2, ell).cone.n;
    const double n_inv = albers::MakeInverseCone(lat0, lon0, lat1, lat2, ell).cone.n;
    if (std::fabs(n_fwd) >= 0.05 && std::fabs(n_inv) >= 0.05) {
      double back[2];
      ALBinv(r[0], r[1], &back[0], &back[1], lat0, lon0, lat1, lat2, ell);
      const Bound bound = RoundTripBound(u, ell);
      if (!(std::fabs(back[0] - u) <= bound.lat)) Fail("round trip: latitude", p, ell);
      if (!(std::fabs(std::remainder(back[1] - v, 360.0)) <= bound.lon))
        Fail("round trip: longitude", p, ell);
    }
  }
  return 0;
}
