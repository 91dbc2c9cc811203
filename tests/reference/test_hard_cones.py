"""ALB and ALBinv on the hard cones, against the same formulas evaluated
exactly (albers_exact, 60 digits): standard parallels close together, cones
of small n, and cones whose parallels both lie near one pole.

The straight quotient (m1^2 - m2^2) / (q2 - q1) once lost all accuracy as
the gap between the parallels shrank (NaN one ulp apart, kilometres at
1e-13 degrees, metres at 1e-9); for selectors 2 and 3 the forward and the
inverse cone carried different noise, so round trips broke and projected
poles came back NaN.  The sweep takes gaps log-uniform from 1e-13 to 1
degree around parallels from the south to just short of the north pole, on
all three selectors.  Cones of small n, whose error grows as 1/|n|, are
held to their stated bound too, and so are points near the apex of a cone
whose parallels lie near a pole.

Environment: ALBERS_LIB, the shared library; PYTHONPATH, this folder
(albers_exact).
"""
import ctypes
import math
import os
import unittest

import albers_exact as exact

LIB = ctypes.CDLL(os.environ["ALBERS_LIB"])
for _fn in (LIB.ALB, LIB.ALBinv):
    _fn.argtypes = [ctypes.c_double] * 2 + [ctypes.POINTER(ctypes.c_double)] * 2 + \
        [ctypes.c_double] * 4 + [ctypes.c_int]
    _fn.restype = None

# Measured: the largest difference from the exact formulas over this sweep
# is 1.67e-7 m.  (It was 1.41e-6 m at parallels 0.01 degrees from the pole,
# where the origin's radius rho0 = a sqrt(C - n q0) / n cancelled C - n q0
# by eight digits; the radius near the apex now takes its radicand without
# that cancellation.)  The stated bound is 3e-7 m + 3.5e-9 m / |n|, 6e-7 m
# for the cones of n = 0.012 among these.
FORWARD_BOUND_M = 6e-7

PARALLELS = (-60.0, -30.0, 0.7, 10.0, 45.0, 60.0, 80.0, 89.0, 89.99)
GAPS = tuple(10.0 ** (-13 + 13 * i / 26) for i in range(27))


def call(fn, u, v, d):
    r1, r2 = ctypes.c_double(), ctypes.c_double()
    fn(u, v, ctypes.byref(r1), ctypes.byref(r2), *d)
    return r1.value, r2.value


def forward_error(test, lat, lon, d):
    """ALB's largest coordinate difference from the exact formulas, in
    metres; the result must be finite."""
    x, y = call(LIB.ALB, lat, lon, d)
    test.assertTrue(math.isfinite(x) and math.isfinite(y), (d, lat, lon))
    ex, ey = exact.forward(lat, lon, *d)
    return float(max(abs(x - ex), abs(y - ey)))


def cones():
    for sel in (1, 2, 3):
        for lat1 in PARALLELS:
            for gap in GAPS:
                lat2 = lat1 + gap if lat1 < 89 else lat1 - gap
                yield (lat1, 0.0, lat1, lat2, sel)


class NearTangentCones(unittest.TestCase):
    def test_forward_matches_the_exact_formulas_for_every_gap(self):
        worst = 0.0
        for d in cones():
            lat1 = d[2]
            points = ((lat1 + 5 if lat1 < 80 else lat1 - 5, 10.0),
                      (lat1 - 20 if lat1 > -60 else lat1 + 20, -170.0))
            for lat, lon in points:
                err = forward_error(self, lat, lon, d)
                worst = max(worst, err)
                self.assertLessEqual(err, FORWARD_BOUND_M, (d, lat, lon))
        print(f"largest forward difference from the exact formulas: {worst:.3g} m")

    def test_poles_round_trip_on_every_selector(self):
        # ALB's own poles must come back finite and at the pole.  There the
        # latitude is ill-conditioned (the radius varies with the square of
        # the distance from the pole): measured 1.3e-5 degrees on selector 1
        # (the far pole of a cone of n = 0.012), and with the inverse
        # columns' other semi-minor axes 4.5e-3 (selector 2) and 1.2e-4
        # (selector 3) degrees.
        bound = {1: 3e-5, 2: 1e-2, 3: 3e-4}
        for d in cones():
            for pole in (90.0, -90.0):
                for lon in (-180.0, -95.0, 0.0, 45.0, 180.0):
                    x, y = call(LIB.ALB, pole, lon, d)
                    lat, _ = call(LIB.ALBinv, x, y, d)
                    self.assertTrue(math.isfinite(lat), (d, pole, lon))
                    self.assertLessEqual(abs(lat - pole), bound[d[4]], (d, pole, lon))

    def test_round_trip_with_both_columns(self):
        # The forward and inverse cones of selectors 2 and 3 once carried
        # different noise: 45 and 45.0000000000003 came back at 50.02468,
        # 9.95065 for 50, 10.
        for d in cones():
            lat, lon = (d[2] + 5, 10.0) if d[2] < 80 else (d[2] - 5, 10.0)
            x, y = call(LIB.ALB, lat, lon, d)
            glat, glon = call(LIB.ALBinv, x, y, d)
            bound = 2e-5 if d[4] == 2 else 2e-7
            self.assertLessEqual(abs(glat - lat), bound, d)
            self.assertLessEqual(abs(glon - lon), 1e-4 if d[4] == 2 else 1e-7, d)


# Parallels whose sines differ by 2^-6 to 2^-3, above the switch the
# near-tangent form once had: the straight quotient kept hundreds of ulps of
# cancellation in n (413 at 55.04 and 56.66), which the cone angle
# n dlambda carries to the far side of the map: ALB(-90, -179.9) on the
# cone (75, 80) was 1.35e-6 m from the exact formulas.  Whole-degree
# parallels with such gaps, both hemispheres, the three selectors, points
# on the far side and at the poles, held to the stated bound (away from
# the apex of a cone with a parallel near a pole, where the bound of
# NearTheApex adds to it).
MID_GAP_BOUND_M = 3e-7
EPS = 2.0 ** -52


def apex_bound(d, lat, lon, base, factor=1):
    """`base` metres plus the stated bound's term near the apex, `factor`
    a^2 eps / (n^2 rho), with rho the point's exact distance from the apex."""
    cone = exact.Cone(d[0], d[2], d[3], d[4])
    ex, ey = exact.forward(lat, lon, *d)
    rho = float(exact.mp.hypot(ex, cone.rho0 - ey))
    n = float(cone.n)
    return base + factor * float(cone.a) ** 2 * EPS / (n * n * rho) if rho > 0 else math.inf


def mid_gap_cones():
    for lat1 in range(-86, 87, 4):
        for lat2 in range(lat1 + 1, 89):
            gap = abs(math.sin(math.radians(lat2)) - math.sin(math.radians(lat1)))
            if 2.0 ** -6 <= gap < 2.0 ** -3 and lat1 * lat2 > 0 and max(abs(lat1), abs(lat2)) <= 84:
                yield (0.0, 0.0, float(lat1), float(lat2), 1 + (lat1 + lat2) % 3)


class MidGapConeConstants(unittest.TestCase):
    def test_the_reproducer(self):
        self.assertLessEqual(forward_error(self, -90.0, -179.9, (0.0, 0.0, 75.0, 80.0, 1)),
                             MID_GAP_BOUND_M)

    def test_forward_within_the_stated_bound(self):
        worst = 0.0
        for d in mid_gap_cones():
            for lat in (-90.0, -45.0, 0.0, 60.0, 90.0):
                for lon in (-179.9, 100.0, 179.9):
                    err = forward_error(self, lat, lon, d)
                    worst = max(worst, err)
                    self.assertLessEqual(err, apex_bound(d, lat, lon, MID_GAP_BOUND_M, 1),
                                         (d, lat, lon))
        print(f"sine gaps 2^-6 to 2^-3: largest difference {worst:.3g} m")


# Cones of small n, where the apex lies a/|n| away and the plane coordinates,
# differences of radii that long, round by about 2 a eps / |n|: the stated
# bound against the exact formulas is 3e-7 m + 3.5e-9 m / |n| (|n| on the
# sphere, (sin phi1 + sin phi2) / 2), poles included.  Straddling the
# equator (n = 0.036), a degree apart near it (0.096), and nearly symmetric
# (n = 2.5e-4, 1.5e-4, 1.2e-8: the worst cones of the README's sweep).
SMALL_CONES = ((-29.0, 0.0, -68.0, 88.5, 3), (0.0, 0.0, 5.0, 6.0, 1),
               (-55.753563857858666, 0.0, -36.56873392449929, 36.604029162920966, 1),
               (-34.74166963266106, 0.0, -28.686599266900345, 28.70593877719998, 1),
               (76.88314942013011, 0.0, 68.15678228228731, -68.15677868105234, 1))


class SmallConeConstants(unittest.TestCase):
    def test_forward_within_the_stated_one_over_n_bound(self):
        for d in SMALL_CONES:
            n = abs(math.sin(math.radians(d[2])) + math.sin(math.radians(d[3]))) / 2
            bound = 3e-7 + 3.5e-9 / n
            worst = 0.0
            for lat in (-90.0, -89.99, -60.0, -5.0, 0.0, 30.0, 70.0, 89.99, 90.0):
                for lon in (-179.9, -45.0, 0.0, 135.0, 179.9):
                    err = forward_error(self, lat, lon, d)
                    worst = max(worst, err)
                    self.assertLessEqual(err, bound, (d, lat, lon))
            print(f"n = {n:.2g}: largest difference {worst:.3g} m, bound {bound:.3g} m")


# Near the apex the radius rho = a sqrt(C - n q) / n is the square root of
# a vanishing difference.  Formed as C - n q, the rounding of C (a few eps)
# became an error of about a^2 eps / (n^2 rho), and at the apex itself of
# about a sqrt(eps) / n: 0.497 m at the south pole of the cone (60, -90),
# 1.09 m for (80, -90), 0.281 m at the pole of (-89.9995, -89.9914), while
# the mirror cones in the north came out 0.48 mm, 4 mm and 0.21 m off.
# The two hemispheres differ in rounding alone (q(-s) is not -q(s) bit for
# bit: the logarithm's argument (1 - e s) / (1 + e s) and its reciprocal
# round apart), and at the apex that luck decides between a millimetre and
# a metre.  The radicand near the apex now comes from the parallel nearer
# it, m_j^2 + n (q_j - q) with q_j - q a divided difference, without the
# cancellation.  Stated bound: 3e-7 m + a^2 eps / (n^2 rho), and 1e-6 m at
# most.  Parallels near the north pole, the south pole, one near a pole and
# one far from it, at a pole, mirror pairs, a tangent cone 3e-4 degrees from
# the south pole, and the cones that were worst before.
APEX_CONES = ((80.0, 0.0, 85.0, 89.9, 3), (-40.0, 0.0, -87.6, -89.4, 1),
              (10.0, 0.0, 89.9, 89.9999, 1), (0.0, 0.0, 89.0, 89.0, 2),
              (-42.8, 0.0, 69.25, 89.965, 2), (-30.0, 0.0, -89.9999, -60.0, 2),
              (20.0, 0.0, 89.99683772233983, 89.9999, 1),
              (0.0, 0.0, 60.0, -90.0, 1), (0.0, 0.0, -60.0, 90.0, 1),
              (0.0, 0.0, 80.0, -90.0, 1), (0.0, 0.0, -80.0, 90.0, 1),
              (-60.0, 0.0, -89.99968377223398, -89.99968377223398, 1),
              (55.65113645808847, 115.885810983461, -89.99951024611525, -89.99140749679458, 1),
              (-55.65113645808847, 115.885810983461, 89.99951024611525, 89.99140749679458, 1))
APEX_REPRODUCERS = ((-90.0, 0.0, (0.0, 0.0, 60.0, -90.0, 1)),
                    (-90.0, 0.0, (0.0, 0.0, 80.0, -90.0, 1)),
                    (-90.0, 111.97531251812651, APEX_CONES[12]))


class NearTheApex(unittest.TestCase):
    def test_the_reproducers_and_their_mirrors(self):
        for lat, lon, d in APEX_REPRODUCERS:
            mirror = (-d[0], d[1], -d[2], -d[3], d[4])
            south = forward_error(self, lat, lon, d)
            north = forward_error(self, -lat, lon, mirror)
            for err, cone in ((south, d), (north, mirror)):
                self.assertLessEqual(err, min(apex_bound(cone, math.copysign(lat, cone[3]), lon,
                                                         3e-7, 1), 1e-6), (cone, err))

    def test_forward_within_the_stated_apex_bound(self):
        worst = 0.0
        for d in APEX_CONES:
            pole = math.copysign(90.0, d[3])
            for colat in (0.0, 1e-4, 1e-3, 0.01, 0.1, 1.0, 10.0):
                lat = pole - math.copysign(colat, pole)
                for lon in (-179.9, 0.0, 60.0, 111.97531251812651):
                    err = forward_error(self, lat, lon, d)
                    worst = max(worst, err)
                    bound = min(apex_bound(d, lat, lon, 3e-7, 1), 1e-6)
                    self.assertLessEqual(err, bound, (d, lat, lon))
        print(f"near the apex: largest difference {worst:.3g} m")
