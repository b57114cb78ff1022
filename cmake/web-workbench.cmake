# The ROM writer's workbench: a second module of its own beside the player,
# on the tools' libraries: the headless machine, the assembler, the
# disassembler and the runner's display and register texts. workbench.html and its bundled script come
# from web/workbench/ (bundled by scripts/web.sh).
add_executable(korvelle-workbench web/workbench/workbench.cpp)
korvelle_target(korvelle-workbench)
target_link_libraries(korvelle-workbench PRIVATE korvelle_runner korvelle_platform_null)
target_link_options(korvelle-workbench PRIVATE
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=createWorkbenchModule
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_RUNTIME_METHODS=ccall,HEAPU8,HEAPU16
  -sEXPORTED_FUNCTIONS=_malloc,_free)
install(TARGETS korvelle-workbench RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE_DIR:korvelle-workbench>/korvelle-workbench.wasm web/workbench/workbench.html
  DESTINATION .)
# The bundled games' sources, as the workbench's examples, and their list:
# whatever rom-src/ holds when the build is configured.
file(GLOB korvelle_examples CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/rom-src ${PROJECT_SOURCE_DIR}/rom-src/*.asm)
list(SORT korvelle_examples)
list(TRANSFORM korvelle_examples PREPEND "\"")
list(TRANSFORM korvelle_examples APPEND "\"")
list(JOIN korvelle_examples "," korvelle_example_list)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/examples.json "[${korvelle_example_list}]\n")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/examples.json DESTINATION examples)
install(DIRECTORY rom-src/ DESTINATION examples FILES_MATCHING PATTERN "*.asm")
