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
        assert err in stderr
    else:
        assert stderr == ""
    if status == 2:
        assert out == ""
        assert "--help" in stderr
    else:
        check_lines(out, expected, reference)
