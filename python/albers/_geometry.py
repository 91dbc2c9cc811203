"""Projection.forward_geometry and inverse_geometry: shapely geometries,
GeoPandas GeoSeries and GeoDataFrames projected position by position.

shapely and geopandas are optional: they are imported when a geometry
arrives, not with the package.  Every position goes through forward (or
inverse) as one NumPy array per geometry, so the results carry the
package's bits; a third coordinate is kept as it is.  Lines and rings are
not cut at the meridian opposite the central one: a geometry across it is
torn across the map, as ogr2ogr leaves it (the `albers geojson` command
cuts it and keeps areas true).
"""
import numpy as np


def _crs(projection, inverse):
    """The CRS of a result: the definition as WKT (to_wkt) where the
    package can write it, for the inverse its geographic system; else
    None."""
    to_wkt = getattr(projection, "to_wkt", None)
    if not callable(to_wkt):
        return None
    try:
        wkt = to_wkt()
    except (ValueError, RuntimeError, NotImplementedError):
        return None
    if not inverse:
        return wkt
    import pyproj  # geopandas needs it already

    return pyproj.CRS(wkt).geodetic_crs


def _transform(projection, geometry, inverse):
    from shapely.ops import transform

    def positions(x, y, z=None):
        # shapely hands over x (longitude, easting) and y (latitude, northing).
        u = np.asarray(x, dtype=np.float64)
        v = np.asarray(y, dtype=np.float64)
        if inverse:
            lat, lon = projection.inverse(u, v)
            a, b = lon, lat
        else:
            a, b = projection.forward(v, u)
        return (a, b) if z is None else (a, b, z)

    return transform(positions, geometry)


def _apply(projection, data, inverse):
    try:
        import geopandas
    except ImportError:
        geopandas = None
    if geopandas is not None and isinstance(data, (geopandas.GeoSeries, geopandas.GeoDataFrame)):
        series = data.geometry
        moved = [None if g is None else _transform(projection, g, inverse) for g in series]
        crs = _crs(projection, inverse)
        result = geopandas.GeoSeries(moved, index=series.index, crs=crs, name=series.name)
        if isinstance(data, geopandas.GeoSeries):
            return result
        name = series.name
        frame = geopandas.GeoDataFrame(data.drop(columns=name), geometry=result.rename(name),
                                       crs=crs)
        return frame[list(data.columns)]
    return _transform(projection, data, inverse)


def forward_geometry(self, geometry):
    """A geometry in longitude and latitude (degrees, x = longitude) projected.

    geometry: a shapely geometry (any type, with or without a third
    coordinate, which is kept), or a geopandas GeoSeries or GeoDataFrame,
    whose result is a copy with the geometries projected and the CRS set to
    this definition (when the package can write it as WKT, to_wkt).  Each
    position is forward(lat, lon): the same bits, the same accuracy.  Raises
    TypeError for anything else (shapely's own error).
    """
    return _apply(self, geometry, inverse=False)


def inverse_geometry(self, geometry):
    """A geometry in plane coordinates back to longitude and latitude.

    As forward_geometry with inverse(x, y) for each position; a GeoSeries
    or GeoDataFrame gets the definition's geographic CRS (longitude,
    latitude on its ellipsoid) where the package writes WKT.  Points outside
    the map's image come back as NaN.
    """
    return _apply(self, geometry, inverse=True)


def attach(cls):
    cls.forward_geometry = forward_geometry
    cls.inverse_geometry = inverse_geometry
