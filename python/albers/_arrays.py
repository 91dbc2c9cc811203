"""NumPy's conventions for the projection's functions of two operands.

Every public function of the package (forward, inverse, inverse_exact,
factors) is one "kernel": a batch of the compiled core that fills `nout`
flat float64 outputs from two flat float64 inputs.  This module gives such a
kernel the behaviour of a NumPy ufunc: scalars and array-likes of real
numbers, broadcasting, out=, where=, masked arrays.  The containers of the
PyData stack (pandas, xarray, dask) are handled in _containers.py, on top of
this.
"""
import numpy as np

# dtype kinds that are real numbers: booleans, signed and unsigned integers,
# floating point (float16 to long double, any byte order).
_REAL_KINDS = "biuf"


def coordinates(value, name):
    """A coordinate operand as a float64 ndarray (a view where no conversion is
    needed).  Raises TypeError naming the dtype for anything that is not real
    numbers, OverflowError for a Python int beyond the float range."""
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind == "f" and a.dtype == np.float64:
        return a
    if kind in _REAL_KINDS:
        return a.astype(np.float64)
    if kind == "O":
        # NumPy stores Python ints beyond 64 bits as objects: they are
        # numbers, and float() says whether they fit.
        if a.size and all(type(e) is int for e in a.flat):
            return np.array([float(e) for e in a.flat], dtype=np.float64).reshape(a.shape)
    raise TypeError(f"{name} must be real numbers, not an array of dtype {a.dtype}"
                    f" ({type(value).__name__})")


def _output(out, shape, name):
    if not isinstance(out, np.ndarray) or out.dtype != np.float64:
        raise TypeError(f"{name} must be a float64 ndarray, not "
                        f"{getattr(out, 'dtype', type(out).__name__)}")
    if out.shape != shape:
        raise ValueError(f"{name} has shape {out.shape}, the inputs broadcast to {shape}")
    if not out.flags.writeable:
        raise ValueError(f"{name} is read-only")
    return out


def outputs(out, nout):
    """The result arrays of an out= argument: None, or a tuple of nout arrays
    (an ndarray alone for a single one is not enough: every result needs one)."""
    if out is None:
        return None
    if not isinstance(out, tuple) or len(out) != nout:
        raise TypeError(f"out must be None or a tuple of {nout} float64 arrays")
    if any(o is None for o in out):
        raise TypeError(f"out must hold {nout} arrays, not None")
    return out


def apply(kernel, nout, u, v, names, out=None, where=True, point=None):
    """Runs `kernel(a, b, *results)` over two operands with NumPy's rules.

    names: the two inputs' and the nout outputs' names, for messages.
    point: the single-point form for two floats (returns a tuple of floats),
    or None to run the batch on one element.  where: a boolean array-like
    broadcast with the inputs; only where it is True are results computed,
    elsewhere out= keeps its values and new arrays hold NaN.
    Returns a tuple of nout float64 arrays of the broadcast shape, or of
    floats for scalar operands without out= or where=."""
    out = outputs(out, nout)
    plain_where = where is True
    if point is not None and out is None and plain_where and \
            type(u) is float and type(v) is float:
        return point(u, v)
    a = coordinates(u, names[0])
    b = coordinates(v, names[1])
    if not plain_where:
        w = np.asarray(where)
        if w.dtype != np.bool_:
            raise TypeError(f"where must be booleans, not {w.dtype}")
    else:
        w = None
    try:
        if w is None and a.shape == b.shape:
            parts = (a, b)  # nothing to broadcast
        else:
            parts = np.broadcast_arrays(a, b) if w is None else np.broadcast_arrays(a, b, w)
    except ValueError:
        shapes = [a.shape, b.shape] + ([] if w is None else [w.shape])
        raise ValueError(f"{names[0]}, {names[1]}" + ("" if w is None else " and where") +
                         f" cannot be broadcast together: shapes {shapes}") from None
    a, b = parts[0], parts[1]
    shape = a.shape
    if out is not None:
        out = tuple(_output(o, shape, n) for o, n in zip(out, names[2:]))
        for i in range(nout):
            for j in range(i):
                if np.shares_memory(out[i], out[j]):
                    raise ValueError(f"out: {names[2 + j]} and {names[2 + i]} share memory; "
                                     "each result needs an array of its own")
    scalar = out is None and w is None and a.ndim == 0
    if w is not None:
        mask = parts[2]
        a, b = a[mask], b[mask]
    else:
        a = np.ascontiguousarray(a)
        b = np.ascontiguousarray(b)
    if scalar and point is not None:
        return point(float(a), float(b))
    # Straight into the caller's outputs only where they are flat, take every
    # element and share no memory with the inputs; otherwise through
    # temporaries, so that no input element is overwritten before it is read.
    direct = (out is not None and w is None and
              all(o.flags.c_contiguous for o in out) and
              not any(np.may_share_memory(o, i) for o in out for i in (a, b)))
    results = out if direct else tuple(np.empty(a.shape) for _ in range(nout))
    kernel(a, b, *results)
    if direct:
        return out
    if w is not None:
        if out is None:
            out = tuple(np.full(shape, np.nan) for _ in range(nout))
        for o, r in zip(out, results):
            o[mask] = r
        return out
    if out is not None:
        for o, r in zip(out, results):
            o[...] = r
        return out
    if scalar:
        return tuple(float(r) for r in results)
    return results


def apply_masked(kernel, nout, u, v, names, out=None, where=True, point=None):
    """apply() for operands of which one at least is a masked array: the
    results are masked arrays, masked where an operand is; the elements under
    the mask are not computed (they hold NaN, or out='s values)."""
    mu, mv = np.ma.getmaskarray(u), np.ma.getmaskarray(v)
    try:
        mask = mu | mv
    except ValueError:
        raise ValueError(f"{names[0]} and {names[1]} cannot be broadcast together: shapes "
                         f"{np.shape(u)} and {np.shape(v)}") from None
    take = ~mask if where is True else (~mask & np.asarray(where))
    data = apply(kernel, nout, np.ma.getdata(u), np.ma.getdata(v), names,
                 None if out is None else tuple(np.ma.getdata(o) for o in outputs(out, nout)),
                 take)
    if out is not None:
        for o in out:
            if isinstance(o, np.ma.MaskedArray):
                o.mask = mask
        return tuple(out)
    return tuple(np.ma.MaskedArray(d, mask=mask.copy()) for d in data)
