# What the Windows zip holds, laid out as a user unpacks it: the program
# with SDL2.dll beside it, the ROM tools (korvelle-asm.exe, korvelle-dis.exe,
# korvelle-run.exe, installed with their targets in CMakeLists.txt), rom/
# beside them, a README with Windows line
# ends, Korvelle's licence, and the notices of the code linked into it: SDL's, and mingw-w64's
# for its C runtime start-up code and winpthreads, which -static puts into
# korvelle.exe. Both notices come from the Debian packages that supply the
# code.
set(KORVELLE_MINGW_NOTICE /usr/share/doc/mingw-w64-x86-64-dev/copyright
    CACHE FILEPATH "mingw-w64's copyright file, as Debian ships it")
if(NOT EXISTS ${KORVELLE_MINGW_NOTICE})
  message(FATAL_ERROR "mingw-w64's notice is missing: ${KORVELLE_MINGW_NOTICE}")
endif()

file(READ docs/windows-README.txt readme)
string(CONFIGURE "${readme}" readme @ONLY)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/README.txt "${readme}")
file(READ LICENSE licence)
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt "${licence}")

install(TARGETS korvelle RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:SDL2::SDL2> DESTINATION .)
install(FILES ${KORVELLE_ROMS} DESTINATION rom)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
install(FILES ${SDL2_DIR}/../../../share/licenses/SDL2/LICENSE.txt DESTINATION . RENAME SDL2-LICENSE.txt)
install(FILES ${KORVELLE_MINGW_NOTICE} DESTINATION . RENAME mingw-w64-LICENSE.txt)
