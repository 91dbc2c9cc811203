# Installation: the shared module with its C header, the C++ interface (the
# static projection library and its headers), the albers command, a CMake
# package (find_package(Albers CONFIG) -> albers::albers, albers::projection),
# pkg-config files (albers for C, albers-cpp for C++), and a Debian package.
# On a multiarch system (Debian and its kin) the libraries go to
# lib/<triplet> under any prefix: where the Debian package must put them,
# and where the system's ld.so.conf already looks under /usr/local too.
# The documentation goes to share/doc/albers, named after the package.
# A value the user gave (-D) stands; GNUInstallDirs' own defaults, cached
# by an earlier configure, are recognised by their help text and replaced.
function(albers_install_dir name value help)
  get_property(doc CACHE ${name} PROPERTY HELPSTRING)
  if(NOT DEFINED CACHE{${name}} OR doc MATCHES "^(Object code libraries|Documentation root) \\(")
    set(${name} ${value} CACHE PATH "${help}" FORCE)
  endif()
endfunction()
if(NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE)
  albers_install_dir(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}
                     "Albers: object code libraries, the multiarch directory")
endif()
albers_install_dir(CMAKE_INSTALL_DOCDIR share/doc/albers "Albers: documentation, named after the package")
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ALBERS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Albers)

set(ALBERS_INSTALLED_TARGETS albers albers_projection)
if(TARGET albers_gis)
  list(APPEND ALBERS_INSTALLED_TARGETS albers_gis)
endif()
install(TARGETS ${ALBERS_INSTALLED_TARGETS} EXPORT AlbersTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The C++ interface's public headers, and the GIS room's: every header of
# projection/ itself (plain C++20, no compiler extensions), never the
# kernel's (projection/kernel/) nor the elementary functions'
# (projection/math/), whose types and code stay internal.
file(GLOB ALBERS_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/projection/*.h)
install(FILES ${ALBERS_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/albers/projection)
if(TARGET albers_gis)
  install(FILES gis/advisor.h gis/proj_string.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/albers/gis)
endif()

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT AlbersTargets NAMESPACE albers:: DESTINATION ${ALBERS_CMAKE_DIR})
configure_package_config_file(cmake/AlbersConfig.cmake.in
  ${PROJECT_BINARY_DIR}/AlbersConfig.cmake INSTALL_DESTINATION ${ALBERS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/AlbersConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/AlbersConfig.cmake
              ${PROJECT_BINARY_DIR}/AlbersConfigVersion.cmake
  DESTINATION ${ALBERS_CMAKE_DIR})

if(NOT WIN32)
  # Relocatable: the prefix is found from the .pc file's own place, so the
  # files stay right wherever `cmake --install --prefix` puts them.
  file(RELATIVE_PATH ALBERS_PC_TO_PREFIX "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  set(ALBERS_PC_PREFIX "\${pcfiledir}/${ALBERS_PC_TO_PREFIX}")
  foreach(pc albers albers-cpp)
    configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME albers)
  set(CPACK_PACKAGE_CONTACT "albers developers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  find_program(ALBERS_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ALBERS_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12)")
    if(ALBERS_WITH_PROJ)
      # The command reads codes and WKT through PROJ (Debian 12's libproj25)
      # and its database (proj-data).
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libproj25, proj-data")
    endif()
  endif()
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  include(CPack)
endif()
