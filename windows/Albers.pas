{ Albers.pas - declarations of albers.dll, the Albers equal-area conic
  module, for Free Pascal (a host in any mode; no -M needed) and Delphi,
  32- and 64-bit.

  Both procedures are plain: value parameters in, the two results through
  the out parameters, nothing returned, no state between calls, safe to
  call from any number of threads at once.  Every call carries the whole
  projection definition:
    the point        ALB: Lat, Lon (degrees);  ALBinv: X, Y (metres)
    two results      ALB: X easting, Y northing (metres);
                     ALBinv: Lat, Lon (degrees)
    Lat0, Lon0       origin of the plane: latitude of origin and central
                     meridian (degrees); no false easting or northing
    Lat1, Lat2       standard parallels (degrees); equal values give the
                     tangent cone
    Ellipsoid        ALB_IAG1975, ALB_WGS84, any other value Krassovsky 1940
  A definition without a sound cone (parallels symmetric about the equator
  or with equal sines), a NaN argument, or a plane point outside the image
  of the ellipsoid gives NaN in both results.

  Calling convention: stdcall, undecorated names, a 60-byte argument block
  that the procedure removes (on 64-bit Windows, where stdcall is ignored,
  the platform's one convention).  The module leaves the caller's
  floating-point state as it found it: a host that unmasks exceptions (as
  Delphi and Free Pascal programs do at start-up) or sets another rounding
  mode or precision gets the same results and no exception. }
unit Albers;

{ The unit's own syntax, whatever mode the host is compiled in (Free
  Pascal's default mode has no out parameters); Delphi skips it. }
{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

const
  AlbersLibrary = 'albers.dll';

  { Ellipsoid selectors.  Only 2 and 3 are recognised; every other value
    selects Krassovsky 1940. }
  ALB_KRASSOVSKY1940 = 1;
  ALB_IAG1975 = 2;
  ALB_WGS84 = 3;

{ Forward projection: geodetic Lat, Lon (degrees) to X easting and
  Y northing (metres). }
procedure ALB(Lat, Lon: Double; out X, Y: Double; Lat0, Lon0, Lat1, Lat2: Double;
  Ellipsoid: LongInt); stdcall; external AlbersLibrary name 'ALB';

{ Inverse projection: X easting and Y northing (metres) to Lat, Lon
  (degrees). }
procedure ALBinv(X, Y: Double; out Lat, Lon: Double; Lat0, Lon0, Lat1, Lat2: Double;
  Ellipsoid: LongInt); stdcall; external AlbersLibrary name 'ALBinv';

implementation

end.
