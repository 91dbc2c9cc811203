#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <thread>
#include <vector>

#include "albers.h"
#include "kernel/factors.h"
#include "kernel/forward_kernel.h"
#include "kernel/inverse_kernel.h"
#include "kernel/kernel.h"
#include "math/fp_isolation.h"

namespace albers {

namespace {

// Metres from the origin to the definition's plane, and back; the
// additions and scalings are those of PROJ: (x + x0) / to_meter and
// x to_meter - x0.
PlanePoint ToUnits(const Definition& d, PlanePoint p) {
  return {(p.x + d.x0) / d.to_meter, (p.y + d.y0) / d.to_meter};
}
PlanePoint ToMetres(const Definition& d, double x, double y) {
  return {x * d.to_meter - d.x0, y * d.to_meter - d.y0};
}

// The cones are computed in an isolated floating-point environment, as ALB
// and ALBinv compute theirs, so that a host's rounding mode cannot give
// them other bits, nor its traps interrupt a degenerate definition.
template <class Make>
auto Isolated(Make make) {
  const exports::FpIsolation isolation;
  return make();
}

const Definition& Checked(const Definition& d) {
  if (const auto problem = d.problem()) {
    throw std::invalid_argument("albers::Projection: " + *problem);
  }
  return d;
}

Cone PublicCone(const ConeConstants& k) { return {k.n, k.C, k.rho0}; }

}  // namespace

Projection::Projection(double lat0, double lon0, double lat1, double lat2, std::int32_t ellipsoid)
    : Projection(Definition::from_selector(lat0, lon0, lat1, lat2, ellipsoid)) {}

Projection::Projection(const Definition& definition)
    : def_(Checked(definition)), plain_(definition.plain_plane()) {
  static_assert(sizeof(ForwardCone) <= kForwardConeBytes && sizeof(InverseCone) <= kInverseConeBytes,
                "the kernel's cones outgrew Projection's storage");
  // Trivially copyable and destructible: a Projection copies its cones as
  // bytes and never destroys them.
  static_assert(alignof(ForwardCone) <= kConeAlignment && alignof(InverseCone) <= kConeAlignment);
  static_assert(std::is_trivially_copyable_v<ForwardCone> &&
                std::is_trivially_copyable_v<InverseCone> &&
                std::is_trivially_destructible_v<ForwardCone> &&
                std::is_trivially_destructible_v<InverseCone>);
  new (forward_cone_) ForwardCone(Isolated([this] {
    return MakeForwardCone(def_.lat0, def_.lon0, def_.lat1, def_.lat2, def_.forward_axes);
  }));
  new (inverse_cone_) InverseCone(Isolated([this] {
    return MakeInverseCone(def_.lat0, def_.lon0, def_.lat1, def_.lat2, def_.inverse_axes,
                           def_.forward_axes);
  }));
}

// The single-point forms inline the kernel here, as ALB and ALBinv inline
// it: one call from the caller to the point.
PlanePoint Projection::forward(double lat, double lon) const {
  const PlanePoint p = kernel::Project(ProjectionCones::Forward(*this), lat, lon);
  return plain_ ? p : ToUnits(def_, p);
}

GeoPoint Projection::inverse(double x, double y) const {
  const InverseCone& k = ProjectionCones::Inverse(*this);
  if (plain_) return kernel::Unproject(k, x, y);
  const PlanePoint m = ToMetres(def_, x, y);
  return kernel::Unproject(k, m.x, m.y);
}

namespace {

// A point of the globe: the latitude within +-90 (Newton's last step may
// pass a pole by an ulp), the longitude within +-180 (the origin's path
// returns the central meridian as given).  Exact where nothing is beyond:
// remainder by a turn changes no longitude within +-180.
GeoPoint OnTheGlobe(GeoPoint g) {
  if (g.lat > 90.0) g.lat = 90.0;
  if (g.lat < -90.0) g.lat = -90.0;
  if (std::fabs(g.lon) > 180.0) g.lon = std::remainder(g.lon, 360.0);
  return g;
}

}  // namespace

GeoPoint Projection::inverse_exact(double x, double y) const {
  const InverseCone& k = ProjectionCones::Inverse(*this);
  if (plain_) return OnTheGlobe(kernel::Unproject<kernel::ExactLatitude>(k, x, y));
  const PlanePoint m = ToMetres(def_, x, y);
  return OnTheGlobe(kernel::Unproject<kernel::ExactLatitude>(k, m.x, m.y));
}

Factors Projection::factors(double lat, double lon) const {
  return PointFactors(ProjectionCones::Forward(*this), lat, lon);
}

Cone Projection::cone(Direction direction) const {
  return PublicCone(direction == Direction::Forward ? ProjectionCones::Forward(*this).cone
                                                    : ProjectionCones::Inverse(*this).cone);
}

namespace {

void RequireEqualLengths(std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
  if (a != b || a != c || a != d) {
    throw std::invalid_argument("albers::Projection: batch spans differ in length");
  }
}

// Splits [0, count) into contiguous slices, one std::thread each.  Every
// element is computed by the same code as in the single-threaded loop.
template <typename Batch>
void RunParallel(Batch batch, std::span<const double> u, std::span<const double> v,
                 std::span<double> out1, std::span<double> out2, unsigned threads) {
  const std::size_t count = u.size();
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  constexpr std::size_t kMinSlice = 4096;  // below this a thread costs more than it saves
  const std::size_t slices =
      std::min<std::size_t>(threads, std::max<std::size_t>(1, count / kMinSlice));
  if (slices <= 1) {
    batch(u, v, out1, out2);
    return;
  }
  const std::size_t step = (count + slices - 1) / slices;
  std::vector<std::jthread> workers;
  workers.reserve(slices - 1);
  for (std::size_t begin = step; begin < count; begin += step) {
    const std::size_t len = std::min(step, count - begin);
    workers.emplace_back([=] {
      batch(u.subspan(begin, len), v.subspan(begin, len), out1.subspan(begin, len),
            out2.subspan(begin, len));
    });
  }
  const std::size_t first = std::min(step, count);
  batch(u.first(first), v.first(first), out1.first(first), out2.first(first));
}

}  // namespace

void Projection::forward(std::span<const double> lat, std::span<const double> lon,
                         std::span<double> x, std::span<double> y) const {
  RequireEqualLengths(lat.size(), lon.size(), x.size(), y.size());
  // The batch forms run in a floating-point environment of their own, as
  // ALB and ALBinv do: saved, set to the defaults and restored around each
  // batch, on each thread of the parallel forms (the environment is per
  // thread).
  const exports::FpIsolation isolation;
  ProjectPoints(ProjectionCones::Forward(*this), lat, lon, x, y);
  if (plain_) return;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const PlanePoint p = ToUnits(def_, {x[i], y[i]});
    x[i] = p.x;
    y[i] = p.y;
  }
}

// The inverse batch on a plane with a false origin or a unit: the points go
// to metres in blocks on the stack (the outputs may alias the inputs).
template <class Unproject>
void Projection::InverseBatch(Unproject unproject, std::span<const double> x,
                              std::span<const double> y, std::span<double> lat,
                              std::span<double> lon) const {
  RequireEqualLengths(x.size(), y.size(), lat.size(), lon.size());
  const exports::FpIsolation isolation;  // as in the forward batch
  if (plain_) {
    unproject(x, y, lat, lon);
    return;
  }
  constexpr std::size_t kBlock = 256;
  double xm[kBlock], ym[kBlock];
  for (std::size_t start = 0; start < x.size(); start += kBlock) {
    const std::size_t count = std::min(kBlock, x.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
      const PlanePoint m = ToMetres(def_, x[start + i], y[start + i]);
      xm[i] = m.x;
      ym[i] = m.y;
    }
    unproject(std::span<const double>(xm, count), std::span<const double>(ym, count),
              lat.subspan(start, count), lon.subspan(start, count));
  }
}

void Projection::inverse(std::span<const double> x, std::span<const double> y,
                         std::span<double> lat, std::span<double> lon) const {
  InverseBatch([this](auto u, auto v, auto o1, auto o2) {
    UnprojectPoints(ProjectionCones::Inverse(*this), u, v, o1, o2);
  }, x, y, lat, lon);
}

void Projection::inverse_exact(std::span<const double> x, std::span<const double> y,
                               std::span<double> lat, std::span<double> lon) const {
  InverseBatch(
      [this](auto u, auto v, auto o1, auto o2) {
        const InverseCone& k = ProjectionCones::Inverse(*this);
        for (std::size_t i = 0; i < u.size(); ++i) {
          const GeoPoint g = OnTheGlobe(kernel::Unproject<kernel::ExactLatitude>(k, u[i], v[i]));
          o1[i] = g.lat;
          o2[i] = g.lon;
        }
      },
      x, y, lat, lon);
}

void Projection::forward_parallel(std::span<const double> lat, std::span<const double> lon,
                                  std::span<double> x, std::span<double> y,
                                  unsigned threads) const {
  RequireEqualLengths(lat.size(), lon.size(), x.size(), y.size());
  RunParallel([this](auto u, auto v, auto o1, auto o2) { forward(u, v, o1, o2); }, lat, lon, x, y,
              threads);
}

void Projection::inverse_parallel(std::span<const double> x, std::span<const double> y,
                                  std::span<double> lat, std::span<double> lon,
                                  unsigned threads) const {
  RequireEqualLengths(x.size(), y.size(), lat.size(), lon.size());
  RunParallel([this](auto u, auto v, auto o1, auto o2) { inverse(u, v, o1, o2); }, x, y, lat, lon,
              threads);
}

}  // namespace albers
