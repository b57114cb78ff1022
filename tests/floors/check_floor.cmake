# Proves that a room's include scope keeps the rooms above it out: with the
# include folders the room's own sources are compiled with, each of its own
# headers compiles, and each header of a room above it is not found. Run by
# ctest:
#   cmake -DCXX=... -DINCLUDES=a|b -DROOM=log -DOWN=log/logger.h -DABOVE=core/cpu.h|SDL.h -P check_floor.cmake
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" own "${OWN}")
string(REPLACE "|" ";" above "${ABOVE}")
# The build hands its version to the executables as a definition, which
# the tools' version.h reads.
set(flags "-DKORVELLE_VERSION=\"0\"")
foreach(dir IN LISTS includes)
  list(APPEND flags -I${dir})
endforeach()

# compile HEADER RESULT OUTPUT: compiles a file that includes HEADER.
function(compile header result output)
  # One file per room and header: the rooms' checks run side by side.
  string(MAKE_C_IDENTIFIER "${ROOM}_${header}" name)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/floor_probe_${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${probe}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE ${probe})
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

if(NOT own OR NOT above)
  message(FATAL_ERROR "the ${ROOM} room's check needs its own headers and those above it")
endif()
foreach(header IN LISTS own)
  compile(${header} code out)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${header} does not compile in its own room's scope:\n${out}")
  endif()
endforeach()
foreach(header IN LISTS above)
  compile(${header} code out)
  # The failure must be the missing header (GCC's words, then Clang's), not
  # some other error.
  if(code EQUAL 0 OR NOT out MATCHES "${header}: No such file|'${header}' file not found")
    message(FATAL_ERROR "${header} is reachable from the ${ROOM} room:\n${out}")
  endif()
  message(STATUS "${header}: not found from the ${ROOM} room, as it must be")
endforeach()
