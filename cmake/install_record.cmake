# The last install rule: writes the record of every file the install wrote,
# with DESTDIR, and of every folder it created (those end in a slash), for
# cmake/uninstall.cmake (see cmake/install.cmake). Folders an earlier
# install created stay in the record, so that installing twice still lets
# the uninstall take them away.
set(record "$ENV{STARFIELD_INSTALL_RECORD}")
if(NOT record)
  set(record "${STARFIELD_BINARY_DIR}/installed_files.txt")
endif()
if(NOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  set(folders ${STARFIELD_CREATED_FOLDERS})
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier REGEX "/$")
    list(TRANSFORM earlier REPLACE "/$" "")
    list(APPEND folders ${earlier})
  endif()
  list(REMOVE_DUPLICATES folders)
  # The deepest first, so that each is empty before its parent is tried.
  list(SORT folders ORDER DESCENDING)
  list(TRANSFORM folders APPEND "/")
  list(TRANSFORM CMAKE_INSTALL_MANIFEST_FILES PREPEND "$ENV{DESTDIR}" OUTPUT_VARIABLE paths)
  list(APPEND paths ${folders})
  list(JOIN paths "\n" paths)
  file(WRITE "${record}" "${paths}\n")
endif()
