enable_language(RC)  # the version resources

# The Windows form of the module: a DLL whose export table holds exactly the
# undecorated ALB and ALBinv, bound by the module definition file, and whose
# only imports are the system's KERNEL32 and msvcrt.
function(albers_windows_module target def_file)
  target_sources(${target} PRIVATE ${def_file})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME albers)
  # The module throws and catches nothing.  Built with exceptions, its code
  # would name GCC's personality routine, which brings in the static C++
  # exception runtime: its emergency pool, allocated when the DLL loads and
  # never given back, stays resident after every FreeLibrary.  Without
  # them, nothing of libstdc++ or libgcc_eh is linked.  (The command's own
  # build, which throws, keeps them.)
  if(ALBERS_WINDOWS_MODULE_BUILD)
    foreach(t ${target} albers_projection)
      target_compile_options(${t} PRIVATE -fno-exceptions -fno-rtti)
    endforeach()
  endif()
  target_link_options(${target} PRIVATE
    -static-libgcc -static-libstdc++ -static
    # Without this, ld adds every global symbol it sees to the export table.
    "LINKER:--exclude-all-symbols"
    # No link time in the header: the same sources give the same bytes.
    "LINKER:--no-insert-timestamp")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # stdcall names carry their argument size (_ALB@60); the .def lists the
    # plain names, and --kill-at drops the suffix from the exported names.
    target_link_options(${target} PRIVATE "LINKER:--kill-at" "LINKER:--enable-stdcall-fixup")
    # The module registers no structured exception handler: marked NO_SEH,
    # it meets what /SAFESEH checks (GNU ld writes no SafeSEH table).
    target_link_options(${target} PRIVATE "LINKER:--no-seh")
    # --kill-at drops it from the import library ld writes too, where a C
    # caller's __imp__ALB@60 then finds nothing: the import library is
    # written again from the decorated names, importing the plain ones.
    albers_import_def(${def_file} ${PROJECT_BINARY_DIR}/albers-import.def)
    find_program(ALBERS_MINGW_DLLTOOL ${ALBERS_MINGW_TRIPLE}-dlltool REQUIRED)
    # Run beside the library and given its bare name: dlltool names the
    # library's members after the path it is given.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${ALBERS_MINGW_DLLTOOL} -k -D $<TARGET_FILE_NAME:${target}>
              -d ${PROJECT_BINARY_DIR}/albers-import.def -l $<TARGET_LINKER_FILE_NAME:${target}>
      WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${target}>
      VERBATIM)
  endif()
endfunction()

# Writes the module definition an import library is made from: the names of
# DEF_FILE, decorated on 32-bit x86 with the size of the stdcall argument
# block (60 bytes for both functions), so that the library resolves the
# decorated references C and C++ callers make and imports the plain names.
function(albers_import_def def_file out_file)
  file(READ ${def_file} def)
  string(REGEX REPLACE "^(;[^\n]*\n)+" "" def "${def}")  # alb.def's own comment
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    string(REGEX REPLACE "\n    ([A-Za-z_]+)" "\n    \\1@60" def "${def}")
    set(names "decorated with the size of their stdcall argument block\n; (60 bytes), as C and C++ callers refer to them\n; (__imp__ALB@60), imported under the plain names the DLL exports")
  else()
    set(names "the plain names the DLL exports")
  endif()
  string(REGEX REPLACE "(^|\n)LIBRARY [^\n]*" "\\1LIBRARY albers.dll" def "${def}")
  file(WRITE ${out_file} "; Import definition of albers.dll: the names callers bind,
; ${names}.
; An import library is made from this file (lib /def:albers-import.def,
; dlltool -k -d albers-import.def); alb.def is the DLL's export list.
${def}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_file})
endfunction()

# CLI11 is header-only and the same for every target, but Debian installs
# it among the Linux headers, which a cross build must not search.  A
# folder holding only a link to it gives the command its headers alone.
function(albers_windows_cli11)
  find_path(ALBERS_CLI11_HOST_INCLUDE CLI/CLI.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(dir ${PROJECT_BINARY_DIR}/cli11)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${ALBERS_CLI11_HOST_INCLUDE}/CLI ${dir}/CLI SYMBOLIC)
  set(ALBERS_CLI11_INCLUDE ${dir} CACHE PATH "CLI11 headers alone" FORCE)
endfunction()

# Gives TARGET a version resource (windows/version.rc.in): FILETYPE is
# VFT_DLL or VFT_APP, DESCRIPTION the text Windows shows for the file, to
# which the bitness is added (and, on 32-bit x86, the need for SSE2).
function(albers_windows_version target filetype description)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(ALBERS_RC_NAME ${name})
  set(ALBERS_RC_FILETYPE ${filetype})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(ALBERS_RC_DESCRIPTION "${description}, 32-bit x86, needs SSE2")
  else()
    set(ALBERS_RC_DESCRIPTION "${description}, 64-bit x64")
  endif()
  if(filetype STREQUAL VFT_DLL)
    set(ALBERS_RC_FILE ${name}.dll)
  else()
    set(ALBERS_RC_FILE ${name}.exe)
  endif()
  set(rc ${PROJECT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
