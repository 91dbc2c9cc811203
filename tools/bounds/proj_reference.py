"""PROJ's aea as a reference for the bounds programs: a pipeline from the
module's degrees (each scaled by 3.1415926536 / pi, so that PROJ gets the
module's own radians) to the plane.  A pipeline in radians passes every
parameter as written; pyproj.Proj would round a string's parameters to
fewer digits on the way to a CRS."""
import math

import pyproj

PI_RATIO = 3.1415926536 / math.pi


def aea(lat0, lat1, lat2, a, b):
    """The Transformer of PROJ's aea on axes (a, b), central meridian 0,
    for angles in the module's degrees times PI_RATIO."""
    clamp = lambda v: min(90.0, max(-90.0, v * PI_RATIO))  # noqa: E731
    return pyproj.Transformer.from_pipeline(
        "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=aea "
        f"+lat_0={lat0 * PI_RATIO!r} +lon_0=0 +lat_1={clamp(lat1)!r} +lat_2={clamp(lat2)!r} "
        f"+a={a!r} +b={b!r}")
