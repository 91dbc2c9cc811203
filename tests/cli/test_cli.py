"""End-to-end tests of the albers command: the built binary, run as a user
runs it.  Expected coordinates come from PROJ (fixtures/make_expected.sh);
exact values are checked against the module's own ALB through ctypes only
where the point is that the tool loses nothing in printing.

Environment: ALBERS_CLI, the tool; ALBERS_LIB, the shared library."""
import ctypes
import os
import subprocess
import tempfile
import unittest

CLI = os.environ["ALBERS_CLI"]
LIB = os.environ["ALBERS_LIB"]
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
RUSSIA = ["--lat0", "0", "--lon0", "100", "--lat1", "52", "--lat2", "64"]

# The ten-decimal pi moves plane coordinates by up to 0.2 mm from PROJ's.
PLANE_TOLERANCE = 2.5e-4
# The inverse series truncates at about 1.5e-8 degrees.
DEGREE_TOLERANCE = 2e-8


def run(args, stdin=""):
    p = subprocess.run([CLI, *args], input=stdin, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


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
        # Separators and extra columns survive byte for byte.
        self.assertRegex(rows[1], r"^-?[\d.]+,-?[\d.]+,Saint Petersburg,5601911$")
        self.assertRegex(rows[2], r"^-?[\d.]+\t-?[\d.]+\tNovosibirsk\t1633595$")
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
        _, tangent, _ = run(base, "48 12\n")
        _, explicit, _ = run(base + ["--lat2", "30"], "48 12\n")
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
        ("55.7", "nan nan", "fewer than two coordinate fields"),
        ("abc 37.6 id1", "nan nan id1", "not a number: 'abc'"),
        ("55.7 37.6x id2", "nan nan id2", "trailing characters in a number: '37.6x'"),
        ("55.7,1e999,id3", "nan,nan,id3", "not a number: '1e999'"),
        ("55d75'N 37E id4", "nan nan id4", "bad minutes"),
        ("55.7W 37.6 id5", "nan nan id5", "hemisphere letter 'W' in a latitude"),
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
        code, out, err = run(["--lat0", "10", "--lon0", "0", "--lat1", "20", "--lat2", "-20"], "45 10 a\n")
        self.assertEqual((code, out), (1, "nan nan a\n"))
        self.assertIn("<stdin>:1: no result", err)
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

    def test_usage_errors(self):
        self.assertUsageError(["--lon0", "100", "--lat1", "52"], "--lat0")
        self.assertUsageError(RUSSIA + ["--bogus"], "--bogus")
        self.assertUsageError(RUSSIA[:-1] + ["sixty"], "sixty")
        self.assertUsageError(RUSSIA + ["--ellipsoid", "clarke1866"], "unknown ellipsoid 'clarke1866'")
        self.assertUsageError(RUSSIA + ["--precision", "-3"], "--precision")

    def test_help_and_version(self):
        code, out, _ = run(["--help"])
        self.assertEqual(code, 0)
        self.assertIn("--lat0", out)
        self.assertIn("--inverse", out)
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


if __name__ == "__main__":
    unittest.main(verbosity=1)
