"""The Albers equal-area conic projection on NumPy arrays and the PyData stack.

Forward: geodetic latitude and longitude (degrees) to easting and northing
(metres); inverse: back.  The results are bit for bit those of the albers
module's exported functions ALB and ALBinv: the same compiled code runs here.

    >>> import albers
    >>> p = albers.Projection(0, 100, 52, 64, ellipsoid="krassovsky")
    >>> x, y = p.forward(55.7558, 37.6173)           # Python floats in and out
    >>> lat, lon = p.inverse(x_array, y_array)       # arrays of any shape
    >>> h, k, gamma = p.factors(lat, lon)            # scale factors, convergence
    >>> best = albers.suggest(41, 82, 19, 180)       # the advisor: .projection, .max_scale_error

Ellipsoids: "krassovsky" (Krassovsky 1940, the default), "iag1975" (IAG
1975), "wgs84" (WGS 84), or the module's integer selector (2 is IAG 1975, 3
is WGS 84, every other value Krassovsky 1940).  The inverse of IAG 1975 and
WGS 84 reads the ellipsoid table's inverse column (semi-minor axes 6356755 m
and 6356752.314 m), exactly as ALBinv does.  PROJ's ellipsoid and datum
names (GRS80, WGS84, clrk66, intl, NAD83, NAD27, ...; case matters: wgs84 is
the module's table row, WGS84 PROJ's ellipsoid) and any axes (a, b) give
other ellipsoids; a false origin and a linear unit are keywords.  Or the
whole definition comes from a PROJ string:

    >>> albers.Projection.from_proj("+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 "
    ...                             "+lat_2=45.5 +x_0=0 +y_0=0 +datum=NAD83 +units=m")

The functions behave as NumPy ufuncs do: operands broadcast, out= and
where= are taken, any real dtype is converted to float64, two scalars give
Python floats.  pandas Series and DataFrames keep their index (and columns),
xarray DataArrays their dims, coords and attributes, masked arrays their
mask; dask arrays and dask DataFrame columns stay lazy and are projected
block by block, each block on one of the library's threads unless threads=
is given.  Array computations run without the interpreter lock.
"""
from collections import namedtuple as _namedtuple
from numbers import Real as _Real
from operator import index as _index
from os import cpu_count as _cpu_count
from warnings import warn as _warn

import numpy as _np

from ._albers import Projection as _Core
from ._albers import __version__
from ._albers import find_datum_ellipsoid as _find_datum_ellipsoid
from ._albers import find_ellipsoid as _find_ellipsoid
from ._albers import parse_proj as _parse_proj
from ._albers import suggest as _suggest
from ._albers import table_axes as _table_axes
from ._containers import Function as _Function

try:
    from os import sched_getaffinity as _affinity
except ImportError:  # not on every platform
    _affinity = None

__all__ = ["Projection", "Suggestion", "suggest", "alb", "albinv", "ELLIPSOIDS",
           "__version__"]

#: The names this package accepts for the module's ellipsoid selectors.
ELLIPSOIDS = {"krassovsky": 1, "iag1975": 2, "wgs84": 3}

_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1

_FORWARD_NAMES = ("lat", "lon", "x", "y")
_INVERSE_NAMES = ("x", "y", "lat", "lon")
_FACTOR_NAMES = ("lat", "lon", "h", "k", "gamma")


def _text(value, what):
    """A str the compiled core can take: UTF-8, so no lone surrogate."""
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    try:
        value.encode("utf-8")
    except UnicodeEncodeError as e:
        raise ValueError(f"{what} holds a lone surrogate {value[e.start]!r} at position "
                         f"{e.start}, which is no character") from None
    return value


def _ellipsoid(ellipsoid):
    """What the definition keeps of an ellipsoid (a selector, a PROJ name or
    axes), and the forward and inverse axes it gives."""
    if isinstance(ellipsoid, str):
        name = _text(ellipsoid, "an ellipsoid name")
        if name in ELLIPSOIDS:
            return _ellipsoid(ELLIPSOIDS[name])
        axes = _find_ellipsoid(name) or _find_datum_ellipsoid(name)
        if axes is None:
            raise ValueError(
                f"unknown ellipsoid {name!r} (use krassovsky, iag1975, wgs84, an integer "
                "selector, a PROJ ellipsoid name such as GRS80 or clrk66, a datum name such "
                "as NAD83, or the axes (a, b))")
        return name, axes, axes
    if isinstance(ellipsoid, (tuple, list)):
        if len(ellipsoid) != 2:
            raise TypeError("ellipsoid axes must be a pair (a, b)")
        axes = (_real(ellipsoid[0], "a"), _real(ellipsoid[1], "b"))
        return axes, axes, axes
    if isinstance(ellipsoid, (bool, _np.bool_)):
        raise TypeError("ellipsoid must be a name or an integer selector, not a bool")
    try:
        selector = _index(ellipsoid)
    except TypeError:
        raise TypeError("ellipsoid must be a name, an integer selector or axes (a, b), not "
                        f"{type(ellipsoid).__name__}") from None
    if not _INT32_MIN <= selector <= _INT32_MAX:
        raise OverflowError(f"ellipsoid selector {selector} is outside the 32-bit range")
    forward_axes, inverse_axes = _table_axes(selector)
    return selector, forward_axes, inverse_axes


def _real(value, name):
    """One real number of a projection definition, as a float (OverflowError
    for an int beyond the float range)."""
    if isinstance(value, _Real) and not isinstance(value, (bool, _np.bool_)):
        return float(value)
    if isinstance(value, _np.ndarray) and value.ndim == 0 and value.dtype.kind in "iuf":
        return float(value)
    raise TypeError(f"{name} must be a real number, not {type(value).__name__}")


def _threads(threads):
    if threads is None:
        return len(_affinity(0)) if _affinity else (_cpu_count() or 1)
    if isinstance(threads, (bool, _np.bool_)):
        raise TypeError("threads must be an integer or None, not a bool")
    try:
        count = _index(threads)
    except TypeError:
        raise TypeError(f"threads must be an integer or None, not {type(threads).__name__}") \
            from None
    if count < 1:
        raise ValueError(f"threads must be at least 1, not {count}")
    return min(count, 2**32 - 1)


def _checked(threads):
    """threads as given, once _threads() has found it sound (so that a lazy
    collection refuses a bad count at once, not when computed)."""
    if threads is not None:
        _threads(threads)
    return threads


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
              Krassovsky 1940); a PROJ ellipsoid name (GRS80, WGS84, clrk66,
              intl, bessel, sphere, ...) or datum name (NAD83, NAD27, ...),
              as the albers command's --ellipsoid takes them; or the axes
              (a, b) of any ellipsoid or sphere, metres, 0 < b <= a
        x0, y0  false easting and northing, metres (default 0)
        to_meter  metres per plane unit (default 1; 0.3048 for the
              international foot, 1200/3937 for the US survey foot)

    Plane coordinates are (x + x0) / to_meter and (y + y0) / to_meter, where
    x and y are the projection's own metres from the origin (lat0, lon0), as
    in PROJ's aea.  With the defaults the plane is the module's, and results
    carry the bits of ALB and ALBinv.  The cone is not validated, as in the
    module: a definition without a sound cone (both parallels on the
    equator, parallels symmetric about it, NaN angles) projects every point
    to NaN.  Instances are immutable (assigning an attribute raises
    AttributeError), hashable, comparable, and may be shared between
    threads; they pickle as their definition (a few hundred bytes).
    Projection.from_proj() reads a PROJ string.

    Raises TypeError for a non-number, ValueError for an unknown ellipsoid
    name (or one holding a lone surrogate), axes that are no ellipsoid or a
    plane frame that is not finite (or a unit that is not positive),
    OverflowError for a selector outside 32 bits or an int beyond the float
    range.
    """

    __slots__ = ("_core", "_definition", "_axes")

    def __init__(self, lat0, lon0, lat1, lat2=None, ellipsoid="krassovsky", *, x0=0.0, y0=0.0,
                 to_meter=1.0):
        lat1 = _real(lat1, "lat1")
        kept, forward_axes, inverse_axes = _ellipsoid(ellipsoid)
        definition = (_real(lat0, "lat0"), _real(lon0, "lon0"), lat1,
                      lat1 if lat2 is None else _real(lat2, "lat2"), kept,
                      _real(x0, "x0"), _real(y0, "y0"), _real(to_meter, "to_meter"))
        core = _Core(*definition[:4], forward_axes, inverse_axes, *definition[5:])
        set_slot = object.__setattr__
        set_slot(self, "_core", core)
        set_slot(self, "_definition", definition)
        set_slot(self, "_axes", (forward_axes, inverse_axes))

    def __setattr__(self, name, value):
        raise AttributeError(f"albers.Projection is immutable: cannot set {name!r}")

    def __delattr__(self, name):
        raise AttributeError(f"albers.Projection is immutable: cannot delete {name!r}")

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
        else (and for a lone surrogate).
        """
        text = _text(text, "a PROJ string")
        (lat0, lon0, lat1, lat2, axes, _, x0, y0, to_meter), notes = _parse_proj(text)
        for note in notes:
            _warn(note, UserWarning, stacklevel=2)
        return cls(lat0, lon0, lat1, lat2, axes, x0=x0, y0=y0, to_meter=to_meter)

    lat0 = property(lambda self: self._definition[0], doc="Latitude of origin, degrees.")
    lon0 = property(lambda self: self._definition[1], doc="Central meridian, degrees.")
    lat1 = property(lambda self: self._definition[2], doc="First standard parallel, degrees.")
    lat2 = property(lambda self: self._definition[3], doc="Second standard parallel, degrees.")
    ellipsoid = property(lambda self: self._definition[4],
                         doc="The module's integer ellipsoid selector, a PROJ ellipsoid or "
                             "datum name, or the axes (a, b), metres.")
    axes = property(lambda self: self._axes,
                    doc="The axes ((a, b) forward, (a, b) inverse) the cones are on, metres "
                        "(they differ only for selectors 2 and 3).")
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
        if not isinstance(other, Projection):
            return NotImplemented
        return self._definition == other._definition

    def __hash__(self):
        return hash(self._definition)

    def _kernel(self, method, threads):
        """The batch of one method on the compiled core, and its single-point
        form (None where there is none)."""
        core = self._core
        if method in ("forward", "inverse"):
            count = _threads(threads)
            batch = getattr(core, method + "_batch")
            return ((lambda a, b, r1, r2: batch(a, b, r1, r2, count)),
                    getattr(core, method + "_point"))
        return getattr(core, method + "_batch"), None

    def forward(self, lat, lon, *, out=None, where=True, threads=None):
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

        lat and lon are floats, array-likes of real numbers, masked arrays,
        pandas Series or DataFrames, xarray DataArrays, dask arrays or dask
        DataFrame columns, which broadcast (or align) together; each comes
        back as the same kind of container (see the package's docstring), two
        scalars as two floats.  out: None, or a tuple of two writable float64
        arrays of the broadcast shape, not sharing memory, that receive the
        results (and are returned).  where: booleans broadcast with the
        inputs; results are computed only where True (elsewhere out= keeps
        its values, new arrays hold NaN).  threads: how many threads a large
        array is split over (default: all cores available to the process; 1
        for each block of a dask collection).  Raises TypeError for
        non-numbers, naming the dtype (object, complex, string, datetime),
        OverflowError for an int beyond the float range, ValueError for
        shapes that do not broadcast or one array given for two results.
        """
        if type(lat) is float and type(lon) is float and out is None and where is True:
            _checked(threads)
            return self._core.forward_point(lat, lon)  # no container to dispatch on
        return _Function(self, "forward", 2, _FORWARD_NAMES, _checked(threads))(lat, lon, out,
                                                                                where)

    def inverse(self, x, y, *, out=None, where=True, threads=None):
        """Plane coordinates to geodetic coordinates: (lat, lon) = inverse(x, y).

        units    x (easting) and y (northing) as forward() gives them (metres
                 from the origin by default); lat and lon in degrees, lon
                 within one turn of lon0
        range    finite plane points in the image of the ellipsoid
        special  the origin's plane point gives (lat0, lon0); points a little
                 beyond the image of a pole (rounding, the inverse column's
                 shorter axis) give that pole; points clearly outside the
                 image, NaN, or a definition without a sound cone give NaN
                 in both
        accuracy bit-identical to ALBinv on the module's plane; within
                 1.5e-8 degrees of PROJ's iterative inverse on the inverse
                 axes up to 89 degrees of latitude (the truncation of the
                 closed-form latitude series) for the Earth's flattening,
                 4.4e-8 up to 89.9; nearer a pole the latitude is
                 ill-conditioned (docs/accuracy.md); inverse_exact() has no
                 truncation

        Containers, out, where, threads and errors as in forward().
        """
        if type(x) is float and type(y) is float and out is None and where is True:
            _checked(threads)
            return self._core.inverse_point(x, y)
        return _Function(self, "inverse", 2, _INVERSE_NAMES, _checked(threads))(x, y, out, where)

    def inverse_exact(self, x, y, *, out=None, where=True):
        """inverse() with the latitude to full precision: (lat, lon) = inverse_exact(x, y).

        units    as inverse(): plane coordinates in, degrees out
        range, special  as inverse(); a point on a pole gives +-90 degrees
        accuracy the latitude is refined from the authalic relation by
                 Newton's method (Snyder eq. 3-16) instead of the truncated
                 series: the round trip inverse_exact(forward(p)) returns p
                 within 1e-11 degrees up to 88.8 degrees of latitude, and
                 within 1e-11 degrees of PROJ's iterated inverse up to 85
                 degrees (as the albers command's --inverse --exact); the
                 longitude is inverse()'s

        Runs on one thread.  Containers, out, where and errors as in
        forward().
        """
        return _Function(self, "inverse_exact", 2, _INVERSE_NAMES, None)(x, y, out, where)

    def factors(self, lat, lon, *, out=None, where=True):
        """Scale factors and meridian convergence: (h, k, gamma) = factors(lat, lon).

        units    lat, lon in degrees; h (scale along the meridian) and k
                 (along the parallel) dimensionless, h * k == 1 up to
                 rounding (the map is equal-area); gamma, the meridian
                 convergence, in degrees: grid north clockwise from true north
        range    any latitude, as for forward(); the longitude difference is
                 reduced by one turn at most, as forward() reduces it
        special  k is 1 on the standard parallels; gamma is 0 on the central
                 meridian and positive east of it on a northern cone.  At a
                 pole the cone maps to an arc k is +inf and h 0 (a standard
                 parallel on the pole: k = sqrt(|n|)); NaN latitude gives NaN
                 h and k, NaN longitude NaN gamma, no sound cone NaN in all
        accuracy k within 3.4e-14 relative of GeographicLib's
                 AlbersEqualArea where no standard parallel is near a pole;
                 next to one, within 2e-12 + 2.6e-15 / x relative at
                 colatitude x (radians); gamma to a few ulps of n dlambda

        Runs on one thread.  Containers, out (a tuple of three arrays),
        where and errors as in forward().
        """
        return _Function(self, "factors", 3, _FACTOR_NAMES, None)(lat, lon, out, where)


def _rebuild(definition):
    lat0, lon0, lat1, lat2, ellipsoid, x0, y0, to_meter = definition
    return Projection(lat0, lon0, lat1, lat2, ellipsoid, x0=x0, y0=y0, to_meter=to_meter)


Suggestion = _namedtuple("Suggestion", ["projection", "max_scale_error"])
Suggestion.__doc__ = """What suggest() advises: the projection (a Projection on the ellipsoid
asked for, no false origin, metres) and its largest linear scale error
max(k, 1/k) - 1 over the region's band of latitudes, a fraction (0.0117 is
1.17 %)."""


def suggest(south, north, west, east, ellipsoid="krassovsky"):
    """The standard parallels with the least largest scale error for a region
    (the albers command's suggest): Suggestion(projection, max_scale_error).

    units    degrees; the error is a fraction
    range    -90 <= south < north <= 90 with south + north != 0; west and
             east any finite longitudes, the region running from west
             eastward to east (east < west crosses the antimeridian,
             east == west is a full turn)
    special  the origin is the band's middle and the central meridian the
             middle of west..east, to a microdegree; a southern region gets a
             southern cone.  ValueError for a region out of range and for a
             band symmetric (or so nearly symmetric that the cone is
             degenerate) about the equator, whose best map is a cylinder
    accuracy the parallels solved to adjacent binary64 values; the largest
             error agrees with a brute-force search over the scale to 1e-8

    ellipsoid as for Projection: the parallels are chosen on its forward
    axes, and the projection carries both columns of a table row.
    """
    region = [_real(v, name) for v, name in
              ((south, "south"), (north, "north"), (west, "west"), (east, "east"))]
    kept, forward_axes, _ = _ellipsoid(ellipsoid)
    lat0, lon0, lat1, lat2, error = _suggest(*region, kept if isinstance(kept, int)
                                             else forward_axes)
    return Suggestion(Projection(lat0, lon0, lat1, lat2, kept), error)


def _module_function(method, names, u, v, r1, r2, definition, threads):
    out = None if r1 is None and r2 is None else (r1, r2)
    if (r1 is None) != (r2 is None):
        raise TypeError("give both result arrays or neither")
    return _Function(Projection(*definition), method, 2, names, _checked(threads))(u, v, out)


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
    return _module_function("forward", _FORWARD_NAMES, lat, lon, x, y,
                            (lat0, lon0, lat1, lat2, ellipsoid), threads)


def albinv(x, y, lat, lon, lat0, lon0, lat1, lat2, ellipsoid, *, threads=None):
    """ALBinv in the module's own argument order: (lat, lon) = albinv(x, y, lat, lon, lat0, ...).

    units    x, y in metres; lat, lon, lat0, lon0, lat1, lat2 in degrees
    special  as Projection.inverse: NaN where ALBinv gives NaN

    lat and lon stand where ALBinv takes its two result pointers: None, or
    two writable float64 arrays of the broadcast shape to be filled; the
    results are returned either way.  Bit-identical to ALBinv point by point.
    """
    return _module_function("inverse", _INVERSE_NAMES, x, y, lat, lon,
                            (lat0, lon0, lat1, lat2, ellipsoid), threads)


# Coordinate reference systems in and out: Projection.from_crs, to_proj,
# to_wkt, to_projjson (albers/_crs.py).
from . import _crs  # noqa: E402

_crs.attach(Projection)

# Geometries: Projection.forward_geometry and inverse_geometry for shapely
# and GeoPandas (albers/_geometry.py).
from . import _geometry  # noqa: E402

_geometry.attach(Projection)
