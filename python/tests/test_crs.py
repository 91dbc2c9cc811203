"""Projection.from_crs, to_proj, to_wkt and to_projjson against PROJ through
pyproj: a system read in each form projects as PROJ does (within 1 mm, the
module's ten-decimal pi 0.25 mm of it), what the writers write reads back
through pyproj with the same forward, and bad inputs raise naming what they
are."""
import re
import warnings

import numpy as np
import pyproj
import pytest

import albers

BOUND_M = 1e-3
LAT = np.array([-40.0, 0.0, 23.0, 38.9, 55.0, 70.0])
DLON = np.array([-90.0, -20.0, 0.0, 15.0, 60.0, 100.0])


def proj_forward(crs, lat, lon):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        proj = pyproj.Proj(crs.to_proj4())
    x, y = proj(lon, lat)
    unit = crs.axis_info[0].unit_conversion_factor
    return np.asarray(x) * unit, np.asarray(y) * unit


def assert_same_forward(p, crs, what):
    lon = p.lon0 + DLON
    x, y = p.forward(LAT, lon)
    px, py = proj_forward(crs, LAT, lon)
    error = np.hypot(x * p.to_meter - px, y * p.to_meter - py)
    assert error.max() <= BOUND_M, (what, error.max())


@pytest.mark.parametrize("code", ["EPSG:5070", "ESRI:102003", "EPSG:3577", "EPSG:2964",
                                  "IAU_2015:49986"])
def test_every_form_projects_as_proj(code, tmp_path):
    crs = pyproj.CRS(code)
    prj = tmp_path / "system.prj"
    prj.write_text(crs.to_wkt("WKT1_ESRI"))
    specs = {"code": code, "wkt2": crs.to_wkt(), "wkt1": crs.to_wkt("WKT1_GDAL"),
             "projjson": crs.to_json(), "path": prj, "file name": str(prj), "pyproj.CRS": crs}
    for form, spec in specs.items():
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", UserWarning)  # a westing axis is noted
            p = albers.Projection.from_crs(spec)
        assert_same_forward(p, crs, (code, form))


@pytest.mark.parametrize("p", [
    albers.Projection.from_crs("EPSG:5070"),
    albers.Projection(50, -154, 55, 65, (6378206.4, 6356583.8), x0=5e5, y0=-2e4,
                      to_meter=1200 / 3937),
    albers.Projection(0, 100, 52, 64, "wgs84"),
    albers.Projection(-30, 25, -22, -38, (6371000.0, 6371000.0)),
], ids=["EPSG:5070", "clarke feet", "table wgs84", "sphere"])
def test_written_forms_read_back_through_pyproj(p):
    for text in (p.to_proj(), p.to_wkt(), p.to_wkt("esri"), p.to_projjson()):
        back = pyproj.CRS(text)
        assert back.is_projected
        assert_same_forward(p, back, text[:40])


@pytest.mark.parametrize("spec, message", [
    ("EPSG:3857", "EPSG:3857 is Popular Visualisation Pseudo Mercator, not an Albers system"),
    ("EPSG:4326", "EPSG:4326 is a geographic CRS (WGS 84), not an Albers system"),
    ("EPSG:99999", "EPSG:99999: no such code in PROJ's database"),
    ("EPSG:5703", "is a vertical CRS"),
])
def test_bad_systems_raise_naming_them(spec, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        albers.Projection.from_crs(spec)


def test_other_types_and_flavors_are_refused():
    with pytest.raises(TypeError):
        albers.Projection.from_crs(5070)
    with pytest.raises(ValueError):
        albers.Projection.from_crs("EPSG:5070").to_wkt("gml")
    assert "WKT2" in albers._crs.CRS_FORMS
