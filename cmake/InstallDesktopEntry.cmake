cmake_minimum_required(VERSION 3.25)
# Run by `cmake --install` (and cpack): writes the client's menu entry with Exec naming the
# program where this installation puts it, under the prefix given at install time.
# Set beforehand: ARDENTIA_DESKTOP_TEMPLATE, ARDENTIA_DESKTOP_FILE and ARDENTIA_PROGRAM (the
# last two relative to the prefix).
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/${ARDENTIA_PROGRAM}")
# The desktop entry's quoting: inside double quotes \ " ` $ take a backslash; then the key
# file's own escape doubles every backslash; % is written %%.
if(program MATCHES "[^A-Za-z0-9_./+-]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(ARDENTIA_EXEC "\"${quoted}\"")
else()
  set(ARDENTIA_EXEC "${program}")
endif()
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ARDENTIA_DESKTOP_FILE}")
message(STATUS "Installing: ${target}")
configure_file("${ARDENTIA_DESKTOP_TEMPLATE}" "${target}" @ONLY)
file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
