"""The README's Python example: the module through ctypes, as a Python host
loads it.  On Windows it is WinDLL (stdcall) on albers.dll; elsewhere CDLL on
the shared library.  Run by the tests with the library's path as argument."""
import ctypes
import math
import sys


def load(path):
    loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL
    lib = loader(path)
    d, pd = ctypes.c_double, ctypes.POINTER(ctypes.c_double)
    for name in ("ALB", "ALBinv"):
        fn = getattr(lib, name)
        fn.argtypes = [d, d, pd, pd, d, d, d, d, ctypes.c_int]
        fn.restype = None
    return lib


def main():
    lib = load(sys.argv[1] if len(sys.argv) > 1 else "albers.dll")
    x, y = ctypes.c_double(), ctypes.c_double()
    # Russia conic on Krassovsky 1940 (selector 1); Moscow.
    lib.ALB(55.7558, 37.6173, ctypes.byref(x), ctypes.byref(y), 0.0, 100.0, 52.0, 64.0, 1)
    lat, lon = ctypes.c_double(), ctypes.c_double()
    lib.ALBinv(x, y, ctypes.byref(lat), ctypes.byref(lon), 0.0, 100.0, 52.0, 64.0, 1)
    print(f"x {x.value:.3f} y {y.value:.3f} -> lat {lat.value:.9f} lon {lon.value:.9f}")
    # Reference: PROJ +proj=aea with the same axes, -3374132.708697 7295224.758861.
    ok = (abs(x.value + 3374132.708697) < 2.5e-4 and abs(y.value - 7295224.758861) < 2.5e-4
          and abs(lat.value - 55.7558) < 2e-8 and abs(lon.value - 37.6173) < 1e-10)
    # A degenerate cone (parallels symmetric about the equator) gives NaN.
    lib.ALB(45.0, 10.0, ctypes.byref(x), ctypes.byref(y), 10.0, 0.0, 20.0, -20.0, 1)
    ok = ok and math.isnan(x.value) and math.isnan(y.value)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
