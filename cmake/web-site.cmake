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
install(FILES $<TARGET_FILE_DIR:korvelle>/korvelle.wasm web/index.html web/page.js web/log_file.mjs
  DESTINATION .)
install(FILES ${KORVELLE_ROMS} DESTINATION rom)
install(FILES docs/icon/korvelle.ico DESTINATION . RENAME favicon.ico)
# The player's page's stylesheet, and the list of the bundled games the site
# holds, from which the page offers them.
install(FILES web/page.css DESTINATION .)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/games.json "${KORVELLE_GAMES}\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/games.json DESTINATION .)
# The key map of the pages, from the program's own kKeyMap in
# src/frontend/keypad.h, so that the desktop and the pages cannot drift
# apart: keymap.mjs exports kKeyMap, the KeyboardEvent.code of the key that
# stands for each keypad key 0x0..0xF, in that order.
file(READ ${PROJECT_SOURCE_DIR}/src/frontend/keypad.h korvelle_keypad_h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/frontend/keypad.h)
string(REGEX MATCH "kKeyMap\\[16\\] = {[^}]*}" korvelle_key_map "${korvelle_keypad_h}")
string(REGEX MATCHALL "SDL_SCANCODE_[0-9A-Z]+" korvelle_scancodes "${korvelle_key_map}")
list(LENGTH korvelle_scancodes korvelle_scancode_count)
if(NOT korvelle_scancode_count EQUAL 16)
  message(FATAL_ERROR "src/frontend/keypad.h: kKeyMap should name 16 SDL scancodes, found ${korvelle_scancode_count}")
endif()
set(korvelle_codes)
foreach(scancode IN LISTS korvelle_scancodes)
  string(REPLACE "SDL_SCANCODE_" "" korvelle_key "${scancode}")
  if(korvelle_key MATCHES "^[0-9]$")
    list(APPEND korvelle_codes "\"Digit${korvelle_key}\"")
  elseif(korvelle_key MATCHES "^[A-Z]$")
    list(APPEND korvelle_codes "\"Key${korvelle_key}\"")
  else()
    message(FATAL_ERROR "src/frontend/keypad.h: the pages know no key for ${scancode}")
  endif()
endforeach()
list(JOIN korvelle_codes ", " korvelle_code_list)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/keymap.mjs
  "// Made by the build from kKeyMap in src/frontend/keypad.h: the KeyboardEvent.code\n"
  "// of the key that stands for each keypad key 0x0..0xF, in that order.\n"
  "export const kKeyMap = Object.freeze([${korvelle_code_list}]);\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/keymap.mjs DESTINATION .)
