# Writes the version the program reports: the project's, and when the source
# is a git checkout, the commit it was built from (and whether files had
# changes of their own). Runs at every build, so a new commit is picked up;
# the file is only rewritten when the text changes, so nothing is rebuilt
# for nothing. A source without git (a tarball) reports the version alone.
#
# It also writes EPOCH_OUTPUT: the time of that commit in seconds, the
# SOURCE_DATE_EPOCH of the reproducible-builds practice, which dates every
# file of the Debian package; without git, the time of data/changelog.
#
# cmake -DSOURCE_DIR=... -DOUTPUT=... -DEPOCH_OUTPUT=... -DVERSION=... -P version.cmake
set(text "${VERSION}")
file(TIMESTAMP "${SOURCE_DIR}/data/changelog" epoch "%s" UTC)
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  # Only the project's own checkout counts, not a repository it was unpacked in.
  if(NOT failed AND EXISTS "${top}" AND EXISTS "${SOURCE_DIR}")
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
        OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
        OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(commit_time MATCHES "^[0-9]+$")
        set(epoch ${commit_time})
      endif()
      if(NOT failed AND commit)
        if(changes)
          set(text "${VERSION} (commit ${commit}, with local changes)")
        else()
          set(text "${VERSION} (commit ${commit})")
        endif()
      endif()
    endif()
  endif()
endif()

set(content "// Written by cmake/version.cmake at build time.
#include \"launcher/version.hpp\"

namespace launcher {
std::string versionText() { return \"${text}\"; }
}  // namespace launcher
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
if(EPOCH_OUTPUT)
  file(WRITE "${EPOCH_OUTPUT}.new" "${epoch}")
  file(COPY_FILE "${EPOCH_OUTPUT}.new" "${EPOCH_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${EPOCH_OUTPUT}.new")
endif()
