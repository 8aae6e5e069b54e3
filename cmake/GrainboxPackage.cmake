# The installed program and its Debian package (`cpack` in the build folder makes
# grainbox_VERSION-REVISION_ARCH.deb there; the package tests make theirs in package/).
# resources/CMakeLists.txt installs the artwork, the help page, the desktop entry and the manual
# page; this file adds the program and describes the package.
install(TARGETS grainbox RUNTIME DESTINATION ${GRAINBOX_INSTALL_GAMESDIR})
# Building the program builds everything the install puts in place.
add_dependencies(grainbox grainbox_install_files)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grainbox)
if(GRAINBOX_VERSION_TEXT)
  set(CPACK_PACKAGE_VERSION ${GRAINBOX_VERSION_TEXT})
else()
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
endif()
set(CPACK_PACKAGE_VENDOR "Grainbox developers")
set(CPACK_PACKAGE_CONTACT "Grainbox developers <grainbox@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-sand sandbox game")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GRAINBOX_DEBIAN_REVISION})
# The package's version, as its file name and control file carry it.
set(GRAINBOX_PACKAGE_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description, below the summary that CPack puts first.
# Debian's lines are at most 80 characters, the blank that dpkg puts before each included.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Grains of nine materials pour from spouts, fall, flow, pile up and act on
one another in a window the size of the desktop. The player draws and erases
with the pen, places spouts and barriers, stamps pictures, and saves and opens
games.")
# dpkg-shlibdeps names the packages of the libraries the program links (Qt, espeak-ng, OpenSSL's
# libcrypto); Qt's SVG plugins, which draw every icon, are loaded at run time and named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# Qt's platform plugin for Wayland sessions; without it Qt falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
