# The hardening Debian builds its packages with, as dpkg-buildflags gives it
# on this machine (fortified library calls, stack protection, a read-only
# relocation table bound at start): only those flags, not its optimisation
# level or its debug information, which the build type decides.
# STARFIELD_HARDENING_COMPILE_OPTIONS and _LINK_OPTIONS name what was added,
# so that the benchmarks can build the frame without them. Off by default
# where it would not work: the sanitizers, and -O0, which cannot fortify.
find_program(STARFIELD_DPKG_BUILDFLAGS dpkg-buildflags)
set(hardening_default OFF)
if(STARFIELD_DPKG_BUILDFLAGS AND NOT STARFIELD_SANITIZE AND NOT STARFIELD_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(hardening_default ON)
endif()
option(STARFIELD_HARDENING "Build with the hardening flags of dpkg-buildflags" ${hardening_default})
set(STARFIELD_HARDENING_COMPILE_OPTIONS "")
set(STARFIELD_HARDENING_LINK_OPTIONS "")
if(STARFIELD_HARDENING)
  if(NOT STARFIELD_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "STARFIELD_HARDENING needs dpkg-buildflags (Debian package dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${STARFIELD_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^(-D_FORTIFY_SOURCE=.*|-fstack-protector.*|-fstack-clash-protection|-fcf-protection.*|-mbranch-protection=.*)$")
        list(APPEND STARFIELD_HARDENING_COMPILE_OPTIONS ${flag})
      elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
        list(APPEND STARFIELD_HARDENING_LINK_OPTIONS ${flag})
      endif()
    endforeach()
  endforeach()
  add_compile_options(${STARFIELD_HARDENING_COMPILE_OPTIONS})
  add_link_options(${STARFIELD_HARDENING_LINK_OPTIONS})
endif()
