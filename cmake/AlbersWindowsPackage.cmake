# The distribution for Windows hosts, one ZIP per Windows build
# (albers-VERSION-win32.zip or -win64.zip in the build folder, target
# albers_zip), all files side by side in one folder:
#   albers.dll       the module (ALB, ALBinv; stdcall on 32-bit)
#   alb.h            the C header
#   alb.def          the module definition (export list)
#   albers-import.def the import definition (decorated names on 32-bit)
#   libalbers.dll.a  import library for mingw-w64 (GNU ld, lld)
#   albers.lib       import library for the Microsoft linker (and lld-link)
#   Albers.pas       the unit for Free Pascal and Delphi
#   albers.exe       the albers command
#   README.txt, LICENSE
include(ExternalProject)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ALBERS_WINDOWS_FLAVOUR win32)
  set(ALBERS_LLVM_MACHINE i386)
else()
  set(ALBERS_WINDOWS_FLAVOUR win64)
  set(ALBERS_LLVM_MACHINE i386:x86-64)
endif()

# --- albers.exe ---------------------------------------------------------------
# The command uses std::thread, so it is built by the POSIX-thread-model
# compilers in a build of its own, linked statically: like the module, it
# needs nothing beyond the system's DLLs.
if(CMAKE_GENERATOR MATCHES "Make")
  set(albers_command_build $(MAKE) albers_cli)  # shares the jobs of the outer make
else()
  set(albers_command_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target albers_cli)
endif()
# Not in bin/, where CMake would take a dependency on bin/albers.exe for one
# on the module (bin/albers.dll) and not rebuild the shipped copy.
set(ALBERS_COMMAND_EXE ${PROJECT_BINARY_DIR}/command-exe/albers.exe)
ExternalProject_Add(albers_command
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${PROJECT_BINARY_DIR}/command
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DALBERS_MINGW_THREAD_MODEL=posix
    -DALBERS_WINDOWS_COMMAND_BUILD=ON
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DALBERS_WARNINGS_AS_ERRORS=${ALBERS_WARNINGS_AS_ERRORS}
    -DALBERS_BUILD_TESTS=OFF
    -DALBERS_BUILD_BENCHMARKS=OFF
    "-DCMAKE_EXE_LINKER_FLAGS=-static -Wl,--no-insert-timestamp"
  BUILD_COMMAND ${albers_command_build}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy <BINARY_DIR>/bin/albers.exe ${ALBERS_COMMAND_EXE}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ALBERS_COMMAND_EXE})

# --- albers.lib -----------------------------------------------------------------
# The short import format of Microsoft's lib.exe, written by llvm-dlltool
# from the decorated definition (on 32-bit x86 MSVC refers to a stdcall
# function as __imp__ALB@60).
find_program(ALBERS_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
albers_import_def(${PROJECT_SOURCE_DIR}/exports/alb.def ${PROJECT_BINARY_DIR}/albers-import.def)
set(ALBERS_MSVC_IMPORT_LIB ${PROJECT_BINARY_DIR}/albers.lib)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(kill_at -k)
else()
  set(kill_at "")
endif()
add_custom_command(OUTPUT ${ALBERS_MSVC_IMPORT_LIB}
  COMMAND ${ALBERS_LLVM_DLLTOOL} -m ${ALBERS_LLVM_MACHINE} ${kill_at} -D albers.dll
          -d ${PROJECT_BINARY_DIR}/albers-import.def -l ${ALBERS_MSVC_IMPORT_LIB}
  DEPENDS ${PROJECT_BINARY_DIR}/albers-import.def
  VERBATIM)
add_custom_target(albers_msvc_import_lib ALL DEPENDS ${ALBERS_MSVC_IMPORT_LIB})

# --- what ships -----------------------------------------------------------------
# The binaries without the debugging sections the static runtime brings
# (albers.exe would be 3.7 MB, the module 350 kB), and the text files with
# CRLF line ends, as Windows editors and Delphi's IDE expect them.  strip
# would write the time of stripping into the COFF header: --preserve-dates
# keeps the linker's, which is none (--no-insert-timestamp).  The
# distribution test runs its hosts against these very files.
set(ALBERS_SHIPPED_DIR ${PROJECT_BINARY_DIR}/distribution)
set(shipped_binaries ${ALBERS_SHIPPED_DIR}/albers.dll ${ALBERS_SHIPPED_DIR}/albers.exe)
add_custom_command(OUTPUT ${ALBERS_SHIPPED_DIR}/albers.dll
  COMMAND ${CMAKE_STRIP} --strip-all --preserve-dates -o ${ALBERS_SHIPPED_DIR}/albers.dll $<TARGET_FILE:albers>
  DEPENDS $<TARGET_FILE:albers>
  VERBATIM)
add_custom_command(OUTPUT ${ALBERS_SHIPPED_DIR}/albers.exe
  COMMAND ${CMAKE_STRIP} --strip-all --preserve-dates -o ${ALBERS_SHIPPED_DIR}/albers.exe ${ALBERS_COMMAND_EXE}
  DEPENDS ${ALBERS_COMMAND_EXE}
  VERBATIM)
add_custom_target(albers_shipped_binaries ALL DEPENDS ${shipped_binaries})
add_dependencies(albers_shipped_binaries albers albers_command)

set(shipped_texts)
foreach(source exports/alb.h exports/alb.def windows/Albers.pas windows/README.txt LICENSE
               ${PROJECT_BINARY_DIR}/albers-import.def)
  get_filename_component(name ${source} NAME)
  get_filename_component(source ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${ALBERS_SHIPPED_DIR}/${name} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  list(APPEND shipped_texts ${ALBERS_SHIPPED_DIR}/${name})
endforeach()

# --- the ZIP ------------------------------------------------------------------
# Written by cmake/windows_zip.py, the same bytes from the same files.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ALBERS_ZIP_NAME albers-${PROJECT_VERSION}-${ALBERS_WINDOWS_FLAVOUR})
set(ALBERS_ZIP ${PROJECT_BINARY_DIR}/${ALBERS_ZIP_NAME}.zip)
set(ALBERS_ZIP_FILES ${shipped_binaries} $<TARGET_LINKER_FILE:albers> ${ALBERS_MSVC_IMPORT_LIB}
    ${shipped_texts})
add_custom_command(OUTPUT ${ALBERS_ZIP}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/windows_zip.py ${ALBERS_ZIP}
          ${ALBERS_ZIP_NAME} ${ALBERS_ZIP_FILES}
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows_zip.py ${ALBERS_ZIP_FILES}
  VERBATIM)
add_custom_target(albers_zip ALL DEPENDS ${ALBERS_ZIP})
add_dependencies(albers_zip albers_shipped_binaries albers_msvc_import_lib)
