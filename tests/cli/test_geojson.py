"""End-to-end tests of `albers geojson` and of maps of the user's data.

Expected values come from independent tools: coordinates from GDAL's
ogr2ogr (gdal-bin) and PROJ through pyproj, areas from GeographicLib's
Planimeter (geographiclib-tools), extents from shapely.  The real outlines
are fixtures/us_outlines.geojson, a few states and counties of the npm
package us-atlas (fixtures/make_us_outlines.sh made it).

Environment: ALBERS_CLI, the tool."""
import json
import math
import os
import re
import select
import subprocess
import tempfile
import xml.etree.ElementTree as ET

import pytest
import pyproj
import shapely.geometry as shapely_geometry
from geographiclib.geodesic import Geodesic

CLI = os.environ["ALBERS_CLI"]
HERE = os.path.dirname(os.path.abspath(__file__))
OUTLINES = os.path.join(HERE, "fixtures", "us_outlines.geojson")
RS = "\x1e"

# EPSG:5070 (CONUS Albers, NAD83), and the same cone turned half round so
# that its edge, the meridian 96 W, runs through Texas, Iowa and Nebraska.
CONUS = "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 +units=m"
CUT_96W = "+proj=aea +lat_0=23 +lon_0=84 +lat_1=29.5 +lat_2=45.5 +ellps=GRS80 +units=m"
# EPSG:3338 (Alaska Albers), and a southern cone in US feet with a false origin.
ALASKA = "+proj=aea +lat_0=50 +lon_0=-154 +lat_1=55 +lat_2=65 +x_0=0 +y_0=0 +ellps=GRS80 +units=m"
SOUTH_FEET = ("+proj=aea +lat_0=-32 +lon_0=-100 +lat_1=-20 +lat_2=-44 +x_0=500000 "
              "+y_0=10000000 +ellps=clrk66 +units=us-ft")
GRS80 = ("6378137", "1/298.257222101")


def run(args, stdin=None):
    p = subprocess.run([CLI, "geojson", *args], input=stdin, capture_output=True, text=True,
                       timeout=300)
    return p.returncode, p.stdout, p.stderr


def project(args, doc):
    status, out, err = run(args, json.dumps(doc))
    assert (status, err) == (0, ""), err
    return json.loads(out)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def positions(coords):
    if isinstance(coords[0], (int, float)):
        yield coords
        return
    for c in coords:
        yield from positions(c)


def polygons(geometry):
    return geometry["coordinates"] if geometry["type"] == "MultiPolygon" else [
        geometry["coordinates"]]


def planimeter(rings, a, f):
    """Each ring's signed geodesic area (counterclockwise positive), m^2."""
    text = "".join("".join(f"{lat!r} {lon!r}\n" for lon, lat, *_ in r[:-1]) + "\n"
                   for r in rings)
    out = subprocess.run(["Planimeter", "-e", a, f, "-p", "9"], input=text,
                         capture_output=True, text=True, check=True, timeout=120).stdout
    return [float(line.split()[2]) for line in out.splitlines() if line.strip()]


def geodesic_area(geometry, ellipsoid=GRS80):
    """The area of a (multi)polygon on the ellipsoid, holes subtracted."""
    total = 0.0
    for poly in polygons(geometry):
        areas = planimeter(poly, *ellipsoid)
        total += abs(areas[0]) - sum(abs(a) for a in areas[1:])
    return total


def ogr2ogr(srs_args, path):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "out.geojson")
        subprocess.run(["ogr2ogr", "-f", "GeoJSON", *srs_args, "-lco",
                        "COORDINATE_PRECISION=15", out, path],
                       check=True, capture_output=True, timeout=300)
        return load(out)


def uncut_features():
    """The fixture's features that no system below cuts (all but Alaska's
    islands, which straddle 180 and so the edge of a cone centred on 0)."""
    return [f for f in load(OUTLINES)["features"] if not f["id"].startswith("02")]


class TestCoordinates:
    @pytest.mark.parametrize("definition", [CONUS, ALASKA, SOUTH_FEET])
    def test_forward_within_a_millimetre_of_ogr2ogr(self, definition):
        mine = project(["--proj", definition], load(OUTLINES))["features"]
        ref = ogr2ogr(["-s_srs", "+proj=longlat +ellps=GRS80" if "GRS80" in definition
                       else "+proj=longlat +ellps=clrk66", "-t_srs", definition],
                      OUTLINES)["features"]
        metres = 0.3048 / 0.3048 * 1200 / 3937 if "us-ft" in definition else 1.0
        worst = 0.0
        assert len(mine) == len(ref)
        for a, b in zip(mine, ref):
            pa, pb = list(positions(a["geometry"]["coordinates"])), list(
                positions(b["geometry"]["coordinates"]))
            assert len(pa) == len(pb), a["properties"]
            worst = max(worst, max(max(abs(p[0] - q[0]), abs(p[1] - q[1])) for p, q in zip(pa, pb)))
        assert worst * metres < 1e-3

    def test_inverse_back_to_ogr2ogr_longitudes_and_latitudes(self):
        doc = {"type": "FeatureCollection", "features": uncut_features()}
        plane = project(["--proj", CONUS], doc)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "plane.geojson")
            with open(path, "w") as f:
                json.dump(plane, f)
            ref = ogr2ogr(["-s_srs", CONUS, "-t_srs", "+proj=longlat +ellps=GRS80"], path)
        back = project(["--proj", CONUS, "-I", "--exact"], plane)
        worst = 0.0
        for a, b in zip(back["features"], ref["features"]):
            for p, q in zip(positions(a["geometry"]["coordinates"]),
                            positions(b["geometry"]["coordinates"])):
                worst = max(worst, abs(p[0] - q[0]), abs(p[1] - q[1]))
        assert worst < 1e-9

    def test_shortest_numbers_and_precision(self):
        out = run(["--proj", CONUS], read(OUTLINES))[1]
        numbers = re.findall(r"-?\d+\.\d+(?:e-?\d+)?", out)
        assert numbers and all(repr(float(n)) == n for n in numbers[:5000])
        out3 = run(["--proj", CONUS, "--precision", "3"], read(OUTLINES))[1]
        coords = json.loads(out3)["features"][0]["geometry"]["coordinates"][0]
        text = json.dumps(coords)
        assert re.search(r"\.\d{4}", text) is None and re.search(r"\.\d{3}", text)


class TestMembers:
    DOC = {
        "type": "FeatureCollection", "name": "layer", "crs_note": {"kept": [1, 2.5, None]},
        "bbox": [0, 0, 0, 0],
        "features": [
            {"type": "Feature", "id": "a-1", "bbox": [9, 9, 9, 9], "extra": "yes",
             "properties": {"name": "São Paulo \"quoted\"", "n": 7, "list": [True, False]},
             "geometry": {"type": "LineString", "coordinates": [[-100, 40, 1500.5], [-99, 41, -3]],
                          "bbox": [1, 1, 1, 1, 1, 1], "note": "geometry member"}},
            {"type": "Feature", "id": 2, "properties": None,
             "geometry": {"type": "GeometryCollection", "geometries": [
                 {"type": "Point", "coordinates": [-96, 23]},
                 {"type": "MultiPoint", "coordinates": [[-90, 30], [-80, 35]]}]}},
            {"type": "Feature", "properties": {}, "geometry": None},
        ]}

    def test_ids_properties_foreign_members_and_heights_kept(self):
        out = project(["--proj", CONUS], self.DOC)
        assert out["name"] == "layer" and out["crs_note"] == {"kept": [1, 2.5, None]}
        a, b, c = out["features"]
        assert (a["id"], a["extra"], a["properties"]) == ("a-1", "yes", self.DOC["features"][0]["properties"])
        assert a["geometry"]["note"] == "geometry member"
        assert [p[2] for p in a["geometry"]["coordinates"]] == [1500.5, -3]
        assert (b["id"], b["properties"]) == (2, None)
        assert c["geometry"] is None
        proj = pyproj.Transformer.from_crs("+proj=longlat +ellps=GRS80", CONUS, always_xy=True)
        x, y = proj.transform(-90, 30)
        got = b["geometry"]["geometries"][1]["coordinates"][0]
        assert math.hypot(got[0] - x, got[1] - y) < 1e-3

    def test_bbox_recomputed_where_there_was_one(self):
        out = project(["--proj", CONUS], self.DOC)
        line = out["features"][0]["geometry"]["coordinates"]
        xs, ys, zs = zip(*line)
        box = [min(xs), min(ys), min(zs), max(xs), max(ys), max(zs)]
        assert out["features"][0]["geometry"]["bbox"] == box
        assert out["features"][0]["bbox"] == box
        every = [p for f in out["features"] if f["geometry"]
                 for p in positions(f["geometry"].get("coordinates") or
                                    [g["coordinates"] for g in f["geometry"]["geometries"]
                                     if g["type"] == "MultiPoint"] +
                                    [[g["coordinates"]] for g in f["geometry"]["geometries"]
                                     if g["type"] == "Point"])]
        assert out["bbox"] == [min(p[0] for p in every), min(p[1] for p in every),
                               max(p[0] for p in every), max(p[1] for p in every)]
        assert "bbox" not in out["features"][1]

    def test_bare_geometry_and_single_feature(self):
        point = project(["--proj", CONUS], {"type": "Point", "coordinates": [-96, 23]})
        assert point == {"type": "Point", "coordinates": [0, 0]}
        feature = project(["--proj", CONUS, "--area"], {
            "type": "Feature", "properties": {"k": 1},
            "geometry": {"type": "Polygon", "coordinates": [[[-100, 40], [-99, 40], [-99, 41], [-100, 40]]]}})
        assert feature["properties"]["k"] == 1 and feature["properties"]["area_m2"] > 0


class TestAreas:
    def test_densified_areas_within_1e6_of_planimeter(self):
        # Measured: 3.7e-7 at most (American Samoa was 1.8e-7 in the
        # whole layer); CUT_96W splits Texas, Iowa and Nebraska.
        src = load(OUTLINES)["features"]
        for definition in (CONUS, CUT_96W, ALASKA):
            out = project(["--proj", definition, "--area", "--densify", "1"], load(OUTLINES))
            for s, r in zip(src, out["features"]):
                ref = geodesic_area(s["geometry"])
                assert abs(r["properties"]["area_m2"] - ref) < 1e-6 * ref, (definition, s["id"])

    def test_holes_subtract_and_orientation_does_not_count(self):
        doc = {"type": "FeatureCollection", "features": uncut_features()}
        albemarle = next(f for f in doc["features"] if f["id"] == "51003")
        assert len(albemarle["geometry"]["coordinates"]) == 2  # Charlottesville is a hole
        reversed_doc = json.loads(json.dumps(doc))
        for f in reversed_doc["features"]:
            for poly in polygons(f["geometry"]):
                for ring in poly:
                    ring.reverse()
        a = project(["--proj", CONUS, "--area"], doc)["features"]
        b = project(["--proj", CONUS, "--area"], reversed_doc)["features"]
        for fa, fb, src in zip(a, b, doc["features"]):
            a_ab = fa["properties"]["area_m2"], fb["properties"]["area_m2"]
            assert min(a_ab) > 0 and abs(a_ab[0] - a_ab[1]) < 1e-12 * a_ab[0]
        hole_free = json.loads(json.dumps(albemarle))
        hole_free["geometry"]["coordinates"] = hole_free["geometry"]["coordinates"][:1]
        whole = project(["--proj", CONUS, "--area", "--densify", "1"], hole_free)["properties"]["area_m2"]
        holed = project(["--proj", CONUS, "--area", "--densify", "1"], albemarle)["properties"]["area_m2"]
        hole = abs(planimeter(albemarle["geometry"]["coordinates"][1:], *GRS80)[0])
        assert abs((whole - holed) - hole) < 1e-5 * hole

    def test_densify_converges_to_the_geodesic_area(self):
        texas = next(f for f in load(OUTLINES)["features"] if f["id"] == "48")
        ref = geodesic_area(texas["geometry"])
        errors = [abs(project(["--proj", CONUS, "--area"] + (["--densify", d] if d else []),
                              texas)["properties"]["area_m2"] - ref) / ref
                  for d in (None, "20", "1", "0.2")]
        assert errors[0] > errors[1] > errors[2] > errors[3]
        assert errors[3] < 1e-8

    def test_area_name_and_null_for_bad_geometry(self):
        doc = {"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"area_m2": "old"},
             "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 0]]]}},
            {"type": "Feature", "properties": {},
             "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 91], [0, 0]]]}}]}
        status, out, err = run(["--proj", CONUS, "--area", "--area-name", "A"], json.dumps(doc))
        got = json.loads(out)["features"]
        assert status == 1 and got[0]["properties"]["area_m2"] == "old" and got[0]["properties"]["A"] > 0
        assert got[1]["properties"]["A"] is None and got[1]["geometry"] is None


class TestMapEdge:
    def parts_on_one_side(self, geometry, centre_x=0.0):
        for poly in polygons(geometry):
            xs = [p[0] - centre_x for p in poly[0]]
            assert min(xs) >= 0 or max(xs) <= 0, "a part torn across the map"

    def test_cut_rings_lie_on_their_own_sides(self):
        out = project(["--proj", CUT_96W], load(OUTLINES))["features"]
        by_id = {f["id"]: f for f in out}
        for fid in ("48", "19", "31"):
            g = by_id[fid]["geometry"]
            assert g["type"] == "MultiPolygon" and len(g["coordinates"]) >= 2
            self.parts_on_one_side(g)
        # The cut adds points on the outline's geodesics only: densified, the
        # areas are those of the uncut map (regression: the crossing was
        # placed at an end of its edge, 2e-7 off on these states).
        cut = project(["--proj", CUT_96W, "--area", "--densify", "1"], load(OUTLINES))["features"]
        whole = project(["--proj", CONUS, "--area", "--densify", "1"], load(OUTLINES))["features"]
        for a, b in zip(cut, whole):
            assert abs(a["properties"]["area_m2"] - b["properties"]["area_m2"]) < (
                1e-10 * b["properties"]["area_m2"]), a["id"]
        # ogr2ogr leaves Texas torn across the map: its planar area is far off.
        ref = ogr2ogr(["-s_srs", "+proj=longlat +ellps=GRS80", "-t_srs", CUT_96W], OUTLINES)
        texas = next(f for f in ref["features"] if f["properties"]["name"] == "Texas")
        xs = [p[0] for p in positions(texas["geometry"]["coordinates"])]
        assert min(xs) < -1e6 and max(xs) > 1e6

    def test_a_line_across_the_edge_becomes_two(self):
        line = {"type": "LineString", "coordinates": [[-100, 40], [-90, 41]]}
        out = project(["--proj", CUT_96W], line)
        assert out["type"] == "MultiLineString" and len(out["coordinates"]) == 2
        (a, b), (c, d) = out["coordinates"][0][-1], out["coordinates"][1][0]
        assert a > 0 > c and abs(b - d) < 1e-6  # the same latitude on both edges
        # Where the geodesic meets 96 W, by GeographicLib's Python port.
        edge = Geodesic(6378137, 1 / 298.257222101).InverseLine(40, -100, 41, -90)
        lo, hi = 0.0, edge.s13
        for _ in range(80):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if edge.Position(mid)["lon2"] < -96 else (lo, mid)
        crossing = edge.Position(lo)["lat2"]
        back = project(["--proj", CUT_96W, "-I", "--exact"], out)["coordinates"]
        assert abs(back[0][-1][1] - crossing) < 1e-9 and abs(back[1][0][1] - crossing) < 1e-9
        proj = pyproj.Transformer.from_crs("+proj=longlat +ellps=GRS80", CUT_96W, always_xy=True)
        for p, q in ((out["coordinates"][0][0], (-100, 40)), (out["coordinates"][1][-1], (-90, 41))):
            x, y = proj.transform(*q)
            assert math.hypot(p[0] - x, p[1] - y) < 1e-3

    @pytest.mark.parametrize("lon0,cut", [(0, 180), (-96, 84)])
    def test_polygons_touching_the_edge_keep_their_side(self, lon0, cut):
        # Data split at the map's edge: a polygon ending at it from the east
        # side of the map (longitudes below the cut) and its mirror beyond.
        lat = -17 if lon0 == 0 else 40
        east = [[cut - 3, lat], [cut, lat], [cut, lat + 1], [cut - 3, lat + 1], [cut - 3, lat]]
        west = [[cut - 360 * (cut == 180), lat], [cut + 3 - 360 * (cut == 180), lat],
                [cut + 3 - 360 * (cut == 180), lat + 1], [cut - 360 * (cut == 180), lat + 1],
                [cut - 360 * (cut == 180), lat]]
        doc = {"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"side": s},
             "geometry": {"type": "Polygon", "coordinates": [r]}} for s, r in (("east", east), ("west", west))]}
        definition = (f"+proj=aea +lat_0={lat} +lon_0={lon0} +lat_1={lat + 5} +lat_2={lat - 5} "
                      "+ellps=GRS80")
        out = project(["--proj", definition, "--area", "--densify", "1"], doc)["features"]
        proj = pyproj.Transformer.from_crs("+proj=longlat +ellps=GRS80", definition, always_xy=True)
        for f, src in zip(out, (east, west)):
            g = f["geometry"]
            assert g["type"] == "Polygon"
            xs = [p[0] for p in g["coordinates"][0]]
            assert (min(xs) > 0) if f["properties"]["side"] == "east" else (max(xs) < 0)
            ref = geodesic_area({"type": "Polygon", "coordinates": [src]})
            assert abs(f["properties"]["area_m2"] - ref) < 1e-6 * ref
        plain = project(["--proj", definition], doc)["features"]
        # PROJ keeps a longitude exactly 180 degrees from the central
        # meridian on the side of its own longitude, as the command does;
        # the mirror of 84 E beyond the cut is 84 E itself, which the
        # command takes to the side of its ring.
        for f, src in zip(plain, (east, west) if cut == 180 else (east,)):
            for p, q in zip(f["geometry"]["coordinates"][0], src):
                x, y = proj.transform(*q)
                assert math.hypot(p[0] - x, p[1] - y) < 1e-3
        back = project(["--proj", definition, "-I", "--exact"],
                       {"type": "FeatureCollection", "features": plain})["features"]
        for f, src in zip(back, (east, west)):
            for p, q in zip(f["geometry"]["coordinates"][0], src):
                lon = p[0] if cut == 180 or f["properties"]["side"] == "east" or p[0] < 0 else p[0]
                assert abs(math.remainder(lon - q[0], 360)) < 1e-8 and abs(p[1] - q[1]) < 1e-8
            if cut == 180:
                assert all(math.copysign(1, p[0]) == math.copysign(1, q[0])
                           for p, q in zip(f["geometry"]["coordinates"][0], src))

    @pytest.mark.parametrize("ring_lat,cone", [(70, "+lat_1=60 +lat_2=80"), (-75, "+lat_1=-65 +lat_2=-85")])
    def test_a_ring_round_a_pole_encloses_the_nearer_pole(self, ring_lat, cone):
        ring = [[float(lon), float(ring_lat)] for lon in range(-180, 180, 10)]
        ring.append(ring[0])
        # Planimeter's area of the cap: the ring traversed with the pole on its left.
        ccw = ring if ring_lat > 0 else ring[::-1]
        ref = planimeter([ccw], "6378137", "1/298.257223563")[0]
        for lon0 in ("0", "33.3"):
            definition = f"+proj=aea +lat_0={ring_lat} +lon_0={lon0} {cone} +ellps=WGS84"
            for r in (ring, ring[::-1]):
                out = project(["--proj", definition, "--area", "--densify", "1"], {
                    "type": "Feature", "properties": {},
                    "geometry": {"type": "Polygon", "coordinates": [r]}})
                # Measured: within 7e-9.
                assert abs(out["properties"]["area_m2"] - ref) < 1e-7 * ref
                ring_out = out["geometry"]["coordinates"][0]
                assert ring_out[0] == ring_out[-1]


    @pytest.mark.parametrize("lon0", ["0", "30"])
    def test_a_ring_closed_along_the_pole_as_natural_earth_draws_antarctica(self, lon0):
        # The coast from -180 to 180, then along the pole back: on the map
        # centred on 0 the pole edge lies on the map's edge, on 30 the coast
        # crosses it at 150 W.
        ring = [[-180, -75], [-90, -75], [0, -75], [90, -75], [180, -75], [180, -90],
                [-180, -90], [-180, -75]]
        ref = abs(planimeter([ring[:5] + [ring[0]]], "6378137", "1/298.257223563")[0])
        definition = f"+proj=aea +lat_0=-75 +lon_0={lon0} +lat_1=-65 +lat_2=-85 +ellps=WGS84"
        out = project(["--proj", definition, "--area", "--densify", "1"], {
            "type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": [ring]}})
        assert abs(out["properties"]["area_m2"] - ref) < 1e-7 * ref  # measured: 4e-9


class TestTextSequences:
    def feature(self, lat):
        return {"type": "Feature", "properties": {"lat": lat},
                "geometry": {"type": "Point", "coordinates": [-96, lat]}}

    def test_record_by_record_with_a_bad_one_in_the_middle(self):
        text = (RS + json.dumps(self.feature(30)) + "\n" + RS + "{not json\n" + RS +
                json.dumps(self.feature(95)) + "\n" + RS + json.dumps(self.feature(40)) + "\n")
        status, out, err = run(["--proj", CONUS], text)
        assert status == 1
        records = out.split(RS)
        assert records[0] == "" and all(r.endswith("\n") for r in records[1:])
        got = [json.loads(r) for r in records[1:]]
        assert [g["properties"]["lat"] for g in got] == [30, 95, 40]
        assert got[1]["geometry"] is None
        assert "record 2: not JSON" in err and "record 3: feature: geometry: coordinates:" in err

    def test_a_slow_stream_is_answered_record_by_record(self):
        # The first record's answer comes before the second record is sent.
        p = subprocess.Popen([CLI, "geojson", "--proj", CONUS], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            p.stdin.write((RS + json.dumps(self.feature(30)) + "\n").encode())
            p.stdin.flush()
            # Waiting for the answer while the input stays open.
            ready, _, _ = select.select([p.stdout], [], [], 60)
            assert ready, "no answer while the stream waits"
            first = p.stdout.readline()
            assert json.loads(first[1:])["properties"]["lat"] == 30
            p.stdin.write((RS + json.dumps(self.feature(40)) + "\n").encode())
            p.stdin.close()
            second = p.stdout.readline()
            assert json.loads(second[1:])["properties"]["lat"] == 40
            assert p.wait(timeout=60) == 0
        finally:
            p.kill()
            p.stdout.close()
            p.stderr.close()

    @pytest.mark.skipif(bool(os.environ.get("ALBERS_SANITIZER")),
                        reason="under a sanitizer the peak is its shadow memory's, not the command's")
    def test_a_long_stream_runs_in_bounded_memory(self):
        one = RS + json.dumps({"type": "Feature", "properties": {"pad": "x" * 200},
                               "geometry": {"type": "LineString",
                                            "coordinates": [[-96 + i / 1000, 40] for i in range(200)]}}) + "\n"
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "seq")
            with open(path, "w") as f:
                for _ in range(12000):  # about 70 MB
                    f.write(one)
            peak = os.path.join(d, "peak")
            with open(path, "rb") as f:
                p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, "-q", CLI, "geojson",
                                    "--proj", CONUS], stdin=f, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=300)
            assert p.returncode == 0 and p.stdout.count(RS.encode()) == 12000
            with open(peak) as g:
                assert int(g.read().split()[-1]) < 40 * 1024  # KiB; the input is 70 MB


class TestBadInput:
    @pytest.mark.parametrize("text,why", [
        ("not json at all", "not JSON"),
        ('{"type": "Topology"}', "not GeoJSON: unknown type"),
        ('[1, 2]', "not GeoJSON"),
        ("[" * 1100 + "]" * 1100, "nests deeper than 1024"),
    ])
    def test_a_document_that_is_not_geojson(self, text, why):
        status, out, err = run(["--proj", CONUS], text)
        assert (status, out) == (1, "") and why in err

    @pytest.mark.parametrize("geometry,why", [
        ({"type": "Point", "coordinates": [5]}, "coordinates: a position needs two numbers"),
        ({"type": "LineString", "coordinates": [[0, 0], [0, 91]]}, "coordinates[1]: latitude 91"),
        ({"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1], [0, 1]]]},
         "coordinates[0]: the ring does not close"),
        ({"type": "MultiPolygon", "coordinates": [[[[0, 0], [1, 0], [0, 0]]]]},
         "coordinates[0][0]: a ring needs at least 4 positions"),
        ({"type": "Polygon", "coordinates": [[[0, 0], [1, "x"], [1, 1], [0, 0]]]},
         "coordinates[0][1]: a position holds something other than a number"),
        ({"type": "Circle", "coordinates": [0, 0]}, 'unknown geometry type "Circle"'),
    ])
    def test_a_bad_feature_is_written_with_null_geometry(self, geometry, why):
        good = {"type": "Feature", "properties": {"i": 0},
                "geometry": {"type": "Point", "coordinates": [-96, 23]}}
        bad = {"type": "Feature", "properties": {"i": 1}, "geometry": geometry}
        doc = {"type": "FeatureCollection", "features": [good, bad, good]}
        status, out, err = run(["--proj", CONUS], json.dumps(doc))
        assert status == 1
        got = json.loads(out)["features"]
        assert [f["properties"]["i"] for f in got] == [0, 1, 0]
        assert got[1]["geometry"] is None and got[0]["geometry"]["coordinates"] == [0, 0]
        assert f"features[1]: geometry: {why}" in err

    def test_collections_nested_too_deep(self):
        g = {"type": "Point", "coordinates": [0, 0]}
        for _ in range(16):
            g = {"type": "GeometryCollection", "geometries": [g]}
        status, out, err = run(["--proj", CONUS], json.dumps({"type": "Feature", "properties": {}, "geometry": g}))
        assert status == 0, err
        g = {"type": "GeometryCollection", "geometries": [g]}
        status, out, err = run(["--proj", CONUS], json.dumps({"type": "Feature", "properties": {}, "geometry": g}))
        assert status == 1 and "nest deeper than 16" in err and json.loads(out)["geometry"] is None

    def test_usage_errors_write_nothing(self):
        assert run(["--proj", CONUS, "--area-name", "a"], "{}")[0:2] == (2, "")
        assert run(["--proj", CONUS, "--densify", "0"], "{}")[0:2] == (2, "")
        assert run(["--proj", CONUS, "/no/such/file"])[0:2] == (1, "")


def render(svg, png):
    subprocess.run(["rsvg-convert", "-o", png, svg], check=True, timeout=120)
    with open(png, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"


class TestMaps:
    def test_geojson_svg_draws_the_outlines(self):
        with tempfile.TemporaryDirectory() as d:
            svg = os.path.join(d, "map.svg")
            status, out, err = run(["--proj", CUT_96W, "--svg", svg, OUTLINES])
            assert status == 0, err
            text = read(svg)
            # Eleven features: polygons drawn in the data layer.
            layer = text.split('fill-rule="evenodd"')[1].split("</g>")[0]
            assert layer.count("<path") == 11
            # The map's edge runs through the data's extent: the frame is
            # drawn in two parts, one on each side, as the data is.
            outline = re.search(r'<path d="([^"]*)" fill="none" stroke="#000" stroke-width="1.6"', text)
            assert outline.group(1).count("M") == 2
            xs = [float(x) for x in re.findall(r"[ML](-?[\d.]+),", outline.group(1))]
            assert max(xs) - min(xs) > 500  # the two parts stand apart on the page
            render(svg, os.path.join(d, "map.png"))

    def test_suggest_from_a_geojson_file_takes_its_extent(self):
        doc = {"type": "FeatureCollection", "features": uncut_features()}
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "data.geojson")
            with open(path, "w") as f:
                json.dump(doc, f)
            bounds = [shapely_geometry.shape(f["geometry"]).bounds for f in doc["features"]]
            south, north = min(b[1] for b in bounds), max(b[3] for b in bounds)
            west, east = min(b[0] for b in bounds), max(b[2] for b in bounds)
            got = subprocess.run([CLI, "suggest", "--from", path, "--ellipsoid", "GRS80"],
                                 capture_output=True, text=True, check=True, timeout=120).stdout
            ref = subprocess.run([CLI, "suggest", "--south", repr(south), "--north", repr(north),
                                  "--west", repr(west), "--east", repr(east), "--ellipsoid", "GRS80"],
                                 capture_output=True, text=True, check=True, timeout=120).stdout
            assert got == ref
            svg = os.path.join(d, "map.svg")
            subprocess.run([CLI, "suggest", "--from", path, "--ellipsoid", "GRS80", "--svg", svg],
                           check=True, capture_output=True, timeout=120)
            assert 'fill-rule="evenodd"' in read(svg)
            render(svg, os.path.join(d, "map.png"))

    def test_a_map_of_data_round_a_pole_on_a_cone_without_it(self):
        # The error is unbounded on the pole (k is infinite there): the map
        # is still drawn (it crashed), over every longitude, as the ring
        # round the pole goes.
        ring = [[float(lon), -70.0] for lon in range(-180, 180, 10)]
        ring.append(ring[0])
        doc = {"type": "Feature", "properties": {},
               "geometry": {"type": "Polygon", "coordinates": [ring]}}
        with tempfile.TemporaryDirectory() as d:
            svg = os.path.join(d, "map.svg")
            status, out, err = run(["--proj", "+proj=aea +lat_0=-75 +lon_0=30 +lat_1=-65 "
                                    "+lat_2=-85 +ellps=WGS84", "--svg", svg], json.dumps(doc))
            assert status == 0, err
            text = read(svg)
            assert "all longitudes" in text and "largest scale error unbounded" in text
            render(svg, os.path.join(d, "map.png"))

    def test_suggest_from_a_coordinate_file(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "points.txt")
            with open(path, "w") as f:
                f.write("# lat lon\n55.75 37.62\n43.12 131.89\n64.5 40.5\n")
            got = subprocess.run([CLI, "suggest", "--from", path, "--ellipsoid", "krassovsky"],
                                 capture_output=True, text=True, check=True, timeout=120).stdout
            ref = subprocess.run([CLI, "suggest", "--south", "43.12", "--north", "64.5", "--west",
                                  "37.62", "--east", "131.89", "--ellipsoid", "krassovsky"],
                                 capture_output=True, text=True, check=True, timeout=120).stdout
            assert got == ref


SVG = "{http://www.w3.org/2000/svg}"


def labels(svg):
    """The map's labels: (text, x, y, anchor, font size, bold)."""
    root = ET.parse(svg).getroot()
    out = []
    for t in root.iter(SVG + "text"):
        out.append(("".join(t.itertext()), float(t.get("x")), float(t.get("y")),
                    t.get("text-anchor", "start"), float(t.get("font-size", "11")),
                    t.get("font-weight") == "bold"))
    return out


def box(label):
    """A generous box round a label: DejaVu Sans is within 0.62 em a
    character for these texts (0.68 bold)."""
    text, x, y, anchor, size, bold = label
    w = len(text) * size * (0.68 if bold else 0.62)
    left = {"start": x, "middle": x - w / 2, "end": x - w}[anchor]
    return left, y - 0.8 * size, left + w, y + 0.2 * size


def dashed_points(svg):
    root = ET.parse(svg).getroot()
    for g in root.iter(SVG + "g"):
        if g.get("stroke-dasharray"):
            for path in g.iter(SVG + "path"):
                yield [tuple(map(float, p.split(","))) for p in
                       re.findall(r"-?\d+\.?\d*,-?\d+\.?\d*", path.get("d"))]


class TestMapLabels:
    REGIONS = {
        "antarctic": ["--south", "-90", "--north", "-60", "--west", "-180", "--east", "180"],
        "arctic": ["--south", "60", "--north", "90", "--west", "-180", "--east", "180"],
        "world": ["--south", "15", "--north", "75", "--west", "-180", "--east", "180"],
        "conus": ["--south", "24.5", "--north", "49.4", "--west", "-124.8", "--east", "-66.9"],
    }

    @pytest.mark.parametrize("region", sorted(REGIONS))
    def test_labels_apart_and_clear_of_their_lines(self, region):
        with tempfile.TemporaryDirectory() as d:
            svg = os.path.join(d, "map.svg")
            subprocess.run([CLI, "suggest", *self.REGIONS[region], "--ellipsoid", "wgs84",
                            "--svg", svg], check=True, capture_output=True, timeout=120)
            render(svg, os.path.join(d, "map.png"))
            found = labels(svg)
            title_bottom = max(y for t, x, y, *_ in found[:3])
            on_map = [l for l in found if l[2] > title_bottom + 1 and "%" not in l[0]
                      and "km" not in l[0] and not l[0].startswith(("k ", "Scale", "true", "0"))]
            meridians = [l for l in on_map if re.fullmatch(r"\d+°[EW]?", l[0])]
            assert len(meridians) >= 4
            # No two labels overlap (the legend and scale bar aside).
            boxes = [box(l) for l in on_map]
            for i in range(len(boxes)):
                for j in range(i):
                    a, b = boxes[i], boxes[j]
                    assert not (a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]), (
                        on_map[i][0], on_map[j][0])
            # A standard parallel's label is not struck through by its own line.
            for label in (l for l in on_map if "(k = 1)" in l[0]):
                x0, y0, x1, y1 = box(label)
                for line in dashed_points(svg):
                    for i in range(len(line) - 1):
                        for k in range(11):
                            px = line[i][0] + (line[i + 1][0] - line[i][0]) * k / 10
                            py = line[i][1] + (line[i + 1][1] - line[i][1]) * k / 10
                            assert not (x0 < px < x1 and y0 < py < y1), label[0]
