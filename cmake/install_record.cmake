# The last install rule: writes the record of every file the install wrote,
# with DESTDIR, for cmake/uninstall.cmake (see cmake/install.cmake).
set(record "$ENV{STARFIELD_INSTALL_RECORD}")
if(NOT record)
  set(record "${STARFIELD_BINARY_DIR}/installed_files.txt")
endif()
if(NOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  list(TRANSFORM CMAKE_INSTALL_MANIFEST_FILES PREPEND "$ENV{DESTDIR}" OUTPUT_VARIABLE paths)
  list(JOIN paths "\n" paths)
  file(WRITE "${record}" "${paths}\n")
endif()
