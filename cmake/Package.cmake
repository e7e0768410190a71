# The Debian package (cpack -G DEB): everything that `cmake --install` installs, from every
# part of the build that has install rules (the tool, the libraries and headers, the CMake
# and pkg-config files, the man page, the completions, and any further program).
# Dependencies come from dpkg-shlibdeps (dpkg-dev, with file).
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
include(CPack)
