# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules (GNUInstallDirs) and the Debian package (cpack -G DEB).
# Only the program and its desktop files are installed; tests never are.
set(RAVNIK_ID org.example.ravnik)

configure_file(data/ravnik.1.in ravnik.1 @ONLY)
configure_file(data/${RAVNIK_ID}.metainfo.xml.in ${RAVNIK_ID}.metainfo.xml @ONLY)
configure_file(data/changelog changelog COPYONLY)
# Debian wants the man page and the changelog compressed, without name or time
# stamp, so that every build gives the same bytes.
foreach(file ravnik.1 changelog)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND gzip -9nkf ${file}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${file})
endforeach()
add_custom_target(ravnik_docs ALL DEPENDS ravnik.1.gz changelog.gz)

install(TARGETS ravnik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The rig, keyer and cluster links: the program's own, found from its folder.
install(TARGETS ravnik_links LIBRARY DESTINATION ${RAVNIK_MODULE_DIR})
# A stripped install (cmake --install --strip, cpack) also drops what dh_strip
# drops, which lintian reports as unneeded sections.
foreach(file ${CMAKE_INSTALL_BINDIR}/ravnik ${RAVNIK_MODULE_DIR}/ravnik-links.so)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endforeach()
install(FILES data/${RAVNIK_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${RAVNIK_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/ravnik.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${RAVNIK_ID}.svg)
foreach(size 48 256)
  install(FILES data/icons/ravnik-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${RAVNIK_ID}.png)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ravnik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravnik)
set(CPACK_PACKAGE_VENDOR "Ravnik")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "Ravnik logs the KORVANE sprint, a CW contest on 7000 and 14000 kHz in four
tours of thirty minutes. It keeps the UT clock and the tours, walks the
operator through the fields of each contact, warns about repeat contacts and
writes the Cabrillo 2.0 report as you work. Logs go to ~/Documents/Ravnik.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ravnik developers <ravnik@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The callsign list of the tour window; rigctld and cwdaemon for the rig and keyer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hamradio-files")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils, cwdaemon")
include(CPack)
