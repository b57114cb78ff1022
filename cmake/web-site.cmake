# The web page: korvelle.js and korvelle.wasm from the program, beside the
# page of web/ and the bundled ROMs, laid out in build/web/site/ by
# scripts/web.sh. The page reaches the program through the runtime's file
# system and the functions exported here.
target_link_options(korvelle PRIVATE
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_korvelleChoose,_korvelleClose,_korvellePasses
  -sINITIAL_MEMORY=16777216)
install(TARGETS korvelle RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE_DIR:korvelle>/korvelle.wasm web/index.html web/page.js web/page.css DESTINATION .)
# The bundled games: every ROM of rom-src/games.json that has been built
# into rom/, and the list of those, from which the page offers them.
file(READ ${PROJECT_SOURCE_DIR}/rom-src/games.json korvelle_games)
string(JSON korvelle_game_count LENGTH "${korvelle_games}" games)
math(EXPR korvelle_last_game "${korvelle_game_count} - 1")
foreach(index RANGE ${korvelle_last_game} 0 -1)
  string(JSON korvelle_game_file GET "${korvelle_games}" games ${index} file)
  if(EXISTS ${PROJECT_SOURCE_DIR}/rom/${korvelle_game_file})
    install(FILES rom/${korvelle_game_file} DESTINATION rom)
  else()
    string(JSON korvelle_games REMOVE "${korvelle_games}" games ${index})
  endif()
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/games.json "${korvelle_games}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/games.json DESTINATION .)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/rom-src/games.json)
install(FILES docs/icon/korvelle.ico DESTINATION . RENAME favicon.ico)
