"""The albers command with coordinate reference systems: --crs in every form
(authority code, WKT2, WKT1 of GDAL and of ESRI in a .prj file, PROJJSON in
a .json file, a PROJ string) against PROJ's own forward through pyproj;
`albers info` and `albers suggest --format` in every format read back by
pyproj with forwards within 1 mm; and a table of bad inputs with their
messages, each exit 2 with nothing written.  The names in the expected
messages come from pyproj.

Environment: ALBERS_CLI, the tool."""
import math
import os
import re
import subprocess
import tempfile
import warnings

import pyproj
import pytest

CLI = os.environ["ALBERS_CLI"]
FORMATS = ("proj", "wkt2", "esri", "projjson")
# Within 1 mm of PROJ; the module's ten-decimal pi accounts for 0.25 mm.
BOUND_M = 1e-3
POINTS = [(lat, dl) for lat in (-60.0, -20.0, 0.0, 25.0, 38.9, 50.0, 70.0)
          for dl in (-100.0, -30.0, 0.0, 12.5, 80.0)]
SYSTEMS = ["EPSG:5070", "ESRI:102003", "EPSG:3577", "EPSG:2964", "EPSG:9221", "ESRI:102760",
           "IAU_2015:49986", "IAU_2015:30185"]


def run(args, stdin=""):
    p = subprocess.run([CLI, *args], input=stdin, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout, p.stderr


def proj4(crs):
    """The system's PROJ string (pyproj warns that a PROJ string holds less
    than WKT: the projection is all this test takes from it)."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        return crs.to_proj4()


def points_text(lon0):
    return "".join(f"{lat} {lon0 + dl}\n" for lat, dl in POINTS)


def albers_forward(definition_args, lon0):
    code, out, err = run(definition_args, points_text(lon0))
    assert code == 0, err
    return [tuple(map(float, line.split()[:2])) for line in out.splitlines()]


def proj_forward(crs, lon0):
    """PROJ's easting and northing (metres) of the points; the plane as the
    system's PROJ string gives it (easting, northing whatever the axes)."""
    proj = pyproj.Proj(proj4(crs))
    unit = crs.axis_info[0].unit_conversion_factor
    out = []
    for lat, dl in POINTS:
        x, y = proj(lon0 + dl, lat)
        out.append((x * unit, y * unit))
    return out


def assert_within_mm(ours, theirs, unit, what):
    assert len(ours) == len(theirs), what
    for (x, y), (px, py) in zip(ours, theirs):
        assert math.hypot(x * unit - px, y * unit - py) <= BOUND_M, (what, x, y, px, py)


def central_meridian(crs):
    params = {p.name: p.value for p in crs.coordinate_operation.params}
    return params["Longitude of false origin"] + crs.prime_meridian.longitude


@pytest.fixture(scope="module")
def scratch():
    with tempfile.TemporaryDirectory() as d:
        yield d


def forms(code, scratch):
    """The system in every form --crs takes: text on the command line or a file."""
    crs = pyproj.CRS(code)
    prj = os.path.join(scratch, code.replace(":", "_") + ".prj")
    with open(prj, "w", encoding="utf-8") as f:
        f.write(crs.to_wkt("WKT1_ESRI"))
    json = os.path.join(scratch, code.replace(":", "_") + ".json")
    with open(json, "w", encoding="utf-8") as f:
        f.write(crs.to_json(pretty=True))
    return {"code": code, "wkt2_2019": crs.to_wkt("WKT2_2019"),
            "wkt2_2015": crs.to_wkt("WKT2_2015"), "wkt1_gdal": crs.to_wkt("WKT1_GDAL"),
            "esri .prj file": prj, "projjson .json file": json, "proj": proj4(crs)}


@pytest.mark.parametrize("code", SYSTEMS)
def test_every_form_projects_as_proj(code, scratch):
    crs = pyproj.CRS(code)
    lon0 = central_meridian(crs)
    theirs = proj_forward(crs, lon0)
    unit = crs.axis_info[0].unit_conversion_factor
    for form, spec in forms(code, scratch).items():
        assert_within_mm(albers_forward(["--crs", spec], lon0), theirs, unit, (code, form))


@pytest.mark.parametrize("code", SYSTEMS)
def test_info_reads_back_in_every_format(code):
    crs = pyproj.CRS(code)
    lon0 = central_meridian(crs)
    ours = albers_forward(["--crs", code], lon0)
    unit = crs.axis_info[0].unit_conversion_factor
    for fmt in FORMATS:
        status, out, err = run(["info", "--crs", code, "--format", fmt])
        assert status == 0, err
        back = pyproj.CRS(out)
        assert back.is_projected, (code, fmt)
        assert_within_mm(ours, proj_forward(back, lon0), unit, (code, fmt))


# Definitions by their numbers: the separate options (a PROJ ellipsoid, a
# datum, the module's table, a sphere; a false origin and feet) and a PROJ
# string; written on PROJ's unknown datum.
NUMBERS = [
    ["--lat0", "23", "--lon0", "-96", "--lat1", "29.5", "--lat2", "45.5", "--ellipsoid", "GRS80"],
    ["--lat0", "50", "--lon0", "-154", "--lat1", "55", "--lat2", "65", "--ellipsoid", "NAD27",
     "--x0", "500000", "--y0", "-20000", "--units", "us-ft"],
    ["--lat0", "0", "--lon0", "100", "--lat1", "52", "--lat2", "64", "--ellipsoid", "krassovsky"],
    ["--lat0", "-30", "--lon0", "25", "--lat1", "-22", "--lat2", "-38", "--a", "6371000"],
    ["--proj", "+proj=aea +lat_0=45 +lon_0=-126 +lat_1=50 +lat_2=58.5 +x_0=1000000 +y_0=0 "
               "+datum=NAD83 +units=ft"],
]


@pytest.mark.parametrize("definition", NUMBERS, ids=lambda d: " ".join(d[:6]))
def test_info_of_numbers_reads_back(definition):
    opts = dict(zip(definition[::2], definition[1::2]))
    lon0 = float(opts["--lon0"]) if "--lon0" in opts else -126.0
    ours = albers_forward(definition, lon0)
    for fmt in FORMATS:
        status, out, err = run(["info", *definition, "--format", fmt])
        assert status == 0, err
        back = pyproj.CRS(out)
        unit = back.axis_info[0].unit_conversion_factor
        assert_within_mm(ours, proj_forward(back, lon0), unit, (definition, fmt))


def test_a_prj_written_by_info_is_read_by_crs(scratch):
    status, out, _ = run(["info", "--crs", "EPSG:5070", "--format", "esri"])
    assert status == 0 and out.startswith('PROJCS["NAD_1983_Contiguous_USA_Albers"')
    prj = os.path.join(scratch, "conus.prj")
    with open(prj, "w", encoding="utf-8") as f:
        f.write(out)
    assert albers_forward(["--crs", prj], -96.0) == albers_forward(["--crs", "EPSG:5070"], -96.0)


@pytest.mark.parametrize("ellipsoid", [["--ellipsoid", "GRS80"], ["--ellipsoid", "NAD83"],
                                       ["--ellipsoid", "wgs84"], ["--a", "3396190", "--rf",
                                                                  "169.894447223612"]])
def test_suggest_in_every_format_reads_back(ellipsoid):
    region = ["--south", "24.5", "--north", "49.4", "--west", "-124.8", "--east", "-66.9"]
    status, out, err = run(["suggest", *region, *ellipsoid])
    assert status == 0, err
    options = out.splitlines()[0].split()
    lon0 = float(options[options.index("--lon0") + 1])
    ours = albers_forward(options, lon0)
    for fmt in FORMATS:
        status, out, err = run(["suggest", *region, *ellipsoid, "--format", fmt])
        assert status == 0, err
        assert "max scale error" in err and "max scale error" not in out
        back = pyproj.CRS(out)
        assert_within_mm(ours, proj_forward(back, lon0), 1.0, (ellipsoid, fmt))


def conus_wkt_with(parameter, value):
    wkt = pyproj.CRS("EPSG:5070").to_wkt("WKT1_GDAL")
    start = wkt.index(f'PARAMETER["{parameter}",')
    end = wkt.index("]", start)
    return wkt[:start] + f'PARAMETER["{parameter}",{value}' + wkt[end:]


def method(code):
    return pyproj.CRS(code).coordinate_operation.method_name


def bad_inputs(scratch):
    not_a_definition = os.path.join(scratch, "notes.prj")
    with open(not_a_definition, "w", encoding="utf-8") as f:
        f.write("these are my notes, not a projection\n")
    compound = pyproj.CRS("EPSG:3857+5703")
    return [
        (["--crs", "EPSG:3857"], f"EPSG:3857 is {method('EPSG:3857')}, not an Albers system"),
        (["--crs", "EPSG:32633"], f"EPSG:32633 is {method('EPSG:32633')}, not an Albers system"),
        (["--crs", "EPSG:99999"], "EPSG:99999: no such code in PROJ's database"),
        (["--crs", "EPSG:4326"],
         f"EPSG:4326 is a geographic CRS ({pyproj.CRS('EPSG:4326').name}), not an Albers system"),
        (["--crs", "EPSG:5703"],
         f"EPSG:5703 is a vertical CRS ({pyproj.CRS('EPSG:5703').name}), not an Albers system"),
        (["--crs", "EPSG:3857+5703"],
         f"EPSG:3857+5703 is a compound CRS whose horizontal part "
         f"{compound.sub_crs_list[0].name} is {method('EPSG:3857')}, not an Albers system"),
        (["--crs", conus_wkt_with("standard_parallel_1", 95)],
         "'NAD83 / Conus Albers': the latitude of 1st standard parallel, 95 degrees, lies "
         "beyond a pole"),
        (["--crs", 'PROJCS["broken",GEOGCS["x",DATUM["y"'],
         "not a WKT definition PROJ reads"),
        (["--crs", not_a_definition], f"{not_a_definition}: not a definition"),
        (["--crs", os.path.join(scratch, "missing.prj")], "missing.prj: no such file"),
        (["--crs", "+proj=merc +ellps=GRS80"], "not an Albers system"),
        (["--crs", "EPSG:5070", "--lat0", "23"], "--crs: gives the whole definition"),
        (["--crs", ""], "the empty definition: nothing to read"),
        (["--crs", "+proj=aea +lat_0=23 +lon_0=600 +lat_1=29.5 +lat_2=45.5 +ellps=GRS80"],
         "the central meridian: longitude 600 is outside -540 to 540"),
        (["--crs", conus_wkt_with("longitude_of_center", 600)],
         "the central meridian: longitude 600 is outside -540 to 540"),
        (["--crs", "EPSG:5070", "--proj", "+proj=aea +lat_1=30 +ellps=GRS80"],
         "gives the whole definition"),
    ]


def test_bad_inputs_are_usage_errors_naming_the_input(scratch):
    for args, message in bad_inputs(scratch):
        for command in ([], ["info"]):
            status, out, err = run([*command, *args], "38 -96\n")
            assert (status, out) == (2, ""), (command, args, err)
            assert message in err, (command, args, err)


def test_info_refuses_an_unknown_format():
    status, out, err = run(["info", "--crs", "EPSG:5070", "--format", "gml"])
    assert (status, out) == (2, "") and "--format" in err


def test_help_and_version_say_what_is_read_and_who_orders_axes():
    status, out, _ = run(["--help"])
    assert status == 0
    assert "never the axis order a CRS declares" in " ".join(out.split())
    assert "--crs" in out
    status, out, _ = run(["--version"])
    assert status == 0 and "definitions: authority codes, WKT1 (OGC, ESRI), WKT2, PROJJSON" in out


def test_axis_order_of_the_crs_changes_nothing():
    # EPSG:9221 declares northing first; the output is easting, northing as
    # its PROJ string gives them, and -r reads longitude first.
    crs = pyproj.CRS("EPSG:9221")
    assert crs.axis_info[0].direction == "north"
    px, py = pyproj.Proj(proj4(crs))(25.0, -30.0)
    status, out, _ = run(["--crs", "EPSG:9221"], "-30 25\n")
    x, y = map(float, out.split())
    assert status == 0 and math.hypot(x - px, y - py) < BOUND_M
    status, out, _ = run(["--crs", "EPSG:9221", "-r"], "25 -30\n")
    assert status == 0 and tuple(map(float, out.split())) == (x, y)


def test_compound_and_bound_systems_give_their_albers_part():
    # The horizontal part of a compound CRS in each form, and the source of
    # a bound CRS (WKT1 with TOWGS84), whose datum shift is noted, not applied.
    lon0 = -96.0
    theirs = proj_forward(pyproj.CRS("EPSG:5070"), lon0)
    compound = pyproj.CRS("EPSG:5070+5703")
    for spec in ("EPSG:5070+5703", compound.to_wkt("WKT2_2019"), compound.to_wkt("WKT1_GDAL"),
                 compound.to_json()):
        assert_within_mm(albers_forward(["--crs", spec], lon0), theirs, 1.0, spec[:30])
    bound = re.sub(r'(SPHEROID\[[^\[\]]*(\[[^\]]*\])?\])', r"\1,TOWGS84[1,2,3,0,0,0,0]",
                   pyproj.CRS("EPSG:5070").to_wkt("WKT1_GDAL"), count=1)
    assert "TOWGS84" in bound
    status, out, err = run(["--crs", bound], points_text(lon0))
    assert status == 0
    assert "'NAD83 / Conus Albers': the datum shift to WGS 84 is not a projection" in err
    assert_within_mm([tuple(map(float, line.split())) for line in out.splitlines()], theirs, 1.0,
                     "bound")
