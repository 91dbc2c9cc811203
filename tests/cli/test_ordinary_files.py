"""The albers command on ordinary command lines and files: the forms the
synopsis and users write, and the faults they used to meet (each case is
named by the fault it catches).  Projected values are checked against
PROJ's own proj on the same definition, within 1 mm (the module's
ten-decimal pi moves points by up to 0.2 mm) or 2e-8 degrees.

Environment: ALBERS_CLI, the tool."""
import os
import re
import subprocess
import tempfile

import pytest

CLI = os.environ["ALBERS_CLI"]

CONUS_PROJ = "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +ellps=GRS80"
CONUS = ["--lat0", "23", "--lon0", "-96", "--lat1", "29.5", "--lat2", "45.5", "--ellipsoid", "GRS80"]
PLANE_TOLERANCE = 1e-3  # metres
DEGREE_TOLERANCE = 2e-8

# Washington, DC (the Lincoln Memorial), in decimal degrees and as written.
DC = (38 + 53 / 60 + 51.72 / 3600, -(77 + 2 / 60 + 11.4 / 3600))
NUMBER = r"(-?\d+(?:\.\d+)?(?:e-?\d+)?|nan)"


def run(args, stdin=b""):
    if isinstance(stdin, str):
        stdin = stdin.encode()
    p = subprocess.run([CLI, *args], input=stdin, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def proj(definition, pairs, inverse=False):
    """PROJ's proj on (lat, lon) pairs (or, inverse, (x, y)): (x, y) or (lat, lon)."""
    text = "".join(f"{b!r} {a!r}\n" if not inverse else f"{a!r} {b!r}\n" for a, b in pairs)
    args = ["proj", "-f", "%.12f"] + (["-I"] if inverse else []) + definition.split()
    p = subprocess.run(args, input=text, capture_output=True, text=True, check=True)
    got = [tuple(map(float, line.split())) for line in p.stdout.splitlines()]
    return [(lat, lon) for lon, lat in got] if inverse else got


def check_lines(out, expected, reference):
    """Each expected line is text (equal) or (template, point): the
    template's {a} and {b} stand for the command's two results, which
    are PROJ's for the point (forward: a (lat, lon), giving x, y; a
    template with {lat} {lon} wants the inverse of a plane (x, y))."""
    lines = out.split("\n")
    assert lines[-1] == "", out
    lines = lines[:-1]
    assert len(lines) == len(expected), out
    for line, want in zip(lines, expected):
        if isinstance(want, str):
            assert line == want
            continue
        template, point = want
        inverse = "{lat}" in template
        names = re.findall(r"\{(\w+)\}", template)
        pattern = re.escape(template)
        for n in names:
            pattern = pattern.replace(re.escape("{" + n + "}"), NUMBER)
        m = re.fullmatch(pattern, line)
        assert m, (line, template)
        values = dict(zip(names, map(float, m.groups())))
        if inverse:
            assert abs(values["lat"]) <= 90 and abs(values["lon"]) <= 180, line
            lat, lon = proj(reference, [point], inverse=True)[0]
            assert values["lat"] == pytest.approx(lat, abs=DEGREE_TOLERANCE), line
            assert values["lon"] == pytest.approx(lon, abs=DEGREE_TOLERANCE), line
        else:
            x, y = proj(reference, [point])[0]
            assert values["x"] == pytest.approx(x, abs=PLANE_TOLERANCE), line
            assert values["y"] == pytest.approx(y, abs=PLANE_TOLERANCE), line


def run_case(args, data, file=False):
    """Runs the command on `data`, from a file named on the command line
    where the arguments say {file}, else on standard input."""
    if not file:
        return run(args, data)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "data.csv")
        with open(path, "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return run([a.replace("{file}", path) for a in args])


# (fault, arguments, input, exit status, expected output lines, a fragment
# of standard error, the PROJ definition the results are checked against).
# Arguments with {file} read the input from a file named there.
CSV = "id,lat,lon\n1,38.8895,-77.0353\n"
FAULTS = [
    ("file_after_columns_taken_as_a_value",
     CONUS + ["--header", "--columns", "lat,lon", "{file}"], CSV, 0,
     ["id,x,y", ("1,{x},{y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("file_after_columns_with_equals_taken_as_a_value",
     CONUS + ["--columns=2,3", "{file}"], "1,38.8895,-77.0353\n", 0,
     [("1,{x},{y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("file_after_names_taken_as_a_value",
     CONUS + ["--header", "--columns", "lat,lon", "--names", "e,n", "{file}"], CSV, 0,
     ["id,e,n", ("1,{x},{y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("columns_with_three_parts_accepted",
     CONUS + ["--columns", "1,2,3"], "1 2 3\n", 2, [], "--columns: takes two", CONUS_PROJ),
    ("missing_ellipsoid_taken_as_krassovsky",
     CONUS[:-2], "38.8895 -77.0353\n", 2, [], "--ellipsoid: is required", CONUS_PROJ),
    ("proj_string_without_ellipsoid_taken_silently",
     ["--proj", CONUS_PROJ.replace(" +ellps=GRS80", "")], "38.8895 -77.0353\n", 2, [],
     "names no ellipsoid", CONUS_PROJ),
    ("suggest_without_ellipsoid_taken_as_krassovsky",
     ["suggest", "--south", "24", "--north", "50", "--west", "-125", "--east", "-66"], "", 2, [],
     "--ellipsoid: is required", CONUS_PROJ),
    ("proj_string_without_lat_2_made_a_tangent_cone",
     ["--proj", "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +ellps=GRS80"], "38.8895 -77.0353\n", 0,
     [("{x} {y}", (38.8895, -77.0353))], "", "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +ellps=GRS80"),
    ("proj_given_a_code_complains_of_a_key",
     ["--proj", "EPSG:5070"], "38.8895 -77.0353\n", 2, [],
     "'EPSG:5070' is not a PROJ string: give the definition", CONUS_PROJ),
    ("proj_given_another_method_names_no_method",
     ["--proj", "+proj=merc +lat_ts=0 +lon_0=0 +ellps=WGS84"], "38.8895 -77.0353\n", 2, [],
     "+proj=merc (Mercator) is not an Albers definition", CONUS_PROJ),
    ("dms_with_blanks_in_a_csv_field_projected_in_part",
     CONUS, "38\u00b0 53\u2032 51.72\u2033 N, 77\u00b0 2\u2032 11.4\u2033 W\n", 0,
     [("{x}, {y}", DC)], "", CONUS_PROJ),
    ("dms_numbers_with_blanks_in_a_csv_field_projected_in_part",
     CONUS, "38 53 51.72 N,77 2 11.4 W,DC\n", 0, [("{x},{y},DC", DC)], "", CONUS_PROJ),
    ("dms_parts_as_blank_separated_fields_projected_as_degrees",
     CONUS, "38 53 51.72 N 77 2 11.4 W\n", 1, ["nan nan 51.72 N 77 2 11.4 W"],
     "an angle split into fields", CONUS_PROJ),
    ("dms_marks_as_blank_separated_fields_projected_as_degrees",
     CONUS, "38\u00b0 53\u2032 51.72\u2033 N 77\u00b0 2\u2032 11.4\u2033 W\n", 1,
     ["nan nan 51.72\u2033 N 77\u00b0 2\u2032 11.4\u2033 W"], "an angle split into fields",
     CONUS_PROJ),
    ("separator_chosen_per_line_splits_a_name_on_blanks",
     CONUS + ["--columns", "2,3"], "New York,40.7,-74.0\nBoston,42.36,-71.06\n", 0,
     [("New York,{x},{y}", (40.7, -74.0)), ("Boston,{x},{y}", (42.36, -71.06))], "", CONUS_PROJ),
    ("tab_file_with_commas_in_fields_loses_lines",
     CONUS + ["--columns", "2,3"], "US\t40.7\t-74.0\tNew York, NY\nNew York, NY\t40.7\t-74.0\tUS\n", 0,
     [("US\t{x}\t{y}\tNew York, NY", (40.7, -74.0)), ("New York, NY\t{x}\t{y}\tUS", (40.7, -74.0))],
     "", CONUS_PROJ),
    ("line_without_the_columns_loses_its_text",
     CONUS, "40.7,-74.0\n40.7\n", 1, [("{x},{y}", (40.7, -74.0)), "40.7"], "2: fewer than 2 fields",
     CONUS_PROJ),
    ("lonlat_swaps_named_columns",
     CONUS + ["--header", "-r", "--columns", "lat,lon"], CSV, 0,
     ["id,x,y", ("1,{x},{y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("named_columns_longitude_first_read_as_latitude",
     CONUS + ["--header", "--columns", "lon,lat"], "id,lon,lat\n1,-77.0353,38.8895\n", 0,
     ["id,x,y", ("1,{x},{y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("old_mac_line_ends_taken_as_blanks",
     CONUS, "38.8895 -77.0353 a\r40.7 -74.0 b\r", 0,
     [("{x} {y} a", (38.8895, -77.0353)), ("{x} {y} b", (40.7, -74.0))], "", CONUS_PROJ),
    ("skipped_long_line_loses_its_cr",
     CONUS, "40.7 -74.0\r\n" + "7" * ((1 << 20) + 10) + "\r\n38.8895 -77.0353\r\n", 1,
     [("{x} {y}\r", (40.7, -74.0)), "nan nan\r", ("{x} {y}\r", (38.8895, -77.0353))],
     "2: line longer than 1048576 bytes", CONUS_PROJ),
    ("columns_beyond_the_line_print_gigabytes",
     CONUS + ["--columns", "999999,1"], "38.8895 -77.0353\n" * 2000, 1, ["38.8895 -77.0353"] * 2000,
     "1: fewer than 999999 fields", CONUS_PROJ),
    ("ambiguous_header_name_takes_the_first",
     CONUS + ["--header", "--columns", "lat,lon"], "lat,lat,lon\n1,38.8895,-77.0353\n", 1, [],
     "the header has 2 columns named 'lat' (fields 1 and 2)", CONUS_PROJ),
    ("header_names_matched_only_in_their_case",
     CONUS + ["--header", "--columns", "lat,lon"], "ID,LAT,LON\n1,38.8895,-77.0353\n", 0,
     ["ID,x,y", ("1,{x},{y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("unknown_header_name_lists_nothing",
     CONUS + ["--header", "--columns", "lat,longitude"], CSV, 1, [],
     "no column named 'longitude' in the header; its names are 'id', 'lat', 'lon'", CONUS_PROJ),
    ("header_fields_beyond_65536_not_looked_up",
     CONUS + ["--header", "--columns", "lat,lon"],
     ",".join(f"f{i}" for i in range(70000)) + ",lat,lon\n" + "," * 70000 + "38.8895,-77.0353\n", 0,
     [",".join(f"f{i}" for i in range(70000)) + ",x,y", ("," * 70000 + "{x},{y}", (38.8895, -77.0353))],
     "", CONUS_PROJ),
    ("nan_called_two_hemisphere_letters",
     CONUS, "nan -77\n", 1, ["nan nan"], "1: not a number: 'nan'", CONUS_PROJ),
    ("byte_order_mark_in_mid_file_not_named",
     CONUS, "38.8895 -77.0353\n\ufeff40.7 -74.0\n", 1, [("{x} {y}", (38.8895, -77.0353)), "nan nan"],
     "2: a byte-order mark (U+FEFF) inside the file", CONUS_PROJ),
    ("unicode_minus_not_a_minus",
     CONUS, "38.8895 \u221277.0353\n", 0, [("{x} {y}", (38.8895, -77.0353))], "", CONUS_PROJ),
    ("nearly_flat_cone_off_by_kilometres",
     ["--lat0", "0", "--lon0", "0", "--lat1", "1e-13", "--lat2", "2e-13", "--ellipsoid", "GRS80"],
     "10 10\n", 2, [], "nearly flat cone (n = 2.62e-15)", CONUS_PROJ),
    ("nearly_flat_cone_off_by_thousands_of_kilometres",
     ["--proj", "+proj=aea +lat_1=1e-14 +lat_2=2e-14 +ellps=GRS80", "-I"], "0 0\n", 2, [],
     "errors up to 1.34e+07 m", CONUS_PROJ),
    ("flat_enough_cone_refused_with_the_others",
     ["--proj", "+proj=aea +lat_1=0.01 +lat_2=0.02 +ellps=GRS80"], "10 10\n", 0,
     [("{x} {y}", (10, 10))], "", "+proj=aea +lat_1=0.01 +lat_2=0.02 +ellps=GRS80"),
    ("body_the_inverse_cannot_serve_round_trips_wrong",
     CONUS[:-2] + ["--a", "6378137", "--rf", "1.5", "-I"], "0 0\n", 2, [],
     "--rf: a flattening of 0.666667 is beyond", CONUS_PROJ),
    ("flattest_planet_refused_with_the_impossible_bodies",
     CONUS[:-2] + ["--a", "60268000", "--rf", "10.208", "-I", "--exact"], "-1000000 2000000\n", 0,
     [("{lat} {lon}", (-1000000, 2000000))], "",
     CONUS_PROJ.replace("+ellps=GRS80", "+a=60268000 +rf=10.208")),
    ("absurd_axis_called_no_cone",
     ["--proj", "+proj=aea +lat_1=30 +R=1e308"], "10 10\n", 2, [], "--proj: a semi-major axis of 1e+308 m",
     CONUS_PROJ),
    ("absurd_unit_called_no_cone",
     CONUS + ["--units", "1e-320"], "10 10\n", 2, [], "--units: a unit of 9.99989e-321 m", CONUS_PROJ),
    ("exact_inverse_beyond_the_pole",
     CONUS[:-1] + ["wgs84", "-I", "--exact"], "3424307.2566326004 7779095.914980967\n", 0,
     [("{lat} {lon}", (3424307.2566326004, 7779095.914980967))], "",
     CONUS_PROJ.replace("+ellps=GRS80", "+a=6378137 +b=6356752.314")),
    ("suggest_of_a_region_without_width",
     ["suggest", "--south", "10", "--north", "20", "--west", "10", "--east", "10", "--ellipsoid", "wgs84"],
     "", 2, [], "--east: equals --west: the region has no width", CONUS_PROJ),
    ("iso6709_read_as_two_hemisphere_letters",
     CONUS + ["--iso6709"], "+3853.862-07702.19x\n", 1, ["nan nan"],
     "trailing characters in an ISO 6709 point", CONUS_PROJ),
    ("zero_datum_shift_noted",
     ["--proj", CONUS_PROJ + " +towgs84=0,0,0,0,0,0,0"], "38.8895 -77.0353\n", 0,
     [("{x} {y}", (38.8895, -77.0353))], "", CONUS_PROJ),
]


@pytest.mark.parametrize("fault,args,data,status,expected,err,reference", FAULTS,
                         ids=[c[0] for c in FAULTS])
def test_fault(fault, args, data, status, expected, err, reference):
    code, out, stderr = run_case(args, data, file=any("{file}" in a for a in args))
    assert code == status, stderr
    if err:
        assert err in stderr, stderr
    else:
        assert stderr == ""
    if status == 2:
        assert out == ""
        assert "--help" in stderr
    else:
        if "\n" not in data and "\r" in data:  # CR alone ends the lines
            out = out.replace("\r", "\n")
        check_lines(out, expected, reference)


# The forms of a line people type, one table: Washington (38 53 51.72 N,
# 77 2 11.4 W, the DC point) as each writes it.
FORMS = [
    ("decimal, blanks", [], "38.8977 -77.0365 a", "{x} {y} a"),
    ("decimal, comma", [], "38.8977,-77.0365,a", "{x},{y},a"),
    ("decimal, semicolon", [], "38.8977;-77.0365;a", "{x};{y};a"),
    ("decimal, tab", [], "38.8977\t-77.0365\ta b", "{x}\t{y}\ta b"),
    ("comma with blanks around", [], "38.8977 , -77.0365 , a", "{x} , {y} , a"),
    ("quoted CSV", [], '"38.8977","-77.0365","a, b"', '{x},{y},"a, b"'),
    ("CRLF", [], "38.8977 -77.0365\r", "{x} {y}\r"),
    ("DMS with d ' \"", [], "38d53'51.72\"N 77d2'11.4\"W", "{x} {y}"),
    ("DMS with colons", [], "38:53:51.72N 77:02:11.4W", "{x} {y}"),
    ("DMS with typeset marks", [], "38\u00b053\u203251.72\u2033N 77\u00b02\u203211.4\u2033W", "{x} {y}"),
    ("DMS with blanks, comma file", [], "38\u00b0 53\u2032 51.72\u2033 N, 77\u00b0 2\u2032 11.4\u2033 W",
     "{x}, {y}"),
    ("DMS numbers with blanks, tab file", [], "38 53 51.72 N\t77 2 11.4 W", "{x}\t{y}"),
    ("DMS, hemisphere first", [], "N38d53'51.72 W77d2'11.4", "{x} {y}"),
    ("typeset minus", [], "38.8977 \u221277.0365", "{x} {y}"),
    ("longitude first (-r)", ["-r"], "-77.0365 38.8977", "{x} {y}"),
    ("columns later and reversed", ["--columns", "3,2"], "a -77.0365 38.8977", "a {y} {x}"),
    ("ISO 6709 seconds", ["--iso6709"], "+385351.72-0770211.4", "{x} {y}"),
    ("ISO 6709 minutes", ["--iso6709"], "+3853.862-07702.19", "{x} {y}"),
    ("ISO 6709 degrees, altitude", ["--iso6709"], "+38.8977-077.0365+15/", "{x} {y}"),
    ("ISO 6709 in a tab file", ["--iso6709", "--columns", "2"], "US\t+385351.72-0770211.4\tEastern",
     "US\t{x}\t{y}\tEastern"),
]


@pytest.mark.parametrize("form,options,line,template", FORMS, ids=[f[0] for f in FORMS])
def test_line_forms(form, options, line, template):
    code, out, err = run(CONUS + options, line + "\n")
    assert (code, err) == (0, "")
    point = (38.8977, -77.0365) if "8977" in line else DC
    check_lines(out, [(template, point)], CONUS_PROJ)


def first_line(args):
    code, out, err = run(args)
    assert code == 0, err
    return out.splitlines()[0].split()


def test_suggest_parallel_beyond_the_pole():
    # A band that ends at a pole has that pole as a standard parallel; it
    # printed 90.00000000000001, which the command rejects.
    for extra in ([], ["--full"]):
        words = first_line(["suggest", "--south", "89.9999999", "--north", "90", "--west", "0",
                            "--east", "10", "--ellipsoid", "wgs84", *extra])
        values = dict(zip(words[::2], words[1::2]))
        assert float(values["--lat2"]) == 90.0
        assert all(abs(float(values[k])) <= 90 for k in ("--lat0", "--lat1", "--lat2"))


def test_suggest_map_to_standard_output():
    code, out, err = run(["suggest", "--south", "24.5", "--north", "49.4", "--west", "-124.8",
                          "--east", "-66.9", "--ellipsoid", "wgs84", "--svg", "-"])
    assert code == 0, err
    assert out.lstrip().startswith("<") and out.rstrip().endswith("</svg>")
    assert err.startswith("--lat0 36.95 --lon0 -95.85 --lat1 ")


def limited_file_size(limit):
    """A preexec function: files of at most `limit` bytes, and a write past
    it an error (EFBIG) rather than the signal that would end the child."""
    import resource
    import signal

    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def test_failed_map_leaves_no_partial_file():
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "map.svg")
        p = subprocess.run([CLI, "suggest", "--south", "24.5", "--north", "49.4", "--west", "-124.8",
                            "--east", "-66.9", "--ellipsoid", "wgs84", "--svg", path],
                           capture_output=True, text=True, preexec_fn=limited_file_size(4096))
        assert p.returncode == 1
        assert f"albers suggest: {path}: " in p.stderr
        assert not os.path.exists(path)


@pytest.mark.parametrize("args", [["--help"], ["--version"], ["suggest", "--help"],
                                  ["suggest", "--south", "24.5", "--north", "49.4", "--west", "-124.8",
                                   "--east", "-66.9", "--ellipsoid", "wgs84"],
                                  CONUS + ["-"]], ids=["help", "version", "suggest help", "suggest",
                                                       "projection"])
def test_output_to_a_full_disk_fails_and_says_why(args):
    with open("/dev/full", "w") as full:
        p = subprocess.run([CLI, *args], input="38.8977 -77.0365\n", stdout=full,
                           stderr=subprocess.PIPE, text=True, timeout=60)
    assert p.returncode == 1
    assert "No space left on device" in p.stderr


def columns(line):
    return sum(1 for c in line if not 0xDC00 <= ord(c) <= 0xDFFF)


def test_help_fits_80_columns_shows_examples_and_the_stated_figures():
    for args in ([], ["suggest"], ["info"]):
        text = run([*args, "--help"])[1]
        assert text
        long = [l for l in text.splitlines() if columns(l) > 80]
        assert not long, long
    text = run(["--help"])[1]
    assert "\nExamples:\n" in text
    # The IAG 1975 round trip of docs/accuracy.md's table, within 60 degrees
    # and to 89 (selector 2's column).
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "..", "docs", "accuracy.md"), encoding="utf-8") as f:
        rows = [re.split(r"(?<!\\)\|", l) for l in f if l.strip().startswith("| \u03c6, ")]
    iag = [r[3].strip() for r in rows[:2]]
    assert iag == ["3.4e-5", "9.8e-4"], iag
    assert "3.4e-5 degrees in latitude within 60 degrees, 9.8e-4 to 89" in " ".join(text.split())
    with open(os.path.join(here, "..", "..", "command", "albers.1"), encoding="utf-8") as f:
        page = " ".join(f.read().split())
    assert "3.4e\\-5 degrees in latitude within 60 degrees of it and 9.8e\\-4 up to 89" in page


# Peak resident memory on hostile options, against the stated bound of
# 16 MiB plus 10 MiB per thread (docs/command.md; the command with PROJ
# linked in starts at 14 MiB).  Measured: --columns 999999,1 on 10,000
# lines 14.5 MiB whatever the threads; --factors --precision 30 on 1.44
# million short lines 17.8 MiB on 1 thread, 46 MiB on 15; --factors alone
# 20.6 and 79 MiB.  Before, the first printed 2 GB per 2,000 lines (15 GB
# resident on 10,000) and the second took 245 MiB on 15 threads.
MEMORY_CASES = [
    ("columns_beyond_every_line", ["--columns", "999999,1"], "1 2\n", 10_000, 1),
    ("factors_at_30_decimals", ["--factors", "--precision", "30"], None, 400, 0),
    ("factors_shortest", ["--factors"], None, 400, 0),
]
SHORT_LINES = "".join(f"{50 + i % 20} {30 + i % 60}\n" for i in range(3600))


def peak_kib(args, path):
    """(exit status, peak resident KiB) of the command on a file, its
    output discarded.  Measured by GNU time (Debian's time), which starts
    the command from its own small process: a child of this one would
    report at least this process's size (Linux keeps the larger across
    exec)."""
    with open(path, "rb") as f, open(os.devnull, "wb") as null, \
            tempfile.NamedTemporaryFile("r") as report:
        code = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name, CLI, *args],
                              stdin=f, stdout=null, stderr=null, timeout=300).returncode
        return code, int(report.read().split()[-1])


@pytest.mark.skipif(bool(os.environ.get("ALBERS_SANITIZER")),
                    reason="under a sanitizer the peak is its shadow memory's, not the command's")
@pytest.mark.parametrize("threads", [1, 15])
@pytest.mark.parametrize("name,options,line,repeat,status", MEMORY_CASES, ids=[c[0] for c in MEMORY_CASES])
def test_memory_stays_within_the_bound_whatever_the_options(name, options, line, repeat, status, threads):
    bound_kib = (16 + 10 * threads) * 1024
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "input.txt")
        with open(path, "w") as f:
            f.write((line or SHORT_LINES) * repeat)
        code, kib = peak_kib(CONUS + options + ["--threads", str(threads)], path)
    assert code == status
    assert kib < bound_kib, f"{name}: {kib} KiB on {threads} threads"
