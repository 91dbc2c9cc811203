#include "svg_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "projection/albers.h"

namespace albers::cli {

namespace {

// Page layout, in SVG user units (pixels at 96 dpi).
constexpr double kPageWidth = 960;
constexpr double kMarginLeft = 70, kMarginRight = 150;  // parallel labels; standard-parallel labels
constexpr double kMarginTop = 92, kMarginBottom = 124;  // title; meridian labels, legend, scale bar
constexpr double kMaxMapHeight = 640;
constexpr int kPointsPerEdge = 181;  // points along each parallel or meridian drawn
constexpr int kBandSamples = 1200;   // latitudes sampled to place the colour-band edges
constexpr double kUnboundedFrom = 89;  // latitude beyond which an unbounded error is not classed

const char* const kFont = "DejaVu Sans, Helvetica, Arial, sans-serif";

// Diverging colour scheme (ColorBrewer Blues and OrRd, 7 classes each):
// blue where k < 1 (parallels shortened), orange-red where k > 1.
constexpr const char* kShortened[] = {"#eff3ff", "#c6dbef", "#9ecae1", "#6baed6",
                                      "#4292c6", "#2171b5", "#084594"};
constexpr const char* kLengthened[] = {"#fef0d9", "#fdd49e", "#fdbb84", "#fc8d59",
                                       "#ef6548", "#d7301f", "#990000"};
constexpr int kClassesPerSide = 7;
// The class width aims at this many classes from no error to the largest
// (a nice step makes it four to six).
constexpr double kLegendClasses = 5.5;

std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// A "nice" step (1, 2, 2.5 or 5 times a power of ten) of at least `raw`.
double NiceStep(double raw) {
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * p >= raw * (1 - 1e-12)) return m * p;
  return 10 * p;
}

// Graticule spacing in degrees: the smallest of the usual ones that draws
// at most about seven intervals over `span` degrees.
double GraticuleStep(double span) {
  for (double step : {0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
    if (span / step <= 7.0) return step;
  return 45.0;
}

// |value| with at most `decimals` decimals, trailing zeros dropped.
std::string Magnitude(double value, int decimals) {
  std::string t = Fmt(("%." + std::to_string(decimals) + "f").c_str(), std::fabs(value));
  if (t.find('.') != std::string::npos) {
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
  }
  return t;
}

std::string LatitudeLabel(double lat, int decimals) {
  return Magnitude(lat, decimals) + "°" + (lat > 0 ? "N" : lat < 0 ? "S" : "");
}

std::string LongitudeLabel(double lon, int decimals) {
  lon = std::remainder(lon, 360.0);
  if (std::fabs(lon) == 180.0) return "180°";  // neither east nor west
  return Magnitude(lon, decimals) + "°" + (lon > 0 && lon < 180 ? "E" : lon < 0 ? "W" : "");
}

int DecimalsOf(double step) { return step >= 1 ? 0 : step >= 0.5 ? 1 : 2; }

// The signed scale error of the parallel scale k: k - 1 where k >= 1, and
// -(1/k - 1) where k < 1, so that its magnitude is max(k, 1/k) - 1.
double SignedError(double k) { return k >= 1.0 ? k - 1.0 : -(1.0 / k - 1.0); }

class Map {
 public:
  Map(const Region& r, const Suggestion& s)
      : r_(r),
        p_(s.definition()),
        lon0_(central_meridian(r.west, r.east)),
        def_lon0_(s.lon0),
        half_width_(HalfWidth(r)) {
    // The plane's extent: the outline holds every extreme of the region.
    double xmin = kInf, xmax = -kInf, ymin = kInf, ymax = -kInf;
    for (const PlanePoint& q : Outline()) {
      xmin = std::min(xmin, q.x);
      xmax = std::max(xmax, q.x);
      ymin = std::min(ymin, q.y);
      ymax = std::max(ymax, q.y);
    }
    const double width = kPageWidth - kMarginLeft - kMarginRight;
    scale_ = std::min(width / (xmax - xmin), kMaxMapHeight / (ymax - ymin));
    map_height_ = (ymax - ymin) * scale_;
    x0_ = kMarginLeft + (width - (xmax - xmin) * scale_) / 2 - xmin * scale_;
    y0_ = kMarginTop + ymax * scale_;
    ymin_px_ = kMarginTop + map_height_;
  }

  double page_height() const { return kMarginTop + map_height_ + kMarginBottom; }
  double map_bottom() const { return ymin_px_; }
  double metres_per_unit() const { return 1.0 / scale_; }
  double map_width_units() const { return kPageWidth - kMarginLeft - kMarginRight; }

  // Page coordinates of a geodetic point (longitude measured east of the
  // central meridian, so that a region across the antimeridian is one piece).
  std::string Point(double lat, double dlon) const {
    const PlanePoint q = p_.forward(lat, lon0_ + dlon);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f,%.2f", x0_ + q.x * scale_, y0_ - q.y * scale_);
    return buf;
  }
  struct Px {
    double x, y;
  };
  Px PagePoint(double lat, double dlon) const {
    const PlanePoint q = p_.forward(lat, lon0_ + dlon);
    return {x0_ + q.x * scale_, y0_ - q.y * scale_};
  }

  // Points along a parallel from dlon a to b, or along a meridian.
  // (When the definition's own edge, the meridian opposite its central
  // one, runs through the region, each side of it is drawn apart.)
  std::string Parallel(double lat, double a, double b) const {
    std::string d;
    for (const auto& [from, to] : Sides(a, b)) {
      if (!d.empty()) d += ' ';
      d += Stretch(lat, from, to);
    }
    return d;
  }
  std::string Meridian(double dlon, double a, double b) const {
    std::string d;
    for (int i = 0; i < kPointsPerEdge; ++i) {
      d += i == 0 ? "M" : " L";
      d += Point(a + (b - a) * i / (kPointsPerEdge - 1), dlon);
    }
    return d;
  }
  // A band between two latitudes over the region's longitudes, closed.
  std::string Band(double lat_a, double lat_b) const {
    std::string d;
    for (const auto& [from, to] : Sides(-half_width_, half_width_)) {
      if (!d.empty()) d += ' ';
      d += Stretch(lat_a, from, to);
      d += " L";
      d.append(Stretch(lat_b, to, from), 1);
      d += " Z";
    }
    return d;
  }
  std::string OutlinePath() const { return Band(r_.south, r_.north); }

  double k(double lat) const { return p_.factors(lat, lon0_).k; }
  // Page coordinates of a point of the plane.
  Px Page(double x, double y) const { return {x0_ + x * scale_, y0_ - y * scale_}; }
  // The cone's apex on the page, and its distance to a parallel.
  Px Apex() const { return Page(0, p_.cone(Direction::Forward).rho0); }
  double Radius(double lat) const {
    const Px apex = Apex();
    const Px at = PagePoint(lat, 0);
    return std::hypot(at.x - apex.x, at.y - apex.y);
  }
  double half_width() const { return half_width_; }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  // Points along a parallel from dlon a to b.
  std::string Stretch(double lat, double a, double b) const {
    std::string d;
    for (int i = 0; i < kPointsPerEdge; ++i) {
      d += i == 0 ? "M" : " L";
      d += Point(lat, a + (b - a) * i / (kPointsPerEdge - 1));
    }
    return d;
  }
  // The stretches of dlon from a to b on one side of the definition's edge
  // each, ending kEdgeGap short of it.
  std::vector<std::pair<double, double>> Sides(double a, double b) const {
    constexpr double kEdgeGap = 1e-7;  // degrees: well below a pixel
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double edge = std::remainder(def_lon0_ + 180.0 - lon0_, 360.0);
    for (const double cut : {edge, edge - 360.0, edge + 360.0}) {
      if (cut > lo + kEdgeGap && cut < hi - kEdgeGap) {
        const double toward = a < b ? -kEdgeGap : kEdgeGap;
        return {{a, cut + toward}, {cut - toward, b}};
      }
    }
    return {{a, b}};
  }
  static double HalfWidth(const Region& r) {
    double width = std::fmod(r.east - r.west, 360.0);
    if (width <= 0.0) width += 360.0;
    return width / 2.0;
  }
  std::vector<PlanePoint> Outline() const {
    std::vector<PlanePoint> pts;
    for (int i = 0; i < kPointsPerEdge; ++i) {
      const double t = static_cast<double>(i) / (kPointsPerEdge - 1);
      const double dlon = -half_width_ + 2 * half_width_ * t;
      const double lat = r_.south + (r_.north - r_.south) * t;
      for (const auto& [la, lo] : {std::pair{r_.south, dlon}, std::pair{r_.north, dlon},
                                   std::pair{lat, -half_width_}, std::pair{lat, half_width_}})
        pts.push_back(p_.forward(la, lon0_ + lo));
    }
    return pts;
  }

  Region r_;
  Projection p_;
  double lon0_, def_lon0_, half_width_;
  double scale_ = 1, map_height_ = 0, x0_ = 0, y0_ = 0, ymin_px_ = 0;
};

// One colour band: latitudes [south, north] whose signed error lies in the
// class `index` (negative: k < 1).
struct ColourBand {
  double south, north;
  int index;
};

// The classes along the band of latitudes: sampled, then each change of
// class placed by bisection, so that band edges are where the error crosses
// a class limit.
std::vector<ColourBand> Bands(const Map& m, const Region& r, double step) {
  const auto class_of = [&](double lat) {
    const double e = SignedError(m.k(lat));
    const double classes = std::floor(std::fabs(e) / step);  // inf or NaN on a pole
    const int clamped = classes < kClassesPerSide - 1 ? static_cast<int>(classes)
                                                      : kClassesPerSide - 1;
    return e >= 0 ? clamped : -1 - clamped;
  };
  std::vector<ColourBand> bands;
  double start = r.south;
  int current = class_of(r.south);
  double prev = r.south;
  for (int i = 1; i <= kBandSamples; ++i) {
    const double lat = r.south + (r.north - r.south) * i / kBandSamples;
    const int c = class_of(lat);
    if (c != current) {
      double lo = prev, hi = lat;
      for (int j = 0; j < 50; ++j) {
        const double mid = (lo + hi) / 2;
        (class_of(mid) == current ? lo : hi) = mid;
      }
      bands.push_back({start, hi, current});
      start = hi;
      current = c;
    }
    prev = lat;
  }
  bands.push_back({start, r.north, current});
  return bands;
}

const char* Colour(int index) {
  return index >= 0 ? kLengthened[index] : kShortened[-1 - index];
}

std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Percent(double fraction) {
  const double pct = fraction * 100.0;
  const bool whole = pct >= 10 && std::fabs(pct - std::round(pct)) < 1e-9 * pct;
  return Fmt(whole ? "%.0f" : pct >= 10 ? "%.1f" : pct >= 0.1 ? "%.2f" : "%.3g", pct) + " %";
}

}  // namespace

namespace {

// The unit vector from a to b on the page (rightward when they coincide).
Map::Px Heading(const Map::Px& a, const Map::Px& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  return len > 0 ? Map::Px{dx / len, dy / len} : Map::Px{1, 0};
}

// How far back along a line its direction at an end is taken, degrees.
constexpr double kTangentDegrees = 0.5;

// Labels placed beside a point in a direction, with their boxes kept so
// that none overlaps another.  The box of a text is estimated from its
// length: DejaVu Sans averages about 0.6 em a character (bold 0.66).
class Labels {
 public:
  bool Place(double x, double y, const Map::Px& d, const std::string& text, double size,
             bool bold) {
    std::size_t chars = 0;
    for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const double w = size * (bold ? 0.66 : 0.6) * static_cast<double>(chars), h = size;
    // Anchored on the side the direction points to: beyond the point.
    const char* anchor = d.x > 0.38 ? "start" : d.x < -0.38 ? "end" : "middle";
    const double left = d.x > 0.38 ? x : d.x < -0.38 ? x - w : x - w / 2;
    const double top = d.y > 0.38 ? y : d.y < -0.38 ? y - h : y - h / 2;
    const Box b{left - 2, top - 2, left + w + 2, top + h + 2};
    for (const Box& o : boxes_)
      if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
    boxes_.push_back(b);
    svg_ += "<text x=\"" + Fmt("%.1f", x) + "\" y=\"" + Fmt("%.1f", top + 0.8 * h) +
            "\" text-anchor=\"" + anchor + "\" font-size=\"" + Fmt("%.0f", size) + "\"" +
            (bold ? " font-weight=\"bold\" fill=\"#111\"" : " fill=\"#333\"") + ">" + text +
            "</text>\n";
    return true;
  }
  // Keeps a part of the page free of labels.
  void Reserve(double x0, double y0, double x1, double y1) { boxes_.push_back({x0, y0, x1, y1}); }
  std::string svg() const {
    return "<g stroke=\"#fff\" stroke-width=\"3\" stroke-linejoin=\"round\" "
           "paint-order=\"stroke\">\n" + svg_ + "</g>\n";
  }

 private:
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes_;
  std::string svg_;
};

// The data, projected on the map's plane, as SVG paths.
std::string DataLayer(const Map& m, const Suggestion& s, const std::vector<Geometry>& data) {
  const GeometryProjector projector(s.definition(), GeometryJob{});
  std::string areas, lines, points;
  const auto path = [&m](std::string& d, const Line& l, bool close) {
    for (std::size_t i = 0; i < l.size(); ++i) {
      const Map::Px p = m.Page(l[i].x, l[i].y);
      d += (i == 0 ? "M" : " L") + Fmt("%.2f", p.x) + "," + Fmt("%.2f", p.y);
    }
    if (close) d += " Z";
  };
  std::vector<Geometry> flat;
  for (Geometry g : data) {
    double unused = 0;
    if (!projector.Apply(g, unused).empty()) continue;
    flat.push_back(std::move(g));
  }
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const Geometry& g = flat[i];
    for (const Geometry& member : g.members) flat.push_back(member);
    std::string d;
    switch (g.kind) {
      case Kind::Point:
      case Kind::MultiPoint:
        for (const Position& q : g.parts[0][0]) {
          const Map::Px p = m.Page(q.x, q.y);
          points += "<circle cx=\"" + Fmt("%.2f", p.x) + "\" cy=\"" + Fmt("%.2f", p.y) +
                    "\" r=\"2.2\"/>\n";
        }
        break;
      case Kind::LineString:
      case Kind::MultiLineString:
        for (const Line& l : g.parts[0]) path(d, l, false);
        lines += "<path d=\"" + d + "\"/>\n";
        break;
      case Kind::Polygon:
      case Kind::MultiPolygon:
        for (const auto& poly : g.parts)
          for (const Line& r : poly) path(d, r, true);
        areas += "<path d=\"" + d + "\"/>\n";
        break;
      case Kind::GeometryCollection:
        break;
    }
  }
  std::string o;
  if (!areas.empty())
    o += "<g fill=\"#7a7a52\" fill-opacity=\"0.28\" fill-rule=\"evenodd\" stroke=\"#3b3b26\" "
         "stroke-width=\"0.8\" stroke-linejoin=\"round\">\n" + areas + "</g>\n";
  if (!lines.empty())
    o += "<g fill=\"none\" stroke=\"#3b3b26\" stroke-width=\"1.2\" stroke-linejoin=\"round\">\n" +
         lines + "</g>\n";
  if (!points.empty()) o += "<g fill=\"#3b3b26\" stroke=\"#fff\" stroke-width=\"0.6\">\n" + points + "</g>\n";
  return o;
}

std::string MapSvg(const Region& r, const Suggestion& s, double rule_error,
                   std::string_view definition, const std::vector<Geometry>* data) {
  const Map m(r, s);
  const double width = kPageWidth, height = m.page_height();
  std::string o;
  o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  o += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Fmt("%.0f", width) +
       "\" height=\"" + Fmt("%.0f", height) + "\" viewBox=\"0 0 " + Fmt("%.0f", width) + " " +
       Fmt("%.0f", height) + "\" font-family=\"" + kFont + "\">\n";
  o += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  // Title: the region, then the definition and its error.
  const int rd = 2;
  o += "<text x=\"" + Fmt("%.0f", kMarginLeft) +
       "\" y=\"34\" font-size=\"21\" font-weight=\"bold\" fill=\"#111\">Albers equal-area conic for " +
       LatitudeLabel(r.south, rd) + " – " + LatitudeLabel(r.north, rd) + ", " +
       (m.half_width() >= 180.0 ? std::string("all longitudes")
                                : LongitudeLabel(r.west, rd) + " – " + LongitudeLabel(r.east, rd)) +
       "</text>\n";
  o += "<text x=\"" + Fmt("%.0f", kMarginLeft) + "\" y=\"58\" font-size=\"13\" fill=\"#333\">" +
       Escape(std::string(definition)) + "</text>\n";
  o += "<text x=\"" + Fmt("%.0f", kMarginLeft) + "\" y=\"78\" font-size=\"13\" fill=\"#333\">" +
       "largest scale error " +
       (std::isfinite(s.max_scale_error) ? Percent(s.max_scale_error) : std::string("unbounded")) +
       " with these standard parallels (the one-sixth rule: " +
       (std::isfinite(rule_error) ? Percent(rule_error) : std::string("unbounded")) +
       ")</text>\n";

  // Colour bands of the scale error.
  // A band reaching a pole that is no standard parallel has no bound (k
  // is infinite on the pole): the classes then span the largest finite
  // error of the samples, and the pole's edge takes the last class.
  double shown = s.max_scale_error;
  if (!std::isfinite(shown)) {
    shown = 0;
    for (int i = 0; i <= kBandSamples; ++i) {
      // The last degree before the pole left out: there the error grows
      // without bound, and classes spanning it would say nothing of the rest.
      const double lat = r.south + (r.north - r.south) * i / kBandSamples;
      const double e = std::fabs(SignedError(m.k(lat)));
      if (std::fabs(lat) <= kUnboundedFrom && std::isfinite(e)) shown = std::max(shown, e);
    }
  }
  const double step = NiceStep(std::max(shown, 1e-9) / kLegendClasses);
  o += "<g stroke=\"none\">\n";
  for (const ColourBand& b : Bands(m, r, step))
    o += "<path d=\"" + m.Band(b.south, b.north) + "\" fill=\"" + Colour(b.index) + "\"/>\n";
  o += "</g>\n";

  // Graticule, labelled along the west edge and the outer arc.
  const double lat_step = GraticuleStep(r.north - r.south);
  const double lon_step = GraticuleStep(2 * m.half_width());
  const double hw = m.half_width();
  const bool full_turn = hw >= 180.0;
  o += "<g fill=\"none\" stroke=\"#4d4d4d\" stroke-width=\"0.7\" stroke-opacity=\"0.7\">\n";
  std::vector<double> parallels, meridians;
  for (double lat = std::ceil(r.south / lat_step) * lat_step; lat <= r.north + 1e-9;
       lat += lat_step) {
    o += "<path d=\"" + m.Parallel(lat, -hw, hw) + "\"/>\n";
    parallels.push_back(lat);
  }
  const double west_abs = r.west;
  for (double off = std::ceil(west_abs / lon_step) * lon_step - west_abs;
       off <= 2 * hw + 1e-9; off += lon_step) {
    o += "<path d=\"" + m.Meridian(off - hw, r.south, r.north) + "\"/>\n";
    // Round a whole turn the last meridian is the first again.
    if (!(full_turn && off > 2 * hw - 1e-9)) meridians.push_back(off);
  }
  o += "</g>\n";

  if (data) o += DataLayer(m, s, *data);

  // The standard parallels, dashed.
  o += "<g fill=\"none\" stroke=\"#111\" stroke-width=\"2\" stroke-dasharray=\"9 5\">\n";
  std::vector<double> standard;
  for (double lat : {s.lat1, s.lat2}) {
    // A pole as a standard parallel is the point the cone makes of it (its
    // scale is sqrt(n), not 1): nothing to draw.
    if (std::fabs(lat) == 90.0) continue;
    // One outside the region (a definition given for data elsewhere) would
    // run off the map.
    if (lat < r.south || lat > r.north) continue;
    o += "<path d=\"" + m.Parallel(lat, -hw, hw) + "\"/>\n";
    standard.push_back(lat);
  }
  o += "</g>\n";

  // The region's outline.
  o += "<path d=\"" + m.OutlinePath() +
       "\" fill=\"none\" stroke=\"#000\" stroke-width=\"1.6\" stroke-linejoin=\"round\"/>\n";

  // Labels, on top, each with a white halo, the most important first; one
  // that would overlap a label already placed is left out.
  Labels labels;
  labels.Reserve(0, 0, width, kMarginTop - 6);  // the title
  for (double lat : standard) {
    // Beyond the east end, along the parallel's own direction there, so
    // that the line does not run through its label; round a whole turn,
    // where that end turns back into the map, outside the arc at the
    // central meridian.
    const std::string text = LatitudeLabel(lat, 3) + " (k = 1)";
    if (full_turn) {
      const Map::Px at = m.PagePoint(lat, 0);
      const Map::Px d = Heading(m.Apex(), at);
      labels.Place(at.x + 6 * d.x, at.y + 6 * d.y, d, text, 12, true);
    } else {
      const Map::Px end = m.PagePoint(lat, hw);
      const Map::Px d = Heading(m.PagePoint(lat, hw - kTangentDegrees), end);
      labels.Place(end.x + 8 * d.x, end.y + 8 * d.y, d, text, 12, true);
    }
  }
  // Meridians along the outer arc (the edge away from the apex, where the
  // meridians spread), outward along each meridian.
  const double outer = m.Radius(r.south) >= m.Radius(r.north) ? r.south : r.north;
  const double inner = outer == r.south ? r.north : r.south;
  for (double off : meridians) {
    const double dlon = off - hw;
    Map::Px at = m.PagePoint(outer, dlon);
    Map::Px d = Heading(m.PagePoint(inner, dlon), at);
    if (full_turn && off < 1e-9) {
      // The map's edge: one label, between its two sides.
      const Map::Px other = m.PagePoint(outer, hw);
      at = {(at.x + other.x) / 2, (at.y + other.y) / 2};
      d = Heading(m.PagePoint(inner, dlon), at);
    }
    // Outside the arc, or where that is taken (the title), inside it.
    const std::string text = LongitudeLabel(west_abs + off, DecimalsOf(lon_step));
    if (!labels.Place(at.x + 10 * d.x, at.y + 10 * d.y, d, text, 11, false))
      labels.Place(at.x - 10 * d.x, at.y - 10 * d.y, {-d.x, -d.y}, text, 11, false);
  }
  // Parallels along the west edge, outward, across the edge.
  for (double lat : parallels) {
    const Map::Px at = m.PagePoint(lat, -hw);
    const Map::Px d = Heading(m.PagePoint(lat, -hw + kTangentDegrees), at);
    labels.Place(at.x + 6 * d.x, at.y + 6 * d.y, d, LatitudeLabel(lat, DecimalsOf(lat_step)), 11,
                 false);
  }
  o += labels.svg();

  // Legend: the classes from the most shortened to the most lengthened.
  const double legend_y = m.map_bottom() + 48;
  int most = 0;
  for (const ColourBand& b : Bands(m, r, step)) most = std::max(most, b.index >= 0 ? b.index : -1 - b.index);
  const int classes = most + 1;
  // The swatches keep clear of the scale bar at the right.
  const double bar_m = NiceStep(m.map_width_units() * m.metres_per_unit() / 6);
  const double bar_px = bar_m / m.metres_per_unit();
  const double bar_x = width - 40 - bar_px;
  const double swatch = std::min(48.0, (bar_x - 40 - kMarginLeft) / (2 * classes));
  const double legend_x = kMarginLeft;
  o += "<text x=\"" + Fmt("%.1f", legend_x) + "\" y=\"" + Fmt("%.1f", legend_y - 8) +
       "\" font-size=\"12\" fill=\"#111\">Scale error along the parallels, max(k, 1/k) − 1 "
       "(along the meridians the scale is 1/k; areas are true)</text>\n";
  o += "<g stroke=\"#666\" stroke-width=\"0.5\">\n";
  std::string ticks;
  for (int i = -classes; i < classes; ++i) {
    const double x = legend_x + (i + classes) * swatch;
    o += "<rect x=\"" + Fmt("%.1f", x) + "\" y=\"" + Fmt("%.1f", legend_y) + "\" width=\"" +
         Fmt("%.1f", swatch) + "\" height=\"14\" fill=\"" + Colour(i) + "\"/>\n";
    const double limit = std::fabs(i) * step;
    ticks += "<text x=\"" + Fmt("%.1f", x) + "\" y=\"" + Fmt("%.1f", legend_y + 28) +
             "\" text-anchor=\"middle\">" + (i == 0 ? std::string("0") : Percent(limit)) +
             "</text>\n";
  }
  ticks += "<text x=\"" + Fmt("%.1f", legend_x + 2 * classes * swatch) + "\" y=\"" +
           Fmt("%.1f", legend_y + 28) + "\" text-anchor=\"middle\">" + Percent(classes * step) +
           "</text>\n";
  ticks += "<text x=\"" + Fmt("%.1f", legend_x) + "\" y=\"" + Fmt("%.1f", legend_y + 44) +
           "\">k &lt; 1: parallels shortened</text>\n";
  ticks += "<text x=\"" + Fmt("%.1f", legend_x + 2 * classes * swatch) + "\" y=\"" +
           Fmt("%.1f", legend_y + 44) + "\" text-anchor=\"end\">k &gt; 1: lengthened</text>\n";
  o += "</g>\n<g font-size=\"11\" fill=\"#333\">\n" + ticks + "</g>\n";

  // Scale bar, true on the standard parallels.
  const double bar_y = legend_y + 8;
  o += "<g font-size=\"11\" fill=\"#333\">\n";
  o += "<rect x=\"" + Fmt("%.1f", bar_x) + "\" y=\"" + Fmt("%.1f", bar_y) + "\" width=\"" +
       Fmt("%.1f", bar_px / 2) + "\" height=\"6\" fill=\"#333\"/>\n";
  o += "<rect x=\"" + Fmt("%.1f", bar_x + bar_px / 2) + "\" y=\"" + Fmt("%.1f", bar_y) +
       "\" width=\"" + Fmt("%.1f", bar_px / 2) + "\" height=\"6\" fill=\"#fff\" stroke=\"#333\" "
       "stroke-width=\"0.8\"/>\n";
  o += "<text x=\"" + Fmt("%.1f", bar_x) + "\" y=\"" + Fmt("%.1f", bar_y + 20) +
       "\" text-anchor=\"middle\">0</text>\n";
  o += "<text x=\"" + Fmt("%.1f", bar_x + bar_px) + "\" y=\"" + Fmt("%.1f", bar_y + 20) +
       "\" text-anchor=\"middle\">" + Fmt("%g", bar_m / 1000) + " km</text>\n";
  o += "<text x=\"" + Fmt("%.1f", bar_x + bar_px) + "\" y=\"" + Fmt("%.1f", bar_y + 34) +
       "\" text-anchor=\"end\">true on the standard parallels</text>\n";
  o += "</g>\n</svg>\n";
  return o;
}

}  // namespace

std::string RegionMapSvg(const Region& r, const Suggestion& s, double rule_error,
                         std::string_view definition) {
  return MapSvg(r, s, rule_error, definition, nullptr);
}

std::string DataMapSvg(const Region& r, const Suggestion& s, double rule_error,
                       std::string_view definition, const std::vector<Geometry>& data) {
  return MapSvg(r, s, rule_error, definition, &data);
}

}  // namespace albers::cli
