# Runs at install time (see DesktopInstall.cmake): writes the desktop entry
# for the prefix being installed to, installs it, and refreshes the caches a
# desktop reads the entry, the MIME type and the icons through.

# A path made absolute against the prefix, as GNUInstallDirs allows either.
function(installed_path relative out)
    if(IS_ABSOLUTE "${relative}")
        set(${out} "${relative}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
    endif()
endfunction()

# A desktop entry's string values keep a backslash as two.
function(desktop_string text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# An argument of Exec: quoted when it holds a character the desktop would
# otherwise read as a separator or a shell's, with \, ", ` and $ escaped
# inside the quotes, and % doubled, since a lone one starts a field code.
function(desktop_exec_argument argument out)
    if(argument MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
        string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" argument "${argument}")
        set(argument "\"${argument}\"")
    endif()
    string(REPLACE "%" "%%" argument "${argument}")
    desktop_string("${argument}" argument)
    set(${out} "${argument}" PARENT_SCOPE)
endfunction()

installed_path("${SCENECASTER_BINDIR}" bindir)
installed_path("${SCENECASTER_DATADIR}" datadir)
set(program "${bindir}/scenecaster")
desktop_exec_argument("${program}" SCENECASTER_EXEC)
desktop_string("${program}" SCENECASTER_TRY_EXEC)
# One entry per prefix, so that installations into two prefixes at once do
# not write each other's.
string(MD5 key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry "${SCENECASTER_DESKTOP_WORK}/${key}/scenecaster.desktop")
configure_file("${SCENECASTER_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${entry}")
file(REMOVE_RECURSE "${SCENECASTER_DESKTOP_WORK}/${key}")

# A package being staged (DESTDIR) leaves the caches to the package's own
# installation on the target system.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()
find_program(UPDATE_MIME_DATABASE update-mime-database)
find_program(UPDATE_DESKTOP_DATABASE update-desktop-database)
find_program(GTK_UPDATE_ICON_CACHE gtk-update-icon-cache)
if(UPDATE_MIME_DATABASE)
    message(STATUS "Updating the MIME database: ${datadir}/mime")
    execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${datadir}/mime")
endif()
if(UPDATE_DESKTOP_DATABASE)
    message(STATUS "Updating the desktop entries' MIME cache: ${datadir}/applications")
    execute_process(COMMAND "${UPDATE_DESKTOP_DATABASE}" "${datadir}/applications")
endif()
# NOTE: an icon cache only where there is one already. A new cache in a
# folder that others install icons into without refreshing it would hide
# their icons.
if(GTK_UPDATE_ICON_CACHE AND EXISTS "${datadir}/icons/hicolor/icon-theme.cache")
    message(STATUS "Updating the icon cache: ${datadir}/icons/hicolor")
    execute_process(COMMAND "${GTK_UPDATE_ICON_CACHE}" --quiet --force "${datadir}/icons/hicolor")
endif()
