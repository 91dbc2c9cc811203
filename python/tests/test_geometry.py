"""Projection.forward_geometry and inverse_geometry on shapely geometries and
GeoPandas GeoSeries and GeoDataFrames, against PROJ through pyproj on the
same definition, with real outlines (us-atlas, tests/cli/fixtures)."""
import json
import math
import os

import pyproj
import albers

import geopandas
import shapely.geometry as shapely_geometry

CONUS = "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +x_0=0 +y_0=0 +ellps=GRS80 +units=m"
OUTLINES = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "cli", "fixtures",
                        "us_outlines.geojson")


def outlines():
    with open(OUTLINES, encoding="utf-8") as f:
        return [f for f in json.load(f)["features"] if not f["id"].startswith("02")]


def coordinates(g):
    if hasattr(g, "geoms"):
        for part in g.geoms:
            yield from coordinates(part)
    elif g.geom_type == "Polygon":
        yield from g.exterior.coords
        for ring in g.interiors:
            yield from ring.coords
    else:
        yield from g.coords


def test_shapely_geometries_as_proj():
    p = albers.Projection.from_proj(CONUS)
    to_plane = pyproj.Transformer.from_crs("+proj=longlat +ellps=GRS80", CONUS, always_xy=True)
    worst = 0.0
    for f in outlines():
        g = shapely_geometry.shape(f["geometry"])
        projected = p.forward_geometry(g)
        assert projected.geom_type == g.geom_type
        for (x, y), (lon, lat) in zip(coordinates(projected), coordinates(g)):
            ex, ey = to_plane.transform(lon, lat)
            worst = max(worst, math.hypot(x - ex, y - ey))
    assert worst < 1e-3


def test_heights_kept_and_back():
    p = albers.Projection.from_proj(CONUS)
    line = shapely_geometry.LineString([(-100.0, 40.0, 1500.0), (-90.0, 35.0, -2.5)])
    plane = p.forward_geometry(line)
    assert [c[2] for c in plane.coords] == [1500.0, -2.5]
    back = p.inverse_geometry(plane)
    for (lon, lat, z), (lon0, lat0, z0) in zip(back.coords, line.coords):
        assert abs(lon - lon0) < 1e-7 and abs(lat - lat0) < 1e-7 and z == z0


def test_geodataframe_keeps_columns_and_gets_the_crs():
    p = albers.Projection.from_proj(CONUS)
    frame = geopandas.GeoDataFrame.from_features(outlines(), crs="+proj=longlat +ellps=GRS80")
    plane = p.forward_geometry(frame)
    assert list(plane.columns) == list(frame.columns)
    assert list(plane["name"]) == list(frame["name"])
    assert frame.geometry.iloc[0].bounds[0] < -100  # the input is left as it was
    if hasattr(p, "to_wkt"):
        assert plane.crs is not None and plane.crs.is_projected
        # The CRS written from the definition projects as the definition does.
        check = pyproj.Transformer.from_crs("+proj=longlat +ellps=GRS80", plane.crs, always_xy=True)
        x, y = check.transform(-100.0, 40.0)
        ex, ey = p.forward(40.0, -100.0)
        assert math.hypot(x - ex, y - ey) < 1e-3
    # Planar areas of an equal-area projection: the outlines' areas on the
    # ellipsoid up to the chords of their edges (pyproj's geodesic areas).
    geod = pyproj.Geod(ellps="GRS80")
    for g, src in zip(plane.geometry, frame.geometry):
        ref = abs(geod.geometry_area_perimeter(src)[0])
        assert abs(g.area - ref) < 1e-3 * ref
    series = p.inverse_geometry(plane.geometry)
    assert isinstance(series, geopandas.GeoSeries)
    if hasattr(p, "to_wkt"):
        assert series.crs.is_geographic
    for g, src in zip(series, frame.geometry):
        assert g.equals_exact(src, 1e-7)
