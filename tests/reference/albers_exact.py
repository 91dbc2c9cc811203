"""The module's formulas evaluated exactly, in mpmath's arbitrary precision.

Every step is the module's own (the ten-decimal pi, the table's axes for each
direction, the single longitude correction, Snyder's eqs. 14-1 to 14-4 and
14-12 to 14-15 for the forward, 14-8 to 14-11 and the three-term series
3-18 for the inverse), but no step rounds: the binary64 inputs are taken as
the exact values they are and carried at DIGITS significant digits.  What
separates the library from this is its own rounding alone.
"""
import mpmath as mp

DIGITS = 60
mp.mp.dps = DIGITS

PI10 = mp.mpf("3.1415926536")

# (a, b forward, b inverse), metres; selectors other than 2 and 3 are row 1.
TABLE = {
    1: ("6378245", "6356863.0188", "6356863.0188"),
    2: ("6378140", "6356755.2882", "6356755"),
    3: ("6378137", "6356752.3142", "6356752.314"),
}


def axes(selector, inverse):
    row = TABLE.get(selector, TABLE[1])
    return mp.mpf(row[0]), mp.mpf(row[2] if inverse else row[1])


def rad(degrees):
    return PI10 * mp.mpf(degrees) / 180


def q_of(s, e2, e):
    return (1 - e2) * (s / (1 - e2 * s * s) - mp.log((1 - e * s) / (1 + e * s)) / (2 * e))


class Cone:
    """The cone of one definition on one column of the table."""

    def __init__(self, lat0, lat1, lat2, selector, inverse=False):
        self.a, b = axes(selector, inverse)
        self.e2 = 1 - (b / self.a) ** 2
        self.e = mp.sqrt(self.e2)
        phi0, phi1, phi2 = rad(lat0), rad(lat1), rad(lat2)
        s1, s2 = mp.sin(phi1), mp.sin(phi2)
        m1 = mp.cos(phi1) / mp.sqrt(1 - self.e2 * s1 * s1)
        m2 = mp.cos(phi2) / mp.sqrt(1 - self.e2 * s2 * s2)
        q1, q2 = self.q(s1), self.q(s2)
        # The tangent cone when the two binary64 parallels are equal.
        self.n = s1 if lat1 == lat2 else (m1 * m1 - m2 * m2) / (q2 - q1)
        self.C = m1 * m1 + self.n * q1
        self.rho0 = self.radius(self.q(mp.sin(phi0)))
        self.phi0 = phi0

    def q(self, s):
        return q_of(s, self.e2, self.e)

    def radius(self, q):
        return self.a * mp.sqrt(self.C - self.n * q) / self.n


def forward(lat, lon, lat0, lon0, lat1, lat2, selector):
    """ALB, exactly: (x, y) in metres, as mpf."""
    k = Cone(lat0, lat1, lat2, selector)
    dlam = rad(lon) - rad(lon0)
    if dlam > PI10:
        dlam -= 2 * PI10
    elif dlam < -PI10:
        dlam += 2 * PI10
    theta = k.n * dlam
    rho = k.radius(k.q(mp.sin(rad(lat))))
    return mp.sin(theta) * rho, k.rho0 - mp.cos(theta) * rho


def pole_radius(lat0, lat1, lat2, selector, pole, inverse=False):
    """|rho| of the image of a pole (+1 north, -1 south) on one column."""
    k = Cone(lat0, lat1, lat2, selector, inverse)
    return abs(k.radius(k.q(mp.mpf(pole))))
