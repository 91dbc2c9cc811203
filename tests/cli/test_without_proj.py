"""The albers command built without PROJ (-DALBERS_WITH_PROJ=OFF): it still
reads PROJ strings, by --proj and --crs, to the very bits of the build with
PROJ; every other form of --crs and every format of `albers info` but proj
is a usage error saying what the build reads; --version and --help say it.

Environment: ALBERS_CLI, the command built with PROJ; ALBERS_SOURCE, the
source tree, configured and built here a second time without PROJ."""
import os
import subprocess
import tempfile

import pytest

WITH_PROJ = os.environ["ALBERS_CLI"]
CONUS = ("+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +datum=NAD83 "
         "+units=m +no_defs +type=crs")
POINTS = "38.8895 -77.0353\n64.2 -149.5\n-10 -60\n"


@pytest.fixture(scope="module")
def without_proj():
    with tempfile.TemporaryDirectory() as build:
        subprocess.run(["cmake", "-S", os.environ["ALBERS_SOURCE"], "-B", build,
                        "-DCMAKE_BUILD_TYPE=Release", "-DALBERS_WITH_PROJ=OFF",
                        "-DALBERS_WARNINGS_AS_ERRORS=ON"], check=True, capture_output=True)
        jobs = str(min(8, os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", build, "--target", "albers_cli", "-j", jobs],
                       check=True, capture_output=True)
        yield os.path.join(build, "command", "albers")


def run(cli, args, stdin=""):
    p = subprocess.run([cli, *args], input=stdin, capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def test_proj_strings_give_the_bits_of_the_build_with_proj(without_proj):
    for option in ("--proj", "--crs"):
        for direction in ([], ["-I", "--exact"]):
            stdin = POINTS if not direction else run(WITH_PROJ, ["--crs", CONUS], POINTS)[1]
            ours = run(without_proj, [option, CONUS, *direction], stdin)
            assert ours[0] == 0, ours[2]
            assert ours[1] == run(WITH_PROJ, ["--crs", "EPSG:5070", *direction], stdin)[1]


@pytest.mark.parametrize("spec", ["EPSG:5070", 'PROJCS["NAD83 / Conus Albers",GEOGCS["NAD83"]]',
                                  '{"type": "ProjectedCRS"}'])
def test_other_forms_say_what_the_build_reads(without_proj, spec):
    for command in ([], ["info"]):
        status, out, err = run(without_proj, [*command, "--crs", spec], POINTS)
        assert (status, out) == (2, "")
        assert "built without PROJ and reads PROJ strings only" in err


def test_info_writes_proj_strings_only(without_proj):
    status, out, _ = run(without_proj, ["info", "--crs", CONUS])
    assert status == 0 and out.startswith("+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5")
    for fmt in ("wkt2", "esri", "projjson"):
        status, out, err = run(without_proj, ["info", "--crs", CONUS, "--format", fmt])
        assert (status, out) == (2, "") and "writes PROJ strings only" in err


def test_version_and_help_say_so(without_proj):
    assert "definitions: PROJ strings only" in run(without_proj, ["--version"])[1]
    assert "this build reads\n  PROJ strings only" in run(without_proj, ["--help"])[1]
