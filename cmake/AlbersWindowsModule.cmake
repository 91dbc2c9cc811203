# The Windows form of the module: a DLL whose export table holds exactly the
# undecorated ALB and ALBinv, bound by the module definition file, and whose
# only imports are the system's KERNEL32 and msvcrt.
function(albers_windows_module target def_file)
  target_sources(${target} PRIVATE ${def_file})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME albers)
  target_link_options(${target} PRIVATE
    -static-libgcc -static-libstdc++ -static
    # Without this, ld adds every global symbol it sees to the export table.
    "LINKER:--exclude-all-symbols")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # stdcall names carry their argument size (_ALB@60); the .def lists the
    # plain names, and --kill-at drops the suffix from the exported names.
    target_link_options(${target} PRIVATE "LINKER:--kill-at" "LINKER:--enable-stdcall-fixup")
  endif()
endfunction()
