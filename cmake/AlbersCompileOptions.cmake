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
  $<$<BOOL:${ALBERS_WARNINGS_AS_ERRORS}>:-Werror>)

# On 32-bit x86 the arithmetic runs on the x87 unit at extended precision;
# -ffloat-store rounds every named quantity to binary64, as the contract asks,
# while sub-expressions may stay wider.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  target_compile_options(albers_compile_options INTERFACE -ffloat-store)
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
