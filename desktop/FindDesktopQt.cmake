# Qt 6 Widgets (and Qt Test for the desktop tests), found once for desktop/ and tests/desktop/.
find_package(Qt6 6.2 QUIET COMPONENTS Widgets Test)
if(NOT Qt6Widgets_FOUND OR NOT Qt6Test_FOUND)
  message(FATAL_ERROR
    "The desktop program needs Qt 6 Widgets and Qt Test, which were not found. "
    "Install them with scripts/install-deps.sh (Debian: qt6-base-dev), "
    "or configure with -DSKARNEL_DESKTOP=OFF for a build without the desktop program.")
endif()
