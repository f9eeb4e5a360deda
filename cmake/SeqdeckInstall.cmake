# `make install` (cmake --install): the program directory under
# PREFIX/lib/seqdeck, the `seqdeck` command, the menu entry that opens MIDI
# files, and the icon drawn from the logo. The Makefile installs for the
# current user (PREFIX ~/.local), where the program can write its settings.
set(SEQDECK_INSTALL_SUBDIR lib/seqdeck)

# What the program writes while it runs (its settings, the drivers' settings,
# song databases) is not part of the installation.
install(DIRECTORY ${SEQDECK_PROGRAM_DIR}/ DESTINATION ${SEQDECK_INSTALL_SUBDIR} USE_SOURCE_PERMISSIONS
        PATTERN "*.cfg" EXCLUDE PATTERN "*.CFG" EXCLUDE PATTERN "seqdeck.desktop" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/icons/96x96/seqdeck.png DESTINATION share/icons/hicolor/96x96/apps)
install(FILES ${CMAKE_BINARY_DIR}/icons/256x256/seqdeck.png DESTINATION share/icons/hicolor/256x256/apps)

# Files that name the installed directory are written at install time, when
# the prefix is known. A settings file already there is the user's: kept.
install(CODE "
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(SEQDECK_INSTALL_DIR \"\${CMAKE_INSTALL_PREFIX}/${SEQDECK_INSTALL_SUBDIR}\")
  set(SEQDECK_PROGRAM_DIR \"\${SEQDECK_INSTALL_DIR}\")
  set(SEQDECK_DESKTOP_ICON seqdeck)
  configure_file(\"${CMAKE_SOURCE_DIR}/assets/config/seqdeck.desktop\"
                 \"\${prefix}/share/applications/seqdeck.desktop\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/tools/install/seqdeck.sh\" \"\${prefix}/bin/seqdeck\" @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  if(NOT EXISTS \"\${prefix}/${SEQDECK_INSTALL_SUBDIR}/seqdeck.cfg\")
    configure_file(\"${CMAKE_SOURCE_DIR}/assets/config/seqdeck.cfg\"
                   \"\${prefix}/${SEQDECK_INSTALL_SUBDIR}/seqdeck.cfg\" @ONLY NEWLINE_STYLE CRLF)
  endif()
  message(STATUS \"Installed: \${prefix}/share/applications/seqdeck.desktop, \${prefix}/bin/seqdeck\")
")
