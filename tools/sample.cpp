// Projects and unprojects a few sample points through the module's two
// exported functions and prints them: a first look at what ALB and ALBinv do.
#include <cstdio>

#include "alb.h"

namespace {

struct Sample {
  const char* name;
  double lat, lon;
};

}  // namespace

int main() {
  // A conic for Russia: origin 0 N 100 E, standard parallels 52 and 64 N.
  constexpr double kLat0 = 0.0, kLon0 = 100.0, kLat1 = 52.0, kLat2 = 64.0;
  constexpr Sample kSamples[] = {
      {"Moscow", 55.7558, 37.6173},     {"Novosibirsk", 55.0084, 82.9357},
      {"Vladivostok", 43.1155, 131.8855}, {"Murmansk", 68.9585, 33.0827},
      {"North Pole", 90.0, 0.0},
  };
  const struct {
    const char* name;
    int selector;
  } kEllipsoids[] = {{"Krassovsky 1940", 1}, {"IAG 1975", 2}, {"WGS 84", 3}};

  std::printf("Albers equal-area conic, origin %.1f N %.1f E, parallels %.1f and %.1f N\n",
              kLat0, kLon0, kLat1, kLat2);
  for (const auto& ell : kEllipsoids) {
    std::printf("\n%s (selector %d)\n", ell.name, ell.selector);
    std::printf("%-12s %12s %12s %16s %16s %14s %14s\n", "point", "lat", "lon", "x (m)",
                "y (m)", "lat back", "lon back");
    for (const auto& s : kSamples) {
      double x, y, lat, lon;
      ALB(s.lat, s.lon, &x, &y, kLat0, kLon0, kLat1, kLat2, ell.selector);
      ALBinv(x, y, &lat, &lon, kLat0, kLon0, kLat1, kLat2, ell.selector);
      std::printf("%-12s %12.6f %12.6f %16.3f %16.3f %14.9f %14.9f\n", s.name, s.lat, s.lon,
                  x, y, lat, lon);
    }
  }
  return 0;
}
