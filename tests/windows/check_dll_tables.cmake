# Reads a DLL's export and import tables with the target's objdump and
# checks them: exactly the undecorated ALB and ALBinv exported, and nothing
# imported beyond KERNEL32 and msvcrt, which every Windows system has.
# Usage: cmake -DOBJDUMP=... -DDLL=... -P check_dll_tables.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# CMake lists do not split inside square brackets: read them as angles.
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
string(REGEX MATCH "<Ordinal/Name Pointer> Table[^\n]*\n(([ \t]+<[ 0-9]+>[^\n]*\n)*)" _ "${dump}")
string(REGEX MATCHALL ">[ \t]+[^ \t\n]+" entries "${CMAKE_MATCH_1}")
set(exports "")
foreach(e IN LISTS entries)
  string(REGEX REPLACE "^>[ \t]+" "" name "${e}")
  list(APPEND exports "${name}")
endforeach()
list(SORT exports)
if(NOT exports STREQUAL "ALB;ALBinv")
  message(FATAL_ERROR "exports are [${exports}], expected exactly [ALB;ALBinv]")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" dll_lines "${dump}")
set(imports "")
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imports "${name}")
  if(NOT name MATCHES "^(kernel32|msvcrt)\\.dll$")
    message(FATAL_ERROR "unexpected import ${name}")
  endif()
endforeach()
message(STATUS "exports: ${exports}; imports: ${imports}")

# The hardening a host's policy may check: ASLR (dynamic base; high-entropy
# addresses on 64-bit), DEP (NX compatible), and on 32-bit the mark that the
# module registers no structured exception handler (what /SAFESEH checks).
string(REGEX MATCH "\nMagic[ \t]+([0-9a-f]+)" _ "${dump}")
if(CMAKE_MATCH_1 STREQUAL "020b")
  set(wanted HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT)
else()
  set(wanted DYNAMIC_BASE NX_COMPAT NO_SEH)
endif()
string(REGEX MATCH "DllCharacteristics[^\n]*\n(([ \t]+[A-Z_]+\n)*)" _ "${dump}")
string(REGEX MATCHALL "[A-Z_]+" flags "${CMAKE_MATCH_1}")
foreach(flag IN LISTS wanted)
  list(FIND flags ${flag} at)
  if(at LESS 0)
    message(FATAL_ERROR "DllCharacteristics lack ${flag} (they are [${flags}])")
  endif()
endforeach()
message(STATUS "DllCharacteristics: ${flags}")
