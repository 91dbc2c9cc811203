#include "geometry.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "coordinates.h"

namespace albers::cli {

namespace {

using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

constexpr const char* kKindNames[] = {"Point",           "MultiPoint",   "LineString",
                                      "MultiLineString", "Polygon",      "MultiPolygon",
                                      "GeometryCollection"};

// The perimeter of the chart, the rectangle of longitudes east of the
// central meridian (-180 to 180, u) and latitudes, walked counterclockwise
// from its south-east corner: up the east edge of the cut (t 0 to 180),
// west along the north pole (180 to 540), down the west edge (540 to 720),
// east along the south pole (720 to 1080).
constexpr double kPerimeter = 1080;

// Chart longitudes this close to the cut are projected with their side
// checked: the kernel reduces the difference from the central meridian in
// radians, where a point a few ulps from the half turn may fall on either
// side.
constexpr double kNearCut = 1e-6;

// A position as the chart holds it: u, its longitude east of the central
// meridian within [-180, 180] (the side of the cut it lies on), and the
// position itself (longitude and latitude as given, or as placed).
struct ChartPoint {
  double u;
  Position p;
};
using ChartLine = std::vector<ChartPoint>;

// A ring of the chart and, for the stretches where it was closed along a
// pole, the sum over their chords of (d - sin d), d the chord's angle at
// the apex of the cone: the circular segments between the chords and the
// pole's arc are then (rho_pole^2 / 2) times that sum.
struct ChartRing {
  ChartLine line;
  double north = 0;
  double south = 0;
};

// u of a longitude: the difference from the central meridian reduced by one
// turn at most, as the kernel reduces it, a difference of exactly a half
// turn keeping its sign.
double ChartLongitude(double lon, double lon0) {
  const double d = lon - lon0;
  if (d > 180) return d - 360;
  if (d < -180) return d + 360;
  return d;
}

bool SamePlace(const ChartPoint& a, const ChartPoint& b) { return a.u == b.u && a.p.y == b.p.y; }

// Twice the signed area of a closed line of plane points (shoelace), from
// the first point, which keeps the products small.
double TwiceSignedArea(const Line& ring) {
  if (ring.size() < 3) return 0;
  const double ox = ring[0].x, oy = ring[0].y;
  double sum = 0;
  for (std::size_t i = 1; i + 1 < ring.size(); ++i)
    sum += (ring[i].x - ox) * (ring[i + 1].y - oy) - (ring[i + 1].x - ox) * (ring[i].y - oy);
  return sum;
}

// The same in the chart (u, latitude), of the ring unwrapped when
// `unwrap`: each edge's change in u taken the short way.
double ChartTwiceSignedArea(const ChartLine& ring) {
  Line plane;
  plane.reserve(ring.size());
  double u = ring.empty() ? 0 : ring[0].u;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    if (i > 0) {
      double du = ring[i].u - ring[i - 1].u;
      if (du > 180) du -= 360;
      if (du < -180) du += 360;
      u += du;
    }
    plane.push_back({u, ring[i].p.y, {0, 0}, 2});
  }
  return TwiceSignedArea(plane);
}

// Whether the edge from a to b crosses the cut: its change in u, taken the
// short way, passes a half turn.
bool Crosses(const ChartPoint& a, const ChartPoint& b) { return std::fabs(b.u - a.u) > 180; }

// The net change of u round a closed ring: 0, or a multiple of a full turn
// for a ring that goes round a pole.
double Winding(const ChartLine& ring) {
  double w = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    double du = ring[i + 1].u - ring[i].u;
    if (du > 180) du -= 360;
    if (du < -180) du += 360;
    w += du;
  }
  return w;
}

// The extra numbers of a placed point: those of `a` and `b` in the ratio f
// when both have them, else those of a.
Position Between(const Position& a, const Position& b, double lon, double lat, double f) {
  Position p = a;
  p.x = lon;
  p.y = lat;
  if (a.count == b.count)
    for (int i = 0; i + 2 < a.count; ++i) p.extra[i] = a.extra[i] + (b.extra[i] - a.extra[i]) * f;
  return p;
}

// The point of the chart's perimeter at parameter t (see kPerimeter).
ChartPoint PerimeterPoint(double t, double lon0, const Position& like) {
  t -= kPerimeter * std::floor(t / kPerimeter);
  double u = 0, lat = 0;
  if (t <= 180) {
    u = 180, lat = t - 90;
  } else if (t <= 540) {
    u = 360 - t, lat = 90;
  } else if (t <= 720) {
    u = -180, lat = 630 - t;
  } else {
    u = t - 900, lat = -90;
  }
  Position p = like;
  p.x = lon0 + u;
  p.y = lat;
  return {u, p};
}

// The parameter of a point on the east (u = 180) or west edge.
double EdgeParameter(const ChartPoint& c) { return c.u > 0 ? c.p.y + 90 : 540 + (90 - c.p.y); }

// Whether the chart point lies inside the closed chart ring (even-odd).
bool Inside(const ChartLine& ring, double u, double lat) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double ui = ring[i].u, yi = ring[i].p.y, uj = ring[j].u, yj = ring[j].p.y;
    if ((yi > lat) != (yj > lat) && u < (uj - ui) * (lat - yi) / (yj - yi) + ui) in = !in;
  }
  return in;
}

// The work of one projector on lines and rings in the chart.
class Chart {
 public:
  Chart(const Geodesic& g, double lon0, double n) : g_(g), lon0_(lon0), n_(n) {}

  // A line in the chart.  A position exactly on the cut (u = +-180) lies on
  // the side its longitude gives it, unless the line's nearest position
  // off the cut lies on the other side: then the line only touches the cut
  // from that side (a polygon ending at 84 E on a map centred on 96 W, seen
  // from the east of 84 E), and the position is taken there, its longitude
  // a turn away, so that the line is not torn across the map.
  ChartLine FromLine(const Line& line, bool closed) const {
    ChartLine c;
    c.reserve(line.size());
    for (const Position& p : line) c.push_back({ChartLongitude(p.x, lon0_), p});
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (std::fabs(c[i].u) != 180) continue;
      for (std::size_t k = 1; k < n; ++k) {
        const ChartPoint* near = nullptr;
        if (i + k < n && std::fabs(c[i + k].u) != 180) near = &c[i + k];
        if (!near && k <= i && std::fabs(c[i - k].u) != 180) near = &c[i - k];
        if (!near) continue;
        if ((near->u > 0) != (c[i].u > 0)) {
          c[i].p.x -= c[i].u > 0 ? 360 : -360;
          c[i].u = -c[i].u;
        }
        break;
      }
    }
    if (closed && n > 1) c.back() = c.front();  // a ring's last position is its first
    return c;
  }

  // The point where the edge a -> b (which Crosses) meets the cut, on a's
  // side and on the other, along the geodesic between them.
  std::pair<ChartPoint, ChartPoint> Crossing(const ChartPoint& a, const ChartPoint& b) const {
    const double side = a.u > 0 ? 1.0 : -1.0;
    double lat = a.p.y, f = 0;
    if (a.u == 180 * side) {
      lat = a.p.y;
    } else if (b.u == -180 * side) {
      lat = b.p.y, f = 1;
    } else {
      // b's longitude taken to a's side: the short way across the cut.
      const double ub = b.u + 360 * side;
      const double lon_a = a.p.x, lon_b = a.p.x + (ub - a.u);
      const GeodesicLine line = g_.InverseLine(a.p.y, lon_a, b.p.y, lon_b,
                                               Geodesic::LATITUDE | Geodesic::LONGITUDE |
                                                   Geodesic::DISTANCE_IN);
      const double target = 180 * side - a.u;  // change of longitude to the cut
      double lo = 0, hi = line.Distance();
      double lat_hi = b.p.y;
      // Bisection on the distance along the geodesic, whose longitude
      // changes monotonically; 64 halvings reach the double's resolution.
      for (int i = 0; i < 64 && lo < hi; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (mid == lo || mid == hi) break;
        double la = 0, lo_mid = 0, unused = 0;
        line.GenPosition(false, mid, Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::LONG_UNROLL,
                         la, lo_mid, unused, unused, unused, unused, unused, unused);
        if ((lo_mid - lon_a) * side < target * side) {
          lo = mid;
        } else {
          hi = mid;
          lat_hi = la;
        }
      }
      lat = lat_hi;
      f = line.Distance() > 0 ? hi / line.Distance() : 0;
    }
    const Position here = Between(a.p, b.p, lon0_ + 180 * side, lat, f);
    Position there = here;
    there.x = lon0_ - 180 * side;
    return {{180 * side, here}, {-180 * side, there}};
  }

  // An open line cut into the pieces that lie on one side of the cut each.
  std::vector<ChartLine> CutLine(const ChartLine& line) const {
    std::vector<ChartLine> pieces(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0 && Crosses(line[i - 1], line[i])) {
        const auto [exit, entry] = Crossing(line[i - 1], line[i]);
        if (!SamePlace(pieces.back().back(), exit)) pieces.back().push_back(exit);
        pieces.emplace_back(1, entry);
      }
      if (pieces.back().empty() || !SamePlace(pieces.back().back(), line[i]))
        pieces.back().push_back(line[i]);
    }
    return pieces;
  }

  // A polygon's rings (closed; the first the exterior) as the polygons
  // they make on the map: rings that cross the cut are split there and
  // closed along its edges (and, for a ring round a pole, along the pole);
  // holes that do not cross go to the part that holds them.
  std::vector<std::vector<ChartRing>> CutPolygon(std::vector<ChartLine> rings) const {
    bool any = false;
    for (const ChartLine& r : rings)
      for (std::size_t i = 0; i + 1 < r.size() && !any; ++i) any = Crosses(r[i], r[i + 1]);
    if (!any) {
      std::vector<ChartRing> same;
      for (ChartLine& r : rings) same.push_back({std::move(r)});
      return {std::move(same)};
    }

    // Orient every ring in the chart: the exterior counterclockwise (the
    // region on its left), the holes clockwise.  A ring that winds round
    // a pole encloses the pole on the side of its mean latitude; its
    // orientation is then the direction it winds in.
    bool exterior_ccw = true;
    std::vector<ChartLine> pieces;
    std::vector<ChartRing> whole_holes;
    std::vector<std::vector<ChartRing>> polygons;
    for (std::size_t k = 0; k < rings.size(); ++k) {
      ChartLine& r = rings[k];
      const double w = Winding(r);
      bool ccw = false;
      if (std::fabs(w) < 180) {
        ccw = ChartTwiceSignedArea(r) > 0;
      } else {
        double mean = 0;
        for (std::size_t i = 0; i + 1 < r.size(); ++i) mean += r[i].p.y;
        ccw = (w > 0) == (mean > 0);
      }
      if (k == 0) exterior_ccw = ccw;
      if (ccw != (k == 0)) std::reverse(r.begin(), r.end());
      std::vector<ChartLine> split = CutClosed(r);
      if (split.empty()) {
        (k == 0 ? polygons.emplace_back() : whole_holes).push_back({std::move(r)});
      } else {
        for (ChartLine& s : split) pieces.push_back(std::move(s));
      }
    }

    // Join the pieces along the chart's perimeter: from where a piece ends,
    // counterclockwise to the nearest start of a piece.
    std::vector<bool> used(pieces.size(), false);
    for (std::size_t first = 0; first < pieces.size(); ++first) {
      if (used[first]) continue;
      ChartRing closed;
      ChartLine& ring = closed.line;
      std::size_t cur = first;
      while (true) {
        used[cur] = true;
        for (const ChartPoint& c : pieces[cur])
          if (ring.empty() || !SamePlace(ring.back(), c)) ring.push_back(c);
        const double te = EdgeParameter(pieces[cur].back());
        std::size_t next = first;
        double best = kPerimeter * 2;
        for (std::size_t j = 0; j < pieces.size(); ++j) {
          if (used[j] && j != first) continue;
          double d = EdgeParameter(pieces[j].front()) - te;
          d -= kPerimeter * std::floor(d / kPerimeter);
          if (d < best) best = d, next = j;
        }
        Walk(closed, te, te + best);
        if (next == first) break;
        cur = next;
      }
      if (!SamePlace(ring.back(), ring.front())) ring.push_back(ring.front());
      polygons.push_back({std::move(closed)});
    }
    for (ChartRing& h : whole_holes) {
      std::size_t home = 0;
      for (std::size_t k = 0; k < polygons.size(); ++k)
        if (Inside(polygons[k][0].line, h.line[0].u, h.line[0].p.y)) home = k;
      polygons[home].push_back(std::move(h));
    }
    // Back to the orientation the exterior had.
    if (!exterior_ccw)
      for (auto& poly : polygons)
        for (ChartRing& r : poly) std::reverse(r.line.begin(), r.line.end());
    return polygons;
  }

 private:
  // A closed ring cut into pieces from one crossing to the next (empty
  // when it does not cross): each starts and ends on an edge of the cut.
  std::vector<ChartLine> CutClosed(const ChartLine& r) const {
    const std::size_t m = r.size() - 1;  // distinct vertices; r[m] is r[0]
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < m; ++i)
      if (Crosses(r[i], r[i + 1])) at.push_back(i);
    if (at.empty()) return {};
    std::vector<std::pair<ChartPoint, ChartPoint>> cross;
    for (std::size_t i : at) cross.push_back(Crossing(r[i], r[i + 1]));
    std::vector<ChartLine> pieces;
    const std::size_t k = at.size();
    for (std::size_t j = 0; j < k; ++j) {
      ChartLine piece{cross[j].second};
      const std::size_t end = at[(j + 1) % k] + (j + 1 == k ? m : 0);
      const auto add = [&piece](const ChartPoint& c) {
        if (!SamePlace(piece.back(), c)) piece.push_back(c);
      };
      for (std::size_t idx = at[j] + 1; idx <= end; ++idx) add(r[idx % m]);
      add(cross[(j + 1) % k].first);
      pieces.push_back(std::move(piece));
    }
    return pieces;
  }

  // Points along the perimeter strictly between parameters a and b: its
  // corners, and along the poles every kPoleStepDegrees.
  void Walk(ChartRing& closed, double a, double b) const {
    ChartLine& ring = closed.line;
    const Position like = ring.back().p;
    double t = a;
    while (true) {
      const double local = t - kPerimeter * std::floor(t / kPerimeter);
      double next = 0;
      if (local < 180) {
        next = t + (180 - local);
      } else if (local < 540) {
        next = t + std::min(kPoleStepDegrees, 540 - local);
      } else if (local < 720) {
        next = t + (720 - local);
      } else {
        next = t + std::min(kPoleStepDegrees, kPerimeter - local);
      }
      const bool pole = (local >= 180 && local < 540) || local >= 720;
      const double stop = std::min(next, b);
      if (pole) {
        const double d = std::fabs(n_) * (stop - t) * std::numbers::pi / 180;
        (local < 540 ? closed.north : closed.south) += d - std::sin(d);
      }
      if (!(next < b)) break;
      ring.push_back(PerimeterPoint(next, lon0_, like));
      t = next;
    }
  }

  const Geodesic& g_;
  double lon0_;
  double n_;
};

std::string Path(const std::vector<std::size_t>& at) {
  std::string s = "coordinates";
  for (std::size_t i : at) {
    s += '[';
    s += std::to_string(i);
    s += ']';
  }
  return s;
}

// The least number of positions of a line of each kind.
std::size_t LeastPositions(Kind k) {
  switch (k) {
    case Kind::LineString:
    case Kind::MultiLineString:
      return 2;
    case Kind::Polygon:
    case Kind::MultiPolygon:
      return 4;
    default:
      return 0;
  }
}

bool IsAreal(Kind k) { return k == Kind::Polygon || k == Kind::MultiPolygon; }

}  // namespace

const char* KindName(Kind k) { return kKindNames[static_cast<int>(k)]; }

std::optional<Kind> KindOf(std::string_view name) {
  for (int i = 0; i < 7; ++i)
    if (name == kKindNames[i]) return static_cast<Kind>(i);
  return std::nullopt;
}

GeometryProjector::GeometryProjector(const albers::Definition& d, const GeometryJob& job)
    : projection_(d), definition_(d), job_(job) {}

namespace {

// The geodesic of the ellipsoid the forward projection is on.
Geodesic GeodesicOf(const albers::Definition& d) {
  const Axes ax = d.forward_axes;
  return Geodesic(ax.a, (ax.a - ax.b) / ax.a);
}

// A line with points along the geodesic of each edge, so that no two
// consecutive positions lie farther apart than `step` metres.
Line Densify(const Geodesic& g, const Line& line, double step) {
  Line out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0) {
      const Position& a = line[i - 1];
      const Position& b = line[i];
      const GeodesicLine gl = g.InverseLine(a.y, a.x, b.y, b.x,
                                            Geodesic::LATITUDE | Geodesic::LONGITUDE |
                                                Geodesic::DISTANCE_IN);
      const double s = gl.Distance();
      // The geodesic's longitudes run monotonically from a's to b's (taken
      // the short way); kept within them, a point on a meridian edge keeps
      // its longitude exactly, and so its side of the map's edge.
      const double db = b.x - a.x;
      const double lon_b = std::fabs(db) <= 180 ? b.x : a.x + std::remainder(db, 360.0);
      const double lon_lo = std::min(a.x, lon_b), lon_hi = std::max(a.x, lon_b);
      if (s > step) {
        const double pieces = std::ceil(s / step);
        const auto n = static_cast<std::size_t>(pieces);
        for (std::size_t k = 1; k < n; ++k) {
          const double f = static_cast<double>(k) / pieces;
          double lat = 0, lon = 0, unused = 0;
          gl.GenPosition(false, s * f, Geodesic::LATITUDE | Geodesic::LONGITUDE | Geodesic::LONG_UNROLL,
                         lat, lon, unused, unused, unused, unused, unused, unused);
          out.push_back(Between(a, b, std::clamp(lon, lon_lo, lon_hi), lat, f));
        }
      }
    }
    out.push_back(line[i]);
  }
  return out;
}

}  // namespace

// Checks positions and lines, and densifies forward.
std::string GeometryProjector::Prepare(Geometry& g, int depth) const {
  if (g.kind == Kind::GeometryCollection) {
    if (depth > kMaxCollectionDepth)
      return "geometry collections nest deeper than " + std::to_string(kMaxCollectionDepth);
    for (std::size_t i = 0; i < g.members.size(); ++i)
      if (std::string why = Prepare(g.members[i], depth + 1); !why.empty())
        return "geometries[" + std::to_string(i) + "]." + why;
    return "";
  }
  const std::size_t least = LeastPositions(g.kind);
  const bool closed = IsAreal(g.kind);
  const bool nested = g.kind == Kind::MultiPolygon;
  for (std::size_t p = 0; p < g.parts.size(); ++p) {
    for (std::size_t l = 0; l < g.parts[p].size(); ++l) {
      Line& line = g.parts[p][l];
      std::vector<std::size_t> at;
      if (nested) at.push_back(p);
      if (g.kind == Kind::MultiLineString || closed) at.push_back(l);
      if (line.size() < least)
        return Path(at) + ": " + (closed ? "a ring needs at least 4 positions" :
                                           "a line needs at least 2 positions");
      for (std::size_t i = 0; i < line.size(); ++i) {
        const Position& q = line[i];
        std::string why;
        if (!job_.inverse) {
          why = RangeError(q.y, Axis::Latitude);
          if (why.empty()) why = RangeError(q.x, Axis::Longitude);
        }
        if (!why.empty()) {
          if (g.kind != Kind::Point) at.push_back(i);
          return Path(at) + ": " + why;
        }
      }
      if (closed && (line.front().x != line.back().x || line.front().y != line.back().y))
        return Path(at) + ": the ring does not close (its last position is not its first)";
      if (job_.densify_m > 0 && !job_.inverse && least > 0)
        line = Densify(GeodesicOf(definition_), line, job_.densify_m);
    }
  }
  return "";
}

namespace {

// The area of a polygon's rings in the plane, in the plane's unit squared,
// holes subtracted; `bulges` (if given) what each ring's pole arcs add to
// its chords, in the same unit.
double PolygonArea(const std::vector<Line>& rings, const std::vector<double>* bulges) {
  double a = 0;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    double r = std::fabs(TwiceSignedArea(rings[k])) / 2;
    if (bulges) r += (*bulges)[k];
    a += k == 0 ? r : -r;
  }
  return a;
}

}  // namespace

// Projects (or unprojects) a prepared geometry and measures it.
std::string GeometryProjector::Finish(Geometry& g, double& area_m2, int depth) const {
  if (g.kind == Kind::GeometryCollection) {
    for (std::size_t i = 0; i < g.members.size(); ++i)
      if (std::string why = Finish(g.members[i], area_m2, depth + 1); !why.empty())
        return "geometries[" + std::to_string(i) + "]." + why;
    return "";
  }
  const double to_m2 = definition_.to_meter * definition_.to_meter;
  if (job_.inverse) {
    if (job_.area && IsAreal(g.kind))
      for (const auto& poly : g.parts) area_m2 += PolygonArea(poly, nullptr) * to_m2;
    for (std::size_t p = 0; p < g.parts.size(); ++p)
      for (std::size_t l = 0; l < g.parts[p].size(); ++l) {
        Line& line = g.parts[p][l];
        for (std::size_t i = 0; i < line.size(); ++i) {
          Position& q = line[i];
          const GeoPoint r = job_.exact ? projection_.inverse_exact(q.x, q.y)
                                        : projection_.inverse(q.x, q.y);
          if (!(std::isfinite(r.lat) && std::isfinite(r.lon))) {
            std::vector<std::size_t> at;
            if (g.kind == Kind::MultiPolygon) at.push_back(p);
            if (g.kind == Kind::MultiLineString || IsAreal(g.kind)) at.push_back(l);
            at.push_back(i);
            return Path(at) + ": the point lies outside the map's image";
          }
          q.x = r.lon;
          q.y = r.lat;
        }
        if (job_.densify_m > 0 && LeastPositions(g.kind) > 0)
          line = Densify(GeodesicOf(definition_), line, job_.densify_m);
      }
    return "";
  }

  const double lon0 = definition_.lon0;
  // A chart point on the map: near the cut, on its own side.
  const auto project = [&](const ChartPoint& c) {
    Position out = c.p;
    PlanePoint q = projection_.forward(c.p.y, c.p.x);
    if (std::fabs(c.u) >= 180 - kNearCut) {
      const double side = c.u > 0 ? 1.0 : -1.0;
      const double centre = projection_.forward(c.p.y, lon0).x;
      double lon = c.p.x;
      for (int i = 0; i < 8 && (q.x - centre) * side < 0; ++i) {
        lon = std::nextafter(lon, lon - side);
        q = projection_.forward(c.p.y, lon);
      }
    }
    out.x = q.x;
    out.y = q.y;
    return out;
  };
  const auto to_plane = [&](const ChartLine& line) {
    Line out;
    out.reserve(line.size());
    for (const ChartPoint& c : line) out.push_back(project(c));
    return out;
  };
  const Geodesic geodesic = GeodesicOf(definition_);
  const Cone cone = projection_.cone(Direction::Forward);
  const Chart chart(geodesic, lon0, cone.n);
  // The radius of a pole's arc, in plane units, and whether the map lies
  // inside its circle (the pole away from the apex: its chords cut the
  // region short) or outside (the pole at the apex side).
  const auto bulge = [&](const ChartRing& r) {
    double b = 0;
    for (const double lat : {90.0, -90.0}) {
      const double sum = lat > 0 ? r.north : r.south;
      if (sum == 0) continue;
      const PlanePoint pole = projection_.forward(lat, lon0);
      const PlanePoint other = projection_.forward(-lat, lon0);
      const PlanePoint origin = projection_.forward(definition_.lat0, lon0);
      const double rho = std::fabs(cone.rho0 / definition_.to_meter - (pole.y - origin.y));
      const double rho_other = std::fabs(cone.rho0 / definition_.to_meter - (other.y - origin.y));
      b += (rho > rho_other ? 1 : -1) * rho * rho / 2 * sum;
    }
    return b;
  };
  std::vector<std::vector<Line>> parts;
  switch (g.kind) {
    case Kind::Point:
    case Kind::MultiPoint:
      for (Position& q : g.parts[0][0]) q = project({ChartLongitude(q.x, lon0), q});
      return "";
    case Kind::LineString:
    case Kind::MultiLineString: {
      std::vector<Line> lines;
      for (const Line& l : g.parts[0])
        for (const ChartLine& piece : chart.CutLine(chart.FromLine(l, false)))
          lines.push_back(to_plane(piece));
      if (lines.size() > g.parts[0].size()) g.kind = Kind::MultiLineString;
      g.parts = {std::move(lines)};
      return "";
    }
    case Kind::Polygon:
    case Kind::MultiPolygon: {
      for (const auto& poly : g.parts) {
        std::vector<ChartLine> rings;
        for (const Line& r : poly) rings.push_back(chart.FromLine(r, true));
        for (const auto& cut : chart.CutPolygon(std::move(rings))) {
          std::vector<Line> plane;
          std::vector<double> bulges;
          for (const ChartRing& r : cut) {
            plane.push_back(to_plane(r.line));
            bulges.push_back(bulge(r));
          }
          if (job_.area) area_m2 += PolygonArea(plane, &bulges) * to_m2;
          parts.push_back(std::move(plane));
        }
      }
      if (parts.size() > g.parts.size()) g.kind = Kind::MultiPolygon;
      g.parts = std::move(parts);
      return "";
    }
    case Kind::GeometryCollection:
      break;
  }
  return "";
}

std::string GeometryProjector::Apply(Geometry& g, double& area_m2) const {
  area_m2 = 0;
  if (std::string why = Prepare(g, 1); !why.empty()) return why;
  return Finish(g, area_m2, 1);
}

void CollectPositions(const Geometry& g, std::vector<Position>& out) {
  for (const Geometry& m : g.members) CollectPositions(m, out);
  for (const auto& part : g.parts)
    for (const Line& l : part) out.insert(out.end(), l.begin(), l.end());
}

}  // namespace albers::cli
