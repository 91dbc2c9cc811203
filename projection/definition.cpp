/*
 * Builds definitions either from a table row, with separate axes for each direction, or from one
 * ellipsoid shared by both. Neither factory validates its arguments; unsound values are reported
 * only when problem() is called.
 */
#include "definition.h"

#include <cmath>

namespace albers {

Definition Definition::from_selector(double lat0, double lon0, double lat1, double lat2,
                                    std::int32_t ellipsoid) {
  Definition d;
  d.lat0 = lat0;
  d.lon0 = lon0;
  d.lat1 = lat1;
  d.lat2 = lat2;
  // Selector 2, for example, gives b = 6356755.2882 here and 6356755.0 for the inverse.
  d.forward_axes = select_ellipsoid(ellipsoid, Direction::Forward);
  d.inverse_axes = select_ellipsoid(ellipsoid, Direction::Inverse);
  return d;
}

Definition Definition::on_ellipsoid(double lat0, double lon0, double lat1, double lat2,
                                   Axes ellipsoid) {
  Definition d;
  d.lat0 = lat0;
  d.lon0 = lon0;
  d.lat1 = lat1;
  d.lat2 = lat2;
  d.forward_axes = ellipsoid;
  d.inverse_axes = ellipsoid;
  return d;
}

namespace {

// NaN in either axis fails a test; b <= a with a finite also keeps b finite and a positive.
bool SoundAxes(Axes ax) { return std::isfinite(ax.a) && ax.b > 0 && ax.b <= ax.a; }

}  // namespace

std::optional<std::string> Definition::problem() const {
  if (!SoundAxes(forward_axes) || !SoundAxes(inverse_axes)) {
    return "the ellipsoid needs axes 0 < b <= a < infinity (a prolate or empty ellipsoid "
           "has no Albers projection)";
  }
  if (!std::isfinite(x0) || !std::isfinite(y0)) return "the false origin must be finite";
  if (!(std::isfinite(to_meter) && to_meter > 0)) {
    return "the unit must be a finite, positive number of metres";
  }
  return std::nullopt;
}

}  // namespace albers
