// The standard-parallel advisor against an independent brute-force search:
// GeographicLib's AlbersEqualArea gives the scale, a dense sample of the
// band gives the largest error of a cone, and a shrinking grid over the two
// parallels finds the smallest such error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <variant>

#include "geographiclib_cone.h"
#include "gis/advisor.h"

namespace albers {
namespace {

// The largest linear scale error max(k, 1/k) - 1 over a band of a cone with
// standard parallels lat1 and lat2 on the forward axes of `ellipsoid`, from
// GeographicLib's scale at kSamples + 1 evenly spaced latitudes.  The
// sampling misses the least k by at most k'' h^2 / 8 for a spacing h: below
// kSamplingGap for bands up to 45 degrees.
constexpr double kSamplingGap = 2e-8;
class BandErrorByGeographicLib {
 public:
  static constexpr int kSamples = 1000;
  BandErrorByGeographicLib(const Region& r, Axes ellipsoid)
      : south_(r.south), north_(r.north), ellipsoid_(ellipsoid) {}

  double operator()(double lat1, double lat2) const {
    const test::GeographicLibCone cone(lat1, lat2, ellipsoid_);
    double worst = 0.0;
    for (int i = 0; i <= kSamples; ++i) {
      const double k = cone.at(south_ + (north_ - south_) * i / kSamples, 0.0).k;
      worst = std::max({worst, k - 1.0, 1.0 / k - 1.0});
    }
    return worst;
  }

  // Errors at the two edges, and the largest interior error 1/k - 1 from a
  // ten times denser sample.
  struct Extremes {
    double south, north, interior;
  };
  Extremes extremes(double lat1, double lat2) const {
    const test::GeographicLibCone cone(lat1, lat2, ellipsoid_);
    auto k_at = [&cone](double lat) { return cone.at(lat, 0.0).k; };
    double least = std::numeric_limits<double>::infinity();
    for (int i = 1; i < kSamples * 10; ++i)
      least = std::min(least, k_at(south_ + (north_ - south_) * i / (kSamples * 10)));
    return {k_at(south_) - 1.0, k_at(north_) - 1.0, 1.0 / least - 1.0};
  }

 private:
  double south_, north_;
  Axes ellipsoid_;
};

// The brute force: a grid of lat1 in [south, middle] by lat2 in [middle,
// north], then again and again a 7 x 7 grid about the best pair with half
// the spacing, down to a microdegree.  The optimum is a vertex of the
// largest error (the three extremal errors meet there), so the error grows
// linearly away from it in every direction and the shrinking grid cannot
// stall on a ridge.
struct BruteForce {
  double lat1, lat2, error;
};
BruteForce Search(const BandErrorByGeographicLib& error, double south, double north) {
  const double middle = (south + north) / 2.0;
  BruteForce best{south, north, std::numeric_limits<double>::infinity()};
  constexpr int kFirst = 20;
  for (int i = 0; i <= kFirst; ++i) {
    for (int j = 0; j <= kFirst; ++j) {
      const double l1 = south + (middle - south) * i / kFirst;
      const double l2 = middle + (north - middle) * j / kFirst;
      const double e = error(l1, l2);
      if (e < best.error) best = {l1, l2, e};
    }
  }
  for (double step = (north - south) / (2 * kFirst); step > 1e-6; step /= 2.0) {
    const BruteForce centre = best;
    for (int i = -3; i <= 3; ++i) {
      for (int j = -3; j <= 3; ++j) {
        const double l1 = std::clamp(centre.lat1 + i * step, south, north);
        const double l2 = std::clamp(centre.lat2 + j * step, south, north);
        const double e = error(l1, l2);
        if (e < best.error) best = {l1, l2, e};
      }
    }
  }
  return best;
}

// A region on a row of the module's table or on an ellipsoid of its own.
struct RegionCase {
  const char* name;
  Region region;
  std::variant<std::int32_t, Axes> ellipsoid;
  double lon0;  // the middle of the region's longitudes, by hand

  Suggestion suggest() const {
    return std::visit([this](auto e) { return suggest_definition(region, e); }, ellipsoid);
  }
  Suggestion one_sixth_rule() const {
    return std::visit([this](auto e) { return albers::one_sixth_rule(region, e); }, ellipsoid);
  }
  Axes forward_axes() const {
    if (const auto* axes = std::get_if<Axes>(&ellipsoid)) return *axes;
    return select_ellipsoid(std::get<std::int32_t>(ellipsoid), Direction::Forward);
  }
  Axes inverse_axes() const {
    if (const auto* axes = std::get_if<Axes>(&ellipsoid)) return *axes;
    return select_ellipsoid(std::get<std::int32_t>(ellipsoid), Direction::Inverse);
  }
};

// The conterminous United States, on the table's WGS 84 and on GRS 80;
// Australia (a southern band); Russia, a high-latitude band across the
// antimeridian, on its own ellipsoid; Central America, a tropical band; a
// band that ends at the North Pole; and a band on the Moon's sphere.
// Regression: the advisor once took a selector only, and on a sphere the
// scale it minimises was NaN.
const RegionCase kRegions[] = {
    {"conterminous_us", {24.5, 49.4, -124.8, -66.9}, kSelectorWgs84, -95.85},
    {"conterminous_us_grs80", {24.5, 49.4, -124.8, -66.9},
     axes_from_inverse_flattening(6378137, 298.257222101), -95.85},
    {"moon_sphere", {10.0, 50.0, 10.0, 70.0}, Axes{1737400, 1737400}, 40.0},
    {"australia", {-43.7, -10.7, 113.0, 153.7}, kSelectorIag1975, 133.35},
    {"russia", {41.2, 81.9, 19.6, -169.0}, kSelectorKrassovsky1940, 105.3},
    {"central_america", {7.0, 23.0, -118.0, -77.0}, kSelectorWgs84, -97.5},
    {"arctic", {60.0, 90.0, -180.0, 180.0}, kSelectorWgs84, 0.0},
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class AdvisorOnRegions : public testing::TestWithParam<RegionCase> {};

TEST_P(AdvisorOnRegions, MatchesBruteForceAndBeatsOneSixthRule) {
  const RegionCase& c = GetParam();
  const Suggestion s = c.suggest();
  EXPECT_DOUBLE_EQ(s.lat0, (c.region.south + c.region.north) / 2.0);
  EXPECT_NEAR(s.lon0, c.lon0, 1e-12);
  EXPECT_EQ(s.forward_axes.b, c.forward_axes().b);
  EXPECT_EQ(s.inverse_axes.b, c.inverse_axes().b);
  EXPECT_LT(s.lat1, s.lat2);

  const BandErrorByGeographicLib error(c.region, c.forward_axes());
  const BruteForce brute = Search(error, c.region.south, c.region.north);
  // The advisor's own figure, GeographicLib's figure for its parallels, and
  // the brute force's optimum all agree.
  EXPECT_NEAR(s.max_scale_error, error(s.lat1, s.lat2), kSamplingGap) << c.name;
  EXPECT_NEAR(s.max_scale_error, brute.error, 1e-6) << c.name;
  EXPECT_LE(error(s.lat1, s.lat2), brute.error + kSamplingGap) << c.name;

  // The rule of thumb is never better; for a band that ends at a pole its
  // cone makes the pole an arc, of infinite scale.
  const Suggestion rule = c.one_sixth_rule();
  const double rule_by_geographiclib = error(rule.lat1, rule.lat2);
  if (std::isinf(rule.max_scale_error))
    EXPECT_GT(rule_by_geographiclib, 1e6) << c.name;
  else
    EXPECT_NEAR(rule.max_scale_error, rule_by_geographiclib, kSamplingGap) << c.name;
  EXPECT_LT(s.max_scale_error, rule.max_scale_error) << c.name;
  std::printf("%s: advisor %.17g (%.12g, %.12g), brute force %.17g (%.9g, %.9g), one-sixth %.9g\n",
              c.name, s.max_scale_error, s.lat1, s.lat2, brute.error, brute.lat1, brute.lat2,
              rule.max_scale_error);
}

// At the optimum the largest error is reached three times: at both edges of
// the band (k > 1) and where k is least (1/k - 1), or, for a band that ends
// at a pole the cone makes a point, at the two edges (k > 1 at the other
// edge, k < 1 at the pole).
TEST_P(AdvisorOnRegions, ExtremalErrorsAreEqual) {
  const RegionCase& c = GetParam();
  const Suggestion s = c.suggest();
  const BandErrorByGeographicLib error(c.region, c.forward_axes());
  const auto e = error.extremes(s.lat1, s.lat2);
  const double pole_edge = std::fabs(c.region.north) == 90.0 ? c.region.north
                           : std::fabs(c.region.south) == 90.0 ? c.region.south
                                                                : 0.0;
  if (pole_edge == 0.0) {
    EXPECT_NEAR(e.south, s.max_scale_error, 1e-10) << c.name;
    EXPECT_NEAR(e.north, s.max_scale_error, 1e-10) << c.name;
    EXPECT_NEAR(e.interior, s.max_scale_error, 1e-9) << c.name;
  } else {
    const double k_pole = 1.0 + (pole_edge > 0 ? e.north : e.south);
    const double k_other = 1.0 + (pole_edge > 0 ? e.south : e.north);
    EXPECT_NEAR(k_other - 1.0, s.max_scale_error, 1e-10) << c.name;
    EXPECT_NEAR(1.0 / k_pole - 1.0, s.max_scale_error, 1e-9) << c.name;
    EXPECT_EQ(pole_edge > 0 ? s.lat2 : s.lat1, pole_edge) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Regions, AdvisorOnRegions, testing::ValuesIn(kRegions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Advisor, CentralMeridianAcrossTheAntimeridian) {
  const struct {
    double west, east, middle;
  } cases[] = {{-10, 10, 0},   {170, -170, -180}, {160, -170, 175}, {19.6, -169, 105.3},
               {-180, 180, 0}, {10, 10, -170},    {-170, 170, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(central_meridian(c.west, c.east), c.middle, 1e-12) << c.west << " " << c.east;
}

TEST(Advisor, RejectsRegionsWithoutACone) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Region bad[] = {
      {50, 40, 0, 10},          // south above north
      {40, 40, 0, 10},          // no band
      {-91, 10, 0, 10},         // beyond a pole
      {kNaN, 10, 0, 10},        // not a number
      {20, 30, kNaN, 10},       // no longitude
      {-20, 20, 0, 10},         // symmetric about the equator: a cylinder
      {-20, 20 + 1e-14, 0, 10}  // so nearly symmetric that the cone is degenerate
  };
  for (const Region& r : bad) {
    EXPECT_THROW(suggest_definition(r, kSelectorWgs84), std::invalid_argument)
        << r.south << " " << r.north;
    EXPECT_THROW(one_sixth_rule(r, kSelectorWgs84), std::invalid_argument)
        << r.south << " " << r.north;
  }
}

}  // namespace
}  // namespace albers
