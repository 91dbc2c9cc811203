"""What a NumPy user expects of the package besides the numbers: the errors
it raises, its documentation, its version, and how it behaves when shared."""
import concurrent.futures
import copy
import os
import pickle
import re

import numpy as np
import pytest

import albers
from conftest import assert_same_bits

P = albers.Projection(0, 100, 52, 64)


@pytest.mark.parametrize("lat, lon", [
    ("55", 37.0), (55.0, None), (55.0 + 1j, 37.0), (np.array([1 + 2j]), [1.0]),
    (["55", "60"], [37.0, 38.0]), (np.array([1.0, None], dtype=object), 2.0),
    (np.array(["2026-01-01"], dtype="datetime64[D]"), 1.0), ({"lat": 1.0}, 2.0),
])
def test_non_numbers_raise_type_error(lat, lon):
    for fn in (P.forward, P.inverse):
        with pytest.raises(TypeError):
            fn(lat, lon)
        with pytest.raises(TypeError):
            fn(lon, lat)
    with pytest.raises(TypeError):
        albers.alb(lat, lon, None, None, 0, 100, 52, 64, 1)


@pytest.mark.parametrize("value, dtype", [
    (np.array([55.7558, 60], dtype=object), "object"), (np.array([1 + 2j]), "complex128"),
    (np.array(["55"]), "<U2"), (np.array(["2026-01-01"], dtype="datetime64[D]"),
                                "datetime64[D]"),
    (np.array([1], dtype="timedelta64[s]"), "timedelta64[s]"),
], ids=["object", "complex", "string", "datetime", "timedelta"])
def test_arrays_of_non_numbers_raise_type_error_naming_the_dtype(value, dtype):
    for fn in (P.forward, P.inverse, P.inverse_exact, P.factors):
        with pytest.raises(TypeError, match=re.escape(dtype)):
            fn(value, 37.0)


@pytest.mark.parametrize("value", [2**1024, [1, -(2**1100)], np.array([2**2000], dtype=object)],
                         ids=["int", "list", "object array of ints"])
def test_ints_beyond_the_float_range_raise_overflow_error(value):
    for fn in (P.forward, P.factors):
        with pytest.raises(OverflowError):
            fn(value, 37.0)
    with pytest.raises(OverflowError):
        albers.Projection(value if isinstance(value, int) else 2**1024, 100, 52)
    # Ints within the range are numbers, however large.
    assert P.forward([2**80], 37.0)[0].shape == (1,)


def test_one_array_for_two_results_is_refused():
    lat, lon = np.zeros(4), np.zeros(4)
    o = np.empty(4)
    both = np.empty((4, 2))
    for out in [(o, o), (both[:, 0], both[:, ::-1][:, 1]), (o, o[:])]:
        with pytest.raises(ValueError, match="share memory"):
            P.forward(lat, lon, out=out)
    with pytest.raises(ValueError, match="share memory"):
        P.factors(lat, lon, out=(np.empty(4), o, o))
    # Disjoint columns of one array are two arrays.
    x, y = P.forward(lat + 55, lon + 37, out=(both[:, 0], both[:, 1]))
    assert (both[:, 0] == x).all() and (both[:, 1] == y).all()


def test_projection_is_immutable():
    p = albers.Projection(23, -96, 29.5, 45.5, ellipsoid="wgs84")
    before = (repr(p), hash(p), pickle.dumps(p), p.forward(40.0, -90.0))
    other = albers.Projection(0, 100, 52, 64)
    for name, value in [("_definition", other._definition), ("_core", other._core),
                        ("lat0", 0.0), ("ellipsoid", 1), ("anything", 1)]:
        with pytest.raises(AttributeError):
            setattr(p, name, value)
        with pytest.raises(AttributeError):
            delattr(p, name)
    assert (repr(p), hash(p), pickle.dumps(p), p.forward(40.0, -90.0)) == before
    assert len(pickle.dumps(p)) < 300


@pytest.mark.parametrize("call", [
    lambda: albers.Projection.from_proj("+proj=aea +lat_1=30 +ellps=GRS\udc80"),
    lambda: albers.Projection(0, 100, 52, 64, ellipsoid="GRS80\ud800"),
    lambda: albers.suggest(40, 60, 0, 10, ellipsoid="\udfff"),
], ids=["PROJ string", "ellipsoid", "suggest"])
def test_lone_surrogate_is_a_value_error_with_a_message(call):
    with pytest.raises(ValueError, match="surrogate"):
        call()


def test_namespace_is_the_api():
    public = {name for name in dir(albers) if not name.startswith("_")}
    assert public == set(albers.__all__) - {"__version__"}
    for name in ("np", "os", "numbers", "operator", "warnings"):
        assert not hasattr(albers, name), name
    for name in albers.__all__:
        assert getattr(albers, name) is not None


@pytest.mark.parametrize("shapes", [((3,), (4,)), ((2, 3), (3, 2)), ((5, 1), (2, 4))], ids=str)
def test_shapes_that_do_not_broadcast_raise_value_error(shapes):
    a, b = np.zeros(shapes[0]), np.zeros(shapes[1])
    for fn in (P.forward, P.inverse):
        with pytest.raises(ValueError, match="broadcast"):
            fn(a, b)


@pytest.mark.parametrize("args, kwargs, error", [
    (("0", 100, 52), {}, TypeError),
    ((0, None, 52), {}, TypeError),
    ((0, 100, [52.0]), {}, TypeError),
    ((0, 100, 52, 64), {"ellipsoid": 2.0}, TypeError),
    ((0, 100, 52, 64), {"ellipsoid": True}, TypeError),
    ((0, 100, 52, 64), {"ellipsoid": None}, TypeError),
    ((0, 100, 52, 64), {"ellipsoid": "grs80"}, ValueError),
    ((0, 100, 52, 64), {"ellipsoid": "nad83"}, ValueError),
    ((0, 100, 52, 64), {"ellipsoid": (6378137.0, 6378138.0)}, ValueError),
    ((0, 100, 52, 64), {"ellipsoid": (0.0, 0.0)}, ValueError),
    ((0, 100, 52, 64), {"ellipsoid": (6378137.0,)}, TypeError),
    ((0, 100, 52, 64), {"ellipsoid": (6378137.0, "b")}, TypeError),
    ((0, 100, 52, 64), {"to_meter": 0.0}, ValueError),
    ((0, 100, 52, 64), {"x0": float("inf")}, ValueError),
    ((0, 100, 52, 64), {"y0": "0"}, TypeError),
    ((0, 100, 52, 64), {"ellipsoid": 2**31}, OverflowError),
    ((0, 100, 52, 64), {"ellipsoid": -(2**31) - 1}, OverflowError),
])
def test_bad_definitions_raise(args, kwargs, error):
    with pytest.raises(error):
        albers.Projection(*args, **kwargs)


def test_definition_accepts_numpy_scalars_and_selector_limits():
    p = albers.Projection(np.float32(0.5), np.int64(100), np.array(52.0), 64,
                          ellipsoid=-(2**31))
    assert (p.lat0, p.lon0, p.lat1, p.lat2, p.ellipsoid) == (0.5, 100.0, 52.0, 64.0, -(2**31))
    assert albers.Projection(0, 100, 52).lat2 == 52.0


@pytest.mark.parametrize("threads, error", [(0, ValueError), (-2, ValueError), (1.5, TypeError),
                                            ("4", TypeError), (True, TypeError)])
def test_bad_thread_counts_raise(threads, error):
    with pytest.raises(error):
        P.forward(np.zeros(3), np.zeros(3), threads=threads)
    with pytest.raises(error):
        P.inverse(1.0, 2.0, threads=threads)


def test_bad_result_arguments_raise():
    lat, lon = np.zeros((2, 3)), np.zeros(3)
    d = (0, 100, 52, 64, 1)
    with pytest.raises(ValueError, match="shape"):
        albers.alb(lat, lon, np.empty(3), np.empty(3), *d)
    with pytest.raises(TypeError):
        albers.alb(lat, lon, np.empty((2, 3), np.float32), np.empty((2, 3), np.float32), *d)
    with pytest.raises(TypeError):
        albers.alb(lat, lon, np.empty((2, 3)), None, *d)
    with pytest.raises(TypeError):
        albers.albinv(lat, lon, [0.0] * 6, [0.0] * 6, *d)
    with pytest.raises(TypeError):
        P.forward(lat, lon, out=np.empty((2, 2, 3)))
    with pytest.raises(TypeError):
        P.inverse(lat, lon, out=(np.empty((2, 3)), None))
    with pytest.raises(ValueError, match="shape"):
        P.inverse(lat, lon, out=(np.empty((2, 3)), np.empty((3, 2))))
    frozen = np.empty((2, 3))
    frozen.flags.writeable = False
    with pytest.raises(ValueError, match="read-only"):
        albers.alb(lat, lon, frozen, np.empty((2, 3)), *d)


def test_nan_where_there_is_no_sound_result():
    lat = np.array([55.0, np.nan, 55.0, 55.0])
    lon = np.array([37.0, 37.0, np.nan, np.inf])
    x, y = P.forward(lat, lon)
    assert np.isfinite(x[0]) and np.isfinite(y[0])
    assert np.isnan(x[1:]).all() and np.isnan(y[1:]).all()
    # Parallels symmetric about the equator: no cone.
    x, y = albers.Projection(10, 0, 20, -20).forward(lat[:1], lon[:1])
    assert np.isnan(x).all() and np.isnan(y).all()
    # Far outside the image of the ellipsoid.
    lat, lon = P.inverse(np.array([0.0, 1e9]), np.array([0.0, 0.0]))
    assert (lat[0], lon[0]) == (0.0, 100.0)
    assert np.isnan(lat[1]) and np.isnan(lon[1])


def test_documentation_states_units():
    for obj in (albers.Projection, albers.Projection.forward, albers.Projection.inverse,
                albers.alb, albers.albinv):
        doc = obj.__doc__ or ""
        assert "degrees" in doc and "metres" in doc, obj
    assert "units" in albers.Projection.forward.__doc__
    for obj in (albers.Projection.inverse_exact, albers.Projection.factors, albers.suggest):
        doc = obj.__doc__ or ""
        assert "units" in doc and "degrees" in doc and "range" in doc, obj
    assert albers.__doc__


def test_version_is_the_project_version():
    assert albers.__version__ == os.environ["ALBERS_VERSION"]


@pytest.mark.parametrize("p", [
    albers.Projection(23, -96, 29.5, 45.5, ellipsoid="wgs84"),
    albers.Projection(45, -126, 50, 58.5, (6378137.0, 6356752.314140356), x0=1e6, y0=-5.0,
                      to_meter=1200 / 3937),
], ids=["selector", "axes and frame"])
def test_projections_pickle_copy_and_compare(p):
    for q in (pickle.loads(pickle.dumps(p)), copy.deepcopy(p), eval(repr(p), {"albers": albers})):
        assert q == p and hash(q) == hash(p)
        assert q.forward(50.0, -120.0) == p.forward(50.0, -120.0)
    assert p != albers.Projection(p.lat0, p.lon0, p.lat1, p.lat2, ellipsoid="iag1975")


def test_false_origin_and_unit():
    """The plane frame of PROJ: (x + x0) / to_meter, on the module's plane."""
    grs80 = (6378137.0, 6356752.314140356)
    plain = albers.Projection(45, -126, 50, 58.5, ellipsoid=grs80)
    foot = 1200 / 3937
    framed = albers.Projection(45, -126, 50, 58.5, ellipsoid=grs80, x0=1e6, y0=-2e5,
                               to_meter=foot)
    assert framed.forward(45.0, -126.0) == (1e6 / foot, -2e5 / foot)
    lat, lon = np.array([49.0, 60.0]), np.array([-123.0, -135.0])
    x, y = plain.forward(lat, lon)
    fx, fy = framed.forward(lat, lon)
    np.testing.assert_allclose(fx * foot - 1e6, x, rtol=0, atol=1e-9)
    np.testing.assert_allclose(fy * foot + 2e5, y, rtol=0, atol=1e-9)
    back = framed.inverse(fx, fy)
    np.testing.assert_allclose(back[0], lat, rtol=0, atol=2e-8)
    np.testing.assert_allclose(back[1], lon, rtol=0, atol=1e-10)
    assert (framed.x0, framed.y0, framed.to_meter) == (1e6, -2e5, foot)


@pytest.mark.parametrize("text, error", [
    (b"+proj=aea +lat_1=30", TypeError), ("+proj=merc +lat_1=30", ValueError),
    ("+proj=aea +lat_0=10", ValueError), ("+proj=aea +lat_1=30 +ellps=nosuch", ValueError),
    ("+proj=aea +lat_1=30 +lat_1=40", ValueError), ("+proj=aea +lat_1=abc", ValueError),
])
def test_bad_proj_strings_raise(text, error):
    with pytest.raises(error):
        albers.Projection.from_proj(text)


def test_proj_string_definition():
    p = albers.Projection.from_proj("+proj=aea +lat_0=45 +lon_0=-126 +lat_1=50 +lat_2=58.5 "
                                    "+x_0=1000000 +y_0=0 +ellps=GRS80 +units=us-ft +no_defs")
    assert (p.lat0, p.lon0, p.lat1, p.lat2) == (45.0, -126.0, 50.0, 58.5)
    assert (p.x0, p.y0, p.to_meter) == (1e6, 0.0, 1200 / 3937)
    # GRS 80: a = 6378137 m, 1/f = 298.257222101.
    assert p.ellipsoid == (6378137.0, 6378137.0 - 6378137.0 / 298.257222101)
    assert albers.Projection.from_proj("proj=aea lat_1=30").lat2 == 0.0  # as in PROJ
    with pytest.warns(UserWarning, match="towgs84"):
        albers.Projection.from_proj("+proj=aea +lat_1=30 +towgs84=1,0,0")


def test_shared_between_python_threads():
    """One projection used from many Python threads at once (each call runs
    without the interpreter lock) gives every thread the single-threaded bits."""
    rng = np.random.default_rng(5)
    jobs = [(rng.uniform(-80, 80, 20_000), rng.uniform(0, 200, 20_000)) for _ in range(8)]
    expected = [P.forward(lat, lon, threads=1) for lat, lon in jobs]
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        results = list(pool.map(lambda job: P.forward(*job, threads=2), jobs))
    for got, want in zip(results, expected):
        assert_same_bits(got[0], want[0])
        assert_same_bits(got[1], want[1])
