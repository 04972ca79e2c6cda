# What `cmake --install` puts under the prefix (/usr/local unless told,
# --prefix ~/.local for one user) for a Linux desktop to offer the program:
#   bin/scenecaster, and bin/scenecaster-gather beside it (a cluster job's last step)
#   share/applications/scenecaster.desktop   opens .pov and .inc files with it
#   share/icons/hicolor/<size>/apps/scenecaster.png
#   share/mime/packages/scenecaster-povray.xml   the POV-Ray scene type
# and then brings the desktop's caches of these folders up to date.
include(GNUInstallDirs)

# The cluster job's gathering step goes beside the program, which finds it
# there.
install(TARGETS scenecaster scenecaster-gather RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(size 16 32 48 128)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/scenecaster-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME scenecaster.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/scenecaster-povray.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# The desktop entry names the program by its installed path, which is only
# known at install time: --prefix may differ from the configured prefix.
install(CODE "
    set(SCENECASTER_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/desktop/scenecaster.desktop.in\")
    set(SCENECASTER_DESKTOP_WORK \"${CMAKE_CURRENT_BINARY_DIR}/desktop\")
    set(SCENECASTER_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(SCENECASTER_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
