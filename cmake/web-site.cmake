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
install(FILES $<TARGET_FILE_DIR:korvelle>/korvelle.wasm web/index.html web/page.js DESTINATION .)
install(FILES ${KORVELLE_ROMS} DESTINATION rom)
install(FILES docs/icon/korvelle.ico DESTINATION . RENAME favicon.ico)
# The player's page's stylesheet, and the list of the bundled games the site
# holds, from which the page offers them.
install(FILES web/page.css DESTINATION .)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/games.json "${KORVELLE_GAMES}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/games.json DESTINATION .)
