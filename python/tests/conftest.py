"""Shared by the package's tests: the module's exported ALB and ALBinv through
ctypes, the independent reference for the package's bits, and the
projection definitions the tests run on.

Environment (set by ctest): ALBERS_LIB, the shared library; ALBERS_PACKAGE_DIR,
where the albers package under test was built."""
import ctypes
import os

import numpy as np
import pytest

import albers

# Definitions (lat0, lon0, lat1, lat2, selector), degrees: the cones of the
# PROJ comparison (northern, southern, tangent, near-polar, straddling the
# equator, every selector) and the degenerate ones, whose results are NaN.
SOUND = [
    (0.0, 100.0, 52.0, 64.0, 1), (23.0, -96.0, 29.5, 45.5, 3), (40.0, 10.0, 30.0, 30.0, 2),
    (-32.0, 132.0, -18.0, -36.0, 1), (-10.0, 0.0, -5.0, 70.0, 3), (52.0, 37.0, 60.0, 89.5, 2),
    (45.0, 25.0, 42.0, 48.0, 1), (0.0, 0.0, 10.0, 40.0, 2), (-60.0, -70.0, -50.0, -70.0, 3),
    (60.0, 30.0, 0.5, 1.0, 0), (-30.0, 179.0, 88.0, 89.9, -1), (10.0, -180.0, 20.0, 60.0, 4),
]
DEGENERATE = [(0.0, 0.0, 0.0, 0.0, 1), (10.0, 0.0, 20.0, -20.0, 2), (30.0, 0.0, 30.0, 150.0, 3)]
DEFINITIONS = SOUND + DEGENERATE


def definition_id(d):
    return "_".join(f"{v:g}" for v in d)


class Module:
    """ALB and ALBinv of the shared library, applied point by point."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        d, pd = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
        for fn in (lib.ALB, lib.ALBinv):
            fn.argtypes = [d, d, pd, pd, d, d, d, d, ctypes.c_int]
            fn.restype = None
        self._fns = {"forward": lib.ALB, "inverse": lib.ALBinv}

    def apply(self, direction, u, v, definition):
        """Two float64 arrays of the broadcast shape of u and v (as float64)."""
        fn = self._fns[direction]
        u, v = np.broadcast_arrays(np.asarray(u, dtype=np.float64), np.asarray(v, dtype=np.float64))
        out1, out2 = np.empty(u.shape), np.empty(u.shape)
        r1, r2 = ctypes.c_double(), ctypes.c_double()
        for i in np.ndindex(u.shape):
            fn(float(u[i]), float(v[i]), ctypes.byref(r1), ctypes.byref(r2), *definition)
            out1[i], out2[i] = r1.value, r2.value
        return out1, out2

    def forward(self, lat, lon, definition):
        return self.apply("forward", lat, lon, definition)

    def inverse(self, x, y, definition):
        return self.apply("inverse", x, y, definition)


@pytest.fixture(scope="session")
def module():
    return Module(os.environ["ALBERS_LIB"])


@pytest.fixture(scope="session", autouse=True)
def package_under_test():
    """The tests must exercise the freshly built package, not an installed one."""
    expected = os.path.realpath(os.environ["ALBERS_PACKAGE_DIR"])
    assert os.path.dirname(os.path.realpath(albers.__file__)) == expected, albers.__file__


def assert_same_bits(actual, expected):
    """Equal shapes, float64, and every element the same 64 bits (NaNs included)."""
    actual = np.asarray(actual)
    assert actual.dtype == np.float64
    assert actual.shape == expected.shape
    mismatch = actual.view(np.uint64) != expected.view(np.uint64)
    assert not mismatch.any(), (
        f"{int(mismatch.sum())} of {actual.size} differ; first at "
        f"{np.argwhere(mismatch)[0]}: {actual[mismatch][0]!r} vs {expected[mismatch][0]!r}")
