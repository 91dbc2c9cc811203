# albers.exe under Wine against the Linux albers command on the same input:
# standard output and exit status must be byte for byte the same (numbers are
# printed by the command's own shortest round-trip code, not the C
# runtime's), and standard error the same text (its lines end in CRLF, as
# Windows text does), for LF and CRLF input, from a file and from
# standard input, forward, inverse and with fixed decimals, on a sample and
# on the whole globe, and the scale factors.
# Usage: cmake -DWINE=... -DEXE=albers.exe -DNATIVE=albers -DSAMPLE=cities.txt
#              -DWORK=scratch-dir -P check_command.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${SAMPLE} ${WORK}/sample.txt)
# Lines the command must reject, each reported on standard error.
file(WRITE ${WORK}/bad.txt "55.7558 37.6173 good\n91x 10 bad latitude\n10\nabc def\n60 30")
foreach(name sample bad)
  file(READ ${WORK}/${name}.txt text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${WORK}/${name}-crlf.txt "${text}")
endforeach()

# The globe every 3 degrees of latitude and 10 of longitude, with points a
# hundredth of a degree from each pole and beside the antimeridian: their
# plane points take the inverse's arcsine and arctangent over their range.
set(grid "")
foreach(lat RANGE -90 90 3)
  foreach(lon RANGE -180 180 10)
    string(APPEND grid "${lat} ${lon}\n")
  endforeach()
endforeach()
foreach(lat -89.99 -0.5 0.5 89.99)
  foreach(lon -179.999999 -0.000001 179.999999)
    string(APPEND grid "${lat} ${lon}\n")
  endforeach()
endforeach()
file(WRITE ${WORK}/grid.txt "${grid}")

set(parallels --lat0 0 --lon0 100 --lat1 52 --lat2 64)
set(cone ${parallels} --ellipsoid krassovsky)
set(southern_tangent --lat0 -30 --lon0 20 --lat1 -40 --lat2 -40 --ellipsoid wgs84)
# The native command's plane points of INPUT on a cone, written to OUTPUT.
function(native_plane input output)
  execute_process(COMMAND ${NATIVE} ${ARGN} ${input} WORKING_DIRECTORY ${WORK}
    OUTPUT_FILE ${WORK}/${output} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "native command failed on ${input}: ${rc}")
  endif()
endfunction()
native_plane(sample.txt plane.txt ${cone})
native_plane(grid.txt grid-plane.txt ${cone})
native_plane(grid.txt grid-plane-south.txt ${southern_tangent})

set(checks 0)
# One run of both commands; INPUT is a file name, or "<name" for stdin.
function(compare label input)
  set(args ${ARGN})
  if(input MATCHES "^<(.*)")
    set(feed INPUT_FILE ${WORK}/${CMAKE_MATCH_1})
    set(files -)
  else()
    set(feed "")
    set(files ${input})
  endif()
  execute_process(COMMAND ${NATIVE} ${args} ${files} ${feed} WORKING_DIRECTORY ${WORK}
    OUTPUT_FILE ${WORK}/linux.out ERROR_FILE ${WORK}/linux.err RESULT_VARIABLE linux_rc)
  execute_process(COMMAND ${WINE} ${EXE} ${args} ${files} ${feed} WORKING_DIRECTORY ${WORK}
    OUTPUT_FILE ${WORK}/windows.out ERROR_FILE ${WORK}/windows.err RESULT_VARIABLE windows_rc)
  file(READ ${WORK}/linux.out linux_out HEX)
  file(READ ${WORK}/windows.out windows_out HEX)
  file(READ ${WORK}/linux.err linux_err)
  file(READ ${WORK}/windows.err windows_err)
  string(REPLACE "\r\n" "\n" windows_err "${windows_err}")
  if(linux_out STREQUAL "")
    message(FATAL_ERROR "${label}: the native command wrote nothing")
  endif()
  if(NOT linux_out STREQUAL windows_out)
    message(FATAL_ERROR "${label}: standard output differs (see ${WORK}/linux.out, windows.out)")
  endif()
  if(NOT linux_err STREQUAL windows_err)
    message(FATAL_ERROR "${label}: standard error differs (see ${WORK}/linux.err, windows.err)")
  endif()
  if(NOT linux_rc STREQUAL windows_rc)
    message(FATAL_ERROR "${label}: exit status ${windows_rc}, on Linux ${linux_rc}")
  endif()
  math(EXPR n "${checks} + 1")
  set(checks ${n} PARENT_SCOPE)
endfunction()

compare("forward, LF file" sample.txt ${cone})
compare("forward, CRLF file" sample-crlf.txt ${cone})
compare("forward, CRLF stdin" <sample-crlf.txt ${cone})
compare("forward, 3 decimals" sample.txt ${parallels} --precision 3 --ellipsoid wgs84)
# Both builds compute with the library's own elementary functions, so the
# shortest form, every digit of it, is the same on both.
compare("inverse" plane.txt ${cone} -I)
compare("inverse, stdin" <plane.txt ${parallels} -I --ellipsoid iag1975)
compare("the globe, forward" grid.txt ${cone})
compare("the globe, inverse" grid-plane.txt ${cone} -I)
compare("the globe, a southern tangent cone" grid.txt ${southern_tangent})
# The scale factors: their logarithm of 1 + a is the library's own, so h and
# k come out in the same digits; on cones whose apex is near the globe and
# whose parallels are near a pole (where the factors' terms are smallest),
# on every ellipsoid.
compare("the globe, factors" grid.txt ${cone} --factors)
compare("the globe, factors, southern tangent cone" grid.txt ${southern_tangent} --factors)
compare("the globe, factors, near-polar cone" grid.txt --lat0 60 --lon0 -30 --lat1 75.48 --lat2 89.45 --factors --ellipsoid iag1975)
compare("the globe, factors, a cone through the south pole" grid.txt --lat0 0 --lon0 0 --lat1 60 --lat2 -90 --factors --ellipsoid wgs84)
compare("the globe, inverse on the southern tangent cone" grid-plane-south.txt ${southern_tangent} -I)
# A definition pasted as a PROJ string (its ellipsoid, false origin and unit
# read by the command's own number parser; one note for the datum shift), and
# the exact inverse.
set(pasted "+proj=aea +lat_0=50 +lon_0=100 +lat_1=52 +lat_2=64 +x_0=1500000 +y_0=-200000 +ellps=krass +towgs84=23.57,-140.95,-79.8 +units=us-ft +no_defs +type=crs")
compare("a PROJ string, US feet, false origin" sample.txt --proj "${pasted}")
compare("a PROJ string, exact inverse" plane.txt --proj "+proj=aea +lon_0=100 +lat_1=52 +lat_2=64 +ellps=krass" -I --exact)
compare("bad lines, LF" bad.txt ${cone})
compare("bad lines, CRLF stdin" <bad-crlf.txt ${cone})
message(STATUS "${checks} runs byte-identical to the Linux command")
