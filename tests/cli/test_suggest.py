"""End-to-end tests of the albers command's scale factors (--factors) and
of `albers suggest`, its map included.  Expected values come from PROJ
through pyproj (its numerical factors, good to about 1e-8) and from a dense
sampling of PROJ's scale over the region's band; the map is checked as XML
and by rendering it with rsvg-convert (librsvg).

Environment: ALBERS_CLI, the tool."""
import math
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

import pyproj

CLI = os.environ["ALBERS_CLI"]
RUSSIA = ["--lat0", "0", "--lon0", "100", "--lat1", "52", "--lat2", "64", "--ellipsoid", "krassovsky"]
KRASSOVSKY = "+a=6378245 +b=6356863.0188"
WGS84_FORWARD = "+a=6378137 +b=6356752.3142"
# PROJ differentiates numerically: its factors are good to about 1e-8.
FACTOR_TOLERANCE = 1e-7
CONUS = ["--south", "24.5", "--north", "49.4", "--west", "-124.8", "--east", "-66.9"]


def run(args, stdin=""):
    p = subprocess.run([CLI, *args], input=stdin, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def proj_factors(definition, lat, lon):
    """h, k and gamma from PROJ for a definition given as albers options."""
    o = dict(zip(definition[::2], definition[1::2]))
    if "--a" in o:
        axes = f"+a={o['--a']} +rf={o['--rf']}" if "--rf" in o else f"+R={o['--a']}"
    else:
        name = o.get("--ellipsoid", "krassovsky")
        axes = {"krassovsky": KRASSOVSKY, "wgs84": WGS84_FORWARD, "NAD83": "+datum=NAD83"}.get(
            name, f"+ellps={name}")
    p = pyproj.Proj(f"+proj=aea +lat_0={o['--lat0']} +lon_0={o['--lon0']} +lat_1={o['--lat1']} "
                    f"+lat_2={o.get('--lat2', o['--lat1'])} {axes}")
    f = p.get_factors(lon, lat)
    return f.meridional_scale, f.parallel_scale, f.meridian_convergence


def band_error(definition, south, north, samples=1500):
    """max(k, 1/k) - 1 over a band, from PROJ's parallel scale."""
    worst = 0.0
    for i in range(samples + 1):
        lat = south + (north - south) * i / samples
        k = proj_factors(definition, min(lat, 89.999999), 0.0 + float(definition[3]))[1]
        worst = max(worst, k - 1, 1 / k - 1)
    return worst


class Factors(unittest.TestCase):
    POINTS = [(55.7558, 37.6173, "Moscow"), (43.1155, 131.8855, "Vladivostok"),
              (-33.9, 18.4, "south"), (80.0, -100.0, "far")]

    def test_forward_adds_h_k_gamma_after_the_results(self):
        text = "".join(f"{lat} {lon} {name}\n" for lat, lon, name in self.POINTS)
        code, out, err = run(RUSSIA + ["--factors"], text)
        self.assertEqual(code, 0, err)
        for line, (lat, lon, name) in zip(out.splitlines(), self.POINTS):
            fields = line.split()
            self.assertEqual(len(fields), 6, line)
            self.assertEqual(fields[5], name)
            h, k, gamma = map(float, fields[2:5])
            ph, pk, pgamma = proj_factors(RUSSIA, lat, lon)
            self.assertAlmostEqual(h / ph, 1, delta=FACTOR_TOLERANCE, msg=line)
            self.assertAlmostEqual(k / pk, 1, delta=FACTOR_TOLERANCE, msg=line)
            self.assertAlmostEqual(gamma, pgamma, delta=1e-8, msg=line)
            self.assertAlmostEqual(h * k, 1, delta=1e-15, msg=line)

    def test_a_pole_the_cone_makes_an_arc_has_infinite_k(self):
        # The cone (60, 90) makes the north pole a point, of scale sqrt(n)
        # (on the sphere n = (sin 60 + 1) / 2), and the south pole an arc.
        # Regression: an infinite k was printed as nan, like a bad line.
        code, out, err = run(["--a", "6371000", "--lat0", "0", "--lon0", "0", "--lat1", "60",
                              "--lat2", "90", "--factors"], "90 10\n-90 10\n")
        self.assertEqual(code, 0, err)
        north, south = (line.split() for line in out.splitlines())
        n = (math.sin(math.radians(60)) + 1) / 2
        self.assertAlmostEqual(float(north[3]), math.sqrt(n), delta=1e-9)
        self.assertEqual(south[2:4], ["0", "inf"])

    def test_inverse_reports_them_at_the_recovered_point(self):
        text = "".join(f"{lat} {lon}\n" for lat, lon, _ in self.POINTS)
        _, fwd, _ = run(RUSSIA + ["--factors"], text)
        plane = "".join(" ".join(l.split()[:2]) + "\n" for l in fwd.splitlines())
        code, inv, err = run(RUSSIA + ["--factors", "--inverse"], plane)
        self.assertEqual(code, 0, err)
        for f, i in zip(fwd.splitlines(), inv.splitlines()):
            for a, b in zip(f.split()[2:5], i.split()[2:5]):
                self.assertAlmostEqual(float(a), float(b), delta=1e-9, msg=(f, i))

    def test_precision_and_bad_lines_keep_the_columns(self):
        code, out, err = run(RUSSIA + ["--factors", "--precision", "3"], "55 37 a\n55 x\n")
        self.assertEqual(code, 1)
        lines = out.splitlines()
        self.assertEqual([len(f.split(".")[-1]) for f in lines[0].split()[:5]], [3] * 5)
        self.assertEqual(lines[1], "nan nan nan nan nan")
        code, out, err = run(RUSSIA + ["--factors"], "55,37,a\n55,x,b\n")
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines()[1], "nan,nan,nan,nan,nan,b")


class Suggest(unittest.TestCase):
    def suggest(self, args):
        code, out, err = run(["suggest", *args])
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        self.assertEqual(len(lines), 3, out)
        definition = lines[0].split()
        self.assertTrue(lines[1].startswith("max scale error: "), lines[1])
        self.assertTrue(lines[2].startswith("one-sixth rule (--lat1 "), lines[2])
        error = float(lines[1].split(": ")[1])
        rule = float(lines[2].rsplit(": ", 1)[1])
        return definition, error, rule

    def test_definition_pastes_back_and_its_error_is_proj_s(self):
        definition, error, rule = self.suggest(CONUS + ["--ellipsoid", "wgs84"])
        self.assertEqual(definition[::2], ["--lat0", "--lon0", "--lat1", "--lat2", "--ellipsoid"])
        self.assertEqual(definition[1::2][:2], ["36.95", "-95.85"])
        self.assertEqual(definition[-1], "wgs84")
        code, out, err = run(definition, "40 -100\n")
        self.assertEqual(code, 0, err)
        # The printed figure (four digits) against PROJ's scale over the band.
        self.assertAlmostEqual(error, band_error(definition, 24.5, 49.4), delta=5e-6)
        self.assertLess(error, rule)

    def test_any_ellipsoid_the_command_takes(self):
        # GRS 80 by PROJ's name, by its datum and by its axis and flattening
        # give one suggestion, which pastes back as given and is rated as
        # PROJ rates it; a sphere by its radius alone.
        suggested = {}
        for ellipsoid in (["--ellipsoid", "GRS80"], ["--ellipsoid", "NAD83"],
                          ["--a", "6378137", "--rf", "298.257222101"]):
            definition, error, rule = self.suggest(CONUS + ellipsoid)
            self.assertEqual(definition[8:], ellipsoid)
            code, _, err = run(definition, "40 -100\n")
            self.assertEqual(code, 0, err)
            self.assertAlmostEqual(error, band_error(definition, 24.5, 49.4), delta=5e-6)
            self.assertLess(error, rule)
            suggested[tuple(ellipsoid)] = definition[:8]
        self.assertEqual(len(set(map(tuple, suggested.values()))), 1, suggested)
        moon = ["--south", "10", "--north", "50", "--west", "10", "--east", "70"]
        definition, error, rule = self.suggest(moon + ["--a", "1737400"])
        self.assertEqual(definition[8:], ["--a", "1737400"])
        self.assertAlmostEqual(error, band_error(definition, 10, 50), delta=5e-6)
        self.assertLess(error, rule)

    def test_ellipsoid_errors_are_usage_errors(self):
        for bad in (["--ellipsoid", "nonesuch"], ["--rf", "298.257"],
                    ["--a", "6378137", "--ellipsoid", "GRS80"], ["--a", "-1"]):
            code, out, err = run(["suggest", *CONUS, *bad])
            self.assertEqual(code, 2, bad)
            self.assertEqual(out, "", bad)
            self.assertIn("albers suggest: --", err, bad)

    def test_precision_rounds_the_definition_and_rates_the_rounded_one(self):
        definition, error, _ = self.suggest(CONUS + ["--ellipsoid", "wgs84", "--precision", "1"])
        self.assertEqual([len(v.split(".")[1]) for v in definition[1:8:2]], [1] * 4)
        self.assertAlmostEqual(error, band_error(definition, 24.5, 49.4), delta=5e-6)

    def test_parallels_printed_to_the_fewest_decimals_that_keep_the_optimum(self):
        # Regression: the parallels came in full (28.64816336668529), more
        # digits than any map needs.  Rounded, PROJ rates them within 1e-6
        # of the optimum (as --full prints it); one decimal fewer is worse.
        for region, ellipsoid in ((CONUS, "wgs84"),
                                  (["--south", "-43.7", "--north", "-10.7", "--west", "113",
                                    "--east", "153.7"], "GRS80"),
                                  (["--south", "7", "--north", "23", "--west", "-92",
                                    "--east", "-77"], "wgs84")):
            with self.subTest(region=region):
                south, north = float(region[1]), float(region[3])
                rounded, _, _ = self.suggest(region + ["--ellipsoid", ellipsoid])
                full, _, _ = self.suggest(region + ["--ellipsoid", ellipsoid, "--full"])
                optimum = band_error(full, south, north)
                self.assertLessEqual(band_error(rounded, south, north), optimum + 1e-6 + 2e-8)
                decimals = max(len(v.partition(".")[2]) for v in (rounded[5], rounded[7]))
                self.assertLess(decimals, len(full[5].partition(".")[2]))
                fewer = list(full)
                for i in (5, 7):
                    fewer[i] = f"{round(float(full[i]), decimals - 1):.{max(decimals - 1, 0)}f}"
                self.assertGreater(band_error(fewer, south, north), optimum + 1e-6 - 2e-8)

    def test_southern_and_antimeridian_regions(self):
        definition, _, _ = self.suggest(["--south", "-43.7", "--north", "-10.7", "--west", "113",
                                         "--east", "153.7", "--ellipsoid", "GRS80"])
        lat1, lat2 = float(definition[5]), float(definition[7])
        self.assertTrue(-43.7 < lat1 < lat2 < -10.7, definition)
        definition, _, _ = self.suggest(["--south", "41.2", "--north", "81.9", "--west", "19.6",
                                         "--east", "-169", "--ellipsoid", "krassovsky"])
        self.assertEqual(definition[3], "105.3")

    def test_regions_without_a_cone_are_usage_errors(self):
        for args in (["--south", "50", "--north", "40", "--west", "0", "--east", "10"],
                     ["--south", "-20", "--north", "20", "--west", "0", "--east", "10"],
                     ["--south", "95", "--north", "96", "--west", "0", "--east", "10"],
                     ["--south", "10", "--north", "20", "--west", "0"]):
            code, out, err = run(["suggest", *args, "--ellipsoid", "wgs84"])
            self.assertEqual(code, 2, args)
            self.assertEqual(out, "")
            self.assertTrue(err.startswith("albers suggest: "), err)


def png_pixels(path):
    """(width, height, channels, rows of bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), header
    n = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * n, [], bytearray(width * n)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b, c = prev[i], prev[i - n] if i >= n else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, n, rows


class Map(unittest.TestCase):
    def test_map_is_svg_and_renders_to_a_coloured_picture(self):
        # A missing renderer is a failure, not a skip: tools/install-deps
        # installs it, and a skipped check would pass a broken map.
        self.assertIsNotNone(shutil.which("rsvg-convert"), "rsvg-convert (librsvg2-bin) is missing")
        with tempfile.TemporaryDirectory() as d:
            svg, png = os.path.join(d, "map.svg"), os.path.join(d, "map.png")
            code, out, err = run(["suggest", *CONUS, "--ellipsoid", "wgs84", "--svg", svg])
            self.assertEqual(code, 0, err)
            root = ET.parse(svg).getroot()
            self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
            texts = ["".join(t.itertext()) for t in root.iter("{http://www.w3.org/2000/svg}text")]
            self.assertTrue(any(t.startswith("Albers equal-area conic for 24.5°N") for t in texts))
            self.assertIn(out.splitlines()[0], texts)  # the definition is in the title
            self.assertTrue(any("(k = 1)" in t for t in texts))  # the standard parallels
            self.assertTrue(any(t.endswith(" km") for t in texts))  # the scale bar
            subprocess.run(["rsvg-convert", "-o", png, svg], check=True, timeout=60)
            width, height, n, rows = png_pixels(png)
            self.assertEqual(width, int(root.get("width")))
            # Every fourth pixel of every fourth row.
            pixels = [row[i:i + 3] for row in rows[::4] for i in range(0, len(row), 4 * n)]
            self.assertGreater(len(set(pixels)), 20)  # bands, legend, lines: not blank
            coloured = sum(1 for p in pixels if p != b"\xff\xff\xff")
            self.assertGreater(coloured / len(pixels), 0.3)

    def test_unwritable_map_file_is_an_error(self):
        code, out, err = run(["suggest", *CONUS, "--ellipsoid", "wgs84", "--svg", "/nonexistent/dir/map.svg"])
        self.assertEqual(code, 1)
        self.assertIn("/nonexistent/dir/map.svg", err)
