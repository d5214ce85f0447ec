# The Debian package: `cpack` in the build folder makes entrylogix_<version>_<arch>.deb from this build.
# The program lives in /usr/lib/entrylogix with a marker file that tells it the folder belongs to the
# package (its ini files and data then go to the user's folders); /usr/bin/entrylogix points at it.
if(NOT TARGET entrylogix)
  return()
endif()

set(ENTRYLOGIX_PROGRAM_DIR lib/entrylogix)
install(TARGETS entrylogix RUNTIME DESTINATION ${ENTRYLOGIX_PROGRAM_DIR})
# The program's modules, loaded from its folder when first needed: the web view (the first web
# window), the charts (the charts window), the sound (after the start), the network (the clock's
# synchronisation at the start and the downloads) and the archive (backups, restores, Excel exports).
foreach(module entrylogix_webview entrylogix_charts entrylogix_sound entrylogix_network entrylogix_archive)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${ENTRYLOGIX_PROGRAM_DIR})
  endif()
endforeach()
set(marker ${CMAKE_BINARY_DIR}/packaging/entrylogix.installed)
file(WRITE ${marker} "This folder belongs to the installed package; settings and data are kept in the user's folders.\n")
install(FILES ${marker} DESTINATION ${ENTRYLOGIX_PROGRAM_DIR})
set(link ${CMAKE_BINARY_DIR}/packaging/bin/entrylogix)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/bin)
file(CREATE_LINK ../${ENTRYLOGIX_PROGRAM_DIR}/entrylogix ${link} SYMBOLIC)
install(FILES ${link} DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/entrylogix.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/entrylogix.svg DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME entrylogix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "출입 체크 프로그램 - member check-in desk")
set(CPACK_PACKAGE_CONTACT "Entrylogix <help@entrylogix.co.kr>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries the program links come from dpkg-shlibdeps; the pieces Qt loads at run
# time (the table engine's driver, the web view's helper process, the Korean texts) are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6webenginecore6-bin, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-nanum, xdg-utils")
include(CPack)
