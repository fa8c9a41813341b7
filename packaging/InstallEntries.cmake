# Run by `cmake --install` (and by CPack): writes the desktop entry and the session bus service for
# the executable's installed path, and installs zsh's completion files into the folder zsh reads
# for this prefix.

function(tovik_installed_path relative result)
    if(IS_ABSOLUTE "${relative}")
        set(${result} "${relative}" PARENT_SCOPE)
    else()
        set(${result} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
    endif()
endfunction()

tovik_installed_path("${TOVIK_INSTALL_BINDIR}/dozadazazevav" executable)
tovik_installed_path("${TOVIK_INSTALL_DATADIR}" datadir)

# A path with characters outside the plain set goes in double quotes, with the characters the
# quoting reserves escaped by a backslash: the desktop entry writes each backslash twice (its
# string escaping comes first) and a percent sign as %%; the bus service takes one backslash.
if(executable MATCHES "^[A-Za-z0-9/._+-]+$")
    set(TOVIK_EXEC "${executable}")
    set(TOVIK_SERVICE_EXEC "${executable}")
else()
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" service_quoted "${executable}")
    set(TOVIK_SERVICE_EXEC "\"${service_quoted}\"")
    string(REPLACE "\\" "\\\\" entry_quoted "${service_quoted}")
    string(REPLACE "%" "%%" entry_quoted "${entry_quoted}")
    set(TOVIK_EXEC "\"${entry_quoted}\"")
endif()

set(generated "${TOVIK_PACKAGING_BINARY_DIR}/installed")
configure_file("${TOVIK_PACKAGING_SOURCE_DIR}/${TOVIK_APP_ID}.desktop.in" "${generated}/${TOVIK_APP_ID}.desktop" @ONLY)
set(TOVIK_EXEC "${TOVIK_SERVICE_EXEC}")
configure_file("${TOVIK_PACKAGING_SOURCE_DIR}/${TOVIK_APP_ID}.service.in" "${generated}/${TOVIK_APP_ID}.service" @ONLY)

file(INSTALL "${generated}/${TOVIK_APP_ID}.desktop" DESTINATION "${datadir}/applications")
file(INSTALL "${generated}/${TOVIK_APP_ID}.service" DESTINATION "${datadir}/dbus-1/services")

# Distributions' zsh reads packages' completions from vendor-completions under /usr, and a local
# administrator's from site-functions under any other prefix (/usr/local).
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
    set(zsh_folder "${datadir}/zsh/vendor-completions")
else()
    set(zsh_folder "${datadir}/zsh/site-functions")
endif()
file(GLOB zsh_files "${TOVIK_PACKAGING_BINARY_DIR}/completions/zsh/_*")
file(INSTALL ${zsh_files} DESTINATION "${zsh_folder}")
