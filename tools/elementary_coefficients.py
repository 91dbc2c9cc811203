#!/usr/bin/env python3
"""Prints the polynomial coefficients of projection/math/elementary.h.

Each is a near-minimax (Chebyshev) fit, in 200-bit arithmetic, of the part
of the function that the kernel leaves to a polynomial in z = r^2:

  sin r = r + r^3 P(z),        P(z) ~ (sin r - r) / r^3
  cos r = 1 - z/2 + z^2 Q(z),  Q(z) ~ (cos r - 1 + z/2) / z^2
  log(1 + f) = f - f^2/2 + s (f^2/2 + z R(z)),  s = f / (2 + f),
                               R(z) ~ (2 atanh(s) / s - 2) / z (also on the
                               wider range of the slower path, kLogWideR)
  asin t = t + t^3 S(z),       S(z) ~ (asin t - t) / t^3,  z = t^2
  atan u = u + u^3 T(z),       T(z) ~ (atan u - u) / u^3,  z = u^2

over |r| <= pi/4 (with a margin for the rounding of k), |s| <= 0.0870
(x in [0.84, 1.19]) and |s| <= 0.1716 (1 + f in [1/sqrt 2, sqrt 2]), |t| <= 1/2 and |u| <= tan(pi/8), the reduced ranges of
the arcsine and arctangent (projection/math/arcs.h).  The fit error is printed relative to the leading
term it is added to; anything below 2^-60 is invisible in binary64.
It also prints the bits of 2/pi of the sine's and cosine's exact reduction
of huge arguments (kTwoOverPiBits), 32 to a word.
Requires mpmath.  Not run by the build: its output is pasted into the header.
"""
from mpmath import mp, mpf, sin, cos, tan, atanh, asin, atan, sqrt, pi, chebyfit, log, floor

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
    wide = (sqrt(2) - 1) / (sqrt(2) + 1) * (1 + mpf(2) ** -40)
    fit("R, logarithm's slower path",
        lambda z: (2 * atanh(sqrt(z)) / sqrt(z) - 2) / z if z else mpf(2) / 3,
        wide ** 2, 7, wide ** 2 / 2)
    # asin and atan: the polynomial term t^3 S is at most z / 6 of t (z / 3
    # of u); an error dS is at most dS z relative to asin t >= t (atan u
    # >= 0.948 u on the range, hence the 1.06).  The margin of the
    # arctangent's range covers the rounding of the switch tan(pi/8) M.
    half_sq = mpf(1) / 4 * (1 + mpf(2) ** -40)
    fit("S, arcsine", lambda z: (asin(sqrt(z)) - sqrt(z)) / (z * sqrt(z)) if z else mpf(1) / 6,
        half_sq, 13, half_sq)
    eighth_sq = tan(pi / 8) ** 2 * (1 + mpf(2) ** -20)
    fit("T, arctangent", lambda z: (atan(sqrt(z)) - sqrt(z)) / (z * sqrt(z)) if z else mpf(-1) / 3,
        eighth_sq, 11, eighth_sq * mpf("1.06"))
    # 38 words of 2/pi after the binary point, in 1400-bit arithmetic.
    with mp.workprec(1400):
        v = 2 / pi
        words = []
        for _ in range(38):
            v *= 2 ** 32
            w = int(floor(v))
            words.append(w)
            v -= w
    print("// 2/pi, 32 bits to a word:")
    for i in range(0, len(words), 7):
        print("    " + ", ".join(f"0x{w:08x}" for w in words[i:i + 7]) + ",")
