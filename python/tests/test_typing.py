"""The type stubs as an editor's checker reads them: mypy accepts the
package's documented uses and rejects misuses, on the stubs of the package
under test (py.typed and __init__.pyi beside it)."""
import os
import subprocess
import sys
import textwrap

import albers

GOOD = """
    import numpy as np
    import albers

    p = albers.Projection(23, -96, 29.5, 45.5, ellipsoid="GRS80", x0=1e5)
    q = albers.Projection.from_proj("+proj=aea +lat_1=30 +ellps=GRS80")
    x, y = p.forward(40.0, -90.0)
    total: float = x + y
    lat = np.linspace(30, 40, 5)
    X, Y = p.forward(lat, -90.0, threads=1, out=(np.empty(5), np.empty(5)), where=lat > 32)
    shape = X.shape
    h, k, gamma = p.factors(lat, lat)
    back = p.inverse_exact(X, Y)
    best = albers.suggest(24, 50, -125, -66, ellipsoid="wgs84")
    error: float = best.max_scale_error
    r = best.projection.forward(40.0, -100.0)
    a, b = albers.alb(55.0, 37.0, None, None, 0, 100, 52, 64, 1)
    selector: int = albers.ELLIPSOIDS["wgs84"]
    same: bool = p == q
    wkt: str = albers.Projection.from_crs("EPSG:5070").to_wkt("esri") + p.to_proj()
"""

# Each line a misuse, with the error mypy must report on it.
BAD = {
    "albers.Projection(23, -96, 29.5, 45.5, ellipsoid=2.5)": "ellipsoid",
    "albers.Projection(23, -96, 29.5).forward(40.0, -90.0)[0].shape": "shape",
    "albers.Projection(23, -96, 29.5).forward(40.0, -90.0, thread=2)": "thread",
    "albers.suggest(24, 50, -125)": "east",
    "albers.Projection(23, -96, 29.5).factors(1.0, 2.0, threads=2)": "No overload variant",
}


def mypy(tmp_path, source):
    path = tmp_path / "usage.py"
    path.write_text(textwrap.dedent(source))
    package_root = os.path.dirname(os.path.dirname(albers.__file__))
    env = dict(os.environ, MYPYPATH=package_root)
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental",
         "--cache-dir", str(tmp_path / "cache"), str(path)],
        capture_output=True, text=True, env=env, cwd=tmp_path)


def test_stubs_ship_with_the_package():
    here = os.path.dirname(albers.__file__)
    assert os.path.isfile(os.path.join(here, "py.typed"))
    assert os.path.isfile(os.path.join(here, "__init__.pyi"))


def test_mypy_accepts_the_documented_uses(tmp_path):
    run = mypy(tmp_path, GOOD)
    assert run.returncode == 0, run.stdout + run.stderr


def test_mypy_rejects_misuses(tmp_path):
    source = "import albers\n" + "".join(f"{line}\n" for line in BAD)
    run = mypy(tmp_path, source)
    assert run.returncode == 1, run.stdout + run.stderr
    for number, (line, word) in enumerate(BAD.items(), start=2):
        reports = [r for r in run.stdout.splitlines() if f"usage.py:{number}:" in r]
        assert reports and any(word in r for r in reports), (line, run.stdout)
