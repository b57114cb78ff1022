# A quoted include is looked for beside the including file first, so one
# that climbs out of its folder ("../core/cpu.h") would reach a room above
# without its include scope. No source of the rooms or the tools does.
#   cmake -DSOURCE_DIR=... -P check_no_climbing.cmake
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/tools/*.cpp
  ${SOURCE_DIR}/tools/*.h)
set(found)
foreach(source IN LISTS sources)
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
  if(climbing)
    list(APPEND found "${source}: ${climbing}")
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "includes that climb out of their folder:\n${found}")
endif()
message(STATUS "no include climbs out of its folder")
