# Run by CPack after it has installed the files for the Debian package:
# Debian keeps the programs of section games in /usr/games.
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/starfield")
foreach(binary IN LISTS binaries)
  cmake_path(GET binary PARENT_PATH bin)
  cmake_path(GET bin PARENT_PATH usr)
  file(MAKE_DIRECTORY "${usr}/games")
  # As the install's own folders, whatever the umask.
  file(CHMOD "${usr}/games" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(RENAME "${binary}" "${usr}/games/starfield")
  file(GLOB left "${bin}/*")
  if(NOT left)
    file(REMOVE_RECURSE "${bin}")
  endif()
endforeach()
if(NOT binaries)
  message(FATAL_ERROR "No bin/starfield under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
