"""Projection.from_crs and the writers to_proj, to_wkt and to_projjson.

A coordinate reference system is read and written by PROJ (through the
package's compiled core, which links PROJ's C library): an authority code,
WKT1 (OGC or ESRI), WKT2, PROJJSON, a PROJ string, the name of a file
holding one, or a pyproj.CRS (its WKT).  The projection's numbers are this
package's own; PROJ reads and writes only the definition.
"""
import os
import warnings

from ._albers import read_crs as _read_crs
from ._albers import write_crs as _write_crs

#: The forms this build reads ("authority codes, WKT1 ..." or "PROJ strings
#: only" for a build without PROJ).
from ._albers import crs_forms as CRS_FORMS  # noqa: E402


def _spec(crs):
    if isinstance(crs, str):
        return crs
    if isinstance(crs, os.PathLike):
        return os.fspath(crs)
    # A pyproj.CRS, or anything else that writes WKT (pyproj is optional).
    to_wkt = getattr(crs, "to_wkt", None)
    if callable(to_wkt):
        text = to_wkt()
        if isinstance(text, str) and text:
            return text
    raise TypeError("a CRS must be a str (code, WKT, PROJJSON, PROJ string or file name), a "
                    f"path or a pyproj.CRS, not {type(crs).__name__}")


def from_crs(cls, crs):
    """The projection of a coordinate reference system.

    crs: an authority code ("EPSG:5070", "ESRI:102003", "IAU_2015:49986"),
    WKT1 (OGC or ESRI, as in a .prj), WKT2 2015 or 2019, PROJJSON, a PROJ
    string, the name of a file holding one (str or path), or a pyproj.CRS.
    The system must be a projected CRS whose method is Albers Equal Area (of
    a compound CRS, its horizontal part): any ellipsoid, prime meridian
    (folded into lon0), false origin and linear unit.  The axis order the
    CRS declares is not taken: forward() takes latitude and longitude and
    returns easting and northing.  What is read but changes no coordinate (a
    datum shift, a westing axis) gives a UserWarning.  Raises TypeError for
    another type, ValueError naming the input and what it is otherwise
    ("EPSG:3857 is Popular Visualisation Pseudo Mercator, not an Albers
    system").
    """
    (lat0, lon0, lat1, lat2, axes, _, x0, y0, to_meter), notes, _ = _read_crs(_spec(crs))
    for note in notes:
        warnings.warn(note, UserWarning, stacklevel=2)
    return cls(lat0, lon0, lat1, lat2, axes, x0=x0, y0=y0, to_meter=to_meter)


def _write(p, form):
    axes = p.axes[0]  # a table row's forward column, or the ellipsoid's own axes
    return _write_crs(p.lat0, p.lon0, p.lat1, p.lat2, axes, p.x0, p.y0, p.to_meter, form)


def to_proj(self):
    """The definition as a PROJ string (+proj=aea ... +type=crs), every number in the
    shortest form that reads back to the same value; a table selector's forward axes."""
    return _write(self, "proj")


def to_wkt(self, flavor="wkt2"):
    """The definition as WKT: flavor "wkt2" (WKT2 2019, the default) or "esri" (ESRI
    WKT, as a shapefile's .prj holds it).  The datum is PROJ's "unknown" one on the
    projection's ellipsoid.  Raises ValueError for another flavor, or in a build
    without PROJ."""
    if flavor not in ("wkt2", "esri"):
        raise ValueError(f"flavor must be 'wkt2' or 'esri', not {flavor!r}")
    return _write(self, flavor)


def to_projjson(self):
    """The definition as PROJJSON (a str).  Raises ValueError in a build without PROJ."""
    return _write(self, "projjson")


def attach(projection):
    """Hooks the readers and writers into the Projection class."""
    projection.from_crs = classmethod(from_crs)
    projection.to_proj = to_proj
    projection.to_wkt = to_wkt
    projection.to_projjson = to_projjson
