# Compile options shared by every target of the project.
#
# -ffp-contract=off: results must not depend on whether the compiler fuses a
# multiply and an add into one rounding.  -fno-math-errno lets sqrt compile to
# the instruction; it changes no value.  Never -ffast-math.

option(ALBERS_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

add_library(albers_compile_options INTERFACE)
target_compile_features(albers_compile_options INTERFACE cxx_std_20)
target_compile_options(albers_compile_options INTERFACE
  -Wall -Wextra -Wconversion -Wfloat-conversion
  -ffp-contract=off -fno-math-errno
  # The kernels' four-lane vectors (projection/math/elementary.h) never cross a
  # call (every function that takes or returns one is inlined), so GCC's
  # note that such a call's convention depends on AVX does not apply.
  -Wno-psabi
  $<$<BOOL:${ALBERS_WARNINGS_AS_ERRORS}>:-Werror>)

# On 32-bit x86 the arithmetic runs in SSE2 registers, as it does on x86-64:
# every operation rounds to binary64, so the results carry the bits of the
# 64-bit builds (bit-identity across builds), and neither the x87 unit's
# extended precision nor its host-set precision control enters (the library
# calls none of the C runtime's elementary functions, which compute on the
# x87 unit there: projection/math/ has its own for every argument).
# Every x86 processor of the last twenty years has SSE2, and Windows 8 and
# later require it.  mingw-w64's math.h defines fabs for 32-bit x86 inline
# as the x87 instruction, which would load every such value onto the x87
# unit (under the host's exception masks, and setting its flags);
# __CRT__NO_INLINE leaves fabs to the compiler, which clears the sign bit
# in an SSE register.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  # With only eight SSE registers, the cone's vectors spill; scheduling
  # before register allocation, minding the register pressure, spills less
  # in ALB's single call (docs/performance.md has the DLL's figures).  It
  # reorders independent operations only, so no value changes.
  target_compile_options(albers_compile_options INTERFACE -msse2 -mfpmath=sse
    -fschedule-insns -fsched-pressure)
  if(MINGW)
    target_compile_definitions(albers_compile_options INTERFACE __CRT__NO_INLINE)
  endif()
endif()

# The project's own targets use this; it is not part of the installed API.
function(albers_target_defaults target)
  # BUILD_INTERFACE: the options are the project's own, not part of what an
  # installed static library asks of its consumers.
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:albers_compile_options>)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
