# What every build of the program shares: the language, the compiler flags
# and the core's sources. Included by the native build (the top
# CMakeLists.txt, whose tests, tools and web page inherit it) and by the cross
# check (tests/cross), so that no build gets other pictures than another.
include_guard(GLOBAL)

get_filename_component(STARFIELD_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Off for a packager, whose newer compiler may warn where ours does not; the
# presets that the tests and CI use turn it on.
option(STARFIELD_WERROR "Treat warnings as errors" OFF)

# Most of a file's compile time goes to the headers every file takes. The
# tests are compiled a folder at a time, and the builds that only check the
# program (the sanitizer build, the cross check) compile each of its
# libraries as one file; the release build compiles it file by file, as it
# is shipped. OFF compiles every file alone, for a build where a change
# recompiles only its file.
option(STARFIELD_UNITY "Compile the tests a folder at a time and the checking builds' libraries whole" ON)

# The pictures depend on every rounding step, so the compiler must neither fuse
# nor reorder floating-point operations.
# No library call sets errno for the program (every argument is checked
# first), so none needs to: lrint and sqrt become single instructions.
set(STARFIELD_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math -fno-math-errno)
# Clang's -Wconversion takes in -Wsign-conversion, which GCC's leaves out for
# C++; without it both compilers warn alike.
set(STARFIELD_WARNING_OPTIONS -Wall -Wextra -Wshadow -Wconversion
  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)

# For every target of the calling folder and of the folders it adds after the
# call: the floating-point options must reach every object file, the tests'
# and tools' too.
function(starfield_compile_options)
  add_compile_options(${STARFIELD_FLOAT_OPTIONS} ${STARFIELD_WARNING_OPTIONS})
  # The error reports' code addresses come from the source file names, and
  # the same source must give the same bytes in any folder: every path the
  # compiler writes (file names, debug information) is taken relative to the
  # source root, and to the build folder when that lies elsewhere.
  add_compile_options(-ffile-prefix-map=${STARFIELD_ROOT}/=)
  cmake_path(IS_PREFIX STARFIELD_ROOT "${CMAKE_BINARY_DIR}" NORMALIZE binary_inside_root)
  if(NOT binary_inside_root)
    add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  endif()
  if(STARFIELD_WERROR)
    add_compile_options(-Werror)
  endif()
endfunction()

# Everything below the hosts, added to `target`: the emulated PC, the run-time
# services and the starfield logic, with the headers' root on its include path.
function(starfield_add_core_sources target)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${STARFIELD_ROOT}/src/pc/*.cpp ${STARFIELD_ROOT}/src/runtime/*.cpp ${STARFIELD_ROOT}/src/app/*.cpp)
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${STARFIELD_ROOT}/src)
  starfield_fast_path_file(${target} ${STARFIELD_ROOT}/src/app/fast_stars.cpp)
endfunction()

# The frame's batches compute both sides of each choice and pick one, which
# the compiler only does when it need not keep floating-point traps in
# order; nothing here traps (every exception is masked) or reads the flags.
# WebAssembly has its vector instructions only when asked for them.
set(STARFIELD_FAST_PATH_OPTIONS -fno-trapping-math $<$<BOOL:${EMSCRIPTEN}>:-msimd128>)
# `file`, one of `target`'s sources, compiled as the fast path is (the
# benchmarks' floor is too, so that it gets the same vector code).
function(starfield_fast_path_file target file)
  set_source_files_properties(${file} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS "${STARFIELD_FAST_PATH_OPTIONS}" SKIP_PRECOMPILE_HEADERS ON)
endfunction()
