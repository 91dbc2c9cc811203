/*
 * alb.h - the Albers equal-area conic module: ALB and ALBinv.
 *
 * A plain C header (C89 and later, and C++).  Both functions are pure
 * procedures: value parameters in, results through the two pointers, no
 * return value, no state between calls, safe to call from any number of
 * threads at once.  Every call carries the whole projection definition.
 *
 * Parameters, in this order for both functions:
 *   the point        ALB: Lat, Lon (degrees);  ALBinv: X, Y (metres)
 *   two results      ALB: *X easting, *Y northing (metres);
 *                    ALBinv: *Lat, *Lon (degrees)
 *   Lat0, Lon0       origin of the plane: latitude of origin and central
 *                    meridian (degrees); no false easting or northing
 *   Lat1, Lat2       standard parallels (degrees); equal values give the
 *                    tangent cone
 *   Ellipsoid        ALB_IAG1975 (2), ALB_WGS84 (3); any other value,
 *                    ALB_KRASSOVSKY1940 (1) among them, is Krassovsky 1940
 *
 * Both results are always written.  A definition without a sound cone
 * (both parallels on the equator, parallels symmetric about it or with
 * equal sines), a NaN argument, or a plane point outside the image of the
 * ellipsoid gives NaN in both; so does an infinite argument.
 *
 * The 32-bit Windows module computes in SSE2 registers: it needs a
 * processor with SSE2 (every x86 processor since 2003; Windows 8 and later
 * require it too).
 */
#ifndef ALB_H
#define ALB_H

#ifdef __cplusplus
extern "C" {
#endif

/* Ellipsoid selectors.  Only 2 and 3 are recognised; every other value
 * selects Krassovsky 1940, whose customary name is 1. */
#define ALB_KRASSOVSKY1940 1
#define ALB_IAG1975 2
#define ALB_WGS84 3

/* Export visibility: what makes the two names public in the module. */
#ifndef ALB_API
#if defined(_WIN32)
#if defined(ALB_BUILDING_MODULE)
#define ALB_API __declspec(dllexport)
#else
#define ALB_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(ALB_BUILDING_MODULE)
#define ALB_API __attribute__((visibility("default")))
#else
#define ALB_API
#endif
#endif

/* Calling convention: stdcall on 32-bit Windows (the callee removes the
 * 60-byte argument block); on 64-bit Windows the platform's standard
 * convention, named as __cdecl so that a host compiled with another
 * default (/Gv, vectorcall) still binds; elsewhere the platform's only
 * convention. */
#ifndef ALB_CALL
#if defined(_WIN32) && !defined(_WIN64)
#define ALB_CALL __stdcall
#elif defined(_WIN64)
#define ALB_CALL __cdecl
#else
#define ALB_CALL
#endif
#endif

/* Forward projection: geodetic Lat, Lon (degrees) to *X easting and
 * *Y northing (metres).  Writes *X, then *Y; reads neither. */
ALB_API void ALB_CALL ALB(double Lat, double Lon, double *X, double *Y, double Lat0, double Lon0,
                          double Lat1, double Lat2, int Ellipsoid);

/* Inverse projection: X easting and Y northing (metres) to *Lat, *Lon
 * (degrees).  Writes both; their incoming contents play no part. */
ALB_API void ALB_CALL ALBinv(double X, double Y, double *Lat, double *Lon, double Lat0, double Lon0,
                             double Lat1, double Lat2, int Ellipsoid);

#ifdef __cplusplus
}
#endif

#endif /* ALB_H */
