# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules:
#
#     cmake --build build && (cd build && cpack -G DEB)
#
# Depends comes from dpkg-shlibdeps, which reads the libraries the binary links, plus what it loads
# at run time without linking it: Qt's platform plugins (X11 among them).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR "The Kestrova project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run, view, edit and create the DOS batch files of one folder")
# Lines as dpkg shows them, under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Kestrova keeps the DOS batch files of one folder at hand. Its main window lists"
  "them, each with the one-line description taken from the first REM line of the"
  "file. From the list a batch file is run in DOSBox, viewed, or edited together"
  "with its description; new batch files are made and old ones deleted.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips a program (dh_strip): no debug information, no compiler notes.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_package.cmake)

set(KESTROVA_MAINTAINER "The Kestrova project <maintainers@kestrova.invalid>"
    CACHE STRING "The Maintainer field of the Debian package: a name and an address")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTROVA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# DOSBox runs the batch files, fonts-wine holds the control font's strikes, Qt's Wayland plug-in
# serves a Wayland session without XWayland. CUPS prints; a machine without it prints to no one,
# and the print server is too much to bring in for that.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosbox, fonts-wine, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "__pycache__")

include(CPack)
