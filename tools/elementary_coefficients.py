#!/usr/bin/env python3
"""Prints the polynomial coefficients of projection/elementary.h.

Each is a near-minimax (Chebyshev) fit, in 200-bit arithmetic, of the part
of the function that the kernel leaves to a polynomial in z = r^2:

  sin r = r + r^3 P(z),        P(z) ~ (sin r - r) / r^3
  cos r = 1 - z/2 + z^2 Q(z),  Q(z) ~ (cos r - 1 + z/2) / z^2
  log(1 + f) = f - f^2/2 + s (f^2/2 + z R(z)),  s = f / (2 + f),
                               R(z) ~ (2 atanh(s) / s - 2) / z

over |r| <= pi/4 (with a margin for the rounding of k) and |s| <= 0.0870
(x in [0.84, 1.19]).  The fit error is printed relative to the leading
term it is added to; anything below 2^-60 is invisible in binary64.
Requires mpmath.  Not run by the build: its output is pasted into the header.
"""
from mpmath import mp, mpf, sin, cos, atanh, sqrt, pi, chebyfit, log

mp.prec = 200


def fit(name, f, zmax, degree, scale):
    coeffs, err = chebyfit(f, [mpf(0), zmax], degree + 1, error=True)
    coeffs = list(reversed(coeffs))  # lowest power first
    print(f"// {name}: degree {degree} in z, fit error {float(err * scale):.2e} relative"
          f" (2^{float(log(err * scale, 2)):.1f})")
    for i, c in enumerate(coeffs):
        print(f"  {float(c).hex()},  // z^{i}: {float(c):.17g}")


if __name__ == "__main__":
    rmax = pi / 4 * (1 + mpf(2) ** -40)
    zmax = rmax ** 2
    # sin: the polynomial term r^3 P is at most z / 6 of r; an error dP
    # is dP z r relative to sin r ~ r.
    fit("P, sine", lambda z: (sin(sqrt(z)) - sqrt(z)) / (z * sqrt(z)) if z else mpf(-1) / 6,
        zmax, 6, zmax)
    # cos: an error dQ is dQ z^2 relative to cos r >= 0.7.
    fit("Q, cosine", lambda z: (cos(sqrt(z)) - 1 + z / 2) / z ** 2 if z else mpf(1) / 24,
        zmax, 5, zmax ** 2 * sqrt(2))
    smax = mpf("0.0870")
    # log: an error dR is s z dR, relative to log ~ 2 s.
    fit("R, logarithm", lambda z: (2 * atanh(sqrt(z)) / sqrt(z) - 2) / z if z else mpf(2) / 3,
        smax ** 2, 5, smax ** 2 / 2)
