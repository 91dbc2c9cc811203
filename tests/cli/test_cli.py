"""End-to-end tests of the albers command: the built binary, run as a user
runs it.  Expected coordinates come from PROJ (fixtures/make_expected.sh);
exact values are checked against the module's own ALB through ctypes only
where the point is that the tool loses nothing in printing.

Environment: ALBERS_CLI, the tool; ALBERS_LIB, the shared library."""
import ctypes
import os
import random
import select
import shutil
import subprocess
import tempfile
import time
import unicodedata
import unittest

CLI = os.environ["ALBERS_CLI"]
LIB = os.environ["ALBERS_LIB"]
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
# The cone alone, and on its ellipsoid (the command takes none by default).
RUSSIA_CONE = ["--lat0", "0", "--lon0", "100", "--lat1", "52", "--lat2", "64"]
RUSSIA = RUSSIA_CONE + ["--ellipsoid", "krassovsky"]

# The ten-decimal pi moves plane coordinates by up to 0.2 mm from PROJ's.
PLANE_TOLERANCE = 2.5e-4
# The inverse series truncates at about 1.5e-8 degrees.
DEGREE_TOLERANCE = 2e-8


def run(args, stdin=""):
    p = subprocess.run([CLI, *args], input=stdin, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def run_bytes(args, stdin=b""):
    p = subprocess.run([CLI, *args], input=stdin, capture_output=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def peak_kib(args, path):
    """Runs the command on a file; returns (status, stdout, stderr, peak resident KiB).

    GNU time (Debian's time) forks the command from its own small image:
    the rusage of a child of this interpreter would count the interpreter's
    pages, which the child holds until it executes the command."""
    with open(path, "rb") as f, tempfile.TemporaryDirectory() as d:
        peak = os.path.join(d, "peak")
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, "-q", CLI, *args],
                           stdin=f, capture_output=True, timeout=120)
        with open(peak) as g:
            return p.returncode, p.stdout, p.stderr, int(g.read().split()[-1])


# Moscow and Saint Petersburg on the RUSSIA cone, from PROJ (expected_forward.txt).
MOSCOW = (-3374132.708697, 7295224.758861)
PETERSBURG = (-3230652.149110, 7913673.574887)


def fixture(name):
    with open(os.path.join(FIXTURES, name)) as f:
        return f.read()


def expected_forward():
    return [tuple(map(float, line.split())) for line in fixture("expected_forward.txt").splitlines()]


def data_lines(text):
    return [l for l in text.splitlines() if l.strip() and not l.lstrip().startswith("#")]


class Forward(unittest.TestCase):
    def test_fixture_matches_proj_and_keeps_everything_else(self):
        code, out, err = run(RUSSIA + [os.path.join(FIXTURES, "cities.txt")])
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")
        inp = fixture("cities.txt").splitlines()
        lines = out.splitlines()
        self.assertEqual(len(lines), len(inp))
        # Comments and blank lines are copied as they are.
        for i, o in zip(inp, lines):
            if not i.strip() or i.lstrip().startswith("#"):
                self.assertEqual(i, o)
        rows = data_lines(out)
        for line, (x, y) in zip(rows, expected_forward()):
            fields = line.replace(",", " ").replace("\t", " ").split()
            self.assertAlmostEqual(float(fields[0]), x, delta=PLANE_TOLERANCE, msg=line)
            self.assertAlmostEqual(float(fields[1]), y, delta=PLANE_TOLERANCE, msg=line)
        # Extra columns, quoted ones too, survive byte for byte.
        self.assertRegex(rows[1], r'^-?[\d.]+ -?[\d.]+ "Saint Petersburg" 5601911$')
        self.assertRegex(rows[2], r"^-?[\d.]+ -?[\d.]+ Novosibirsk 1633595$")
        self.assertTrue(rows[0].endswith(" Moscow 13010112"))

    def test_shortest_output_reads_back_to_the_exact_values(self):
        lib = ctypes.CDLL(LIB)
        d, pd = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
        lib.ALB.argtypes = [d, d, pd, pd, d, d, d, d, ctypes.c_int]
        points = [(20 + 0.37 * i, -136 + 0.81 * i) for i in range(100)]
        args = ["--lat0", "23", "--lon0", "-96", "--lat1", "29.5", "--lat2", "45.5", "--ellipsoid", "wgs84"]
        code, out, err = run(args, "".join(f"{a!r} {b!r}\n" for a, b in points))
        self.assertEqual(code, 0, err)
        for (lat, lon), line in zip(points, out.splitlines()):
            x, y = ctypes.c_double(), ctypes.c_double()
            lib.ALB(lat, lon, ctypes.byref(x), ctypes.byref(y), 23, -96, 29.5, 45.5, 3)
            tx, ty = line.split()
            self.assertEqual(float(tx), x.value, line)
            self.assertEqual(float(ty), y.value, line)
            self.assertLessEqual(len(tx), len(repr(x.value)) + 1)  # shortest, not padded

    def test_precision_prints_that_many_decimals(self):
        code, out, _ = run(RUSSIA + ["--precision", "3"], "55.7558 37.6173 Moscow\n")
        self.assertEqual(code, 0)
        self.assertRegex(out, r"^-3374132\.709 7295224\.759 Moscow\n$")

    def test_single_parallel_and_ellipsoid_names(self):
        # --lat2 defaults to --lat1; the names and the numeric selectors agree.
        base = ["--lat0", "40", "--lon0", "10", "--lat1", "30"]
        _, tangent, _ = run(base + ["--ellipsoid", "krassovsky"], "48 12\n")
        _, explicit, _ = run(base + ["--lat2", "30", "--ellipsoid", "krassovsky"], "48 12\n")
        self.assertEqual(tangent, explicit)
        for name, number in (("krassovsky", "1"), ("iag1975", "2"), ("wgs84", "3")):
            _, by_name, _ = run(base + ["--ellipsoid", name], "48 12\n")
            _, by_number, _ = run(base + ["--ellipsoid", number], "48 12\n")
            self.assertEqual(by_name, by_number, name)
        self.assertEqual(run(base + ["--ellipsoid", "7"], "48 12\n")[1], tangent)  # Krassovsky


class Inverse(unittest.TestCase):
    def test_proj_plane_points_come_back(self):
        planes = "".join(f"{x!r} {y!r} p{i}\n" for i, (x, y) in enumerate(expected_forward()))
        code, out, err = run(RUSSIA + ["-I"], planes)
        self.assertEqual(code, 0, err)
        rows = [l.replace(",", " ").replace("\t", " ").split() for l in data_lines(fixture("cities.txt"))]
        originals = [(55.7558, 37.6173), (59.9343, 30.3351), (55.0084, 82.9357), (43.1155, 131.8855),
                     (68.9585, 33.0827), (56 + 50 / 60 + 19 / 3600, 60 + 36 / 60 + 44 / 3600),
                     (54 + 59 / 60 + 22 / 3600, 73 + 22 / 60 + 7 / 3600), (62.0355, 129.6755)]
        self.assertEqual(len(rows), len(originals))
        for i, (line, (lat, lon)) in enumerate(zip(out.splitlines(), originals)):
            f = line.split()
            self.assertAlmostEqual(float(f[0]), lat, delta=DEGREE_TOLERANCE, msg=line)
            self.assertAlmostEqual(float(f[1]), lon, delta=DEGREE_TOLERANCE, msg=line)
            self.assertEqual(f[2], f"p{i}")


class BadLines(unittest.TestCase):
    CASES = [
        # (input line, expected output line, message fragment)
        ("55.7", "55.7", "fewer than 2 fields"),  # nothing to replace: copied whole
        ("abc 37.6 id1", "nan nan id1", "not a number: 'abc'"),
        ("55.7 37.6x id2", "nan nan id2", "trailing characters in a number: '37.6x'"),
        ("55.7 1e999 id3", "nan nan id3", "not a number: '1e999'"),
        ("55d75'N 37E id4", "nan nan id4", "bad minutes"),
        ("55.7W 37.6 id5", "nan nan id5", "hemisphere letter of the other axis in a latitude: '55.7W'"),
    ]

    def test_each_bad_line_is_reported_and_processing_goes_on(self):
        lines = ["55.7558 37.6173 good"] + [c[0] for c in self.CASES] + ["60 30 good"]
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("\n".join(lines) + "\n")
            path = f.name
        try:
            code, out, err = run(RUSSIA + [path])
        finally:
            os.unlink(path)
        self.assertEqual(code, 1)
        out_lines = out.splitlines()
        self.assertEqual(len(out_lines), len(lines))
        self.assertTrue(out_lines[0].endswith(" good") and not out_lines[0].startswith("nan"))
        self.assertTrue(out_lines[-1].endswith(" good") and not out_lines[-1].startswith("nan"))
        err_lines = err.splitlines()
        self.assertEqual(len(err_lines), len(self.CASES))
        for n, ((_, expected, message), got, msg) in enumerate(zip(self.CASES, out_lines[1:], err_lines), 2):
            self.assertEqual(got, expected)
            self.assertIn(f"{path}:{n}: ", msg)
            self.assertIn(message, msg)

    def test_results_without_a_sound_value_are_bad_lines(self):
        code, out, err = run(RUSSIA + ["-I"], "1e9 1e9 far\n0 0 origin\n")
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines()[0], "nan nan far")
        self.assertEqual(out.splitlines()[1], "0 100 origin")
        self.assertIn("<stdin>:1: no result", err)

    def test_unreadable_file_is_reported_and_the_others_processed(self):
        code, out, err = run(RUSSIA + ["/nonexistent/input", "-"], "55 37\n")
        self.assertEqual(code, 1)
        self.assertIn("/nonexistent/input", err)
        self.assertEqual(len(out.splitlines()), 1)


class Options(unittest.TestCase):
    def assertUsageError(self, args, fragment):
        code, out, err = run(args, "55 37\n")
        self.assertEqual(code, 2, err)
        self.assertEqual(out, "")
        self.assertIn(fragment, err)
        self.assertIn("--help", err)

    def test_a_definition_without_a_sound_cone_is_one_usage_error(self):
        # Checked before any input is read: one message, nothing written.
        for parallels in (["20", "-20"], ["0", "0"], ["45", "-45"]):
            for direction in ([], ["-I"]):
                args = ["--lat0", "10", "--lon0", "0", "--lat1", parallels[0], "--lat2", parallels[1],
                        "--ellipsoid", "wgs84"]
                code, out, err = run(args + direction, "45 10 a\n" * 1000)
                self.assertEqual((code, out), (2, ""), parallels)
                self.assertEqual(len(err.splitlines()), 2, err)
                self.assertIn("define no cone", err)

    def test_usage_errors(self):
        self.assertUsageError(["--lon0", "100", "--lat1", "52", "--ellipsoid", "wgs84"], "--lat0")
        self.assertUsageError(RUSSIA + ["--bogus"], "--bogus")
        self.assertUsageError(RUSSIA[:-1] + ["sixty"], "sixty")
        self.assertUsageError(RUSSIA_CONE + ["--ellipsoid", "clarke1866"], "unknown ellipsoid 'clarke1866'")
        self.assertUsageError(RUSSIA + ["--precision", "-3"], "--precision")

    def test_help_and_version(self):
        code, out, _ = run(["--help"])
        self.assertEqual(code, 0)
        for option in ("--lat0", "--inverse", "--proj", "--exact", "--units", "--x0"):
            self.assertIn(option, out)
        code, out, _ = run(["--version"])
        self.assertEqual(code, 0)
        self.assertRegex(out, r"^albers \d+\.\d+\.\d+")


class Streams(unittest.TestCase):
    def test_stdin_dash_and_files_give_the_same_output_in_order(self):
        path = os.path.join(FIXTURES, "cities.txt")
        _, from_file, _ = run(RUSSIA + [path])
        _, from_stdin, _ = run(RUSSIA, fixture("cities.txt"))
        _, from_dash, _ = run(RUSSIA + ["-"], fixture("cities.txt"))
        _, twice, _ = run(RUSSIA + [path, "-"], fixture("cities.txt"))
        self.assertEqual(from_file, from_stdin)
        self.assertEqual(from_file, from_dash)
        self.assertEqual(twice, from_file + from_file)

    def test_large_input_keeps_every_line_in_order(self):
        # Several megabytes: many blocks, projected on several threads.
        n = 300_000
        lines = [f"{20 + (i % 5000) * 0.01:.2f} {-100 + (i % 7000) * 0.01:.2f} id{i}" for i in range(n)]
        lines[123_456] = "bad line here"
        lines.append("45 -100 no-newline-at-end")
        code, out, err = run(RUSSIA, "\n".join(lines))
        self.assertEqual(code, 1)
        out_lines = out.split("\n")
        self.assertEqual(len(out_lines), n + 1)
        self.assertTrue(out_lines[-1].endswith(" no-newline-at-end"))
        for i in range(0, n, 997):
            if i != 123_456:
                self.assertTrue(out_lines[i].endswith(f" id{i}"), out_lines[i])
        self.assertEqual(out_lines[123_456], "nan nan here")  # "bad" and "line" were the fields
        self.assertEqual(err.count("\n"), 1)
        self.assertIn("<stdin>:123457: not a number: 'bad'", err)


class Columns(unittest.TestCase):
    def assertPlane(self, got, expected, msg=None):
        self.assertAlmostEqual(float(got[0]), expected[0], delta=PLANE_TOLERANCE, msg=msg)
        self.assertAlmostEqual(float(got[1]), expected[1], delta=PLANE_TOLERANCE, msg=msg)

    def test_csv_with_header_and_quoted_fields(self):
        csv = ('id,lat,lon,name\n'
               '1,55.7558,37.6173,Moscow\n'
               '2,"59.9343",30.3351,"Saint Petersburg, ""Piter"""\n')
        code, out, err = run(RUSSIA + ["--header", "--columns", "lat,lon"], csv)
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        self.assertEqual(lines[0], "id,x,y,name")
        for line, expected, rest in ((lines[1], MOSCOW, ",Moscow"),
                                     (lines[2], PETERSBURG, ',"Saint Petersburg, ""Piter"""')):
            f = line.split(",", 3)
            self.assertPlane(f[1:3], expected, line)
            self.assertEqual("," + f[3], rest)
        # Field numbers say the same without a header; --names renames.
        _, by_number, _ = run(RUSSIA + ["--columns", "2,3"], csv.split("\n", 1)[1])
        self.assertEqual(by_number, out.split("\n", 1)[1])
        _, named, _ = run(RUSSIA + ["--header", "--columns", "lat,lon", "--names", "E,N"], csv)
        self.assertEqual(named.splitlines()[0], "id,E,N,name")

    def test_columns_in_any_order_and_missing_ones(self):
        # lon first and lat later in the line, with -r; a short line gets nan fields added.
        code, out, err = run(RUSSIA + ["--columns", "3,1", "-r"], "55.7558 x 37.6173 y\n55.7558 x\n")
        self.assertEqual(code, 1)
        lines = out.splitlines()
        f = lines[0].split()
        self.assertPlane((f[2], f[0]), MOSCOW, lines[0])
        self.assertEqual(f[1::2], ["x", "y"])
        self.assertEqual(lines[1], "55.7558 x")  # no third field: copied whole
        self.assertIn("<stdin>:2: fewer than 3 fields", err)

    def test_header_errors(self):
        code, out, err = run(RUSSIA + ["--header", "--columns", "lat,longitude"], "lat,lon\n55,37\n")
        self.assertEqual((code, out), (1, ""))
        self.assertIn("no column named 'longitude' in the header", err)
        for bad in (["--columns", "lat,lon"], ["--names", "a,b"], ["--columns", "0,1"],
                    ["--columns", "2,2"], ["--columns", "1"], ["--separator", "ab"]):
            code, out, err = run(RUSSIA + bad, "55 37\n")
            self.assertEqual((code, out), (2, ""), bad)

    def test_inverse_header_names_follow_the_order(self):
        x, y = MOSCOW
        for extra, names in (([], "lat,lon"), (["-r"], "lon,lat")):
            code, out, err = run(RUSSIA + ["-I", "--header"] + extra, f"x,y,city\n{x},{y},Moscow\n")
            self.assertEqual(code, 0, err)
            head, row = out.splitlines()
            self.assertEqual(head, names + ",city")
            a, b, _ = row.split(",")
            lat, lon = (float(a), float(b)) if not extra else (float(b), float(a))
            self.assertAlmostEqual(lat, 55.7558, delta=DEGREE_TOLERANCE)
            self.assertAlmostEqual(lon, 37.6173, delta=DEGREE_TOLERANCE)


class Separators(unittest.TestCase):
    CASES = [
        # (input line, extra options, the separator the output keeps)
        ("55.7558;37.6173;Moscow;13010112", [], ";"),
        ("55.7558\t37.6173\tMoscow", [], "\t"),
        ("55.7558 , 37.6173 , Moscow", [], " , "),
        ("55.7558|37.6173|Moscow", ["--separator", "|"], "|"),
        ("55.7558\t\t37.6173", ["--separator", "tab", "--columns", "1,3"], "\t\t"),
        ("\ufeff55.7558 37.6173 Moscow", [], " "),  # a byte-order mark is skipped
    ]

    def test_each_separator_is_read_and_kept(self):
        for line, extra, sep in self.CASES:
            code, raw, err = run_bytes(RUSSIA + extra, (line + "\r\n").encode())
            out = raw.decode()
            self.assertEqual(code, 0, (line, err))
            self.assertTrue(out.endswith("\r\n"), out)
            body = out[:-2]
            x, rest = body.split(sep, 1)
            y = rest.split(sep, 1)[0]
            self.assertAlmostEqual(float(x), MOSCOW[0], delta=PLANE_TOLERANCE, msg=line)
            self.assertAlmostEqual(float(y), MOSCOW[1], delta=PLANE_TOLERANCE, msg=line)
            self.assertEqual(body.count(sep), line.lstrip("\ufeff").count(sep), line)

    def test_longitude_first(self):
        code, out, err = run(RUSSIA + ["-r"], "37.6173 55.7558 Moscow\n")
        self.assertEqual(code, 0, err)
        f = out.split()
        self.assertAlmostEqual(float(f[0]), MOSCOW[0], delta=PLANE_TOLERANCE)
        self.assertAlmostEqual(float(f[1]), MOSCOW[1], delta=PLANE_TOLERANCE)
        self.assertEqual(f[2], "Moscow")


class Degrees(unittest.TestCase):
    # Moscow, 55.7558 N 37.6173 E, written as people write it: 55d45'20.88" 37d37'02.28".
    LATITUDES = ["55.7558", "55d45'20.88\"N", "55d45'20.88\"n", "N55d45'20.88\"", "n55:45:20.88",
                 "55\u00b045\u203220.88\u2033N", "55\u00b045'20.88\"", "55d45.348'", "55d45.348",
                 "55:45.348N", "+55.7558", "55d45'20.88''"]
    LONGITUDES = ["37.6173", "37d37'02.28\"E", "e37d37'2.28\"", "37\u00b037\u20322.28\u2033e",
                  "37:37:02.28", "E37.6173", "37d37.038'E"]
    BAD = [("55d60'", "bad minutes"), ("55d45'60\"", "bad seconds"), ("55.5d30'", "fraction"),
           ("N55S", "two hemisphere letters"), ("-55N", "both a sign and a hemisphere letter"),
           ("55'45d", "out of order"), ("55d45'20\"7", "out of order"), ("55x", "trailing"),
           ("E55", "hemisphere letter of the other axis"), ("inf", "not a number"),
           ("nan", "'nan'"), ("", "empty field")]

    def test_the_forms_people_write(self):
        lines = [f"{lat} {lon}\n" for lat in self.LATITUDES for lon in self.LONGITUDES]
        code, out, err = run(RUSSIA, "".join(lines))
        self.assertEqual(code, 0, err)
        for line, result in zip(lines, out.splitlines()):
            x, y = map(float, result.split())
            self.assertAlmostEqual(x, MOSCOW[0], delta=PLANE_TOLERANCE, msg=line)
            self.assertAlmostEqual(y, MOSCOW[1], delta=PLANE_TOLERANCE, msg=line)

    def test_bad_forms_are_bad_lines(self):
        lines = [f"{lat},37.6173,id{i}\n" for i, (lat, _) in enumerate(self.BAD)]
        code, out, err = run(RUSSIA, "".join(lines))
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [f"nan,nan,id{i}" for i in range(len(self.BAD))])
        for n, ((field, why), msg) in enumerate(zip(self.BAD, err.splitlines()), 1):
            self.assertIn(f"<stdin>:{n}: ", msg)
            self.assertIn(why, msg, field)

    def test_option_values_take_dms(self):
        dms = ["--lat0", "0d", "--lon0", "100d00'00\"E", "--lat1", "N52", "--lat2", "64:00",
               "--ellipsoid", "krassovsky"]
        _, decimal, _ = run(RUSSIA, "55.7558 37.6173\n")
        code, out, err = run(dms, "55.7558 37.6173\n")
        self.assertEqual((code, out), (0, decimal), err)

    def test_dms_output(self):
        x, y = MOSCOW
        code, out, err = run(RUSSIA + ["-I", "--dms"], f"{x} {y} Moscow\n")
        self.assertEqual(code, 0, err)
        self.assertEqual(out, "55d45'20.8800\"N 37d37'02.2800\"E Moscow\n")
        _, out, _ = run(RUSSIA + ["-I", "--dms", "--precision", "1", "-r"], f"{x} {y}\n")
        self.assertEqual(out, "37d37'02.3\"E 55d45'20.9\"N\n")
        # Southern and western hemispheres, and a carry into the minutes.
        south = ["--lat0", "-30", "--lon0", "-60", "--lat1", "-20", "--lat2", "-40", "--ellipsoid", "wgs84"]
        _, plane, _ = run(south, "-33.999999999 -61.5\n")
        _, out, _ = run(south + ["-I", "--dms"], plane)
        self.assertEqual(out, "34d00'00.0000\"S 61d30'00.0000\"W\n")


class Ranges(unittest.TestCase):
    def test_data_outside_the_map_is_a_bad_line(self):
        cases = [("100 37", "latitude 100 is outside -90 to 90"),
                 ("-91 37", "latitude -91 is outside -90 to 90"),
                 ("55 7558", "longitude 7558 is outside -540 to 540"),
                 ("55 -540.5", "longitude -540.5 is outside -540 to 540")]
        code, out, err = run(RUSSIA, "".join(c[0] + " k\n" for c in cases) + "90 540 k\n-90 -540 k\n")
        self.assertEqual(code, 1)
        lines = out.splitlines()
        self.assertEqual(lines[:4], ["nan nan k"] * 4)
        self.assertFalse(lines[4].startswith("nan") or lines[5].startswith("nan"), out)
        for (_, why), msg in zip(cases, err.splitlines()):
            self.assertIn(why, msg)
        self.assertEqual(len(err.splitlines()), len(cases))

    def test_definitions_outside_the_map_are_usage_errors(self):
        for option, value, why in (("--lat0", "100", "outside -90 to 90"), ("--lon0", "541", "outside -540"),
                                   ("--lat1", "200", "outside"), ("--lat2", "-90.5", "outside"),
                                   ("--lat0", "", "empty"), ("--lat0", "nan", "'nan'"),
                                   ("--lon0", "inf", "not a number"), ("--lat1", "1e999", "not a number")):
            args = dict(zip(RUSSIA[::2], RUSSIA[1::2]))
            args[option] = value
            code, out, err = run([a for kv in args.items() for a in kv], "55 37\n")
            self.assertEqual((code, out), (2, ""), (option, value))
            self.assertIn(option, err)
            self.assertIn(why, err)


class Threads(unittest.TestCase):
    def test_any_number_of_threads_gives_the_same_output(self):
        rng = random.Random(7)
        text = "".join(f"{rng.uniform(40, 70):.6f} {rng.uniform(20, 180):.6f} p{i}\n" for i in range(120_000))
        outputs = {t: run(RUSSIA + ["--threads", t], text)[1] for t in ("1", "3", "16")}
        self.assertEqual(outputs["1"], outputs["3"])
        self.assertEqual(outputs["1"], outputs["16"])
        self.assertEqual(len(outputs["1"].splitlines()), 120_000)
        if shutil.which("taskset"):  # the default follows the affinity mask
            p = subprocess.run(["taskset", "-c", "0", CLI, *RUSSIA], input=text, capture_output=True,
                               text=True, timeout=120)
            self.assertEqual(p.stdout, outputs["1"])
        for bad in ("0", "-1", "x"):
            self.assertEqual(run(RUSSIA + ["--threads", bad], "55 37\n")[0], 2, bad)


class Streaming(unittest.TestCase):
    def test_each_line_is_answered_before_the_next_is_sent(self):
        child = subprocess.Popen([CLI, *RUSSIA], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            for lat, lon in ((55.7558, 37.6173), (59.9343, 30.3351), (55.7558, 37.6173)):
                child.stdin.write(f"{lat} {lon}\n".encode())
                child.stdin.flush()
                ready, _, _ = select.select([child.stdout], [], [], 10)
                self.assertTrue(ready, "no answer within 10 s while the input stays open")
                line = child.stdout.readline().decode()
                self.assertEqual(len(line.split()), 2, line)
        finally:
            child.stdin.close()
            child.wait(timeout=10)
            child.stdout.close()
        self.assertEqual(child.returncode, 0)


class HostileInput(unittest.TestCase):
    LONG = 20 << 20  # a line of 20 MiB; the limit is 1 MiB

    def test_a_long_line_is_skipped_in_bounded_memory(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "long.txt")
            with open(path, "wb") as f:
                f.write(b"55.7558 37.6173 first\n")
                f.write(b"7" * self.LONG + b"\n")
                f.write(b"55.7558 37.6173 last\n")
            code, out, err, kib = peak_kib(RUSSIA, path)
            self.assertEqual(code, 1)
            lines = out.decode().splitlines()
            self.assertEqual(len(lines), 3)
            self.assertEqual(lines[1], "nan nan")
            self.assertTrue(lines[2].endswith(" last") and not lines[2].startswith("nan"))
            self.assertEqual(err.decode(), "albers: <stdin>:2: line longer than 1048576 bytes, skipped\n")
            self.assertLess(kib, 64 * 1024, "peak resident memory")
            # No line end at all (a binary file): one bad line.
            with open(path, "wb") as f:
                f.write(b"55.7558 37.6173 " * (self.LONG // 16))
            code, out, err, kib = peak_kib(RUSSIA, path)
            self.assertEqual((code, out), (1, b"nan nan"))
            self.assertEqual(len(err.splitlines()), 1)
            self.assertLess(kib, 64 * 1024, "peak resident memory")

    def test_short_lines_with_long_results_stay_in_bounded_memory(self):
        # Each six-byte line gives some 110 bytes with --factors: a block cut
        # by bytes alone would hold twenty times its input in results.
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "short.txt")
            with open(path, "wb") as f:
                f.write(b"".join(f"{50 + i % 20} {30 + i % 60}\n".encode() for i in range(3600)) * 400)
            code, out, _, kib = peak_kib(RUSSIA + ["--factors", "--threads", "4"], path)
            self.assertEqual(code, 0)
            self.assertEqual(out.count(b"\n"), 3600 * 400)
            self.assertLess(kib, 96 * 1024, "peak resident memory")

    def test_binary_input_gives_readable_messages_and_a_count(self):
        data = random.Random(3).randbytes(2 << 20)
        code, out, err = run_bytes(RUSSIA, data)
        self.assertEqual(code, 1)
        self.assertEqual(out.count(b"\n"), data.count(b"\n"))
        messages = err.decode("utf-8").split("\n")  # valid UTF-8 throughout
        self.assertEqual(messages.pop(), "")
        self.assertEqual(len(messages), 101)
        bad = int(messages[-1].split()[1])
        self.assertGreater(bad, 100)
        self.assertEqual(messages[-1], f"albers: {bad} lines could not be projected "
                                       "(the first 100 are reported above)")
        for m in messages:
            self.assertFalse([c for c in m if unicodedata.category(c) == "Cc"], repr(m))
            self.assertLess(len(m.encode()), 400, m)

    def test_a_long_field_is_cut_and_escaped_in_the_message(self):
        code, _, err = run_bytes(RUSSIA, b"\x01\x1b[31m" + b"9" * 100 + b"\xff 37\n")
        self.assertEqual(code, 1)
        self.assertIn(b"not a number: '\\x01\\x1b[31m" + b"9" * 34 + b"'...", err)

    def test_unreadable_inputs_in_the_systems_words(self):
        with tempfile.TemporaryDirectory() as d:
            code, out, err = run(RUSSIA + [d, "/nonexistent/input", "-"], "55 37\n")
        self.assertEqual(code, 1)
        self.assertIn(f"albers: {d}: Is a directory", err)
        self.assertIn("albers: /nonexistent/input: No such file or directory", err)
        self.assertEqual(len(out.splitlines()), 1)


# Albers systems from PROJ's database: GRS 80 (the conterminous US, Texas
# with a false origin of 1,500,000 / 6,000,000 m, California in feet with a
# 7-parameter datum shift), Clarke 1866 and GRS 80 by datum in Alaska (the
# first in US survey feet), Australia and South America (southern cones, the
# second on aust_SA), Europe on intl, New Zealand astride the antimeridian on
# the WGS84 datum, the sphere of the Moon and the ellipsoid of Mars.
SYSTEMS = ["EPSG:5070", "EPSG:3083", "ESRI:102760", "EPSG:2964", "EPSG:3338", "EPSG:3577",
           "ESRI:102033", "ESRI:102013", "EPSG:9191", "IAU_2015:30185", "IAU_2015:49986"]
# Metres per unit, to state the plane tolerance in metres.
UNITS = {"m": 1.0, "km": 1000.0, "ft": 0.3048, "us-ft": 1200 / 3937}
# The module's pi, ten decimals, over the true one: every angle the module
# converts to radians is larger by this factor than PROJ's.
PI_RATIO = 3.1415926536 / 3.141592653589793
# Every ellipsoid of the Earth here is GRS 80-like; Mars (e2 = 0.0118, not
# 0.0067) leaves the series' truncation, which grows as e2^4, ten times
# larger (measured 1.35e-7 degrees).
SERIES_TOLERANCE = {"IAU_2015:49986": 2e-7}
LATITUDES = [-90, -89.99, -89.9, -89.5, -89, -80, -65, -50, -35, -20, -5, 0, 10, 25, 40, 55, 70, 85, 89,
             89.5, 89.9, 89.99, 90]
# The inverse's reach: see test_inverse_returns_the_point_proj_projected.
REACH = 89.5
# Longitudes from the central meridian, out to the far side of the cone.
DLONS = [-179.5, -120, -60, -7, 0, 3, 45, 120, 179.5]


_projinfo = {}


def projinfo(code):
    """The PROJ string of a system of PROJ's database, as a user pastes it."""
    if code not in _projinfo:
        p = subprocess.run(["projinfo", code, "-o", "PROJ", "-q"], capture_output=True, text=True,
                           check=True)
        _projinfo[code] = p.stdout.strip()
    return _projinfo[code]


def key(definition, name):
    return definition.split(f"+{name}=")[1].split()[0]


def proj_forward(definition, points, angle_scale=1.0):
    """PROJ's own forward (the proj tool), without the datum shift that
    +towgs84 would add to its operation and that albers does not apply,
    every angle of the definition and the points times `angle_scale`."""
    words = []
    for w in definition.split():
        if w.startswith(("+type=", "+towgs84=", "+nadgrids=")):
            continue
        name, _, value = w[1:].partition("=")
        if name in ("lat_0", "lon_0", "lat_1", "lat_2"):
            w = f"+{name}={float(value) * angle_scale!r}"
        words.append(w)
    p = subprocess.run(["proj", "-f", "%.10f", *words], capture_output=True, text=True, check=True,
                       input="".join(f"{lon * angle_scale!r} {lat * angle_scale!r}\n"
                                     for lat, lon in points))
    return [tuple(map(float, line.split())) for line in p.stdout.splitlines()]


def lines_of(points):
    return "".join(f"{a!r} {b!r}\n" for a, b in points)


def numbers(out):
    return [tuple(map(float, l.split())) for l in out.splitlines()]


class ProjDefinitions(unittest.TestCase):
    def globe(self, definition, reach=90):
        lon0 = float(key(definition, "lon_0"))
        return [(lat, lon0 + dlon) for lat in LATITUDES if abs(lat) <= reach for dlon in DLONS]

    def assertPlanes(self, ours, ref, unit, msg):
        self.assertEqual(len(ours), len(ref), msg)
        for (x, y), (px, py) in zip(ours, ref):
            self.assertAlmostEqual(x * unit, px * unit, delta=1e-3, msg=msg)
            self.assertAlmostEqual(y * unit, py * unit, delta=1e-3, msg=msg)

    def test_pasted_strings_project_as_proj(self):
        # The string as projinfo prints it, over the globe, the poles and
        # the far side included: within 1 mm of PROJ (measured 0.18 mm, the
        # ten-decimal pi), and one note for an ignored datum shift.
        for code in SYSTEMS:
            with self.subTest(code):
                definition = projinfo(code)
                points = self.globe(definition)
                status, out, err = run(["--proj", definition], lines_of(points))
                self.assertEqual(status, 0, err)
                # A note for a datum shift, none for one of all zeros.
                shifts = "+towgs84" in definition and any(
                    float(v) for v in key(definition, "towgs84").split(","))
                self.assertEqual(err.count("albers: note: +towgs84 ignored"), int(shifts), err)
                self.assertEqual(len(err.splitlines()), int(shifts), err)
                self.assertPlanes(numbers(out), proj_forward(definition, points),
                                  UNITS[key(definition, "units")], code)

    def test_inverse_returns_the_point_proj_projected(self):
        # PROJ given the module's own angles (each times PI_RATIO) projects
        # the points; albers --proj -I brings PROJ's plane points back: the
        # exact inverse within 1e-9 degrees (measured 2.3e-10, at 89.5 S on
        # the far side of the Alaskan cone), the series within 3e-8 on the
        # Earth (measured 1.5e-8), up to REACH degrees of latitude.  Nearer
        # a pole the map gathers the parallels (their radius is stationary
        # at the pole: on the far side of that cone 0.01 degrees from the
        # south pole, 8 m a degree), and PROJ's own rounding of the plane
        # point, 4e-7 m there, is already 5e-8 degrees (1e-9 at 0.1).
        for code in SYSTEMS:
            definition = projinfo(code)
            points = self.globe(definition, reach=REACH)
            planes = lines_of(proj_forward(definition, points, PI_RATIO))
            for flags, tolerance in ((["--exact"], 1e-9), ([], SERIES_TOLERANCE.get(code, 3e-8))):
                with self.subTest(code=code, flags=flags):
                    status, out, err = run(["--proj", definition, "-I", *flags], planes)
                    self.assertEqual(status, 0, err)
                    got = numbers(out)
                    self.assertEqual(len(got), len(points))
                    for (lat, lon), (glat, glon) in zip(points, got):
                        self.assertAlmostEqual(glat, lat, delta=tolerance, msg=(lat, lon))
                        self.assertAlmostEqual((glon - lon + 180) % 360 - 180, 0, delta=tolerance,
                                               msg=(lat, lon))

    def test_every_way_of_naming_the_ellipsoid_and_the_unit(self):
        # Each as a PROJ string and as separate options: the two print the
        # same bits, and PROJ's forward agrees within 1 mm.
        base = "+proj=aea +lat_0=25 +lon_0=-100 +lat_1=30 +lat_2=50 +x_0=500000 +y_0=-200000"
        options = ["--lat0", "25", "--lon0", "-100", "--lat1", "30", "--lat2", "50",
                   "--x0", "500000", "--y0", "-200000"]
        cases = [(f"+ellps={name}", ["--ellipsoid", name], 1.0)
                 for name in ("GRS80", "WGS84", "clrk66", "intl", "aust_SA", "krass", "bessel",
                              "airy", "clrk80")]
        cases += [(f"+datum={name}", ["--ellipsoid", name], 1.0) for name in ("WGS84", "NAD83", "NAD27")]
        cases += [("+a=6378137 +rf=298.257223563", ["--a", "6378137", "--rf", "298.257223563"], 1.0),
                  ("+a=6378137 +b=6356752.314245", None, 1.0),
                  ("+a=6378137 +f=0.0033528106647474805", None, 1.0),
                  ("+R=6371000", ["--a", "6371000"], 1.0),
                  ("+a=6371000", ["--a", "6371000"], 1.0)]
        cases += [(f"+ellps=GRS80 +units={unit}", ["--ellipsoid", "GRS80", "--units", unit], UNITS[unit])
                  for unit in UNITS]
        cases += [("+ellps=GRS80 +to_meter=0.9144", ["--ellipsoid", "GRS80", "--units", "0.9144"], 0.9144)]
        points = self.globe(base)
        for fragment, separate, unit in cases:
            with self.subTest(fragment):
                definition = f"{base} {fragment}"
                status, by_proj, err = run(["--proj", definition], lines_of(points))
                self.assertEqual((status, err), (0, ""))
                self.assertPlanes(numbers(by_proj), proj_forward(definition, points), unit, fragment)
                if separate:
                    self.assertEqual(run(options + separate, lines_of(points))[1], by_proj)

    def test_separate_options_give_the_same_definition(self):
        texas = ["--lat0", "18", "--lon0", "-100", "--lat1", "27.5", "--lat2", "35",
                 "--x0", "1500000", "--y0", "6000000"]
        points = "31 -99\n26 -97.5\n36.5 -106.6\n"
        by_proj = run(["--proj", projinfo("EPSG:3083")], points)[1]
        self.assertEqual(run(texas + ["--ellipsoid", "GRS80"], points)[1], by_proj)
        self.assertEqual(run(texas + ["--a", "6378137", "--rf", "298.257222101"], points)[1], by_proj)
        alaska = ["--lat0", "50", "--lon0", "-154", "--lat1", "55", "--lat2", "65",
                  "--ellipsoid", "clrk66"]
        by_proj = run(["--proj", projinfo("EPSG:2964")], points)[1]
        self.assertEqual(run(alaska + ["--units", "us-ft"], points)[1], by_proj)
        self.assertEqual(run(alaska + ["--units", repr(1200 / 3937)], points)[1], by_proj)
        # The table's names keep their selector meaning; PROJ's WGS84 is
        # another (the full-precision) ellipsoid.
        base = ["--lat0", "0", "--lon0", "0", "--lat1", "30", "--lat2", "60"]
        self.assertEqual(run(base + ["--ellipsoid", "wgs84"], points)[1],
                         run(base + ["--ellipsoid", "3"], points)[1])
        self.assertNotEqual(run(base + ["--ellipsoid", "wgs84"], points)[1],
                            run(base + ["--ellipsoid", "WGS84"], points)[1])

    def test_what_proj_strings_may_leave_out_or_add(self):
        points = lines_of([(31, -99), (26, -97.5), (36.5, -106.6)])
        texas = projinfo("EPSG:3083").replace(" +towgs84=0,0,0,0,0,0,0", "")
        _, plain, _ = run(["--proj", texas], points)
        # A missing +lat_2 is 0, as PROJ reads it (the cone from 27.5 to the
        # equator), not a cone tangent at +lat_1: within 1 mm of PROJ.
        one = texas.replace(" +lat_2=35", "")
        status, out, err = run(["--proj", one], points)
        self.assertEqual(status, 0, err)
        self.assertPlanes(numbers(out), proj_forward(one, [(31, -99), (26, -97.5), (36.5, -106.6)]),
                          1.0, one)
        # A datum shift is not a projection: one note, however given, and
        # the same coordinates; the leading '+' and PROJ's flags are optional.
        for extra in (" +towgs84=-8,160,176", " +nadgrids=@conus,@null", " +towgs84=1,2,3 +nadgrids=ntv1_can.dat"):
            status, out, err = run(["--proj", texas + extra], points)
            self.assertEqual((status, out), (0, plain), err)
            self.assertEqual(len(err.splitlines()), 1, err)
            self.assertIn("albers: note: ", err)
            self.assertIn("datum shift", err)
        bare = texas.replace("+", "").replace(" no_defs type=crs", " wktext")
        self.assertEqual(run(["--proj", bare], points), (0, plain, ""))

    def test_definition_errors_are_usage_errors(self):
        conus = "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +ellps=GRS80"
        cases = [
            # Keys PROJ has but an Albers definition does not, and typing slips.
            (["--proj", conus + " +k_0=1"], "unknown key '+k_0'"),
            (["--proj", conus + " +lat_ts=30"], "unknown key '+lat_ts'"),
            (["--proj", conus.replace("aea", "lcc")], "+proj=lcc (Lambert Conformal Conic) is not an Albers"),
            (["--proj", conus.replace("+proj=aea ", "")], "no +proj=aea"),
            (["--proj", conus + " +lat_0=20"], "given twice"),
            (["--proj", conus + " +no_defs=1"], "takes no value"),
            (["--proj", conus + " +x_0"], "needs a value"),
            # The ellipsoid or the unit given two ways.
            (["--proj", conus + " +a=6378137"], "more than once"),
            (["--proj", conus + " +R=6371000"], "more than once"),
            (["--proj", conus.replace("+ellps=GRS80", "+datum=NAD83 +ellps=GRS80")], "more than once"),
            (["--proj", conus.replace("+ellps=GRS80", "+a=6378137 +b=6356752 +rf=298")], "more than once"),
            (["--proj", conus.replace("+ellps=GRS80", "+rf=298.3")], "need the semi-major axis"),
            (["--proj", conus + " +units=m +to_meter=1"], "both given"),
            # Missing parallels, bad numbers and names, impossible values.
            (["--proj", conus.replace(" +lat_1=29.5 +lat_2=45.5", "")], "+lat_1"),
            (["--proj", conus.replace(" +lat_1=29.5", "")], "+lat_1"),
            (["--proj", conus.replace("29.5", "29,5")], "not a number"),
            (["--proj", conus.replace("29.5", "29d30'")], "not a number"),
            (["--proj", conus.replace("-96", "inf")], "not a number"),
            (["--proj", conus + " +x_0=1e999"], "not a number"),
            (["--proj", conus.replace("29.5", "100")], "+lat_1=100 is beyond a pole"),
            (["--proj", conus.replace("23", "-90.5")], "+lat_0=-90.5 is beyond a pole"),
            (["--proj", conus.replace("-96", "-600")], "+lon_0: longitude -600 is outside"),
            (["--proj", conus.replace("GRS80", "GRS81")], "unknown ellipsoid"),
            (["--proj", conus.replace("+ellps=GRS80", "+datum=NAD84")], "unknown datum"),
            (["--proj", conus + " +units=furlong"], "unknown unit"),
            (["--proj", conus + " +to_meter=0"], "the unit must be"),
            (["--proj", conus.replace("+ellps=GRS80", "+a=-6378137")], "axes"),
            (["--proj", conus.replace("+ellps=GRS80", "+a=6378137 +rf=0.5")], "+rf"),
            (["--proj", conus, "--lat0", "23"], "do not combine"),
            (["--proj", conus, "--units", "ft"], "do not combine"),
            # The separate options.
            (RUSSIA_CONE + ["--a", "6378137", "--ellipsoid", "GRS80"], "both give the ellipsoid"),
            (RUSSIA_CONE + ["--rf", "298.25"], "needs the semi-major axis"),
            (RUSSIA_CONE + ["--a", "6378137", "--rf", "0.5"], "--rf"),
            (RUSSIA_CONE + ["--a", "0"], "--a"),
            (RUSSIA_CONE + ["--a", "nan"], "--a"),
            (RUSSIA_CONE + ["--ellipsoid", "grs80"], "unknown ellipsoid 'grs80'"),
            (RUSSIA + ["--units", "furlong"], "unknown unit"),
            (RUSSIA + ["--units", "-0.3"], "unknown unit"),
            (RUSSIA + ["--x0", "east"], "--x0"),
            (RUSSIA + ["--y0", "inf"], "--y0"),
        ]
        for args, fragment in cases:
            with self.subTest(args=args):
                code, out, err = run(args, "55 37\n")
                self.assertEqual((code, out), (2, ""), err)
                self.assertIn(fragment, err)
