# Run by `cmake --install` (see kv_install_launcher in Korvane.cmake): installs a
# desktop entry or a D-Bus service file whose line "Exec=<program> ..." names the
# program by its installed path below the prefix given to this install (not the
# one the build was configured with), so that neither needs the prefix's bin/ on
# the search path.
#
# Inputs: KV_LAUNCHER_SOURCE (the file in the source tree, "Exec=" followed by the
# program's bare name), KV_LAUNCHER_PROGRAM (that name), KV_LAUNCHER_DESTINATION
# (the folder, relative to the prefix), KV_LAUNCHER_WORK (a scratch folder).
#
# Both files are key files, whose reader turns "\\" into "\", and both split Exec
# like a shell: a path with a blank or a quote goes in double quotes, a '"', '$',
# '`' or '\' in it escaped with a backslash for the shell, written doubled.
set(kv_program "${CMAKE_INSTALL_PREFIX}/bin/${KV_LAUNCHER_PROGRAM}")
set(kv_needs_quotes FALSE)
foreach(kv_char " " "\t" "\"" "'" "$" "`" "\\")
    string(FIND "${kv_program}" "${kv_char}" kv_at)
    if(kv_at GREATER -1)
        set(kv_needs_quotes TRUE)
    endif()
endforeach()
if(kv_needs_quotes)
    string(REPLACE "\\" "\\\\\\\\" kv_quoted "${kv_program}")
    string(REGEX REPLACE "([\"$`])" "\\\\\\\\\\1" kv_quoted "${kv_quoted}")
    set(kv_program "\"${kv_quoted}\"")
endif()
file(READ "${KV_LAUNCHER_SOURCE}" kv_text)
# (The line follows the group's heading, so it starts after a line end.)
string(REPLACE "\nExec=${KV_LAUNCHER_PROGRAM} " "\nExec=${kv_program} " kv_installed "${kv_text}")
string(REPLACE "\nExec=${KV_LAUNCHER_PROGRAM}\n" "\nExec=${kv_program}\n" kv_installed
       "${kv_installed}")
if(kv_installed STREQUAL kv_text)
    message(FATAL_ERROR "${KV_LAUNCHER_SOURCE} has no line Exec=${KV_LAUNCHER_PROGRAM}")
endif()
get_filename_component(kv_name "${KV_LAUNCHER_SOURCE}" NAME)
file(MAKE_DIRECTORY "${KV_LAUNCHER_WORK}")
file(WRITE "${KV_LAUNCHER_WORK}/${kv_name}" "${kv_installed}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KV_LAUNCHER_DESTINATION}" TYPE FILE
     FILES "${KV_LAUNCHER_WORK}/${kv_name}")
