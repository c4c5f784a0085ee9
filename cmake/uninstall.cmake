# Removes the files an install wrote, by the record it left, and then the
# folders that install created, each only if it is left empty; folders that
# were there before (share/icons, a man section) stay. Without a record
# there is nothing to remove, which is not a failure.
#
# cmake -DRECORD=.../installed_files.txt -P uninstall.cmake
if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to remove: no install is recorded in ${RECORD}")
  return()
endif()
file(STRINGS "${RECORD}" entries)
set(folders "")
foreach(path IN LISTS entries)
  if(path MATCHES "^(.+)/$")
    list(APPEND folders "${CMAKE_MATCH_1}")
  elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
foreach(folder IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}" AND NOT left)
    message(STATUS "Removing the empty folder ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${RECORD}")
