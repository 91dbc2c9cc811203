"""The Albers equal-area conic projection on NumPy arrays.

Forward: geodetic latitude and longitude (degrees) to easting and northing
(metres); inverse: back.  The results are bit for bit those of the albers
module's exported functions ALB and ALBinv: the same compiled code runs here.

    >>> import albers
    >>> p = albers.Projection(0, 100, 52, 64, ellipsoid="krassovsky")
    >>> x, y = p.forward(55.7558, 37.6173)           # Python floats in and out
    >>> lat, lon = p.inverse(x_array, y_array)       # arrays of any shape

Ellipsoids: "krassovsky" (Krassovsky 1940, the default), "iag1975" (IAG
1975), "wgs84" (WGS 84), or the module's integer selector (2 is IAG 1975, 3
is WGS 84, every other value Krassovsky 1940).  The inverse of IAG 1975 and
WGS 84 reads the ellipsoid table's inverse column (semi-minor axes 6356755 m
and 6356752.314 m), exactly as ALBinv does.  Any other ellipsoid is given by
its axes, and a false origin and a linear unit by keywords; or the whole
definition by a PROJ string:

    >>> albers.Projection.from_proj("+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 "
    ...                             "+lat_2=45.5 +x_0=0 +y_0=0 +datum=NAD83 +units=m")

Arrays broadcast against each other like the operands of a NumPy ufunc; any
real dtype is accepted and converted to float64, the results are new float64
arrays of the broadcast shape.  Two scalars give two Python floats.  The
batch computation runs without the interpreter lock, on `threads` threads
(default: every core this process may run on).
"""
import numbers
import operator
import os
import warnings

import numpy as np

from ._albers import Projection as _Core
from ._albers import __version__
from ._albers import parse_proj as _parse_proj
from ._albers import table_axes as _table_axes

__all__ = ["Projection", "alb", "albinv", "ELLIPSOIDS", "__version__"]

#: The names this package accepts for the module's ellipsoid selectors.
ELLIPSOIDS = {"krassovsky": 1, "iag1975": 2, "wgs84": 3}

_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1


def _selector(ellipsoid):
    """The 32-bit selector for an ellipsoid name or integer."""
    if isinstance(ellipsoid, str):
        try:
            return ELLIPSOIDS[ellipsoid]
        except KeyError:
            raise ValueError(
                f"unknown ellipsoid {ellipsoid!r} (use krassovsky, iag1975, wgs84 "
                "or an integer selector)") from None
    if isinstance(ellipsoid, (bool, np.bool_)):
        raise TypeError("ellipsoid must be a name or an integer selector, not a bool")
    try:
        selector = operator.index(ellipsoid)
    except TypeError:
        raise TypeError("ellipsoid must be a name or an integer selector, not "
                        f"{type(ellipsoid).__name__}") from None
    if not _INT32_MIN <= selector <= _INT32_MAX:
        raise OverflowError(f"ellipsoid selector {selector} is outside the 32-bit range")
    return selector


def _real(value, name):
    """One real number of a projection definition, as a float."""
    if isinstance(value, numbers.Real) and not isinstance(value, (bool, np.bool_)):
        return float(value)
    if isinstance(value, np.ndarray) and value.ndim == 0 and value.dtype.kind in "iuf":
        return float(value)
    raise TypeError(f"{name} must be a real number, not {type(value).__name__}")


def _threads(threads):
    if threads is None:
        return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (
            os.cpu_count() or 1)
    if isinstance(threads, (bool, np.bool_)):
        raise TypeError("threads must be an integer or None, not a bool")
    try:
        count = operator.index(threads)
    except TypeError:
        raise TypeError(f"threads must be an integer or None, not {type(threads).__name__}") \
            from None
    if count < 1:
        raise ValueError(f"threads must be at least 1, not {count}")
    return min(count, 2**32 - 1)


def _coordinates(value, name):
    """A coordinate operand as a float64 array (a view where no conversion is needed)."""
    a = np.asarray(value)
    kind = a.dtype.kind
    if kind == "f" and a.dtype != np.float64 or kind in "iub":
        return a.astype(np.float64)
    if kind == "f":
        return a
    if kind == "O" and all(isinstance(e, numbers.Real) for e in a.flat):
        return a.astype(np.float64)
    raise TypeError(f"{name} must be real numbers, not {a.dtype} "
                    f"({type(value).__name__})")


def _output(out, shape, name):
    if not isinstance(out, np.ndarray) or out.dtype != np.float64:
        raise TypeError(f"{name} must be None or a float64 ndarray")
    if out.shape != shape:
        raise ValueError(f"{name} has shape {out.shape}, the inputs broadcast to {shape}")
    if not out.flags.writeable:
        raise ValueError(f"{name} is read-only")
    return out


def _pair(out):
    """The two result arrays of an out= argument (None: new arrays)."""
    if out is None:
        return None, None
    if not isinstance(out, tuple) or len(out) != 2:
        raise TypeError("out must be None or a tuple of two float64 arrays")
    if out[0] is None or out[1] is None:
        raise TypeError("out must hold two arrays, not None")
    return out


def _apply(point, batch, u, v, names, threads, out1=None, out2=None):
    """Runs one direction over two operands with NumPy's broadcasting rules.

    `point` projects two floats; `batch` fills two flat float64 outputs from
    two flat float64 inputs on a number of threads."""
    if type(u) is float and type(v) is float and out1 is None and out2 is None:
        _threads(threads)
        return point(u, v)
    a = _coordinates(u, names[0])
    b = _coordinates(v, names[1])
    try:
        a, b = np.broadcast_arrays(a, b)
    except ValueError:
        raise ValueError(f"{names[0]} and {names[1]} cannot be broadcast together: shapes "
                         f"{a.shape} and {b.shape}") from None
    shape = a.shape
    given = (out1 is not None, out2 is not None)
    if given[0] != given[1]:
        raise TypeError("give both outputs or neither")
    count = _threads(threads)
    if not given[0] and a.ndim == 0:
        return point(float(a), float(b))
    if given[0]:
        out1 = _output(out1, shape, names[2])
        out2 = _output(out2, shape, names[3])
    a = np.ascontiguousarray(a)
    b = np.ascontiguousarray(b)
    # Compute straight into the caller's outputs only where they are flat and
    # share no memory with the inputs or each other; otherwise through
    # temporaries, so that no input element is overwritten before it is read.
    direct = (given[0] and out1.flags.c_contiguous and out2.flags.c_contiguous
              and not np.may_share_memory(out1, out2)
              and not any(np.may_share_memory(o, i) for o in (out1, out2) for i in (a, b)))
    r1 = out1 if direct else np.empty(shape)
    r2 = out2 if direct else np.empty(shape)
    batch(a, b, r1, r2, count)
    if given[0] and not direct:
        out1[...] = r1
        out2[...] = r2
        r1, r2 = out1, out2
    return r1, r2


class Projection:
    """One Albers equal-area conic projection, prepared once.

    Parameters:
        lat0  latitude of the projection origin, degrees
        lon0  central meridian, degrees
        lat1  first standard parallel, degrees
        lat2  second standard parallel, degrees; None (the default) gives the
              tangent cone on lat1
        ellipsoid  "krassovsky" (default), "iag1975", "wgs84", or an integer
              selector of the module (2 IAG 1975, 3 WGS 84, any other value
              Krassovsky 1940); or the axes (a, b) of any ellipsoid or
              sphere, metres, 0 < b <= a
        x0, y0  false easting and northing, metres (default 0)
        to_meter  metres per plane unit (default 1; 0.3048 for the
              international foot, 1200/3937 for the US survey foot)

    Plane coordinates are (x + x0) / to_meter and (y + y0) / to_meter, where
    x and y are the projection's own metres from the origin (lat0, lon0), as
    in PROJ's aea.  With the defaults the plane is the module's, and results
    carry the bits of ALB and ALBinv.  The cone is not validated, as in the
    module: a definition without a sound cone (both parallels on the
    equator, parallels symmetric about it, NaN angles) projects every point
    to NaN.  Instances are immutable and may be shared between threads; they
    pickle.  Projection.from_proj() reads a PROJ string.

    Raises TypeError for a non-number, ValueError for an unknown ellipsoid
    name, axes that are no ellipsoid or a plane frame that is not finite
    (or a unit that is not positive), OverflowError for a selector outside
    32 bits.
    """

    __slots__ = ("_core", "_definition")

    def __init__(self, lat0, lon0, lat1, lat2=None, ellipsoid="krassovsky", *, x0=0.0, y0=0.0,
                 to_meter=1.0):
        lat1 = _real(lat1, "lat1")
        if isinstance(ellipsoid, (tuple, list)):
            if len(ellipsoid) != 2:
                raise TypeError("ellipsoid axes must be a pair (a, b)")
            ellipsoid = (_real(ellipsoid[0], "a"), _real(ellipsoid[1], "b"))
            forward_axes = inverse_axes = ellipsoid
        else:
            ellipsoid = _selector(ellipsoid)
            forward_axes, inverse_axes = _table_axes(ellipsoid)
        definition = (_real(lat0, "lat0"), _real(lon0, "lon0"), lat1,
                      lat1 if lat2 is None else _real(lat2, "lat2"), ellipsoid,
                      _real(x0, "x0"), _real(y0, "y0"), _real(to_meter, "to_meter"))
        self._core = _Core(*definition[:4], forward_axes, inverse_axes, *definition[5:])
        self._definition = definition

    @classmethod
    def from_proj(cls, text):
        """The projection of a PROJ string, as PROJ's tools print one.

        "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0
        +ellps=GRS80 +units=m +no_defs": proj=aea is required, and lat_1
        (a missing lat_2 is 0, as PROJ reads it); angles in degrees, x_0 and y_0 in metres whatever the unit; the
        ellipsoid by ellps=, datum= (its ellipsoid only), R= or a= with b=,
        rf= or f= (GRS80 if none); units= or to_meter=.  A datum shift or
        grid (towgs84=, nadgrids=) is accepted and ignored with a
        UserWarning, since it is not part of the projection (none for a
        towgs84 of zeros, which shifts nothing).  Raises
        TypeError for a non-string, ValueError naming the token for anything
        else.
        """
        if not isinstance(text, str):
            raise TypeError(f"a PROJ string must be a str, not {type(text).__name__}")
        (lat0, lon0, lat1, lat2, axes, _, x0, y0, to_meter), notes = _parse_proj(text)
        for note in notes:
            warnings.warn(note, UserWarning, stacklevel=2)
        return cls(lat0, lon0, lat1, lat2, axes, x0=x0, y0=y0, to_meter=to_meter)

    lat0 = property(lambda self: self._definition[0], doc="Latitude of origin, degrees.")
    lon0 = property(lambda self: self._definition[1], doc="Central meridian, degrees.")
    lat1 = property(lambda self: self._definition[2], doc="First standard parallel, degrees.")
    lat2 = property(lambda self: self._definition[3], doc="Second standard parallel, degrees.")
    ellipsoid = property(lambda self: self._definition[4],
                         doc="The module's integer ellipsoid selector, or the axes (a, b), metres.")
    x0 = property(lambda self: self._definition[5], doc="False easting, metres.")
    y0 = property(lambda self: self._definition[6], doc="False northing, metres.")
    to_meter = property(lambda self: self._definition[7], doc="Metres per plane unit.")

    def __repr__(self):
        lat0, lon0, lat1, lat2, ellipsoid, x0, y0, to_meter = self._definition
        frame = "".join(f", {name}={value!r}" for name, value, default in
                        (("x0", x0, 0.0), ("y0", y0, 0.0), ("to_meter", to_meter, 1.0))
                        if value != default)
        return (f"albers.Projection(lat0={lat0!r}, lon0={lon0!r}, lat1={lat1!r}, "
                f"lat2={lat2!r}, ellipsoid={ellipsoid!r}{frame})")

    def __reduce__(self):
        return (_rebuild, (self._definition,))

    def __eq__(self, other):
        return isinstance(other, Projection) and self._definition == other._definition

    def __hash__(self):
        return hash(self._definition)

    def forward(self, lat, lon, *, threads=None, out=None):
        """Geodetic coordinates to plane coordinates: (x, y) = forward(lat, lon).

        units    lat, lon in degrees; x (easting) and y (northing) in metres
                 from the origin (lat0, lon0), or in the definition's unit
                 with its false origin where it has one
        range    any latitude (it enters only through its sine: 100 projects
                 like 80); the longitude difference from lon0 is reduced by one
                 turn at most
        special  the origin gives exactly (x0, y0) / to_meter, (0.0, 0.0) by
                 default; NaN or infinite input, or a definition without a
                 sound cone, gives NaN in both
        accuracy bit-identical to ALB on the module's plane (x0 = y0 = 0,
                 to_meter = 1); within 0.25 mm of PROJ's aea on the same
                 axes and degrees (the module's ten-decimal pi)

        lat and lon are floats or array-likes of real numbers that broadcast
        together; arrays give float64 arrays of the broadcast shape, two
        scalars give two floats.  threads: how many threads a large array is
        split over (default: all cores available to the process).  out: None,
        or a pair of writable float64 arrays of the broadcast shape that
        receive the results (and are returned), as for a NumPy ufunc; reusing
        them saves the allocation and first touch of new memory.  Raises
        TypeError for non-numbers, ValueError for shapes that do not broadcast.
        """
        return _apply(self._core.forward_point, self._core.forward_batch, lat, lon,
                      ("lat", "lon", "x", "y"), threads, *_pair(out))

    def inverse(self, x, y, *, threads=None, out=None):
        """Plane coordinates to geodetic coordinates: (lat, lon) = inverse(x, y).

        units    x (easting) and y (northing) as forward() gives them (metres
                 from the origin by default); lat and lon in degrees, lon
                 within one turn of lon0
        range    finite plane points in the image of the ellipsoid
        special  the origin's plane point gives (lat0, lon0); points a little
                 beyond the image
                 of a pole (rounding, the inverse column's shorter axis) give
                 that pole; points clearly outside the image, NaN, or a
                 definition without a sound cone give NaN in both
        accuracy bit-identical to ALBinv on the module's plane; within
                 1.5e-8 degrees of PROJ's iterative inverse on the inverse
                 axes up to 89 degrees of latitude (the truncation of the
                 closed-form latitude series) for the Earth's flattening,
                 4.4e-8 up to 89.9; nearer a pole the latitude is
                 ill-conditioned (the README's round-trip table)

        Arrays, scalars, threads, out and errors as in forward().
        """
        return _apply(self._core.inverse_point, self._core.inverse_batch, x, y,
                      ("x", "y", "lat", "lon"), threads, *_pair(out))


def _rebuild(definition):
    lat0, lon0, lat1, lat2, ellipsoid, x0, y0, to_meter = definition
    return Projection(lat0, lon0, lat1, lat2, ellipsoid, x0=x0, y0=y0, to_meter=to_meter)


def alb(lat, lon, x, y, lat0, lon0, lat1, lat2, ellipsoid, *, threads=None):
    """ALB in the module's own argument order: (x, y) = alb(lat, lon, x, y, lat0, ...).

    units    lat, lon, lat0, lon0, lat1, lat2 in degrees; x, y in metres
    special  as Projection.forward: NaN where ALB gives NaN

    The result arguments x and y stand where ALB takes its two result
    pointers: pass None for new arrays (or floats, for scalar input), or two
    writable float64 arrays of the broadcast shape to be filled.  Either way
    the results are returned.  ellipsoid is the integer selector (or a name,
    as for Projection).  The results are bit-identical to ALB called point by
    point.
    """
    p = Projection(lat0, lon0, lat1, lat2, ellipsoid)
    return _apply(p._core.forward_point, p._core.forward_batch, lat, lon,
                  ("lat", "lon", "x", "y"), threads, x, y)


def albinv(x, y, lat, lon, lat0, lon0, lat1, lat2, ellipsoid, *, threads=None):
    """ALBinv in the module's own argument order: (lat, lon) = albinv(x, y, lat, lon, lat0, ...).

    units    x, y in metres; lat, lon, lat0, lon0, lat1, lat2 in degrees
    special  as Projection.inverse: NaN where ALBinv gives NaN

    lat and lon stand where ALBinv takes its two result pointers: None, or
    two writable float64 arrays of the broadcast shape to be filled; the
    results are returned either way.  Bit-identical to ALBinv point by point.
    """
    p = Projection(lat0, lon0, lat1, lat2, ellipsoid)
    return _apply(p._core.inverse_point, p._core.inverse_batch, x, y,
                  ("x", "y", "lat", "lon"), threads, lat, lon)


# Coordinate reference systems in and out: Projection.from_crs, to_proj,
# to_wkt, to_projjson (albers/_crs.py).
from . import _crs  # noqa: E402

_crs.attach(Projection)

# Geometries: Projection.forward_geometry and inverse_geometry for shapely
# and GeoPandas (albers/_geometry.py).
from . import _geometry  # noqa: E402

_geometry.attach(Projection)
