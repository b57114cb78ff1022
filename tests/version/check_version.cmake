# The one version wherever it is shown: each tool answers --version with its
# name and the version, whatever else stands on its command line, and runs
# nothing else; the man pages in docs/man/, installed as they stand, carry it
# in their title line.
#   cmake -DVERSION=0.1 -DTOOLS=a|b|c -DMAN_DIR=dir -P check_version.cmake
string(REPLACE "|" ";" tools "${TOOLS}")
set(failures)
foreach(tool IN LISTS tools)
  get_filename_component(name ${tool} NAME_WE)
  # A missing file beside it: --version wins, and nothing is read.
  execute_process(COMMAND ${tool} no-such-file --version
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT out STREQUAL "${name} ${VERSION}\n" OR NOT err STREQUAL "")
    list(APPEND failures "${name} --version: exit ${code}, printed '${out}', '${err}'")
  endif()
endforeach()
foreach(page korvelle korvelle-asm korvelle-dis korvelle-run)
  file(STRINGS ${MAN_DIR}/${page}.1 title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"Korvelle ${VERSION}\"")
    list(APPEND failures "${page}.1's title line is '${title}', not of version ${VERSION}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "version ${VERSION} everywhere")
