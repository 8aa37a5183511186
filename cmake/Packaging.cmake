# Desktop integration and the Debian package.
#   cmake --install build --prefix /usr/local   installs everything below
#   cmake --build build --target package        makes pitwright_VERSION_ARCH.deb (CPack)

include(GNUInstallDirs)
set(PW_PKG_DIR ${CMAKE_BINARY_DIR}/packaging)

# Man pages, compressed as distributions ship them (gzip -n: no time stamp, so builds repeat).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(PW_MAN_PAGES)
foreach(page pitwright.1 pitwright-cli.1 pitwright-thumbnailer.1)
  add_custom_command(
    OUTPUT ${PW_PKG_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PW_PKG_DIR}
    COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/doc/${page} > ${PW_PKG_DIR}/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}
    COMMENT "Compressing ${page}")
  list(APPEND PW_MAN_PAGES ${PW_PKG_DIR}/${page}.gz)
endforeach()

# The copyright file in Debian's machine-readable form. It names the licence and refers to
# Debian's copy of its text, as Debian policy asks (lintian refuses the whole GPL in it).

# A changelog for the package, as every Debian package carries one (dated now, or by
# SOURCE_DATE_EPOCH for a build that repeats).
string(TIMESTAMP pw_now "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PW_PKG_DIR}/changelog
  "pitwright (${PROJECT_VERSION}) unstable; urgency=low\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- The Pitwright developers <pitwright@example.org>  ${pw_now}\n")
add_custom_command(
  OUTPUT ${PW_PKG_DIR}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${PW_PKG_DIR}/changelog > ${PW_PKG_DIR}/changelog.gz
  DEPENDS ${PW_PKG_DIR}/changelog)

add_custom_target(pitwright_docs ALL DEPENDS ${PW_MAN_PAGES} ${PW_PKG_DIR}/changelog.gz)

install(FILES ${PW_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright ${PW_PKG_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pitwright)
install(FILES ${PROJECT_SOURCE_DIR}/assets/pitwright-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pitwright.xml)
# File managers find the thumbnailer of the MIME types above here.
install(FILES ${PROJECT_SOURCE_DIR}/assets/pitwright.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${PROJECT_SOURCE_DIR}/assets/org.example.pitwright.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/pitwright-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pitwright-cli)

# CPack: one .deb whose dependencies dpkg-shlibdeps computes from the two programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pitwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pitwright developers")
set(CPACK_PACKAGE_CONTACT "The Pitwright developers <pitwright@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the data files of the game Roadwrath")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pitwright.example.org")
# The long description; CPack puts the summary above it and indents it as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION
  "Pitwright edits the data files of an installed copy of the car-combat game
Roadwrath: the PIX pixelmaps (multi-frame 8-bit pictures), the FLI
animations and the WAV sounds. Frames are painted, mirrored, imported and
exported as BMP or PNG pictures in the game's palettes; an animation's frames
are also edited one by one, inserted, duplicated, deleted and moved, and its
speed set. The game's sounds are replaced by the user's own, keeping backups.

pitwright-cli does the same work in batches from the command line. File
managers show thumbnails of PIX and FLI files (pitwright-thumbnailer), and
every Qt 6 program opens them through the included image-format plugin.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
