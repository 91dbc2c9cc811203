"""The containers of the PyData stack: each comes back as the kind of
container it went in as, with its metadata (index, columns, dims, coords,
attributes, mask; a lazy graph not yet computed), and carries the bits of
the module's ALB and ALBinv called through ctypes.  Then NumPy's own
conventions: where= and out=."""
import warnings

import numpy as np
import pandas as pd
import pytest

with warnings.catch_warnings():
    # Debian's llvmlite, which dask reaches through sparse and numba, warns
    # of a deprecated importlib call while it loads.
    warnings.simplefilter("ignore", DeprecationWarning)
    import dask
    import dask.array as da
    import dask.dataframe as dd
    import xarray as xr

import albers
from conftest import assert_same_bits

D = (23.0, -96.0, 29.5, 45.5, 3)
P = albers.Projection(*D[:4], ellipsoid=D[4])
RNG = np.random.default_rng(26)
LAT = np.concatenate([RNG.uniform(20, 70, 37), [90.0, -90.0, np.nan]])
LON = np.concatenate([RNG.uniform(-136, -56, 37), [-96.0, 10.0, -90.0]])
N = LAT.size
INDEX = pd.Index([f"p{i}" for i in range(N)], name="site")


def plain(values):
    """The float64 values of any container, computed if lazy."""
    if hasattr(values, "compute"):
        values = values.compute()
    if isinstance(values, (pd.Series, pd.DataFrame, xr.DataArray)):
        values = values.to_numpy()
    return np.ma.getdata(values)


# Each container: how to wrap a 1-D float64 array, and what must hold of a
# result of that container (its type and metadata), given the first operand.
def series(a, name):
    return pd.Series(a, index=INDEX, name=name)


def check_series(r, like):
    assert type(r) is pd.Series and r.index.equals(INDEX) and r.name == like.name


def frame(a, name):
    return pd.DataFrame(a.reshape(-1, 1).repeat(2, axis=1), index=INDEX, columns=["u", "v"])


def check_frame(r, like):
    assert type(r) is pd.DataFrame and r.index.equals(INDEX) and list(r.columns) == ["u", "v"]


def data_array(a, name):
    return xr.DataArray(a, dims=["site"], coords={"site": INDEX.to_numpy(),
                                                  "t": ("site", np.arange(N))},
                        attrs={"source": "survey"}, name=name)


def check_data_array(r, like):
    assert type(r) is xr.DataArray and r.dims == ("site",) and r.attrs == {"source": "survey"}
    assert r.coords["site"].equals(like.coords["site"]) and r.coords["t"].equals(like.coords["t"])


def dask_data_array(a, name):
    return data_array(a, name).chunk({"site": 9})


def check_dask_data_array(r, like):
    check_data_array(r, like)
    assert isinstance(r.data, da.Array) and r.chunks == like.chunks


def dask_array(a, name):
    return da.from_array(a, chunks=9)


def check_dask_array(r, like):
    assert isinstance(r, da.Array) and r.chunks == like.chunks and r.dtype == np.float64


def dask_series(a, name):
    return dd.from_pandas(series(a, name), npartitions=4, sort=False)


def check_dask_series(r, like):
    assert isinstance(r, dd.Series) and r.npartitions == 4
    computed = r.compute()
    assert computed.index.equals(INDEX) and computed.name == like.name


def masked(a, name):
    return np.ma.masked_array(a, mask=np.arange(N) % 5 == 1)


def check_masked(r, like):
    assert type(r) is np.ma.MaskedArray
    assert (np.ma.getmaskarray(r) == np.ma.getmaskarray(like)).all()


def ndarray(a, name):
    return a.copy()


def check_ndarray(r, like):
    assert type(r) is np.ndarray and r.shape == like.shape


CONTAINERS = {
    "numpy": (ndarray, check_ndarray),
    "masked": (masked, check_masked),
    "pandas.Series": (series, check_series),
    "pandas.DataFrame": (frame, check_frame),
    "xarray": (data_array, check_data_array),
    "xarray on dask": (dask_data_array, check_dask_data_array),
    "dask.array": (dask_array, check_dask_array),
    "dask.dataframe": (dask_series, check_dask_series),
}


def expected(module, direction, u, v, like):
    """The module's bits for the container's elements (a DataFrame holds the
    operand twice), masked elements left out."""
    r1, r2 = module.apply(direction, u, v, D)
    if isinstance(like, pd.DataFrame):
        r1, r2 = r1[:, None].repeat(2, axis=1), r2[:, None].repeat(2, axis=1)
    return r1, r2


def kept(like):
    """Where a container of the 1-D sample is not masked."""
    return ~np.ma.getmaskarray(like) if isinstance(like, np.ma.MaskedArray) else np.ones(N, bool)


def assert_module_bits(results, refs, like):
    keep = kept(like)
    if keep.ndim < np.ndim(refs[0]):
        keep = keep[:, None].repeat(2, axis=1)
    for got, ref in zip(results, refs):
        assert_same_bits(plain(got)[keep], ref[keep])


class CountingScheduler:
    """A dask scheduler that counts the graphs it is asked to compute, so
    that a test sees whether projecting a lazy collection computed anything."""

    def __init__(self):
        self.calls = 0

    def __call__(self, dsk, keys, **kwargs):
        self.calls += 1
        return dask.get(dsk, keys, **kwargs)


@pytest.mark.parametrize("container", list(CONTAINERS))
def test_containers_keep_type_metadata_and_module_bits(module, container):
    wrap, check = CONTAINERS[container]
    lat, lon = wrap(LAT, "lat"), wrap(LON, "lat")
    scheduler = CountingScheduler()
    with dask.config.set(scheduler=scheduler):
        x, y = P.forward(lat, lon)
        assert scheduler.calls == 0, "projecting a lazy collection computed it"
    for r in (x, y):
        check(r, lat)
    refs = expected(module, "forward", LAT, LON, lat)
    assert_module_bits((x, y), refs, lat)

    # Back: the module's plane points (NaN made the origin) in the same container.
    plane = [np.nan_to_num(r) for r in module.forward(LAT, LON, D)]
    px, py = wrap(plane[0], "x"), wrap(plane[1], "x")
    with dask.config.set(scheduler=scheduler):
        back = P.inverse(px, py)
        assert scheduler.calls == 0
    for r in back:
        check(r, px)
    assert_module_bits(back, expected(module, "inverse", *plane, px), px)


@pytest.mark.parametrize("container", list(CONTAINERS))
def test_containers_carry_three_factors(container):
    """factors gives three results of the container's kind; k from the
    closed form of the cone's scale on the sphere, where it is exact:
    k = sqrt(C - 2 n sin(phi)) / cos(phi) with n = (sin 1 + sin 2) / 2 and
    C = cos^2(phi1) + 2 n sin(phi1) (Snyder eqs. 14-6, 14-16 with e = 0), the
    degrees turned into radians with the library's ten-decimal pi."""
    wrap, check = CONTAINERS[container]
    sphere = albers.Projection(*D[:4], ellipsoid=(6371000.0, 6371000.0))
    lat, lon = wrap(np.clip(np.nan_to_num(LAT), -80, 80), "lat"), wrap(LON, "lat")
    h, k, gamma = sphere.factors(lat, lon)
    for r in (h, k, gamma):
        check(r, lat)
    radians = 3.1415926536 / 180
    s1, s2 = np.sin(D[2] * radians), np.sin(D[3] * radians)
    n = (s1 + s2) / 2
    c = np.cos(D[2] * radians) ** 2 + 2 * n * s1
    phi = plain(lat) * radians
    want_k = np.sqrt(c - 2 * n * np.sin(phi)) / np.cos(phi)
    keep = kept(lat)
    np.testing.assert_allclose(plain(k)[keep], want_k[keep], rtol=1e-12)
    np.testing.assert_allclose((plain(h) * plain(k))[keep], 1.0, rtol=1e-14)


def test_pandas_operands_align_as_in_a_ufunc(module):
    """Two Series on different indexes: the union of the labels, NaN where
    one operand has none (what NumPy's ufunc protocol gives pandas)."""
    lat = pd.Series([50.0, 40.0], index=["a", "b"], name="lat")
    lon = pd.Series([-100.0, -90.0], index=["b", "c"], name="lon")
    x, y = P.forward(lat, lon)
    assert list(x.index) == ["a", "b", "c"] and x.name is None
    ref = module.forward(np.array([np.nan, 40.0, np.nan]), np.array([np.nan, -100.0, -90.0]), D)
    assert_same_bits(x.to_numpy(), ref[0])
    assert_same_bits(y.to_numpy(), ref[1])


def test_xarray_broadcasts_by_dimension_name(module):
    lat = xr.DataArray(LAT[:3], dims=["y"], coords={"y": [1, 2, 3]})
    lon = xr.DataArray(LON[:4], dims=["x"], coords={"x": [5, 6, 7, 8]})
    x, _ = P.forward(lat, lon)
    assert x.dims == ("y", "x") and x.shape == (3, 4)
    assert_same_bits(x.to_numpy(), module.forward(LAT[:3, None], LON[None, :4], D)[0])


def test_masked_inputs_give_masked_outputs(module):
    """The union of the operands' masks, the module's bits under none."""
    lat = np.ma.masked_array(LAT[:6], mask=[0, 1, 0, 0, 0, 0])
    lon = np.ma.masked_array(LON[:6], mask=[0, 0, 0, 1, 0, 0])
    for fn in (P.forward, P.inverse_exact, P.factors):
        for r in fn(lat, lon):
            assert list(np.ma.getmaskarray(r)) == [False, True, False, True, False, False]
    x, y = P.forward(lat, lon)
    ref = module.forward(LAT[:6], LON[:6], D)
    keep = ~x.mask
    assert_same_bits(x.data[keep], ref[0][keep])
    assert_same_bits(y.data[keep], ref[1][keep])


def test_where_computes_only_where_true(module):
    where = np.arange(N) % 3 == 0
    ox, oy = np.full(N, 7.0), np.full(N, 8.0)
    x, y = P.forward(LAT, LON, out=(ox, oy), where=where)
    assert x is ox and y is oy
    ref = module.forward(LAT, LON, D)
    assert_same_bits(x[where], ref[0][where])
    assert_same_bits(y[where], ref[1][where])
    assert (x[~where] == 7.0).all() and (y[~where] == 8.0).all()
    # New arrays: NaN where nothing was computed; where broadcasts.
    h, k, g = P.factors(LAT[:, None], LON[:, None], where=[[True, False]])
    assert h.shape == (N, 2) and np.isnan(h[:, 1]).all() and np.isnan(g[:, 1]).all()
    assert (~np.isnan(h[:, 0])).sum() == np.isfinite(LAT).sum()


def test_inverse_exact_and_factors_broadcast_and_fill_out():
    lat, lon = LAT[:5, None], LON[None, :4]
    out = tuple(np.empty((5, 4)) for _ in range(3))
    assert all(r is o for r, o in zip(P.factors(lat, lon, out=out), out))
    x, y = P.forward(lat, lon)
    o2 = (np.empty((5, 4)), np.empty((5, 4)))
    back = P.inverse_exact(x, y, out=o2)
    assert back[0] is o2[0] and back[1] is o2[1]
    want = np.broadcast_to(lat, (5, 4))
    finite = np.isfinite(want) & np.isfinite(np.broadcast_to(lon, (5, 4)))
    np.testing.assert_allclose(back[0][finite], want[finite], rtol=0, atol=1e-9)


@pytest.mark.parametrize("make", [
    lambda: pd.Series(["55"], dtype=object),
    lambda: pd.Series(pd.to_datetime(["2026-01-01"])),
    lambda: da.from_array(np.array([1 + 1j])),
    lambda: xr.DataArray(np.array(["a"])),
], ids=["pandas object", "pandas datetime", "dask complex", "xarray string"])
def test_containers_of_non_numbers_raise_type_error_at_once(make):
    with pytest.raises(TypeError):
        P.forward(make(), 1.0)


def test_pandas_nullable_columns_are_numbers(module):
    """Float64 and Int32 columns with a missing value: NaN there, the module's
    bits elsewhere."""
    lat = pd.Series([55.5, None, 60.0], dtype="Float64", index=INDEX[:3])
    lon = pd.Series([37, 38, None], dtype="Int32", index=INDEX[:3])
    x, y = P.forward(lat, lon)
    assert x.index.equals(INDEX[:3])
    ref = module.forward(np.array([55.5, np.nan, 60.0]), np.array([37.0, 38.0, np.nan]), D)
    assert_same_bits(x.to_numpy(), ref[0])
    assert_same_bits(y.to_numpy(), ref[1])
