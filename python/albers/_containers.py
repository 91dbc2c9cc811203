"""The containers of the PyData stack, as a NumPy ufunc's protocols treat them.

A pandas Series or DataFrame comes back with its index (and columns), an
xarray DataArray with its dims, coords and attributes, a dask array or
dask DataFrame column stays lazy and is projected block by block (each block
by the NumPy path, on one thread of the library unless threads= says
otherwise), and a masked array keeps its mask.  None of these libraries is
imported here unless the caller's operand comes from it.

Each container is recognised by its module being loaded and the operand an
instance of its class, in the order of NumPy's own override rules: the
operand that wraps the others wins (xarray over dask over pandas).
"""
import functools
import sys

import numpy as np

from . import _arrays


def _instance(value, module, *path):
    """Whether value is an instance of module.path..., without importing module."""
    mod = sys.modules.get(module)
    if mod is None:
        return False
    cls = mod
    for name in path:
        cls = getattr(cls, name, None)
        if cls is None:
            return False
    return isinstance(value, cls)


def kind(value):
    """The container family of one operand: "xarray", "dask", "dask.dataframe",
    "pandas", "masked" or "numpy" (anything else NumPy reads)."""
    if type(value) in _PLAIN:
        return "numpy"
    if _instance(value, "xarray", "DataArray"):
        return "xarray"
    if _instance(value, "dask.array", "Array"):
        return "dask"
    if _instance(value, "dask.dataframe", "Series") or \
            _instance(value, "dask.dataframe", "DataFrame"):
        return "dask.dataframe"
    if _instance(value, "pandas", "Series") or _instance(value, "pandas", "DataFrame"):
        return "pandas"
    if isinstance(value, np.ma.MaskedArray):
        return "masked"
    return "numpy"


# Types that are no container of any library: decided without a look-up.
_PLAIN = frozenset((np.ndarray, float, int, list, tuple, np.float64))

_PRECEDENCE = ("xarray", "dask.dataframe", "dask", "pandas", "masked", "numpy")


class Function:
    """One of the projection's functions of two operands (a picklable value:
    the projection, the name of its method, the thread count)."""

    def __init__(self, projection, method, nout, names, threads):
        self.projection = projection
        self.method = method
        self.nout = nout
        self.names = names
        self.threads = threads

    def __reduce__(self):
        return (Function, (self.projection, self.method, self.nout, self.names, self.threads))

    def numpy(self, u, v, out=None, where=True):
        kernel, point = self.projection._kernel(self.method, self.threads)
        return _arrays.apply(kernel, self.nout, u, v, self.names, out, where, point)

    def __call__(self, u, v, out=None, where=True):
        family = min((kind(u), kind(v)), key=_PRECEDENCE.index)
        if family == "numpy":
            return self.numpy(u, v, out, where)
        if family == "masked":
            kernel, _ = self.projection._kernel(self.method, self.threads)
            return _arrays.apply_masked(kernel, self.nout, u, v, self.names, out, where)
        if out is not None or where is not True:
            raise TypeError(f"out= and where= take NumPy arrays, not a {family} operand")
        return _ADAPTERS[family](self, u, v)

    def on_blocks(self):
        """This function for the blocks of a lazy collection: one thread of
        the library per block unless threads= was given."""
        if self.threads is not None:
            return self
        return Function(self.projection, self.method, self.nout, self.names, 1)


def _pandas(f, u, v):
    import pandas as pd

    frames = [x for x in (u, v) if isinstance(x, (pd.Series, pd.DataFrame))]
    if len(frames) == 2 and not (type(u) is type(v) and u.index.equals(v.index) and
                                 (isinstance(u, pd.Series) or u.columns.equals(v.columns))):
        u, v = u.align(v, join="outer")  # as pandas aligns a ufunc's operands
        frames = [u, v]
    like = frames[0]
    results = f.numpy(_values(u), _values(v))
    if isinstance(like, pd.DataFrame):
        return tuple(pd.DataFrame(r, index=like.index, columns=like.columns) for r in results)
    names = {x.name for x in frames}
    name = names.pop() if len(names) == 1 else None
    return tuple(pd.Series(r, index=like.index, name=name) for r in results)


def _values(x):
    import pandas as pd

    if isinstance(x, (pd.Series, pd.DataFrame)):
        dtypes = [x.dtype] if isinstance(x, pd.Series) else list(x.dtypes)
        for dtype in dtypes:
            # NumPy's real dtypes, and pandas' nullable ones (Float64,
            # Int32, boolean: a missing value becomes NaN).
            if getattr(dtype, "kind", None) not in tuple("biuf"):
                raise TypeError(f"a pandas column of dtype {dtype} is not real numbers")
        if all(isinstance(dtype, np.dtype) for dtype in dtypes):
            return x.to_numpy(dtype=np.float64)  # a view where the column is float64
        return x.to_numpy(dtype=np.float64, na_value=np.nan)
    return x


def _xarray(f, u, v):
    import xarray as xr

    # xarray aligns and broadcasts by dimension names, keeps coords and the
    # first operand's attributes, and hands dask-backed data to dask.
    return tuple(xr.apply_ufunc(f, u, v, output_core_dims=[()] * f.nout, dask="allowed",
                                keep_attrs=True))


def _dask(f, u, v):
    import dask.array as da

    g = f.on_blocks()
    for x in (u, v):
        if not _instance(x, "dask.array", "Array"):
            _arrays.coordinates(x, "operand")  # refuse non-numbers now, not at compute()
        elif x.dtype.kind not in "biuf":
            raise TypeError(f"a dask array of dtype {x.dtype} is not real numbers")
    results = da.apply_gufunc(functools.partial(_block, g), "(),()->" + ",".join(["()"] * f.nout),
                              u, v, output_dtypes=(np.float64,) * f.nout, vectorize=False)
    return tuple(results)


def _block(f, u, v):
    return f.numpy(u, v)


def _dask_dataframe(f, u, v):
    import dask.dataframe as dd

    g = f.on_blocks()
    series = [x for x in (u, v) if isinstance(x, dd.Series)]
    if len(series) != sum(isinstance(x, (dd.Series, dd.DataFrame)) for x in (u, v)):
        raise TypeError("dask DataFrames: give columns (Series), e.g. df['lat'], df['lon']")
    for x in series:
        if not isinstance(x.dtype, np.dtype) or x.dtype.kind not in "biuf":
            raise TypeError(f"a dask column of dtype {x.dtype} is not real numbers")
    columns = [f"r{i}" for i in range(f.nout)]
    meta = {c: np.float64 for c in columns}
    frame = dd.map_partitions(functools.partial(_partition, g, columns), u, v, meta=meta,
                              align_dataframes=True)
    names = {x.name for x in series}
    name = names.pop() if len(names) == 1 else None
    return tuple(frame[c].rename(name) for c in columns)


def _partition(f, columns, u, v):
    import pandas as pd

    results = _pandas(f, u, v)
    index = next(x.index for x in (u, v) if isinstance(x, pd.Series))
    return pd.DataFrame(dict(zip(columns, (r.to_numpy() for r in results))), index=index)


_ADAPTERS = {"pandas": _pandas, "xarray": _xarray, "dask": _dask,
             "dask.dataframe": _dask_dataframe}
