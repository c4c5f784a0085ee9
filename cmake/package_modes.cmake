# Run by CPack after it has written the Debian package: CPack gives the
# package's three members the modes its temporary files had, which follow
# the umask of whoever builds; they become 0644, as dpkg-deb writes them,
# so that every builder's package has the same bytes.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/ar_member_modes.sh ${package}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
