# The Debian packages (cpack -G DEB). The package skarnel holds what `cmake --install`
# installs without a component (the tool, the libraries and headers, the CMake and
# pkg-config files, the man page, the completions, and any further program); each component
# declared in the global property SKARNEL_PACKAGES, with its SKARNEL_PACKAGE_<component>_*
# fields, is a package of its own (python3-skarnel), so that skarnel needs none of what it
# needs. Dependencies come from dpkg-shlibdeps (dpkg-dev, with file).
set(CPACK_PACKAGE_NAME skarnel)
set(CPACK_PACKAGE_VENDOR "Skarnel")
set(CPACK_PACKAGE_CONTACT "Skarnel maintainers <skarnel@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Encrypts files (.zqk) and text messages")
set(CPACK_PACKAGE_DESCRIPTION "The skarnel command-line tool and the library it is built on: \
encrypted files, armoured text messages and the bare stream cipher, with the formats fixed \
to the byte.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME skarnel)
get_property(_packages GLOBAL PROPERTY SKARNEL_PACKAGES)
set(CPACK_COMPONENTS_ALL Unspecified ${_packages})
foreach(component IN LISTS _packages)
  string(TOUPPER ${component} c)
  foreach(field NAME SECTION DESCRIPTION DEPENDS)
    get_property(${field} GLOBAL PROPERTY SKARNEL_PACKAGE_${component}_${field})
  endforeach()
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${NAME})
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION ${SECTION})
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${DESCRIPTION}")  # after the summary above
  set(CPACK_DEBIAN_${c}_PACKAGE_DEPENDS "${DEPENDS}")
endforeach()
include(CPack)
