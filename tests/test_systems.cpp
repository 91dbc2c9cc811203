// Albers systems in everyday use, from PROJ's database: each PROJ string
// (as `projinfo AUTH:CODE -o PROJ` prints it) is read by parse_proj_string
// and compared with PROJ's own aea on the same string.  They cover GRS 80,
// WGS 84, Clarke 1866 (through +datum=NAD27), spheres of the Moon and of
// Mars, the ellipsoid of Mars (flatter than the polynomial logarithm's
// range), feet and US survey feet, southern cones and large false origins.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "proj_handle.h"
#include "gis/proj_string.h"
#include "projection/albers.h"
#include "support.h"

namespace albers {
namespace {

struct System {
  const char* code;
  const char* proj;       // projinfo CODE -o PROJ
  double lat_lo, lat_hi;  // latitudes sampled, degrees
};

std::ostream& operator<<(std::ostream& os, const System& s) { return os << s.code; }

const System kSystems[] = {
    {"EPSG:5070",
     "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 "
     "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs +type=crs",
     -80, 85},
    {"EPSG:3577",
     "+proj=aea +lat_0=0 +lon_0=132 +lat_1=-18 +lat_2=-36 +x_0=0 +y_0=0 +ellps=GRS80 +units=m "
     "+no_defs +type=crs",
     -85, 80},
    {"EPSG:3005",
     "+proj=aea +lat_0=45 +lon_0=-126 +lat_1=50 +lat_2=58.5 +x_0=1000000 +y_0=0 +ellps=GRS80 "
     "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs +type=crs",
     -80, 85},
    {"EPSG:3083",
     "+proj=aea +lat_0=18 +lon_0=-100 +lat_1=27.5 +lat_2=35 +x_0=1500000 +y_0=6000000 "
     "+ellps=GRS80 +towgs84=0,0,0,0,0,0,0 +units=m +no_defs +type=crs",
     -80, 85},
    {"EPSG:3338",
     "+proj=aea +lat_0=50 +lon_0=-154 +lat_1=55 +lat_2=65 +x_0=0 +y_0=0 +datum=NAD83 +units=m "
     "+no_defs +type=crs",
     -80, 85},
    {"EPSG:2964",
     "+proj=aea +lat_0=50 +lon_0=-154 +lat_1=55 +lat_2=65 +x_0=0 +y_0=0 +datum=NAD27 "
     "+units=us-ft +no_defs +type=crs",
     -80, 85},
    {"ESRI:102599",
     "+proj=aea +lat_0=0 +lon_0=-120 +lat_1=34 +lat_2=40.5 +x_0=0 +y_0=-1219202.43840488 "
     "+datum=WGS84 +units=us-ft +no_defs +type=crs",
     -80, 85},
    {"ESRI:102760",
     "+proj=aea +lat_0=0 +lon_0=-120 +lat_1=34 +lat_2=40.5 +x_0=0 +y_0=-1219200 +ellps=GRS80 "
     "+towgs84=0.9956,-1.9013,-0.5215,-0.025915,-0.009426,-0.011599,0.00062 +units=ft "
     "+no_defs +type=crs",
     -80, 85},
    {"EPSG:9221",
     "+proj=aea +lat_0=-30 +lon_0=25 +lat_1=-22 +lat_2=-38 +x_0=1400000 +y_0=1300000 "
     "+ellps=WGS84 +towgs84=0,0,0,0,0,0,0 +units=m +no_defs +type=crs",
     -85, 80},
    {"IAU_2015:30185",
     "+proj=aea +lat_0=40 +lon_0=0 +lat_1=20 +lat_2=60 +x_0=0 +y_0=0 +R=1737400 +units=m "
     "+no_defs +type=crs",
     -80, 85},
    {"IAU_2015:49986",
     "+proj=aea +lat_0=40 +lon_0=0 +lat_1=20 +lat_2=60 +x_0=0 +y_0=0 +a=3396190 +b=3376200 "
     "+units=m +no_defs +type=crs",
     -80, 85},
};

// The string PROJ takes as the projection alone: without +type=crs, and
// without +towgs84, with which PROJ's operation also shifts the datum (by
// 4 m for ESRI:102760's seven parameters); parse_proj_string ignores it.
std::string AsOperation(const char* proj) {
  std::string s = proj;
  for (const std::string key : {" +type=crs", " +towgs84="}) {
    const auto at = s.find(key);
    if (at == std::string::npos) continue;
    s.erase(at, s.find(' ', at + 1) - at);
  }
  return s;
}

struct Sample {
  double lat, lon;  // degrees
  double px, py;    // PROJ's plane point, in the system's unit
};

// The module's ten-decimal pi exceeds the true one by a relative 3.3e-12.
constexpr double kPiRatio = kPi / 3.14159265358979323846;

// The definition as PROJ reads it, every angle scaled by `angle_scale`.
std::string ScaledProjString(const Definition& d, double angle_scale) {
  char s[512];
  std::snprintf(s, sizeof s,
                "+proj=aea +lat_0=%.17g +lon_0=%.17g +lat_1=%.17g +lat_2=%.17g +x_0=%.17g "
                "+y_0=%.17g +a=%.17g +b=%.17g +to_meter=%.17g",
                d.lat0 * angle_scale, d.lon0 * angle_scale, d.lat1 * angle_scale,
                d.lat2 * angle_scale, d.x0, d.y0, d.forward_axes.a, d.forward_axes.b, d.to_meter);
  return s;
}

// PROJ's forward of `proj` over the globe but the far side of the apex:
// latitudes in the system's band every 5 degrees, longitudes within 170
// degrees of the central meridian every 17 degrees, PROJ given every angle
// times `angle_scale`.
std::vector<Sample> ProjSamples(const System& s, const std::string& proj, double lon0,
                                double angle_scale) {
  const test::ProjHandle handle(proj.c_str());
  EXPECT_NE(handle.get(), nullptr) << s;
  std::vector<Sample> out;
  if (!handle.get()) return out;
  for (double lat = s.lat_lo; lat <= s.lat_hi; lat += 5.0) {
    for (double dl = -170.0; dl <= 170.0; dl += 17.0) {
      const double lon = lon0 + dl;
      const PJ_COORD c = proj_trans(
          handle.get(), PJ_FWD,
          proj_coord(proj_torad(lon * angle_scale), proj_torad(lat * angle_scale), 0, 0));
      out.push_back({lat, lon, c.xy.x, c.xy.y});
    }
  }
  return out;
}

class Systems : public testing::TestWithParam<System> {};

// The string as pasted, to PROJ and to parse_proj_string: the forward within
// 1 mm of PROJ (in metres, whatever the unit).  What is left is the
// module's ten-decimal pi, 0.25 mm at most.
TEST_P(Systems, ForwardMatchesProjOnThePastedString) {
  const System& s = GetParam();
  const ParsedDefinition parsed = parse_proj_string(s.proj);
  const Projection p(parsed.definition);
  const double unit = parsed.definition.to_meter;
  double worst = 0;
  for (const Sample& q : ProjSamples(s, AsOperation(s.proj), parsed.definition.lon0, 1.0)) {
    const PlanePoint ours = p.forward(q.lat, q.lon);
    ASSERT_NEAR(ours.x * unit, q.px * unit, 1e-3) << s << " lat " << q.lat << " lon " << q.lon;
    ASSERT_NEAR(ours.y * unit, q.py * unit, 1e-3) << s << " lat " << q.lat << " lon " << q.lon;
    worst = std::fmax(worst, std::hypot(ours.x - q.px, ours.y - q.py) * unit);
  }
  RecordProperty("worst_forward_m", std::to_string(worst));
}

// The inverse of PROJ's plane points, PROJ given the angles the module
// really uses (degrees times the ten-decimal pi's ratio), so that the
// inverses alone differ: the exact inverse within 1e-9 degrees (measured
// below 1e-11), the series within 3e-8 degrees on the Earth (its
// truncation, 1.5e-8, which grows with the flattening: 1.5e-7 on Mars).
TEST_P(Systems, InversesMatchProj) {
  const System& s = GetParam();
  const Definition d = parse_proj_string(s.proj).definition;
  const Projection p(d);
  const bool flatter_than_earth = (d.forward_axes.a - d.forward_axes.b) / d.forward_axes.a > 4e-3;
  const double series_bound = flatter_than_earth ? 1.5e-7 : 3e-8;
  double worst_exact = 0, worst_series = 0;
  for (const Sample& q : ProjSamples(s, ScaledProjString(d, kPiRatio), d.lon0, kPiRatio)) {
    const GeoPoint exact = p.inverse_exact(q.px, q.py);
    ASSERT_NEAR(exact.lat, q.lat, 1e-9) << s << " lat " << q.lat << " lon " << q.lon;
    ASSERT_NEAR(test::LonDiff(exact.lon, q.lon), 0.0, 1e-9) << s << " lon " << q.lon;
    const GeoPoint series = p.inverse(q.px, q.py);
    ASSERT_NEAR(series.lat, q.lat, series_bound) << s << " lat " << q.lat << " lon " << q.lon;
    ASSERT_NEAR(test::LonDiff(series.lon, q.lon), 0.0, 1e-9) << s << " lon " << q.lon;
    worst_exact = std::fmax(worst_exact, std::fabs(exact.lat - q.lat));
    worst_series = std::fmax(worst_series, std::fabs(series.lat - q.lat));
  }
  RecordProperty("worst_exact_deg", std::to_string(worst_exact));
  RecordProperty("worst_series_deg", std::to_string(worst_series));
}

// The batch forms on a false origin and a unit give the single-point bits,
// in place too; on Mars and the spheres the batch forward takes the
// checked path, on the Earth its vector blocks.
TEST_P(Systems, BatchFormsGiveTheSinglePointBits) {
  const Projection p(parse_proj_string(GetParam().proj).definition);
  std::vector<double> lat, lon;
  for (double la = -89.5; la <= 89.5; la += 3.7) {
    for (double dl = -179.0; dl <= 179.0; dl += 11.3) {
      lat.push_back(la);
      lon.push_back(p.definition().lon0 + dl);
    }
  }
  std::vector<double> x(lat.size()), y(lat.size()), la(lat.size()), lo(lat.size());
  p.forward(lat, lon, x, y);
  std::vector<double> bx = x, by = y;
  p.inverse_exact(bx, by, bx, by);  // in place
  p.inverse(x, y, la, lo);
  for (std::size_t i = 0; i < lat.size(); ++i) {
    const PlanePoint f = p.forward(lat[i], lon[i]);
    ASSERT_EQ(f.x, x[i]) << i;
    ASSERT_EQ(f.y, y[i]) << i;
    const GeoPoint g = p.inverse(x[i], y[i]);
    ASSERT_EQ(g.lat, la[i]) << i;
    ASSERT_EQ(g.lon, lo[i]) << i;
    const GeoPoint e = p.inverse_exact(x[i], y[i]);
    ASSERT_EQ(e.lat, bx[i]) << i;
    ASSERT_EQ(e.lon, by[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(ProjDatabase, Systems, testing::ValuesIn(kSystems),
                         [](const testing::TestParamInfo<System>& info) {
                           std::string name = info.param.code;
                           for (char& c : name) {
                             if (c == ':') c = '_';
                           }
                           return name;
                         });

// The keys of the strings above, as PROJ reads them: the ellipsoids of
// names and datums, units, defaults, and the note on a datum shift.
TEST(ParseProjString, ReadsWhatProjReads) {
  const ParsedDefinition conus = parse_proj_string(kSystems[0].proj);
  EXPECT_EQ(conus.definition.lat0, 23.0);
  EXPECT_EQ(conus.definition.lon0, -96.0);
  EXPECT_EQ(conus.definition.lat1, 29.5);
  EXPECT_EQ(conus.definition.lat2, 45.5);
  EXPECT_EQ(conus.definition.forward_axes.a, 6378137.0);
  EXPECT_NEAR(conus.definition.forward_axes.b, 6356752.314140356, 1e-8);  // GRS 80
  EXPECT_TRUE(conus.ellipsoid_named);
  // +towgs84=0,0,0,0,0,0,0 shifts nothing: no note; a real shift has one.
  EXPECT_TRUE(conus.notes.empty());
  const ParsedDefinition california = parse_proj_string(kSystems[7].proj);
  ASSERT_EQ(california.notes.size(), 1u) << kSystems[7].code;
  EXPECT_NE(california.notes[0].find("towgs84"), std::string::npos);

  const Definition nad27 = parse_proj_string(kSystems[5].proj).definition;
  EXPECT_EQ(nad27.forward_axes.b, 6356583.8);  // Clarke 1866 by its axes
  EXPECT_EQ(nad27.to_meter, 1200.0 / 3937.0);

  // lat_2, lat_0 and lon_0 default to 0 (PROJ's pj_param gives 0 for a
  // missing angle), the ellipsoid to GRS80; +a alone is a sphere; no '+'
  // is needed.
  const Definition d = parse_proj_string("proj=aea lat_1=40 a=6400000 x_0=5").definition;
  EXPECT_EQ(d.lat2, 0.0);
  EXPECT_EQ(d.lat0, 0.0);
  EXPECT_EQ(d.forward_axes.b, 6400000.0);
  EXPECT_EQ(d.x0, 5.0);
  const ParsedDefinition unnamed = parse_proj_string("+proj=aea +lat_1=40 +to_meter=2");
  EXPECT_FALSE(unnamed.ellipsoid_named);
  const Definition& grs = unnamed.definition;
  EXPECT_EQ(grs.forward_axes.a, 6378137.0);
  EXPECT_EQ(grs.to_meter, 2.0);
  const Definition rf = parse_proj_string("+proj=aea +lat_1=40 +a=6378388 +rf=297").definition;
  EXPECT_EQ(rf.forward_axes.b, find_ellipsoid("intl")->b);
}

TEST(ParseProjString, RejectsWhatItCannotMean) {
  const char* const bad[] = {
      "+proj=aea +lat_1=30 +lat_2=40 +k_0=1",           // a key aea has not
      "+proj=aea +lat_1=30 +pm=paris",                  // a prime meridian: not taken
      "+proj=aea +lat_1=30 +ellps=GRS80 +a=6378137",    // two ellipsoids
      "+proj=aea +lat_1=30 +datum=NAD83 +ellps=GRS80",  // two ellipsoids
      "+proj=aea +lat_1=30 +R=6371000 +rf=300",         // a shape without +a
      "+proj=aea +lat_1=30 +a=6378137 +b=6356752 +rf=298",  // two shapes
      "+proj=aea +lat_1=30 +units=m +to_meter=1",       // two units
      "+proj=aea +lat_0=30 +lat_2=40",                  // no standard parallel
      "+proj=aea +lat_1=thirty",                        // not a number
      "+proj=aea +lat_1=30x",                           // trailing text
      "+proj=aea +lat_1=30 +x_0=1e999",                 // not finite
      "+proj=aea +lat_1=100",                           // beyond a pole
      "+proj=aea +lat_1=30 +lat_2=-90.5",               // beyond a pole
      "+proj=aea +lat_0=91 +lat_1=30",                  // beyond a pole
      "+proj=aea +lat_1=30 +lat_1=31",                  // given twice
      "+proj=aea +lat_1=30 +ellps=mars",                // unknown ellipsoid
      "+proj=aea +lat_1=30 +datum=ED50",                // unknown datum
      "+proj=aea +lat_1=30 +units=furlong",             // unknown unit
      "+proj=aea +lat_1=30 +a=6378137 +b=6400000",      // prolate
      "+proj=aea +lat_1=30 +R=0",                       // empty
      "+proj=aea +lat_1=30 +to_meter=0",                // no unit
      "+proj=aea +lat_1=30 +no_defs=1",                 // a flag with a value
      "+proj=aea +lat_1",                               // a key without a value
      "+proj=lcc +lat_1=30",                            // another projection
      "+lat_1=30 +lat_2=40",                            // no projection
      "+proj=aea +lat_1=30 +type=coordinateMetadata",   // not a CRS
  };
  for (const char* s : bad) {
    EXPECT_THROW(parse_proj_string(s), std::invalid_argument) << s;
  }
}

// A definition the constructor cannot use is an error there too; a
// degenerate cone is not (its points are NaN, as ALB's are).
TEST(Definition, ProjectionChecksTheEllipsoidAndTheUnit) {
  Definition d = Definition::on_ellipsoid(0, 0, 30, 40, {6378137.0, 6400000.0});
  EXPECT_THROW(Projection{d}, std::invalid_argument);
  d = Definition::on_ellipsoid(0, 0, 30, 40, {6378137.0, 6378137.0});
  d.to_meter = -1;
  EXPECT_THROW(Projection{d}, std::invalid_argument);
  const Projection cylinder(Definition::on_ellipsoid(0, 0, 0, 0, {6378137.0, 6378137.0}));
  EXPECT_TRUE(std::isnan(cylinder.forward(10, 10).x));
}

// The table's selectors as definitions: both columns, and the bits of
// ALB and ALBinv through the Projection made from them.
TEST(Definition, SelectorsKeepBothColumnsOfTheTable) {
  const Definition iag = Definition::from_selector(10, 20, 30, 40, kSelectorIag1975);
  EXPECT_EQ(iag.forward_axes.b, 6356755.2882);
  EXPECT_EQ(iag.inverse_axes.b, 6356755.0);
  const Definition wgs = Definition::from_selector(10, 20, 30, 40, kSelectorWgs84);
  EXPECT_EQ(wgs.forward_axes.b, 6356752.3142);
  EXPECT_EQ(wgs.inverse_axes.b, 6356752.314);
  EXPECT_TRUE(wgs.plain_plane());
}

}  // namespace
}  // namespace albers
