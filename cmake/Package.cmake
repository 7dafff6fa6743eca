# The Debian package (CPack's DEB generator): `bash scripts/package.sh` builds it. Its
# dependencies are read from the installed binary's libraries (dpkg-shlibdeps), plus what the app
# opens at run time without linking it (libmpv and libavformat, loaded by soname when the player
# first needs them, libcurl, with the first request, libmicrohttpd and Avahi's client, with the
# file server and the receivers' browser) and the D-Bus service its desktop integration talks to.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "trevanto")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${TREVANTO_DEVELOPER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for a catalogue of films and series")
# The extended description, under the summary (its first line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Trevanto is the desktop client of a Spanish-language catalogue web site of
films and series: sign-in, catalogue and search, title details with seasons
and episodes, the user's lists, links to video hosts resolved into playable
streams, playback, sending to a TV on the local network and downloads.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TREVANTO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmpv, libavformat, libcurl, libmicrohttpd, libavahi-client, libpsl and libjpeg are opened at run time by soname (see src/CMakeLists.txt), so shlibdeps
# cannot see them: the packages that hold the libraries built against are named instead.
function(trevanto_library_package var library_name libraries)
  foreach(library IN LISTS libraries)
    if(library MATCHES "/lib${library_name}\\.so$")
      file(REAL_PATH ${library} real)
      execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND owner MATCHES "^([^:,]+)")
        set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(WARNING "No Debian package holds lib${library_name}: the package will not depend on it")
endfunction()
trevanto_library_package(mpv_package mpv "${MPV_LINK_LIBRARIES}")
trevanto_library_package(avformat_package avformat "${LIBAV_LINK_LIBRARIES}")
trevanto_library_package(curl_package curl "${CURL_LINK_LIBRARIES}")
trevanto_library_package(microhttpd_package microhttpd "${MICROHTTPD_LINK_LIBRARIES}")
trevanto_library_package(avahi_package avahi-client "${AVAHI_LINK_LIBRARIES}")
trevanto_library_package(psl_package psl "${PSL_LINK_LIBRARIES}")
trevanto_library_package(jpeg_package jpeg "${JPEG_LINK_LIBRARIES}")
set(runtime_packages ${mpv_package} ${avformat_package} ${curl_package} ${microhttpd_package} ${avahi_package}
  ${psl_package} ${jpeg_package})
list(JOIN runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session | dbus-x11, fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
