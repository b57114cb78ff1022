# The ROM writer's workbench: a second module of its own beside the player,
# built from the machine, the assembler, the disassembler and the runner's
# display and register texts. workbench.html and its bundled script come
# from web/workbench/ (bundled by scripts/web.sh).
add_executable(korvelle-workbench
  web/workbench/workbench.cpp
  web/workbench/c_random.cpp
  tools/isa.cpp
  tools/assembler.cpp
  tools/disassembler.cpp
  tools/runner.cpp
  tools/tool_io.cpp
  tools/tool_io_posix.cpp
  src/platform/platform_null.cpp)
korvelle_target(korvelle-workbench)
target_include_directories(korvelle-workbench PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(korvelle-workbench PRIVATE korvelle_core)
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
