# The first install rule: notes every folder the install is about to create
# (a destination that is missing, and each of its parents up to one that
# exists), for install_record.cmake to keep in the record.
set(STARFIELD_CREATED_FOLDERS "")
foreach(destination IN LISTS STARFIELD_INSTALL_FOLDERS)
  if(IS_ABSOLUTE "${destination}")
    set(folder "$ENV{DESTDIR}${destination}")
  else()
    set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/+$" "\\1" folder "${folder}")
  while(NOT IS_DIRECTORY "${folder}" AND NOT folder STREQUAL "/")
    list(APPEND STARFIELD_CREATED_FOLDERS "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
