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

# The tool's manual page and its shell completions, where each shell looks for them.
set(SKARNEL_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    CACHE STRING "Where bash completions go")
set(SKARNEL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
    CACHE STRING "Where zsh completions go")
set(SKARNEL_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
    CACHE STRING "Where fish completions go")
if(SKARNEL_CLI)
  install(FILES docs/man/skarnel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES docs/completions/skarnel.bash DESTINATION ${SKARNEL_BASH_COMPLETION_DIR}
    RENAME skarnel)
  install(FILES docs/completions/_skarnel DESTINATION ${SKARNEL_ZSH_COMPLETION_DIR})
  install(FILES docs/completions/skarnel.fish DESTINATION ${SKARNEL_FISH_COMPLETION_DIR})
endif()
