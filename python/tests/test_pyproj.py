"""The package against pyproj, an independent implementation (PROJ's aea:
Snyder's closed form forward, an iterative inverse), on the definitions and
with the tolerances of the library's own PROJ comparison."""
import math
import re

import numpy as np
import pytest
import pyproj

import albers
from conftest import SOUND, definition_id

# The module's ten-decimal pi exceeds the true one by a relative 3.3e-12.
# Scaling PROJ's angles by that ratio gives it the radians the module really
# uses, which leaves only rounding between the two.
PI_RATIO = 3.1415926536 / math.pi

# Axes of the ellipsoid table: (a, b forward, b inverse), metres.
AXES = {2: (6378140.0, 6356755.2882, 6356755.0), 3: (6378137.0, 6356752.3142, 6356752.314)}
KRASSOVSKY = (6378245.0, 6356863.0188, 6356863.0188)

# Radii reach 2e7 m (ulp 4e-9 m); the cancellations in rho0 - rho cos(theta)
# and in n cost at most a few hundred ulps: 1 micrometre on the same radians.
SAME_RADIANS_M = 1e-6
# On the same degrees the ten-decimal pi moves a point by 3.3e-12 of its
# distance from the apex (up to about 3e7 m) times the cone's lever: 0.25 mm.
SAME_DEGREES_M = 2.5e-4
# The inverse latitude series truncates at about 1.5e-8 degrees.
SERIES_DEG = 2e-8
LONGITUDE_DEG = 1e-10


def proj_cone_error(d):
    """Relative error of PROJ's own cone constant: it takes the straight
    quotient (m1^2 - m2^2) / (q2 - q1), which loses about 4 eps / |sin phi1 -
    sin phi2| (the library divides the common factor out: parallels close
    together, such as 88 and 89.9, are exact to an ulp here, not in PROJ)."""
    gap = abs(math.sin(math.radians(d[2])) - math.sin(math.radians(d[3])))
    return 0.0 if gap == 0.0 else 4 * 2.0 ** -52 / gap


def proj_aea(d, column, scale):
    """A pyproj transformer (lon, lat in degrees <-> x, y in metres) for
    definition d on the forward (1) or inverse (2) axes, angles times scale."""
    a, *b = AXES.get(d[4], KRASSOVSKY)
    lat0, lon0, lat1, lat2 = (v * scale for v in d[:4])
    return pyproj.Transformer.from_pipeline(
        "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
        f"+step +proj=aea +lat_0={lat0!r} +lon_0={lon0!r} +lat_1={lat1!r} +lat_2={lat2!r} "
        f"+a={a!r} +b={b[column - 1]!r} +x_0=0 +y_0=0 +no_defs")


def assert_same_longitude(got, ref, given, extra=0.0):
    """got (the module's degrees) against ref (true degrees) modulo a turn.
    Where the module wrapped the longitude `given` to the projection (past
    180, or at 180 by rounding) the two wrap by different turns: PROJ by a
    true 2 pi, the module by twice its ten-decimal pi, which is
    360 * (PI_RATIO - 1) degrees more.  `extra` widens the tolerance by
    the error of PROJ's own cone constant."""
    wrapped = np.abs(got - given) > 180.0
    gap = np.where(wrapped, 360.0 * (PI_RATIO - 1.0), 0.0) * np.sign(got)
    diff = np.remainder(got * PI_RATIO - ref + 180.0, 360.0) - 180.0
    np.testing.assert_allclose(diff, gap, rtol=0, atol=LONGITUDE_DEG + extra)


def grid(d, lat_limit):
    lat, dl = np.meshgrid(np.arange(-lat_limit, lat_limit + 1e-9, 2.5),
                          np.arange(-175.0, 175.0 + 1e-9, 12.5), indexing="ij")
    return lat, d[1] + dl


@pytest.mark.parametrize("d", SOUND, ids=definition_id)
@pytest.mark.parametrize("scale, tolerance", [(PI_RATIO, SAME_RADIANS_M), (1.0, SAME_DEGREES_M)],
                         ids=["same radians", "same degrees"])
def test_forward_matches_pyproj(d, scale, tolerance):
    lat, lon = grid(d, 80.0)
    x, y = albers.Projection(*d[:4], ellipsoid=d[4]).forward(lat, lon)
    ref_x, ref_y = proj_aea(d, 1, scale).transform(lon * scale, lat * scale)
    # PROJ's cone-constant error turns the map about its apex, at radii up
    # to 2e7 m, by up to pi times that error.
    tolerance += 2e7 * math.pi * proj_cone_error(d)
    np.testing.assert_allclose(x, ref_x, rtol=0, atol=tolerance)
    np.testing.assert_allclose(y, ref_y, rtol=0, atol=tolerance)


@pytest.mark.parametrize("d", SOUND, ids=definition_id)
def test_inverse_matches_pyproj(d):
    # Plane points from pyproj itself, on the inverse column's ellipsoid.
    lat, lon = grid(d, 85.0)
    t = proj_aea(d, 2, PI_RATIO)
    px, py = t.transform(lon * PI_RATIO, lat * PI_RATIO)
    ref_lon, ref_lat = t.transform(px, py, direction="INVERSE")
    got_lat, got_lon = albers.Projection(*d[:4], ellipsoid=d[4]).inverse(px, py)
    np.testing.assert_allclose(got_lat, ref_lat / PI_RATIO, rtol=0, atol=SERIES_DEG)
    assert_same_longitude(got_lon, ref_lon, lon, extra=180 * proj_cone_error(d))


def test_pyproj_crs_users_get_the_same_plane():
    """The way pyproj users define the projection (two CRSs on the WGS 84
    ellipsoid's forward axes) against the package's wgs84 selector."""
    d = (23.0, -96.0, 29.5, 45.5, 3)
    a, b, _ = AXES[3]
    geographic = pyproj.CRS.from_proj4(f"+proj=longlat +a={a!r} +b={b!r} +no_defs")
    conic = pyproj.CRS.from_proj4(f"+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 "
                                  f"+a={a!r} +b={b!r} +x_0=0 +y_0=0 +units=m +no_defs")
    t = pyproj.Transformer.from_crs(geographic, conic, always_xy=True)
    lat, lon = grid(d, 80.0)
    ref_x, ref_y = t.transform(lon, lat)
    x, y = albers.Projection(*d[:4], ellipsoid="wgs84").forward(lat, lon)
    np.testing.assert_allclose(x, ref_x, rtol=0, atol=SAME_DEGREES_M)
    np.testing.assert_allclose(y, ref_y, rtol=0, atol=SAME_DEGREES_M)


# Systems in use, as PROJ strings: the US and Australian national Albers
# grids, British Columbia's and California's with their false origins, a
# US-foot grid, Clarke 1866 in international feet, and the sphere.
SYSTEMS = [
    "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +datum=NAD83 +units=m",
    "+proj=aea +lat_0=0 +lon_0=132 +lat_1=-18 +lat_2=-36 +x_0=0 +y_0=0 +ellps=GRS80 +units=m",
    "+proj=aea +lat_0=45 +lon_0=-126 +lat_1=50 +lat_2=58.5 +x_0=1000000 +y_0=0 +datum=NAD83",
    "+proj=aea +lat_0=0 +lon_0=-120 +lat_1=34 +lat_2=40.5 +x_0=0 +y_0=-4000000 +ellps=GRS80",
    "+proj=aea +lat_0=31.25 +lon_0=-100 +lat_1=27.5 +lat_2=35 +x_0=1500000 +y_0=6000000 "
    "+ellps=GRS80 +units=us-ft",
    "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=100000 +ellps=clrk66 +units=ft",
    "+proj=aea +lat_0=0 +lon_0=0 +lat_1=20 +lat_2=50 +R=6370997",
]


def scaled(text, scale):
    """The PROJ string with its four angles times scale."""
    def one(m):
        return f"+{m.group(1)}={float(m.group(2)) * scale!r}"
    return re.sub(r"\+(lat_0|lon_0|lat_1|lat_2)=(\S+)", one, text)


def pipeline(text):
    return pyproj.Transformer.from_pipeline(
        f"+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step {text}")


@pytest.mark.parametrize("text", SYSTEMS)
def test_proj_strings_match_pyproj(text):
    p = albers.Projection.from_proj(text)
    lat, lon = np.meshgrid(np.arange(-80.0, 80.1, 5.0), p.lon0 + np.arange(-170.0, 170.1, 20.0),
                           indexing="ij")
    # Forward on the same degrees, compared in metres: the ten-decimal pi.
    x, y = p.forward(lat, lon)
    ref_x, ref_y = pipeline(text).transform(lon, lat)
    np.testing.assert_allclose(x * p.to_meter, ref_x * p.to_meter, rtol=0, atol=SAME_DEGREES_M)
    np.testing.assert_allclose(y * p.to_meter, ref_y * p.to_meter, rtol=0, atol=SAME_DEGREES_M)
    # Inverse of pyproj's own plane points, PROJ given the module's radians.
    t = pipeline(scaled(text, PI_RATIO))
    px, py = t.transform(lon * PI_RATIO, lat * PI_RATIO)
    got_lat, got_lon = p.inverse(px, py)
    np.testing.assert_allclose(got_lat, lat, rtol=0, atol=SERIES_DEG)
    assert_same_longitude(got_lon, lon * PI_RATIO, lon)


# The exact inverse: Newton's method on the authalic relation, no series.
EXACT_DEG = 1e-11
# PROJ's pipeline on +datum=NAD83 puts plane points 0.1 mm away from those
# on +ellps=GRS80, the same ellipsoid: more than this test resolves, so the
# exact inverse is compared on the ellipsoid's name.
EXACT_SYSTEMS = [text.replace("+datum=NAD83", "+ellps=GRS80") for text in SYSTEMS]


@pytest.mark.parametrize("text", EXACT_SYSTEMS)
def test_inverse_exact_matches_pyproj(text):
    """pyproj's plane points of the module's radians, back through PROJ's
    iterated inverse and through inverse_exact: within 1e-11 degrees up to 85
    degrees of latitude (the series alone is off by up to 1.5e-8)."""
    p = albers.Projection.from_proj(text)
    lat, lon = np.meshgrid(np.arange(-85.0, 85.1, 2.5), p.lon0 + np.arange(-170.0, 170.1, 20.0),
                           indexing="ij")
    t = pipeline(scaled(text, PI_RATIO))
    px, py = t.transform(lon * PI_RATIO, lat * PI_RATIO)
    ref_lon, ref_lat = t.transform(px, py, direction="INVERSE")
    got_lat, got_lon = p.inverse_exact(px, py)
    np.testing.assert_allclose(got_lat, ref_lat / PI_RATIO, rtol=0, atol=EXACT_DEG)
    assert_same_longitude(got_lon, ref_lon, lon)
    (a, b), _ = p.axes
    if a != b:  # on a sphere the series is exact too
        series_lat, _ = p.inverse(px, py)
        assert np.abs(series_lat - ref_lat / PI_RATIO).max() > 100 * EXACT_DEG


# PROJ's proj_factors differentiates numerically: it agrees to 4e-8.
FACTOR_REL = 1e-7


@pytest.mark.parametrize("text", SYSTEMS)
def test_factors_match_pyproj(text):
    p = albers.Projection.from_proj(text)
    lat, lon = np.meshgrid(np.arange(-80.0, 80.1, 5.0), p.lon0 + np.arange(-170.0, 170.1, 20.0),
                           indexing="ij")
    h, k, gamma = p.factors(lat, lon)
    ref = pyproj.Proj(text).get_factors(lon, lat)
    np.testing.assert_allclose(h, ref.meridional_scale, rtol=FACTOR_REL)
    np.testing.assert_allclose(k, ref.parallel_scale, rtol=FACTOR_REL)
    np.testing.assert_allclose(gamma, ref.meridian_convergence, rtol=FACTOR_REL, atol=1e-9)


@pytest.mark.parametrize("name, proj", [
    ("GRS80", "+ellps=GRS80"), ("WGS84", "+ellps=WGS84"), ("clrk66", "+ellps=clrk66"),
    ("intl", "+ellps=intl"), ("bessel", "+ellps=bessel"), ("krass", "+ellps=krass"),
    ("sphere", "+ellps=sphere"), ("NAD83", "+datum=NAD83"), ("NAD27", "+datum=NAD27"),
])
def test_proj_ellipsoid_names_give_proj_axes(name, proj):
    """The names the albers command takes, on PROJ's own catalogue; the
    module's names keep their table rows (case matters)."""
    ellipsoid = pyproj.CRS.from_proj4(f"+proj=longlat {proj} +no_defs").ellipsoid
    p = albers.Projection(23, -96, 29.5, 45.5, ellipsoid=name)
    for a, b in p.axes:
        assert a == ellipsoid.semi_major_metre
        assert b == pytest.approx(ellipsoid.semi_minor_metre, rel=4e-16)
    assert p.ellipsoid == name and eval(repr(p), {"albers": albers}) == p


def test_table_names_keep_their_rows():
    assert albers.Projection(0, 100, 52, 64, "wgs84").axes == (
        (6378137.0, 6356752.3142), (6378137.0, 6356752.314))


@pytest.mark.parametrize("region, ellipsoid", [
    ((41.0, 82.0, 19.0, 180.0), "krassovsky"), ((24.0, 50.0, -125.0, -66.0), "GRS80"),
    ((-44.0, -10.0, 112.0, 154.0), "GRS80"), ((35.0, 72.0, -25.0, 45.0), "wgs84"),
], ids=["Russia", "CONUS", "Australia", "Europe"])
def test_suggest_error_by_brute_force(region, ellipsoid):
    """The advisor's largest error max(k, 1/k) - 1 against pyproj's parallel
    scale sampled over the band, and k = 1 on its standard parallels."""
    south, north, west, east = region
    best = albers.suggest(*region, ellipsoid=ellipsoid)
    p = best.projection
    (a, b), _ = p.axes
    proj = pyproj.Proj(f"+proj=aea +lat_0={p.lat0!r} +lon_0={p.lon0!r} +lat_1={p.lat1!r} "
                       f"+lat_2={p.lat2!r} +a={a!r} +b={b!r} +no_defs")
    lat = np.linspace(south, north, 20001)
    k = np.asarray(proj.get_factors(np.full_like(lat, p.lon0), lat).parallel_scale)
    sampled = (np.maximum(k, 1 / k) - 1).max()
    assert best.max_scale_error == pytest.approx(sampled, abs=1e-8)
    at_parallels = proj.get_factors([p.lon0] * 2, [p.lat1, p.lat2]).parallel_scale
    np.testing.assert_allclose(at_parallels, 1.0, rtol=0, atol=FACTOR_REL)
    assert south < min(p.lat1, p.lat2) < max(p.lat1, p.lat2) < north
    assert p.lat0 == pytest.approx((south + north) / 2, abs=1e-6)


def test_suggest_refuses_a_band_symmetric_about_the_equator():
    with pytest.raises(ValueError):
        albers.suggest(-30, 30, 0, 10)
    with pytest.raises(ValueError):
        albers.suggest(50, 40, 0, 10)
