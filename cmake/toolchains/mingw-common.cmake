# Shared part of the mingw-w64 toolchain files; ALBERS_MINGW_TRIPLE names the target.
# The module is built with the compilers of GCC's win32 thread model, whose
# runtime needs nothing but the system's DLLs; the albers command, which
# uses std::thread (absent from that model in GCC 12), is built in a build
# of its own with ALBERS_MINGW_THREAD_MODEL=posix.
if(NOT ALBERS_MINGW_THREAD_MODEL)
  set(ALBERS_MINGW_THREAD_MODEL win32)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALBERS_MINGW_THREAD_MODEL)
set(CMAKE_C_COMPILER ${ALBERS_MINGW_TRIPLE}-gcc-${ALBERS_MINGW_THREAD_MODEL})
set(CMAKE_CXX_COMPILER ${ALBERS_MINGW_TRIPLE}-g++-${ALBERS_MINGW_THREAD_MODEL})
set(CMAKE_RC_COMPILER ${ALBERS_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${ALBERS_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump for the target")
set(CMAKE_FIND_ROOT_PATH /usr/${ALBERS_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Windows programs built here run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
