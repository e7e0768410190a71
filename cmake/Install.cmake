# Installation: the static and shared libraries, the public headers, the CMake package
# (find_package(skarnel) gives skarnel::skarnel, the static library, and skarnel::shared)
# and a pkg-config file.
#
# Every install rule names its component, and each component is one Debian package,
# declared with skarnel_package() where its files are installed (cmake/Package.cmake makes
# the packages):
#   skarnel_package(COMPONENT NAME package SECTION section SUMMARY "one line"
#                   DESCRIPTION "a paragraph" [DEPENDS ...] [RECOMMENDS ...])
# Each package gets the copyright file and the changelog in share/doc/<package>/.
include(CMakePackageConfigHelpers)

# Manual pages and changelogs are installed gzipped, as Debian keeps them.
add_custom_target(skarnel_gzipped ALL)
function(skarnel_gzip source result)
  get_filename_component(name ${source} NAME)
  set(gzipped ${PROJECT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${gzipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/gzipped/${name}
    COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/gzipped/${name}
    DEPENDS ${source} VERBATIM)
  target_sources(skarnel_gzipped PRIVATE ${gzipped})
  set(${result} ${gzipped} PARENT_SCOPE)
endfunction()
skarnel_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog SKARNEL_CHANGELOG_GZ)

function(skarnel_package component)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;SECTION;SUMMARY;DESCRIPTION"
    "DEPENDS;RECOMMENDS")
  set_property(GLOBAL APPEND PROPERTY SKARNEL_PACKAGES ${component})
  foreach(field NAME SECTION SUMMARY DESCRIPTION DEPENDS RECOMMENDS)
    list(JOIN arg_${field} ", " value)
    set_property(GLOBAL PROPERTY SKARNEL_PACKAGE_${component}_${field} "${value}")
  endforeach()
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${arg_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${doc}
    COMPONENT ${component})
  install(FILES ${SKARNEL_CHANGELOG_GZ} DESTINATION ${doc} COMPONENT ${component})
endfunction()

set(SKARNEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/skarnel)
set(SKARNEL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

skarnel_package(tool NAME skarnel SECTION utils
  SUMMARY "encrypts files (.zqk) and text messages"
  DESCRIPTION "The skarnel command-line tool and the shared library it is built on: \
encrypted files, armoured text messages and the bare stream cipher, with the formats \
fixed to the byte."
  RECOMMENDS bash-completion)
# The static library links Debian's zxcvbn where the build judges keys with it.
set(SKARNEL_DEV_DEPENDS "skarnel (= ${PROJECT_VERSION})")
if(SKARNEL_KEYS_LIBRARIES)
  list(APPEND SKARNEL_DEV_DEPENDS libzxcvbn-dev)
endif()
skarnel_package(dev NAME libskarnel-dev SECTION libdevel
  SUMMARY "encrypts files (.zqk) and text messages - development files"
  DESCRIPTION "The headers, the static library and the CMake and pkg-config files for \
programs that encrypt files and text messages with the Skarnel library."
  DEPENDS ${SKARNEL_DEV_DEPENDS})

set_target_properties(skarnel_static PROPERTIES EXPORT_NAME skarnel)
set_target_properties(skarnel_shared PROPERTIES EXPORT_NAME shared)

install(TARGETS skarnel_static skarnel_shared EXPORT skarnelTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT tool NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(DIRECTORY include/skarnel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h")

install(EXPORT skarnelTargets NAMESPACE skarnel:: DESTINATION ${SKARNEL_CMAKE_DIR}
  COMPONENT dev)
configure_package_config_file(cmake/skarnelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/skarnelConfig.cmake INSTALL_DESTINATION ${SKARNEL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/skarnelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/skarnelConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/skarnelConfigVersion.cmake DESTINATION ${SKARNEL_CMAKE_DIR}
  COMPONENT dev)

# The pkg-config file finds its prefix from its own place, so that it holds for whatever
# prefix `cmake --install --prefix` is given.
if(IS_ABSOLUTE ${SKARNEL_PKGCONFIG_DIR})
  set(SKARNEL_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH _up /prefix/${SKARNEL_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" _up ${_up})
  set(SKARNEL_PC_PREFIX "\${pcfiledir}/${_up}")
endif()
list(TRANSFORM SKARNEL_KEYS_LIBRARIES PREPEND -l OUTPUT_VARIABLE SKARNEL_PC_LIBS_PRIVATE)
list(JOIN SKARNEL_PC_LIBS_PRIVATE " " SKARNEL_PC_LIBS_PRIVATE)
configure_file(cmake/skarnel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/skarnel.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/skarnel.pc DESTINATION ${SKARNEL_PKGCONFIG_DIR}
  COMPONENT dev)

# The tool's manual page and its shell completions, where each shell looks for them.
set(SKARNEL_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    CACHE STRING "Where bash completions go")
set(SKARNEL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
    CACHE STRING "Where zsh completions go")
set(SKARNEL_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
    CACHE STRING "Where fish completions go")
if(SKARNEL_CLI)
  skarnel_gzip(${PROJECT_SOURCE_DIR}/docs/man/skarnel.1 man_page)
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES docs/completions/skarnel.bash DESTINATION ${SKARNEL_BASH_COMPLETION_DIR}
    RENAME skarnel COMPONENT tool)
  install(FILES docs/completions/_skarnel DESTINATION ${SKARNEL_ZSH_COMPLETION_DIR}
    COMPONENT tool)
  install(FILES docs/completions/skarnel.fish DESTINATION ${SKARNEL_FISH_COMPLETION_DIR}
    COMPONENT tool)
endif()
