# The Debian package: `cpack -G DEB` in a build configured as scripts/package
# does makes velkar_<version>_amd64.deb of what `cmake --install` lays out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Velkar developers")
set(CPACK_PACKAGE_CONTACT "Velkar developers <velkar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the collision file of a game level")
set(CPACK_PACKAGE_DESCRIPTION
    "Velkar edits the static collision file of a game level, tree.klz: its object\n"
    "names, the grid that lists which collision objects lie in which cell of the\n"
    "level's ground plane, and the objects' records.\n"
    ".\n"
    "The package holds the desktop editor, velkar, and its console companion for\n"
    "scripts and batch jobs, klztool.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the window's platform plugins and the font its texts are laid out in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
