# The palettes, the manual page and the desktop entry, beside the program.
# The program looks for MAPS\NAME.MAP in the current directory first, then in
# share/fractal-landscape/MAPS beside its own bin folder, so the palettes go
# exactly there, relative to whatever prefix the install uses.
file(GLOB FL_PALETTE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/MAPS/*.MAP)
install(FILES ${FL_PALETTE_FILES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fractal-landscape/MAPS)
install(FILES ${PROJECT_SOURCE_DIR}/docs/fractal-landscape.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/docs/fractal-landscape.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon, made by tools/make_icon.sh, in the sizes of the hicolor theme.
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/icons/fractal-landscape-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME fractal-landscape.png)
endforeach()
