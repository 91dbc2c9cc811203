// Reading and writing coordinate reference systems (gis/crs.h) against PROJ
// itself: every Albers projected CRS of PROJ's database, through its code,
// its WKT2 (2019 and 2015), WKT1 (GDAL's and ESRI's) and PROJJSON as PROJ
// writes them, gives the definition of its PROJ string: forward within 1 mm
// of PROJ's aea on that string, the exact inverse within 1e-9 degrees of
// the point PROJ projected.  Every form write_crs writes reads back through
// PROJ as a system whose forward agrees within 1 mm.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gis/crs.h"
#include "gis/proj_string.h"
#include "proj_handle.h"
#include "projection/albers.h"
#include "support.h"

namespace albers {
namespace {

constexpr double kForwardBoundMetres = 1e-3;
constexpr double kExactInverseBoundDegrees = 1e-9;

// A CRS of the database and its texts in the forms PROJ writes.
struct System {
  std::string code;
  std::string proj;                          // proj_as_proj_string, PROJ 5 flavour
  std::map<std::string, std::string> forms;  // form name -> text ("" where PROJ writes none)
};

std::string Text(const char* s) { return s ? s : ""; }

std::vector<System> AlbersSystems() {
  PJ_CONTEXT* ctx = proj_context_create();
  int count = 0;
  PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
  const PJ_TYPE projected = PJ_TYPE_PROJECTED_CRS;
  params->types = &projected;
  params->typesCount = 1;
  params->allow_deprecated = 1;
  PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(ctx, nullptr, params, &count);
  std::vector<System> out;
  for (int i = 0; i < count; ++i) {
    if (Text(list[i]->projection_method_name) != "Albers Equal Area") continue;
    System s;
    s.code = Text(list[i]->auth_name) + ":" + Text(list[i]->code);
    PJ* crs = proj_create(ctx, s.code.c_str());
    s.proj = Text(proj_as_proj_string(ctx, crs, PJ_PROJ_5, nullptr));
    s.forms["code"] = s.code;
    s.forms["wkt2_2019"] = Text(proj_as_wkt(ctx, crs, PJ_WKT2_2019, nullptr));
    s.forms["wkt2_2015"] = Text(proj_as_wkt(ctx, crs, PJ_WKT2_2015, nullptr));
    s.forms["wkt1_gdal"] = Text(proj_as_wkt(ctx, crs, PJ_WKT1_GDAL, nullptr));
    s.forms["wkt1_esri"] = Text(proj_as_wkt(ctx, crs, PJ_WKT1_ESRI, nullptr));
    s.forms["projjson"] = Text(proj_as_projjson(ctx, crs, nullptr));
    proj_destroy(crs);
    out.push_back(std::move(s));
  }
  proj_crs_info_list_destroy(list);
  proj_get_crs_list_parameters_destroy(params);
  proj_context_destroy(ctx);
  return out;
}

const std::vector<System>& Systems() {
  static const std::vector<System> systems = AlbersSystems();
  return systems;
}

// The module's ten-decimal pi exceeds the true one by a relative 3.3e-12.
constexpr double kPiRatio = kPi / 3.14159265358979323846;

// The PROJ string as PROJ's projection alone: without +type=crs, and
// without the datum shift or grids (which would move the point between
// datums, not project it); the angles of the cone times `angle_scale`.
std::string Operation(const std::string& proj, double angle_scale = 1.0) {
  std::istringstream in(proj);
  std::string token, out;
  while (in >> token) {
    if (token == "+type=crs" || token.starts_with("+towgs84=") || token.starts_with("+nadgrids="))
      continue;
    for (const char* key : {"+lat_0=", "+lon_0=", "+lat_1=", "+lat_2="}) {
      if (angle_scale != 1.0 && token.starts_with(key)) {
        char scaled[64];
        std::snprintf(scaled, sizeof scaled, "%s%.17g", key,
                      std::stod(token.substr(7)) * angle_scale);
        token = scaled;
      }
    }
    out += (out.empty() ? "" : " ") + token;
  }
  return out;
}

struct Worst {
  double forward_m = 0;
  double inverse_deg = 0;
};

// `d` against PROJ's aea on `proj`, PROJ given the angles the module
// really uses (degrees times the ten-decimal pi's ratio), so that what
// differs is the reading of the definition and the arithmetic: the forward
// within 1 mm (in metres), the exact inverse of PROJ's plane point within
// 1e-9 degrees.  (With PROJ's own pi the forwards differ by a relative
// 3.3e-12 more: 0.25 mm on the Earth, 12 mm on the Sun's IAU_2015:1085 at
// 80 S, 150 degrees west of its central meridian; test_systems.cpp
// measures it on eleven systems.)  Longitudes within 150 degrees of the
// central meridian.
void ExpectSameAsProj(const Definition& d, const std::string& proj, const std::string& what,
                      Worst& worst) {
  const test::ProjHandle scaled(Operation(proj, kPiRatio).c_str());
  ASSERT_NE(scaled.get(), nullptr) << what << ": " << proj;
  const Projection p(d);
  const ParsedDefinition parsed = parse_proj_string(Operation(proj));
  const double unit = parsed.definition.to_meter;
  const double lon0 = parsed.definition.lon0;
  // The cone's own hemisphere to 80 degrees, the other to 70: beyond, at
  // the far side of the apex, the inverse latitude is ill-conditioned.
  const double side = d.lat1 + d.lat2 < 0 ? -1.0 : 1.0;
  for (double cone_lat = -70; cone_lat <= 80; cone_lat += 10) {
    for (double dl = -150; dl <= 150; dl += 30) {
      const double lat = side * cone_lat;
      const double lon = lon0 + dl;
      const PJ_COORD s =
          proj_trans(scaled.get(), PJ_FWD,
                     proj_coord(proj_torad(lon * kPiRatio), proj_torad(lat * kPiRatio), 0, 0));
      const PlanePoint ours = p.forward(lat, lon);
      const double e =
          std::hypot(ours.x * d.to_meter - s.xy.x * unit, ours.y * d.to_meter - s.xy.y * unit);
      ASSERT_LE(e, kForwardBoundMetres) << what << " lat " << lat << " lon " << lon;
      const GeoPoint back = p.inverse_exact(s.xy.x * unit / d.to_meter, s.xy.y * unit / d.to_meter);
      const double ei =
          std::fmax(std::fabs(back.lat - lat), std::fabs(test::LonDiff(back.lon, lon)));
      ASSERT_LE(ei, kExactInverseBoundDegrees) << what << " lat " << lat << " lon " << lon;
      worst.forward_m = std::fmax(worst.forward_m, e);
      worst.inverse_deg = std::fmax(worst.inverse_deg, ei);
    }
  }
}

TEST(CrsDatabase, HoldsTheAlbersSystems) {
  // 36 EPSG, 29 ESRI and 122 IAU_2015 systems in PROJ 9.1's database.
  EXPECT_GE(Systems().size(), 180u);
}

// Every form of every Albers system gives the definition of its PROJ
// string.  A form PROJ cannot write for a system (ESRI WKT of some bodies)
// is counted, not tested.
TEST(CrsReading, EveryFormOfEverySystemGivesItsProjString) {
  std::map<std::string, int> covered;
  Worst worst;
  for (const System& s : Systems()) {
    for (const auto& [form, text] : s.forms) {
      if (text.empty()) continue;
      CrsDefinition c;
      try {
        c = read_crs(text);
      } catch (const std::invalid_argument& e) {
        ADD_FAILURE() << s.code << " " << form << ": " << e.what();
        continue;
      }
      ExpectSameAsProj(c.definition, s.proj, s.code + " " + form, worst);
      ++covered[form];
    }
  }
  for (const auto& [form, n] : covered) {
    RecordProperty("systems_" + form, n);
    std::printf("%s: %d of %zu systems\n", form.c_str(), n, Systems().size());
  }
  std::printf("worst forward %.3g m, worst exact inverse %.3g degrees\n", worst.forward_m,
              worst.inverse_deg);
  for (const char* form : {"code", "wkt2_2019", "wkt2_2015", "projjson", "wkt1_gdal"})
    EXPECT_EQ(covered[form], static_cast<int>(Systems().size())) << form;
  EXPECT_GT(covered["wkt1_esri"], 0);
}

// What write_crs writes, from the numbers of a definition and from the
// system as PROJ read it, reads back through PROJ (its own PROJ string of
// the text) with the forward of the definition.
TEST(CrsWriting, EveryFormReadsBackThroughProj) {
  const CrsFormat formats[] = {CrsFormat::kProj, CrsFormat::kWkt2, CrsFormat::kEsri,
                               CrsFormat::kProjjson};
  std::map<int, int> written;
  Worst worst;
  PJ_CONTEXT* ctx = proj_context_create();
  for (const System& s : Systems()) {
    const CrsDefinition read = read_crs(s.code);
    for (const CrsFormat f : formats) {
      for (const bool from_numbers : {true, false}) {
        std::string text;
        try {
          text = from_numbers ? write_crs(read.definition, f) : write_crs(read, f);
        } catch (const std::invalid_argument& e) {
          // Only ESRI WKT may be refused, for a body PROJ has no ESRI name for.
          EXPECT_EQ(f, CrsFormat::kEsri) << s.code << ": " << e.what();
          continue;
        }
        PJ* back = proj_create(ctx, text.c_str());
        ASSERT_NE(back, nullptr) << s.code << ": " << text;
        const std::string proj = Text(proj_as_proj_string(ctx, back, PJ_PROJ_5, nullptr));
        proj_destroy(back);
        ExpectSameAsProj(read.definition, proj, s.code + " written " + text, worst);
        if (from_numbers) ++written[static_cast<int>(f)];
      }
    }
  }
  proj_context_destroy(ctx);
  std::printf(
      "written from the numbers and read back: proj %d, wkt2 %d, esri %d, projjson %d "
      "of %zu; worst forward %.3g m\n",
      written[0], written[1], written[2], written[3], Systems().size(), worst.forward_m);
  EXPECT_EQ(written[static_cast<int>(CrsFormat::kWkt2)], static_cast<int>(Systems().size()));
}

// PROJ strings are read by parse_proj_string, to the very same bits.
TEST(CrsReading, ProjStringsAreTheParsersDefinition) {
  for (const System& s : Systems()) {
    const Definition a = read_crs(s.proj).definition;
    const Definition b = parse_proj_string(s.proj).definition;
    EXPECT_EQ(proj_string_of(a), proj_string_of(b)) << s.code;
  }
}

// A prime meridian other than Greenwich and angles in grads (WKT1: the
// geographic CRS's unit applies to the parameters), a false origin in feet:
// the definition as PROJ's own PROJ string of the WKT gives it, the
// longitude east of Greenwich.
TEST(CrsReading, PrimeMeridianAndGradsAsProjReadsThem) {
  const std::string wkt =
      "PROJCS[\"Paris Albers\",GEOGCS[\"NTF (Paris)\",DATUM[\"Nouvelle_Triangulation_Francaise\","
      "SPHEROID[\"Clarke 1880 (IGN)\",6378249.2,293.466021293627]],"
      "PRIMEM[\"Paris\",2.5969213,AUTHORITY[\"EPSG\",\"8903\"]],"
      "UNIT[\"grad\",0.015707963267949]],PROJECTION[\"Albers_Conic_Equal_Area\"],"
      "PARAMETER[\"latitude_of_center\",52],PARAMETER[\"longitude_of_center\",1.5],"
      "PARAMETER[\"standard_parallel_1\",48],PARAMETER[\"standard_parallel_2\",55],"
      "PARAMETER[\"false_easting\",600000],PARAMETER[\"false_northing\",200000],"
      "UNIT[\"foot\",0.3048]]";
  const CrsDefinition c = read_crs(wkt);
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* crs = proj_create(ctx, wkt.c_str());
  ASSERT_NE(crs, nullptr);
  const std::string proj = Text(proj_as_proj_string(ctx, crs, PJ_PROJ_5, nullptr));
  proj_destroy(crs);
  proj_context_destroy(ctx);
  ASSERT_NE(proj.find("+pm=paris"), std::string::npos) << proj;
  // 1.5 grad east of Paris (2.5969213 grad): 3.68722917 degrees east of Greenwich.
  EXPECT_NEAR(c.definition.lon0, (1.5 + 2.5969213) * 0.9, 1e-12);
  EXPECT_NEAR(c.definition.lat0, 52 * 0.9, 1e-12);
  EXPECT_EQ(c.definition.to_meter, 0.3048);
  EXPECT_EQ(c.definition.x0, 600000 * 0.3048);
  ASSERT_FALSE(c.notes.empty());  // the prime meridian folded in
  // PROJ's +pm shifts the input longitude: give PROJ the same longitudes.
  const Projection p(c.definition);
  const test::ProjHandle ref(Operation(proj).c_str());
  ASSERT_NE(ref.get(), nullptr) << proj;
  for (double lat = 30; lat <= 70; lat += 10) {
    for (double lon = -20; lon <= 30; lon += 10) {
      const PJ_COORD q =
          proj_trans(ref.get(), PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
      const PlanePoint ours = p.forward(lat, lon);
      EXPECT_NEAR(ours.x * 0.3048, q.xy.x * 0.3048, kForwardBoundMetres) << lat << " " << lon;
      EXPECT_NEAR(ours.y * 0.3048, q.xy.y * 0.3048, kForwardBoundMetres) << lat << " " << lon;
    }
  }
}

}  // namespace
}  // namespace albers
