#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include "projection/albers.h"

namespace albers {

Projection::Projection(double lat0, double lon0, double lat1, double lat2, std::int32_t ellipsoid)
    : fwd_(MakeForwardCone(lat0, lon0, lat1, lat2, ellipsoid)),
      inv_(MakeInverseCone(lat0, lon0, lat1, lat2, ellipsoid)) {}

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
  ProjectPoints(fwd_, lat, lon, x, y);
}

void Projection::inverse(std::span<const double> x, std::span<const double> y,
                         std::span<double> lat, std::span<double> lon) const {
  RequireEqualLengths(x.size(), y.size(), lat.size(), lon.size());
  UnprojectPoints(inv_, x, y, lat, lon);
}

void Projection::forward_parallel(std::span<const double> lat, std::span<const double> lon,
                                  std::span<double> x, std::span<double> y,
                                  unsigned threads) const {
  RequireEqualLengths(lat.size(), lon.size(), x.size(), y.size());
  RunParallel([this](auto u, auto v, auto o1, auto o2) { ProjectPoints(fwd_, u, v, o1, o2); }, lat,
              lon, x, y, threads);
}

void Projection::inverse_parallel(std::span<const double> x, std::span<const double> y,
                                  std::span<double> lat, std::span<double> lon,
                                  unsigned threads) const {
  RequireEqualLengths(x.size(), y.size(), lat.size(), lon.size());
  RunParallel([this](auto u, auto v, auto o1, auto o2) { UnprojectPoints(inv_, u, v, o1, o2); }, x,
              y, lat, lon, threads);
}

}  // namespace albers
