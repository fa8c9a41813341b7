# The Debian package: `cpack -G DEB` in a Release build. Its dependencies are the libraries the
# executable and its modules link, as dpkg-shlibdeps finds them. Its only maintainer scripts are
# the library cache refresh CPack adds for files under /usr/lib: Debian's own triggers refresh the
# applications menu's MIME cache, the MIME database and the icon cache when files land in their
# folders, and dpkg removes every file it installed.

set(CPACK_PACKAGE_NAME "tovik-launcher")
set(CPACK_PACKAGE_VENDOR "dorvane")
set(CPACK_PACKAGE_CONTACT "dorvane <tovik@dorvane.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Workspace launcher for the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "A workspace is a named list of steps (open applications, files, folders and web addresses, run
commands and terminals, wait for conditions, switch sound devices) that sets up one piece of work
and closes it again. The launcher lives in the tray; the tovik command runs workspaces from a shell.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "tovik-launcher")
set(CPACK_STRIP_FILES ON)

# The paths written into the desktop entry and the bus service are those of the installed system,
# so the package's tree is staged under DESTDIR with the system's prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOVIK_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tovik.dorvane.com")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name at run time, so no linked library names them: the QML modules the views import,
# the X platform plugin, the icon theme the entry's icon lives in, and the trays' data folders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qt6-qpa-plugins, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, xdg-utils, pocketsphinx-en-us")

set(CPACK_GENERATOR DEB)
include(CPack)
