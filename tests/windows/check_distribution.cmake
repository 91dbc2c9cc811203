# The Windows distribution as a host developer gets it: the build's ZIP,
# unpacked into a scratch folder; from the unpacked files alone
# (and the hosts' own sources) this builds
#   - the C host linked against libalbers.dll.a and against albers.lib, each
#     with GNU ld and with LLVM's lld (through the mingw-w64 driver);
#   - a host without C runtime linked by lld-link, the Microsoft-style
#     linker, against albers.lib;
#   - the Pascal host against the shipped Albers.pas, in both modes (no -M);
# and runs every one under Wine beside the shipped albers.dll.
# Usage: cmake -DBUILD_DIR=... -DWORK=... -DPACKAGE=albers-X-winNN -DCC=...
#   -DHOST_C=host.c -DHOST_INCLUDE=dir-of-shared_cases.h -DLLD_HOST=lld_host.c
#   -DCLANG_TARGET=i686-pc-windows-msvc -DKERNEL32=libkernel32.a
#   -DLLD_LINK_FLAGS=a|b -DPASCAL=compiler|flags... -DPASCAL_HOST=pascal_host.pas
#   -DREFERENCE=shared_cases.txt -DMODES=host_fp_modes.txt -DWINE=wine -DVERSION=1.2.3
#   -P check_distribution.cmake
set(PASCAL_ARG "${PASCAL}")
string(REPLACE "|" ";" PASCAL "${PASCAL}")
string(REPLACE "|" ";" LLD_LINK_FLAGS "${LLD_LINK_FLAGS}")

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${dist} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked ${WORK}/pascal-units ${WORK}/again)
set(dist ${WORK})
set(zip ${BUILD_DIR}/${PACKAGE}.zip)
if(NOT EXISTS ${zip})
  message(FATAL_ERROR "the build wrote no ${zip}")
endif()
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${WORK}/unpacked)
set(dist ${WORK}/unpacked/${PACKAGE})

# The same files give the same bytes: the ZIP written again from its own
# files, unpacked now into another folder (other paths, other times), is
# the built one byte for byte.
file(GLOB unpacked ${dist}/*)
file(COPY ${unpacked} DESTINATION ${WORK}/again)
file(GLOB again ${WORK}/again/*)
run("the ZIP again" ${PYTHON} ${ZIP_WRITER} ${WORK}/again.zip ${PACKAGE} ${again})
file(SHA256 ${zip} first)
file(SHA256 ${WORK}/again.zip second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the ZIP written again from the same files differs (${WORK}/again.zip)")
endif()

file(GLOB shipped RELATIVE ${dist} ${dist}/*)
list(SORT shipped)
set(expected Albers.pas LICENSE README.txt alb.def alb.h albers-import.def albers.dll albers.exe
             albers.lib libalbers.dll.a)
if(NOT shipped STREQUAL expected)
  message(FATAL_ERROR "the ZIP holds [${shipped}], expected [${expected}]")
endif()

# The version resource Windows shows and GetFileVersionInfo reads: the
# fixed part (signature FEEF04BD, structure version 1.0, then the file
# version as major<<16|minor, patch<<16|0) carries the project's version.
string(REPLACE "." ";" v "${VERSION}")
list(GET v 0 major)
list(GET v 1 minor)
list(GET v 2 patch)
function(le32 out high low)  # the little-endian hex of high<<16|low
  math(EXPR w "(${high} << 16) | ${low}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" w "${w}")
  string(LENGTH "${w}" n)
  while(n LESS 8)
    string(PREPEND w 0)
    math(EXPR n "${n} + 1")
  endwhile()
  string(TOLOWER "${w}" w)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" w "${w}")
  set(${out} ${w} PARENT_SCOPE)
endfunction()
le32(ms ${major} ${minor})
le32(ls ${patch} 0)
foreach(name albers.dll albers.exe)
  file(READ ${dist}/${name} bytes HEX)
  string(FIND "${bytes}" "bd04effe00000100${ms}${ls}" at)
  math(EXPR odd "${at} % 2")
  if(at LESS 0 OR odd)
    message(FATAL_ERROR "${name}: no version resource of version ${VERSION}")
  endif()
endforeach()

# The same sources give the same bytes: no link time in the binaries' COFF
# headers (TimeDateStamp, 4 bytes after the machine and section count that
# follow the "PE\0\0" signature at the offset held at 0x3c), and no build
# folder in the import library's member names (dlltool names them after
# the path it writes to).
foreach(name albers.dll albers.exe)
  file(READ ${dist}/${name} pe_offset OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" pe_offset "${pe_offset}")
  math(EXPR stamp_at "${pe_offset} + 8")
  file(READ ${dist}/${name} stamp OFFSET ${stamp_at} LIMIT 4 HEX)
  if(NOT stamp STREQUAL "00000000")
    message(FATAL_ERROR "${name}: a link time in the COFF header (${stamp})")
  endif()
endforeach()
string(MAKE_C_IDENTIFIER "${BUILD_DIR}" build_id)
string(HEX "${build_id}" build_id_hex)
file(READ ${dist}/libalbers.dll.a import_lib HEX)
string(FIND "${import_lib}" "${build_id_hex}" at)
if(at GREATER_EQUAL 0)
  message(FATAL_ERROR "libalbers.dll.a: the build folder in its member names (${build_id})")
endif()

# Text as Windows has it: every line of the text files ends in CRLF.  Read
# as bytes (file(READ) as text drops the CRs), one "hh " per byte.
foreach(name Albers.pas LICENSE README.txt alb.def alb.h albers-import.def)
  file(READ ${dist}/${name} bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  string(REPLACE "0d 0a " "" bare "${bytes}")
  if(bare STREQUAL bytes OR bare MATCHES "0a ")
    message(FATAL_ERROR "${name}: lines not ended by CRLF")
  endif()
endforeach()

# The C host, four ways; each must bind ALB and ALBinv through the import
# library and pass in every host floating-point mode.
foreach(linker bfd lld)
  foreach(lib libalbers.dll.a albers.lib)
    set(exe host-${linker}-${lib}.exe)
    if(lib STREQUAL libalbers.dll.a)
      set(link -L. -lalbers)  # as the README says (ld takes lib*.dll.a first)
    else()
      set(link ${lib})
    endif()
    run("C host with ${linker} and ${lib}" ${CC} -O2 -Wall -Wextra -Werror -DALBERS_HOST_LINKED
        -I. -I${HOST_INCLUDE} ${HOST_C} ${link} -fuse-ld=${linker} -static -o ${exe})
    run("C host (${linker}, ${lib}) under Wine" ${WINE} ${exe} ${REFERENCE} ${MODES})
    if(NOT last_output MATCHES "\npassed")
      message(FATAL_ERROR "C host (${linker}, ${lib}):\n${last_output}")
    endif()
  endforeach()
endforeach()

# lld-link with nothing but albers.lib and the system's KERNEL32, the host
# compiled with vectorcall as its default convention (MSVC's /Gv): alb.h
# names the module's convention on both bitnesses, so the calls still bind.
run("clang for the lld-link host" clang --target=${CLANG_TARGET} -O2 -I${dist}
    -Xclang -fdefault-calling-conv=vectorcall -c ${LLD_HOST} -o lld_host.obj)
run("lld-link" lld-link /nologo /entry:start /subsystem:console /nodefaultlib ${LLD_LINK_FLAGS}
    /out:lld_host.exe lld_host.obj albers.lib ${KERNEL32})
run("lld-link host under Wine" ${WINE} lld_host.exe)

# The Pascal host in Free Pascal's delphi and objfpc modes, compiled against
# the unpacked Albers.pas as README.txt says: the mode set by the program's
# own directive, no -M.
file(READ ${PASCAL_HOST} pascal_text)
foreach(mode delphi objfpc)
  file(MAKE_DIRECTORY ${WORK}/pascal-units/${mode})
  file(WRITE ${dist}/pascal_host_${mode}.pas "{$mode ${mode}}\n${pascal_text}")
  run("Pascal host (${mode})" ${PASCAL} -Fu${dist} -FU${WORK}/pascal-units/${mode}
      -FE${dist} -opascal_host_${mode}.exe pascal_host_${mode}.pas)
  run("Pascal host (${mode}) under Wine" ${WINE} pascal_host_${mode}.exe ${REFERENCE} ${MODES})
  if(NOT last_output MATCHES "\npassed")
    message(FATAL_ERROR "Pascal host (${mode}):\n${last_output}")
  endif()
endforeach()
# The version resource's description names the bitness (and SSE2 on
# 32-bit): the UTF-16LE text Windows shows in the file's properties.
if(CLANG_TARGET MATCHES "^i686")
  set(bitness "32-bit x86, needs SSE2")
else()
  set(bitness "64-bit x64")
endif()
string(HEX "${bitness}" bitness_hex)
string(REGEX REPLACE "(..)" "\\100" bitness_utf16 "${bitness_hex}")
foreach(name albers.dll albers.exe)
  file(READ ${dist}/${name} bytes HEX)
  string(FIND "${bytes}" "${bitness_utf16}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${name}: the version resource does not say \"${bitness}\"")
  endif()
endforeach()

# Every README.txt program (C, C++, Pascal in each mode, C#), from the
# unpacked files alone, against the import libraries a developer makes
# from albers-import.def too.
run("README.txt's host programs" ${PYTHON} ${README_HOSTS} README.txt windows ${dist} --cc ${CC}
    --cxx ${CXX} --dlltool ${DLLTOOL} --llvm-dlltool ${LLVM_DLLTOOL} --machine ${LLVM_MACHINE}
    "--pascal=${PASCAL_ARG}" --wine ${WINE} --mcs ${MCS})
message(STATUS "${last_output}")
message(STATUS "${PACKAGE}.zip: C hosts (GNU ld, lld; both import libraries), lld-link host "
               "and Pascal hosts passed")
