# Installing Zepha on a desktop: the program, its menu entry, icons, AppStream metadata, manual
# page and documents, laid out by GNUInstallDirs under CMAKE_INSTALL_PREFIX (and DESTDIR), and the
# Debian package that CPack makes of the same rules.
include(GNUInstallDirs)

set(ZEPHA_HOMEPAGE_URL "https://github.com/zepha/zepha"
    CACHE STRING "Home page named in the AppStream metadata and the Debian package")
set(ZEPHA_SCREENSHOT_BASE_URL "https://raw.githubusercontent.com/zepha/zepha/main"
    CACHE STRING "Address under which docs/images/ of the repository is published")
# The program's licence (LICENSE), as SPDX names it.
set(ZEPHA_PROJECT_LICENSE MIT)
# Whoever builds the package maintains it: ZEPHA_PACKAGE_MAINTAINER when set, else the name and
# address Debian's own tools take (DEBFULLNAME, DEBEMAIL) as they are at this configure, else a
# placeholder that `make deb` refuses (cmake/package_check.cmake).
set(ZEPHA_PACKAGE_MAINTAINER ""
    CACHE STRING "Maintainer field of the Debian package, \"Name <address>\" (empty: DEBFULLNAME <DEBEMAIL>)")
set(zepha_placeholder_maintainer "Zepha developers <zepha@localhost>")
# The placeholder itself, cached by an earlier version's default, counts as unset.
if(NOT ZEPHA_PACKAGE_MAINTAINER STREQUAL ""
   AND NOT ZEPHA_PACKAGE_MAINTAINER STREQUAL zepha_placeholder_maintainer)
    set(zepha_maintainer "${ZEPHA_PACKAGE_MAINTAINER}")
elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
    set(zepha_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(zepha_maintainer "${zepha_placeholder_maintainer}")
endif()

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(dist_build ${PROJECT_BINARY_DIR}/dist)
set(ZEPHA_METAINFO_ID io.github.zepha.Zepha)

install(TARGETS zepha RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The font is compiled into the program (assets/font/embed.cmake): there is no font file to
# install, only its provenance and licence among the documents below.

install(FILES ${dist}/zepha.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
    install(FILES ${dist}/icons/${size}x${size}/zepha.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${dist}/icons/scalable/zepha.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The addresses and the licence are the publisher's to choose, so they are filled in here.
configure_file(${dist}/${ZEPHA_METAINFO_ID}.metainfo.xml.in
               ${dist_build}/${ZEPHA_METAINFO_ID}.metainfo.xml @ONLY)
install(FILES ${dist_build}/${ZEPHA_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages are installed compressed, as Debian's policy and man-db expect; -n keeps the
# name and time out of the archive so that the same page always gives the same bytes.
find_program(ZEPHA_GZIP gzip)
if(ZEPHA_GZIP)
    add_custom_command(
        OUTPUT ${dist_build}/zepha.1.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${dist}/zepha.1 ${dist_build}/zepha.1
        COMMAND ${ZEPHA_GZIP} -9nf ${dist_build}/zepha.1
        DEPENDS ${dist}/zepha.1
        COMMENT "Compressing the manual page"
        VERBATIM)
    add_custom_target(zepha_manual ALL DEPENDS ${dist_build}/zepha.1.gz)
    install(FILES ${dist_build}/zepha.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    install(FILES ${dist}/zepha.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The README with the docs it links to, in the same places relative to it, so that its links
# hold in the installed copy too.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB zepha_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB zepha_doc_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
install(FILES ${zepha_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${zepha_doc_images} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)
# The licences in Debian's machine-readable form, where Debian's policy wants them; the MIT
# licence's text is LICENSE's, indented as the format asks (a lone "." for an empty line).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(STRIP "${license_text}" license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " ZEPHA_MIT_LICENSE_TEXT " ${license_text}")
configure_file(${dist}/copyright.in ${dist_build}/copyright @ONLY)
install(FILES ${dist_build}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/font/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME font.md)

# `make deb`: a Debian package of the rules above, its run-time dependencies read from the
# binary's shared libraries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zepha)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${zepha_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive teaching simulator of Brownian motion")
# The summary above becomes the first line of the package's description, this text the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "One heavy molecule is struck, one collision at a time, by light molecules
arriving from random directions at a fixed speed. Zepha draws its track, or its
two velocity components, and its distance from the start, on a re-creation of a
16-colour Japanese personal computer of the 1980s. Runs repeat from a seed,
record every collision as CSV, and average against the exact theory.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-user-dir names the pictures folder F12 saves into; without it, ~/Pictures.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-user-dirs)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZEPHA_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# cpack refuses placeholder addresses and maintainer unless ZEPHA_ALLOW_PLACEHOLDERS=1.
set(CPACK_ZEPHA_SCREENSHOT_BASE_URL ${ZEPHA_SCREENSHOT_BASE_URL})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_check.cmake)
include(CPack)
