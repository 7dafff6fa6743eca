# What `cmake --install` puts under the prefix, and what the Debian package holds: the app in
# bin/, its desktop entry, icon, AppStream metadata and manual page, named by the application id
# (TREVANTO_APP_ID). The demo world is not installed: it is made of the test fakes and is built
# with the tests only.
include(GNUInstallDirs)

set(TREVANTO_RELEASE_DATE "2026-12-16" CACHE STRING "Date of this version's release (YYYY-MM-DD)")
set(TREVANTO_DEVELOPER "Trevanto" CACHE STRING "Who makes the app, as the metadata names them")
set(TREVANTO_HOMEPAGE "https://trevanto.example/" CACHE STRING "The app's web page")
set(TREVANTO_SCREENSHOTS_URL "https://trevanto.example/screenshots" CACHE STRING
  "Where docs/screenshots/ is published (the metadata's screenshots)")
# The project has no licence of its own yet: all rights reserved.
set(TREVANTO_LICENSE "LicenseRef-proprietary" CACHE STRING "The licence, as an SPDX expression")
set(TREVANTO_LICENSE_DEBIAN "proprietary" CACHE STRING "The licence's short name in the Debian copyright file")
set(TREVANTO_LICENSE_TEXT "All rights reserved." CACHE STRING "The licence's text in the Debian copyright file")
set(CPACK_PACKAGE_CONTACT "Trevanto maintainers <maintainers@trevanto.example>" CACHE STRING
  "The package's maintainer (name <address>)")
# The X11 class of the app's windows, which the desktop entry's StartupWMClass names: Qt's xcb
# platform takes it from the application name (main() sets "trevanto"), not from the desktop file
# name, which is the window's app id on Wayland.
set(TREVANTO_WM_CLASS "trevanto")

set(desktop_out ${PROJECT_BINARY_DIR}/desktop)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/app.desktop.in ${desktop_out}/${TREVANTO_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/app.metainfo.xml.in
  ${desktop_out}/${TREVANTO_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/trevanto.1.in ${desktop_out}/trevanto.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/copyright.in ${desktop_out}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/changelog.in ${desktop_out}/changelog @ONLY)

# The manual page and the change log are installed compressed, without a time stamp (gzip -n).
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${desktop_out}/trevanto.1.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${desktop_out}/trevanto.1 > ${desktop_out}/trevanto.1.gz
  DEPENDS ${desktop_out}/trevanto.1 VERBATIM)
add_custom_command(OUTPUT ${desktop_out}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${desktop_out}/changelog > ${desktop_out}/changelog.gz
  DEPENDS ${desktop_out}/changelog VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${desktop_out}/trevanto.1.gz ${desktop_out}/changelog.gz)

install(TARGETS trevanto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_out}/${TREVANTO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${TREVANTO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/trevanto.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TREVANTO_APP_ID}.svg)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/png/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TREVANTO_APP_ID}.png)
endforeach()
install(FILES ${desktop_out}/trevanto.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${desktop_out}/copyright ${desktop_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
