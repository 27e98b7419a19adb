# What is installed, and how it becomes a package: `cpack -G DEB` (see
# scripts/package) on Debian; on Windows the same rules feed windeployqt and
# an NSIS installer (README, "Windows").
include(GNUInstallDirs)

set(INCUBATOR_APP_ID ru.kivo.Incubator)
set(packaging_src ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS incubator incubator-cli collector-sim fwmaker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Qt's own Russian texts (standard buttons), loaded from beside the program
# first, so the program does not depend on the system's Qt translations.
find_file(INCUBATOR_QTBASE_RU qtbase_ru.qm
  PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" /usr/share/qt6/translations NO_DEFAULT_PATH)
if(INCUBATOR_QTBASE_RU)
  install(FILES ${INCUBATOR_QTBASE_RU} DESTINATION ${CMAKE_INSTALL_DATADIR}/incubator/translations)
else()
  message(STATUS "qtbase_ru.qm not found: the package carries no Qt translation")
endif()

if(WIN32)
  # windeployqt copies Qt's libraries, plugins and translations beside the
  # installed program.
  qt_generate_deploy_app_script(TARGET incubator OUTPUT_SCRIPT incubator_deploy NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${incubator_deploy})
  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "KIVO Incubator")
  set(CPACK_NSIS_DISPLAY_NAME "Статистика инкубатора")
  set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\Incubator.lnk' '$INSTDIR\\\\bin\\\\incubator.exe'")
  set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\\\$START_MENU\\\\Incubator.lnk'")
else()
  install(FILES ${packaging_src}/${INCUBATOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  string(TIMESTAMP INCUBATOR_RELEASE_DATE "%Y-%m-%d" UTC)
  configure_file(${packaging_src}/${INCUBATOR_APP_ID}.metainfo.xml ${packaging_out}/${INCUBATOR_APP_ID}.metainfo.xml
                 @ONLY)
  install(FILES ${packaging_out}/${INCUBATOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  set(icon_svg ${packaging_src}/${INCUBATOR_APP_ID}.svg)
  install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The bitmap sizes menus and docks ask for, drawn from the one SVG.
  find_program(RSVG_CONVERT rsvg-convert)
  if(RSVG_CONVERT)
    set(icon_pngs "")
    foreach(size 16 24 32 48 64 128 256)
      set(png ${packaging_out}/icons/${size}x${size}/${INCUBATOR_APP_ID}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
        DEPENDS ${icon_svg} VERBATIM)
      list(APPEND icon_pngs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(incubator_icons ALL DEPENDS ${icon_pngs})
  else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed")
    add_custom_target(incubator_icons)
  endif()

  # What Debian asks of every package: the copyright, a compressed changelog
  # without a time stamp, and the reasons for the lintian tags overridden.
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/incubator)
  install(FILES ${packaging_src}/copyright DESTINATION ${doc_dir})
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE ${packaging_out}/changelog.Debian
    "incubator (${PROJECT_VERSION}-1) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}.\n\n"
    " -- KIVO <support@kivo.example.org>  ${changelog_date}\n")
  execute_process(COMMAND gzip -9nf ${packaging_out}/changelog.Debian RESULT_VARIABLE gzip_result)
  if(gzip_result EQUAL 0)
    install(FILES ${packaging_out}/changelog.Debian.gz DESTINATION ${doc_dir})
  endif()
  install(FILES ${packaging_src}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME incubator)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Library packages from what the programs are linked with (dpkg-shlibdeps).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the rest.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop program for hatchery staff. Through one serial port it talks to\n"
    "the statistics collector on the bus of up to 63 incubator cabinets: it\n"
    "copies and charts the daily statistics files, shows every cabinet's live\n"
    "state, edits incubation programs and writes the task file, sets the\n"
    "collector's clock, configures its GSM alarm module, reflashes firmware and\n"
    "services cabinet sensors. The user interface is in Russian.\n"
    "incubator-cli does the same jobs without a window, collector-sim serves a\n"
    "simulated collector on a pseudo-terminal and fwmaker builds firmware images.")
  string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
endif()

set(CPACK_PACKAGE_NAME incubator)
set(CPACK_PACKAGE_VENDOR KIVO)
set(CPACK_PACKAGE_CONTACT "KIVO <support@kivo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "statistics, tasks and service of incubator cabinets")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
