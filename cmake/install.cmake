# cmake --install on Linux, laid out by GNUInstallDirs: the launcher as the
# korvelle command and the program behind it, the bundled ROMs, the menu
# entry with its icons, the README, the Debian notices and the manual
# pages. The tools install with their targets. The same rules make the
# Debian package (CPack, scripts/package.sh).
include(GNUInstallDirs)

# The launcher finds the program and the ROMs from where it stands, so the
# tree works under any prefix, also one chosen only at install time.
file(RELATIVE_PATH KORVELLE_TO_PREFIX /${CMAKE_INSTALL_BINDIR} /)
set(KORVELLE_PROGRAM_PATH ${CMAKE_INSTALL_LIBEXECDIR}/korvelle/korvelle)
set(KORVELLE_ROM_PATH ${CMAKE_INSTALL_DATADIR}/korvelle/rom)
configure_file(packaging/korvelle.in ${CMAKE_CURRENT_BINARY_DIR}/korvelle-launcher @ONLY)

install(TARGETS korvelle RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/korvelle)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/korvelle-launcher DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME korvelle)
install(FILES ${KORVELLE_ROMS} DESTINATION ${KORVELLE_ROM_PATH})
install(FILES packaging/korvelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The listing in software centres (AppStream). The project has no public
# address yet: the homepage and the screenshots' place are a cache variable,
# docs/pong.png being the picture to publish there as pong.png.
set(KORVELLE_HOMEPAGE "https://korvelle.example/" CACHE STRING "Korvelle's homepage, ending in /")
set(KORVELLE_APPSTREAM_ID example.korvelle.Korvelle)
configure_file(packaging/korvelle.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${KORVELLE_APPSTREAM_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KORVELLE_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES docs/icon/korvelle.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES docs/icon/korvelle-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME korvelle.png)
endforeach()
install(FILES README.md packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's links lead into docs/, which goes beside it.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md" PATTERN "*.png"
        PATTERN icon EXCLUDE PATTERN man EXCLUDE)

# The changelog's newest entry is the package's version: the two must agree.
file(STRINGS packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^korvelle \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog's newest entry is not version ${PROJECT_VERSION}: ${newest}")
endif()

# Manual pages and the changelog go in compressed, as Debian keeps them. The
# pages carry the version as they stand in docs/man/, readable there with
# man -l; the version test checks it against project().
set(compressed)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
foreach(page korvelle.1 korvelle-asm.1 korvelle-dis.1 korvelle-run.1)
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(korvelle_docs ALL DEPENDS ${compressed} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Korvelle developers <maintainers@users.noreply.c-seed-32d66c8a.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CHIP-8 interpreter with a window, a keypad and five games")
set(CPACK_PACKAGE_DESCRIPTION "Korvelle runs CHIP-8 programs (ROMs) in a 256 x 128 window, with the
left-hand 4 x 4 block of the keyboard as the machine's keypad. It starts
with an open-file dialog in a folder of the user's own; a cancel plays the
bundled Pong, and Bricks, Snake, Blocks and Light Cycles are bundled
too. It comes with an assembler, a disassembler and a headless runner for
writing ROMs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian files emulators under otherosfs; games is for what lives in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zenity | kdialog")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/build/package)
include(CPack)
