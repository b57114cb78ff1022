# The bundled games, installed with the program, in the Windows zip and on
# the web site: rom-src/games.json lists them, and each one's ROM is the
# committed rom/FILE (a test checks that it is its assembled source). Sets
# KORVELLE_ROMS (the files under rom/) and KORVELLE_GAMES (the list as JSON).
file(READ ${PROJECT_SOURCE_DIR}/rom-src/games.json KORVELLE_GAMES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/rom-src/games.json)
set(KORVELLE_ROMS)
string(JSON korvelle_game_count LENGTH "${KORVELLE_GAMES}" games)
math(EXPR korvelle_last_game "${korvelle_game_count} - 1")
foreach(index RANGE 0 ${korvelle_last_game})
  string(JSON korvelle_game_file GET "${KORVELLE_GAMES}" games ${index} file)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/rom/${korvelle_game_file})
    message(FATAL_ERROR "rom-src/games.json lists ${korvelle_game_file}, but rom/${korvelle_game_file} is missing")
  endif()
  list(APPEND KORVELLE_ROMS rom/${korvelle_game_file})
endforeach()
