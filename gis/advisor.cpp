#include "advisor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "../projection/kernel/factors.h"

namespace albers {

namespace {

// The golden-section search stops when its bracket is narrower than this,
// in radians.  Near its minimum k is quadratic in the latitude with a
// curvature of order one per square radian, so a bracket of sqrt(eps) pins
// the least value to about eps relative: the value, not the latitude, is
// what the advisor needs (the latitude of the minimum is ill-conditioned).
const double kMinimumBracket = std::sqrt(kEpsilon);

struct Minimum {
  double x;
  double fx;
};

// GoldenMinimum: the least value of f on [lo, hi], for f with one minimum
// there (interior, or at an end where f is monotone).  Kiefer's golden
// section; both ends are candidates too.
template <class F>
Minimum GoldenMinimum(F f, double lo, double hi) {
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;  // 1 / golden ratio
  double a = lo, b = hi;
  double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
  double f1 = f(x1), f2 = f(x2);
  while (b - a > kMinimumBracket) {
    if (f1 <= f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - ratio * (b - a);
      f1 = f(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + ratio * (b - a);
      f2 = f(x2);
    }
  }
  Minimum best = f1 <= f2 ? Minimum{x1, f1} : Minimum{x2, f2};
  // An end that ties with the interior is the minimum: f is monotone there
  // and flat only to rounding (as the scale next to a pole the cone makes a
  // point).
  for (double end : {lo, hi}) {
    const double fe = f(end);
    if (fe <= best.fx) best = {end, fe};
  }
  return best;
}

// Bisect: the x in [lo, hi] where the continuous f changes sign (f(lo) and
// f(hi) of opposite signs), to adjacent binary64 values; of the last
// bracket, the end where |f| is smaller.
template <class F>
double Bisect(F f, double lo, double hi) {
  double flo = f(lo), fhi = f(hi);
  for (;;) {
    const double mid = lo + (hi - lo) / 2.0;
    if (mid <= lo || mid >= hi) break;
    const double fm = f(mid);
    if ((fm < 0.0) == (flo < 0.0)) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
      fhi = fm;
    }
  }
  return std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
}

void RequireBand(const Region& r) {
  if (!(std::isfinite(r.west) && std::isfinite(r.east)))
    throw std::invalid_argument("the region's west and east must be finite longitudes");
  if (!(r.south >= -90.0 && r.north <= 90.0 && r.south < r.north))
    throw std::invalid_argument(
        "the region's south and north must be latitudes with -90 <= south < north <= 90");
  if (r.south + r.north == 0.0)
    throw std::invalid_argument(
        "the region is symmetric about the equator: its best equal-area map is a cylinder, "
        "not a cone");
}

// The origin, the central meridian and the error over the band, for
// standard parallels already chosen.
// The origin only places the plane's zero; where in binary64 the middle of a
// band is not the decimal a user expects (41.2 and 81.9 make
// 61.550000000000004), the nearest microdegree (0.1 m) is.
constexpr double kOriginsPerDegree = 1e6;
double RoundedOrigin(double degrees) {
  return std::round(degrees * kOriginsPerDegree) / kOriginsPerDegree;
}

// The ellipsoid of a suggestion: the axes the forward projects on, and
// those the inverse reads the plane on (a table row's second column).
struct Columns {
  Axes forward;
  Axes inverse;
};

Columns TableRow(std::int32_t selector) {
  return {select_ellipsoid(selector, Direction::Forward),
          select_ellipsoid(selector, Direction::Inverse)};
}

Suggestion Complete(const Region& r, Columns ellipsoid, double lat1, double lat2) {
  Suggestion s{RoundedOrigin((r.south + r.north) / 2.0),
               RoundedOrigin(central_meridian(r.west, r.east)),
               lat1,
               lat2,
               ellipsoid.forward,
               ellipsoid.inverse,
               kNaN};
  const Projection p(s.definition());
  if (std::isnan(p.cone(Direction::Forward).n))
    throw std::invalid_argument(
        "the region is so nearly symmetric about the equator that its cone is degenerate; "
        "use a cylindrical equal-area projection");
  s.max_scale_error = scale_over_band(p, r.south, r.north).max_scale_error;
  return s;
}

}  // namespace

BandScale scale_over_band(const Projection& p, double south, double north) {
  const ConeConstants& cone = ProjectionCones::Forward(p).cone;
  if (std::isnan(cone.n)) return {kNaN, kNaN, kNaN, kNaN, kNaN};
  const auto k = [&cone](double phi) { return ParallelScale(cone, phi); };
  const double phi_s = DegToRad(south), phi_n = DegToRad(north);
  const Minimum least = GoldenMinimum(k, phi_s, phi_n);
  BandScale b{k(phi_s), k(phi_n), least.fx, RadToDeg(least.x), kNaN};
  // k has one minimum on the meridian, so its largest value over the band
  // is at an edge and its least is `least`.
  b.max_scale_error = std::max({b.k_south, b.k_north, 1.0 / b.k_least}) - 1.0;
  return b;
}

double central_meridian(double west, double east) {
  double width = std::fmod(east - west, 360.0);
  if (width <= 0.0) width += 360.0;  // across the antimeridian, or a full turn
  const double middle = std::remainder(west + width / 2.0, 360.0);
  return middle == 180.0 ? -180.0 : middle;
}

namespace {

Suggestion Suggest(const Region& r, Columns ellipsoid) {
  RequireBand(r);
  // Solved for the band mirrored into the north when it lies mostly south:
  // the scale of the mirrored cone at -phi is the scale of the cone at phi.
  const bool southern = r.south + r.north < 0.0;
  const double lo_deg = southern ? -r.north : r.south;  // the edge nearer the equator
  const double hi_deg = southern ? -r.south : r.north;
  const double phi_lo = DegToRad(lo_deg), phi_hi = DegToRad(hi_deg);

  const Axes ax = ellipsoid.forward;
  const double ratio = ax.b / ax.a;
  ConeConstants unit{};  // n = 1, C = c0: its k is sqrt(G)
  unit.a = ax.a;
  unit.e2 = 1.0 - ratio * ratio;
  unit.e = std::sqrt(unit.e2);
  unit.n = 1.0;

  // Equal scales at both edges: (c0 - q_lo) / m_lo^2 = (c0 - q_hi) / m_hi^2,
  // written without dividing by m, which is zero at a pole.
  const auto m2 = [&unit](double s) { return (1.0 - s) * (1.0 + s) / (1.0 - unit.e2 * s * s); };
  const double s_lo = Sin(phi_lo), s_hi = Sin(phi_hi);
  const double q_lo = AuthalicQ(s_lo, unit.e2, unit.e), q_hi = AuthalicQ(s_hi, unit.e2, unit.e);
  const double m2_lo = m2(s_lo), m2_hi = m2(s_hi);
  unit.C = (q_lo * m2_hi - q_hi * m2_lo) / (m2_hi - m2_lo);

  const auto g = [&unit](double phi) { return ParallelScale(unit, phi); };
  const Minimum least = GoldenMinimum(g, phi_lo, phi_hi);
  // k = sqrt(n) g; k(edge) k(least) = 1 makes the errors at the edges and at
  // the least scale equal, and the standard parallels are where k = 1, that
  // is g = 1 / sqrt(n).  The edges' g are equal, but for a band that ends at
  // a pole: there c0 = qp makes the pole a point of the cone (any other cone
  // has an infinite scale there), g falls to 1 at the pole, which is the
  // least scale, the errors equioscillate between the two edges alone, and
  // the second standard parallel is the pole itself.
  const double g_edge = std::max(g(phi_lo), g(phi_hi));
  const double g_one = std::sqrt(g_edge * least.fx);
  const auto off = [&g, g_one](double phi) { return g(phi) - g_one; };
  const double phi1 = Bisect(off, phi_lo, least.x);
  const double phi2 = Bisect(off, least.x, phi_hi);
  // A parallel on the band's edge (the pole, for a band that ends there)
  // keeps the edge's own degrees rather than their round trip through radians.
  const double lat1 = phi1 == phi_lo ? lo_deg : RadToDeg(phi1);
  const double lat2 = phi2 == phi_hi ? hi_deg : RadToDeg(phi2);
  return southern ? Complete(r, ellipsoid, -lat2, -lat1) : Complete(r, ellipsoid, lat1, lat2);
}

Suggestion Rule(const Region& r, Columns ellipsoid) {
  RequireBand(r);
  const double sixth = (r.north - r.south) / 6.0;
  return Complete(r, ellipsoid, r.south + sixth, r.north - sixth);
}

}  // namespace

Definition Suggestion::definition() const {
  Definition d = Definition::on_ellipsoid(lat0, lon0, lat1, lat2, forward_axes);
  d.inverse_axes = inverse_axes;
  return d;
}

Suggestion suggest_definition(const Region& r, std::int32_t ellipsoid) {
  return Suggest(r, TableRow(ellipsoid));
}
Suggestion suggest_definition(const Region& r, Axes ellipsoid) {
  return Suggest(r, {ellipsoid, ellipsoid});
}
Suggestion one_sixth_rule(const Region& r, std::int32_t ellipsoid) {
  return Rule(r, TableRow(ellipsoid));
}
Suggestion one_sixth_rule(const Region& r, Axes ellipsoid) { return Rule(r, {ellipsoid, ellipsoid}); }

}  // namespace albers
