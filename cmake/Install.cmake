# Installation: the static and shared libraries, the public headers, the CMake package
# (find_package(skarnel) gives skarnel::skarnel, the static library, and skarnel::shared)
# and a pkg-config file.
include(CMakePackageConfigHelpers)

set(SKARNEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/skarnel)
set(SKARNEL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(skarnel_static PROPERTIES EXPORT_NAME skarnel)
set_target_properties(skarnel_shared PROPERTIES EXPORT_NAME shared)

install(TARGETS skarnel_static skarnel_shared EXPORT skarnelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/skarnel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h")

install(EXPORT skarnelTargets NAMESPACE skarnel:: DESTINATION ${SKARNEL_CMAKE_DIR})
configure_package_config_file(cmake/skarnelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/skarnelConfig.cmake INSTALL_DESTINATION ${SKARNEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/skarnelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/skarnelConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/skarnelConfigVersion.cmake DESTINATION ${SKARNEL_CMAKE_DIR})

# The pkg-config file finds its prefix from its own place, so that it holds for whatever
# prefix `cmake --install --prefix` is given.
if(IS_ABSOLUTE ${SKARNEL_PKGCONFIG_DIR})
  set(SKARNEL_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH _up /prefix/${SKARNEL_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" _up ${_up})
  set(SKARNEL_PC_PREFIX "\${pcfiledir}/${_up}")
endif()
configure_file(cmake/skarnel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/skarnel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/skarnel.pc DESTINATION ${SKARNEL_PKGCONFIG_DIR})
