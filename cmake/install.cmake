# What `cmake --install` (make install) puts where, `make uninstall`, and the
# Debian package made from the same files (make package).
include(GNUInstallDirs)

set(data_dir ${PROJECT_SOURCE_DIR}/data)
set(staged ${PROJECT_BINARY_DIR}/install)
# The name desktops and software centres know the program by (the command
# stays starfield): the desktop entry, the metainfo and the icons carry it.
set(STARFIELD_APP_ID io.github.starfield.starfield)
# The folders an install makes have the same mode whatever the umask of the
# one who builds, so that the package's bytes do not depend on it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The man page and the metainfo name the version; Debian wants the manual
# compressed, and man reads it either way.
configure_file(${data_dir}/starfield.6 ${staged}/starfield.6 @ONLY)
configure_file(${data_dir}/${STARFIELD_APP_ID}.metainfo.xml ${staged}/${STARFIELD_APP_ID}.metainfo.xml @ONLY)
foreach(name starfield.6 changelog)
  add_custom_command(OUTPUT ${staged}/${name}.gz
    COMMAND gzip -9nc ${staged}/${name} > ${staged}/${name}.gz
    DEPENDS ${staged}/${name}
    COMMENT "Compressing ${name}")
endforeach()
configure_file(${data_dir}/changelog ${staged}/changelog COPYONLY)

# The licences in the machine-readable form Debian's copyright file has:
# the project's own, and the font's, whose glyphs the binary carries.
function(copyright_licence file out)
  file(STRINGS ${file} lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/LICENSES/OFL-1.1.txt)
copyright_licence(${PROJECT_SOURCE_DIR}/LICENSE project_licence)
copyright_licence(${PROJECT_SOURCE_DIR}/LICENSES/OFL-1.1.txt font_licence)
file(WRITE ${staged}/copyright.new
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: starfield

Files: *
Copyright: 2025 the starfield developers
License: Expat AND OFL-1.1
Comment: The program carries the glyphs of Terminus Font (the bold 8x16
 face), taken at build time from Debian's xfonts-terminus: Copyright
 2010-2014 Dimitar Toshkov Zhekov, with Reserved Font Name \"Terminus
 Font\", under the SIL Open Font License 1.1 below. The rest is under the
 Expat (MIT) licence.

License: Expat
${project_licence}
License: OFL-1.1
${font_licence}")
file(COPY_FILE ${staged}/copyright.new ${staged}/copyright ONLY_IF_DIFFERENT)

add_custom_target(starfield_install_files ALL DEPENDS ${staged}/starfield.6.gz ${staged}/changelog.gz)
add_dependencies(starfield_install_files starfield starfield_icons)

# The folders the files go to, so that the install can note which of them
# (and of their parents) it is about to create: `make uninstall` takes
# those away again once they are empty, and no other.
set(install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man6
  ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
  ${CMAKE_INSTALL_DATADIR}/bash-completion/completions ${CMAKE_INSTALL_DATADIR}/doc/starfield)
if(STARFIELD_WINDOW)
  list(APPEND install_folders ${CMAKE_INSTALL_LIBDIR}/starfield)
endif()
foreach(size ${STARFIELD_ICON_SIZES})
  list(APPEND install_folders ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "set(STARFIELD_INSTALL_FOLDERS \"${install_folders}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_folders.cmake)

install(TARGETS starfield RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(STARFIELD_WINDOW)
  # Where the program looks for it, relative to its own folder.
  install(TARGETS starfield_window_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/starfield)
endif()
install(FILES ${staged}/starfield.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${data_dir}/${STARFIELD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${STARFIELD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${STARFIELD_ICON_SIZES})
  set(apps hicolor/${size}x${size}/apps)
  install(FILES ${STARFIELD_ICON_DIR}/${apps}/starfield.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/${apps} RENAME ${STARFIELD_APP_ID}.png)
endforeach()
install(FILES ${data_dir}/starfield.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME starfield)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${staged}/copyright ${staged}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/starfield)

# The record of what an install wrote, for `make uninstall`: CMake's own
# install_manifest.txt leaves out DESTDIR, and CPack overwrites it with the
# package's files, which an uninstall must never touch. This one has the
# full paths and is not written for a package (CPack stages under
# _CPack_Packages). STARFIELD_INSTALL_RECORD in the environment puts it
# elsewhere, so that a test's install does not replace the user's.
install(CODE "set(STARFIELD_BINARY_DIR \"${PROJECT_BINARY_DIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_record.cmake)

# Removes what the last install wrote, by its record, and then the program's
# own folders if they are left empty (never a shared one).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${PROJECT_BINARY_DIR}/installed_files.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)

# The Debian package: the same files under /usr (the program in /usr/games,
# where Debian keeps those of its section), with the libraries it needs
# found from the binary by dpkg-shlibdeps.
# The maintainer (STARFIELD_MAINTAINER) is set in the top CMakeLists.txt.
# Every file and member of the package is dated SOURCE_DATE_EPOCH, which
# CPack's archives take from the environment: the builder's own when set,
# else the commit's (cmake/version.cmake), so that two builds of one commit
# give the same bytes.
set(epoch_file ${PROJECT_BINARY_DIR}/source_date_epoch)
file(WRITE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake.new
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND EXISTS \"${epoch_file}\")
  file(READ \"${epoch_file}\" epoch)
  set(ENV{SOURCE_DATE_EPOCH} \"\${epoch}\")
endif()
")
file(COPY_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake.new
  ${PROJECT_BINARY_DIR}/cpack_project_config.cmake ONLY_IF_DIFFERENT)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME starfield)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stars streaming out of a 320x200 screen, as a small VGA demo")
# The long description under the summary; CPack indents it and marks the
# empty line as Debian's control files want.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A faithful port of a small VGA demo: it asks how many stars to show,
switches to the 320x200 mode in 256 colours with a grey palette, and
streams the stars outward from the centre of the screen until a key is
pressed, then returns to text mode with a one-line credit.

The prompt with its line editor, the number syntax, the messages and the
picture are the original's, the same on every processor. It runs in a
window, inside a terminal (also over SSH), or without any display,
writing screenshots and recordings.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${STARFIELD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_games.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/package)
include(CPack)
