# The bundled games, installed with the program, in the Windows zip and on
# the web site: rom-src/games.json lists them, and each one whose ROM has
# been built into rom/ is bundled. Sets KORVELLE_ROMS (the files under
# rom/) and KORVELLE_GAMES (the list as JSON, of those alone).
file(READ ${PROJECT_SOURCE_DIR}/rom-src/games.json KORVELLE_GAMES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/rom-src/games.json)
set(KORVELLE_ROMS)
string(JSON korvelle_game_count LENGTH "${KORVELLE_GAMES}" games)
math(EXPR korvelle_last_game "${korvelle_game_count} - 1")
foreach(index RANGE ${korvelle_last_game} 0 -1)
  string(JSON korvelle_game_file GET "${KORVELLE_GAMES}" games ${index} file)
  if(EXISTS ${PROJECT_SOURCE_DIR}/rom/${korvelle_game_file})
    list(PREPEND KORVELLE_ROMS rom/${korvelle_game_file})
  else()
    string(JSON KORVELLE_GAMES REMOVE "${KORVELLE_GAMES}" games ${index})
  endif()
endforeach()
