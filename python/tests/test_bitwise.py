"""The package against the module's exported ALB and ALBinv through ctypes:
every result must carry the same 64 bits, whatever shape, dtype, memory
layout or thread count the arrays come in."""
import numpy as np
import pytest

import albers
from conftest import DEFINITIONS, assert_same_bits, definition_id

INF, NAN = float("inf"), float("nan")


def geodetic_sample(d):
    """Latitudes and longitudes (degrees) around definition d: a grid over the
    globe with the poles, latitudes beyond them, longitude differences that
    wrap once (190) and that stay out of range (600), the origin itself, and
    non-finite values."""
    lat0, lon0 = d[0], d[1]
    lats = np.concatenate([np.linspace(-90, 90, 37), [-100.0, 100.0, 89.999999, lat0, NAN, INF]])
    dls = np.concatenate([np.linspace(-180, 180, 25), [190.0, -190.0, 600.0, -600.0, 0.0]])
    lat, dl = np.meshgrid(lats, dls, indexing="ij")
    lon = lon0 + dl
    lon[0, 0], lon[1, 1] = NAN, -INF
    return lat.ravel(), lon.ravel()


def plane_sample(module, d):
    """Plane points (metres): the images of the geodetic sample, the origin,
    points on the central meridian beyond the poles' images and far outside
    the image of the ellipsoid, and non-finite values."""
    x, y = module.forward(*geodetic_sample(d), d)
    extra_x = np.array([0.0, 0.0, 0.0, 1e8, -1e8, 3e7, NAN, INF, 0.0])
    extra_y = np.array([0.0, 1e7, -3e7, 0.0, 5e6, 3e7, 0.0, 0.0, NAN])
    return np.concatenate([x, extra_x]), np.concatenate([y, extra_y])


@pytest.mark.parametrize("d", DEFINITIONS, ids=definition_id)
@pytest.mark.parametrize("threads", [1, None])
def test_projection_arrays_match_the_module(module, d, threads):
    p = albers.Projection(*d[:4], ellipsoid=d[4])
    lat, lon = geodetic_sample(d)
    x, y = p.forward(lat, lon, threads=threads)
    ref_x, ref_y = module.forward(lat, lon, d)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    px, py = plane_sample(module, d)
    ref_lat, ref_lon = module.inverse(px, py, d)
    back_lat, back_lon = p.inverse(px, py, threads=threads)
    assert_same_bits(back_lat, ref_lat)
    assert_same_bits(back_lon, ref_lon)


@pytest.mark.parametrize("d", DEFINITIONS, ids=definition_id)
def test_alb_and_albinv_match_the_module(module, d):
    lat, lon = geodetic_sample(d)
    ref_x, ref_y = module.forward(lat, lon, d)
    x, y = albers.alb(lat, lon, None, None, *d)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    px, py = plane_sample(module, d)
    ref_lat, ref_lon = module.inverse(px, py, d)
    back_lat, back_lon = albers.albinv(px, py, None, None, *d)
    assert_same_bits(back_lat, ref_lat)
    assert_same_bits(back_lon, ref_lon)


RUSSIA = (0.0, 100.0, 52.0, 64.0, 1)


def test_scalars_give_floats_with_the_module_bits(module):
    p = albers.Projection(*RUSSIA[:4])
    cases = [(55.7558, 37.6173), (90.0, 100.0), (0.0, 100.0), (NAN, 37.0), (55.0, INF)]
    for lat, lon in cases:
        ref = np.array(module.forward(lat, lon, RUSSIA))
        for args in [(lat, lon), (np.float64(lat), lon), (np.array(lat), np.array(lon))]:
            xy = p.forward(*args)
            assert all(type(v) is float for v in xy)
            assert_same_bits(np.array(xy), ref)
        ref_back = np.array(module.inverse(ref[0], ref[1], RUSSIA))
        back = albers.albinv(float(ref[0]), float(ref[1]), None, None, *RUSSIA)
        assert all(type(v) is float for v in back)
        assert_same_bits(np.array(back), ref_back)
    # Integers are numbers too.
    assert p.forward(55, 37) == p.forward(55.0, 37.0)


SHAPES = [(7,), (3, 5), (2, 3, 4), (1, 1, 6), (0,), (4, 0), ()]


@pytest.mark.parametrize("shape", SHAPES, ids=str)
def test_shapes_are_kept(module, shape):
    rng = np.random.default_rng(1)
    lat = rng.uniform(-90, 90, shape)
    lon = rng.uniform(-180, 280, shape)
    p = albers.Projection(*RUSSIA[:4])
    ref_x, ref_y = module.forward(lat, lon, RUSSIA)
    x, y = p.forward(lat, lon)
    if shape == ():
        x, y = np.array(x), np.array(y)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    back_lat, back_lon = p.inverse(ref_x, ref_y)
    ref_lat, ref_lon = module.inverse(ref_x, ref_y, RUSSIA)
    if shape == ():
        back_lat, back_lon = np.array(back_lat), np.array(back_lon)
    assert_same_bits(back_lat, ref_lat)
    assert_same_bits(back_lon, ref_lon)


BROADCASTS = [((4, 1), (1, 5)), ((3,), ()), ((), (6,)), ((2, 1, 3), (4, 1)), ((0, 1), (1, 3))]


@pytest.mark.parametrize("shapes", BROADCASTS, ids=str)
def test_broadcasting_follows_numpy(module, shapes):
    rng = np.random.default_rng(2)
    lat = rng.uniform(-80, 80, shapes[0])
    lon = rng.uniform(40, 160, shapes[1])
    x, y = albers.Projection(*RUSSIA[:4]).forward(lat, lon)
    assert x.shape == np.broadcast_shapes(*shapes)
    ref_x, ref_y = module.forward(lat, lon, RUSSIA)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)


DTYPES = [np.float32, np.float16, np.int32, np.int64, np.uint8, np.dtype(">f8"), np.longdouble]


@pytest.mark.parametrize("dtype", DTYPES, ids=lambda t: np.dtype(t).str)
def test_other_dtypes_are_converted_to_float64(module, dtype):
    lat = np.array([[55.7558, 10.25], [-33.3, 89.0]]).astype(dtype)
    lon = np.array([37.6173, 100.0]).astype(dtype)
    x, y = albers.Projection(*RUSSIA[:4]).forward(lat, lon)
    # The reference gets the values the caller's dtype holds, as binary64.
    ref_x, ref_y = module.forward(lat.astype(np.float64), lon.astype(np.float64), RUSSIA)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)


def views():
    base = np.random.default_rng(3).uniform(-80, 80, (6, 8))
    return {
        "every other": base[::2, ::3],
        "reversed": base[::-1],
        "transposed": base.T,
        "fortran": np.asfortranarray(base),
        "column": base[:, 2],
        "broadcast": np.broadcast_to(base[0], (4, 8)),
    }


@pytest.mark.parametrize("name", list(views()))
def test_non_contiguous_views(module, name):
    lat = views()[name]
    lon = lat * 1.5 + 100.0
    p = albers.Projection(*RUSSIA[:4])
    x, y = p.forward(lat, lon)
    ref_x, ref_y = module.forward(lat, lon, RUSSIA)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    back = p.inverse(ref_x.T, ref_y.T)
    ref_back = module.inverse(ref_x.T, ref_y.T, RUSSIA)
    assert_same_bits(back[0], ref_back[0])
    assert_same_bits(back[1], ref_back[1])


@pytest.mark.parametrize("threads", [1, 2, 3, 8, None])
def test_parallel_batch_matches_the_module(module, threads):
    # Large enough for the batch to be split into several slices.
    rng = np.random.default_rng(4)
    d = (23.0, -96.0, 29.5, 45.5, 3)
    lat = rng.uniform(-95, 95, 40_000)
    lon = rng.uniform(-300, 100, 40_000)
    lat[::997] = NAN
    p = albers.Projection(*d[:4], ellipsoid=d[4])
    x, y = p.forward(lat, lon, threads=threads)
    ref_x, ref_y = module.forward(lat, lon, d)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    back = p.inverse(ref_x, ref_y, threads=threads)
    ref_back = module.inverse(ref_x, ref_y, d)
    assert_same_bits(back[0], ref_back[0])
    assert_same_bits(back[1], ref_back[1])


@pytest.mark.parametrize("name, selector", [("krassovsky", 1), ("iag1975", 2), ("wgs84", 3),
                                            (np.int16(2), 2), (0, 0), (7, 7)])
def test_ellipsoid_names_and_selectors(module, name, selector):
    d = (45.0, 25.0, 42.0, 48.0, selector)
    lat, lon = np.array([10.0, 45.0, 80.0]), np.array([0.0, 25.0, 60.0])
    p = albers.Projection(*d[:4], ellipsoid=name)
    x, y = p.forward(lat, lon)
    ref_x, ref_y = module.forward(lat, lon, d)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    back = p.inverse(ref_x, ref_y)
    ref_back = module.inverse(ref_x, ref_y, d)
    assert_same_bits(back[0], ref_back[0])
    assert_same_bits(back[1], ref_back[1])


def test_one_standard_parallel_is_the_tangent_cone(module):
    d = (40.0, 10.0, 30.0, 30.0, 2)
    lat, lon = np.array([35.0, -20.0]), np.array([12.0, -100.0])
    x, y = albers.Projection(40, 10, 30, ellipsoid="iag1975").forward(lat, lon)
    ref_x, ref_y = module.forward(lat, lon, d)
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)


def test_result_arguments_are_filled(module):
    """alb / albinv write into the caller's arrays where ALB writes through its
    pointers: contiguous, strided, and aliasing the inputs."""
    lat = np.array([[55.7558, 10.0, -20.0], [60.0, 70.0, 89.0]])
    lon = np.array([37.6173, 100.0, 170.0])
    ref_x, ref_y = module.forward(lat, lon, RUSSIA)
    x, y = np.empty((2, 3)), np.empty((2, 3))
    rx, ry = albers.alb(lat, lon, x, y, *RUSSIA)
    assert rx is x and ry is y
    assert_same_bits(x, ref_x)
    assert_same_bits(y, ref_y)
    # The same through Projection's out=, as for a ufunc.
    x2, y2 = np.empty((2, 3)), np.empty((2, 3))
    rx, ry = albers.Projection(*RUSSIA[:4]).forward(lat, lon, out=(x2, y2))
    assert rx is x2 and ry is y2
    assert_same_bits(x2, ref_x)
    assert_same_bits(y2, ref_y)
    # Strided outputs.
    big_x, big_y = np.zeros((2, 6)), np.zeros((2, 6))
    albers.alb(lat, lon, big_x[:, ::2], big_y[:, ::2], *RUSSIA)
    assert_same_bits(big_x[:, ::2].copy(), ref_x)
    assert not big_x[:, 1::2].any()
    # In place: the plane coordinates overwrite the inputs.
    lat2, lon2 = lat.copy(), np.broadcast_to(lon, lat.shape).copy()
    albers.alb(lat2, lon2, lat2, lon2, *RUSSIA)
    assert_same_bits(lat2, ref_x)
    assert_same_bits(lon2, ref_y)
    # Crosswise: x into lon's memory, y into lat's.
    lat3, lon3 = lat.copy(), np.broadcast_to(lon, lat.shape).copy()
    albers.alb(lat3, lon3, lon3, lat3, *RUSSIA)
    assert_same_bits(lon3, ref_x)
    assert_same_bits(lat3, ref_y)
    # And back, in place.
    ref_lat, ref_lon = module.inverse(ref_x, ref_y, RUSSIA)
    albers.albinv(lon3, lat3, lon3, lat3, *RUSSIA)
    assert_same_bits(lon3, ref_lat)
    assert_same_bits(lat3, ref_lon)
    albers.Projection(*RUSSIA[:4]).inverse(x2, y2, out=(y2, x2))
    assert_same_bits(y2, ref_lat)
    assert_same_bits(x2, ref_lon)


def test_axes_of_a_table_row_give_its_bits(module):
    """An ellipsoid given by its axes is the same ellipsoid: the Krassovsky
    row's axes give ALB's and ALBinv's bits, IAG 1975's forward axes ALB's."""
    lat, lon = geodetic_sample(RUSSIA)
    kras = albers.Projection(0, 100, 52, 64, ellipsoid=(6378245.0, 6356863.0188))
    ref = module.forward(lat, lon, RUSSIA)
    got = kras.forward(lat, lon)
    assert_same_bits(got[0], ref[0])
    assert_same_bits(got[1], ref[1])
    ref_back = module.inverse(*ref, RUSSIA)
    back = kras.inverse(*ref)
    assert_same_bits(back[0], ref_back[0])
    assert_same_bits(back[1], ref_back[1])
    iag = (0.0, 100.0, 52.0, 64.0, 2)
    got = albers.Projection(*iag[:4], ellipsoid=(6378140.0, 6356755.2882)).forward(lat, lon)
    ref = module.forward(lat, lon, iag)
    assert_same_bits(got[0], ref[0])
    assert_same_bits(got[1], ref[1])
