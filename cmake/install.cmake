# Installing and packaging: the three programs in bin/, the shipped files in
# share/korvanta/ (where an installed program looks for them: ../share/korvanta/ beside
# its bin/), the desktop entry, the icon in the hicolor theme, and the manual pages made
# from the programs' own help texts. `cpack` in the build folder makes the Debian package.

# Manual pages and the icon's PNG sizes, made at build time.
option(KORVANTA_DOCS "Build the manual pages (help2man) and the icon's PNG sizes (rsvg-convert)" ON)
set(KORVANTA_ICON_SIZES 16 22 24 32 48 64 128 256)
if(KORVANTA_DOCS)
  find_program(KORVANTA_HELP2MAN help2man)
  find_program(KORVANTA_RSVG_CONVERT rsvg-convert)
  if(NOT KORVANTA_HELP2MAN OR NOT KORVANTA_RSVG_CONVERT)
    message(FATAL_ERROR "The manual pages and icons need help2man and rsvg-convert (Debian packages help2man "
                        "and librsvg2-bin; ./run.sh and ./test.sh install them), or configure with -DKORVANTA_DOCS=OFF.")
  endif()

  set(man_pages)
  function(korvanta_man_page kind name source)
    set(page ${CMAKE_BINARY_DIR}/man/${name}.1.gz)
    set(script ${CMAKE_SOURCE_DIR}/tools/make-manpage.sh)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env HELP2MAN=${KORVANTA_HELP2MAN}
              sh ${script} ${kind} ${page} ${PROJECT_VERSION} ${source}
      DEPENDS ${ARGN} ${script}
      COMMENT "Manual page ${name}(1)"
      VERBATIM)
    set(man_pages ${man_pages} ${page} PARENT_SCOPE)
  endfunction()
  korvanta_man_page(cli korvanta-cli $<TARGET_FILE:korvanta-cli> korvanta-cli)
  korvanta_man_page(board korvanta-board $<TARGET_FILE:korvanta-board> korvanta-board)
  set(usage ${CMAKE_SOURCE_DIR}/resources/korvanta-usage.txt)
  korvanta_man_page(gui korvanta ${usage} ${usage})

  set(icon_svg ${CMAKE_SOURCE_DIR}/resources/korvanta.svg)
  set(icon_pngs)
  foreach(size IN LISTS KORVANTA_ICON_SIZES)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/korvanta.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${KORVANTA_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${icon_svg}
      DEPENDS ${icon_svg}
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()

  add_custom_target(korvanta_docs ALL DEPENDS ${man_pages} ${icon_pngs})
  install(FILES ${man_pages} DESTINATION share/man/man1)
endif()

# The layout is fixed: the program finds share/korvanta/ from its own bin/.
install(TARGETS korvanta korvanta-cli korvanta-board RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/resources/chipinfo.cid ${CMAKE_SOURCE_DIR}/resources/korvanta.hlp
        DESTINATION share/korvanta)
install(FILES ${CMAKE_SOURCE_DIR}/resources/korvanta.desktop DESTINATION share/applications)
# korvanta-cli's shell completion, where bash-completion and zsh look for it.
install(FILES ${KORVANTA_BASH_COMPLETION} DESTINATION share/bash-completion/completions)
install(FILES ${KORVANTA_ZSH_COMPLETION} DESTINATION share/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/resources/korvanta.svg DESTINATION share/icons/hicolor/scalable/apps)
# The Intel HEX file type the desktop entry names (the shared MIME database has none).
install(FILES ${CMAKE_SOURCE_DIR}/resources/korvanta-mime.xml DESTINATION share/mime/packages RENAME korvanta.xml)
# The package's documents: the README, the copyright file (machine-readable) and the changelog.
set(KORVANTA_CHANGELOG ${CMAKE_BINARY_DIR}/doc/changelog)
configure_file(${CMAKE_SOURCE_DIR}/resources/changelog.in ${KORVANTA_CHANGELOG} @ONLY)
add_custom_command(OUTPUT ${KORVANTA_CHANGELOG}.gz
  COMMAND gzip -9 -n -c ${KORVANTA_CHANGELOG} > ${KORVANTA_CHANGELOG}.gz
  DEPENDS ${KORVANTA_CHANGELOG}
  VERBATIM)
add_custom_target(korvanta_changelog ALL DEPENDS ${KORVANTA_CHANGELOG}.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/resources/copyright ${KORVANTA_CHANGELOG}.gz
        DESTINATION share/doc/korvanta)

# The Debian package: korvanta_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvanta)
set(CPACK_PACKAGE_VENDOR "Korvanta developers")
set(CPACK_PACKAGE_CONTACT "Korvanta developers <korvanta@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control program for the Tarn RT serial-port PIC programmer boards")
# (Lines of at most 80 characters, as the package's description shows them.)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Korvanta drives the Tarn RT serial-port programmer boards for Microchip PIC\n"
    "chips: pick the chip from its chip file, load Intel HEX files, then program,\n"
    "read, verify, blank-check or erase the chip in the board's socket or over\n"
    "ICSP, and edit fuses, ID digits and calibration values. It comes with\n"
    "korvanta-cli, the same program for scripts and production benches, and\n"
    "korvanta-board, a simulated board on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The libraries the programs link (found by dpkg-shlibdeps), the Qt platform plugins the
# window needs to open on a display, and the fonts the windows are drawn with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
# Qt's own translations put its dialogs' words (the file dialog, the standard buttons) in the
# captions' language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, qt6-translations-l10n")
include(CPack)
