/*
 * Overwrites the whole keypad from SDL's keyboard snapshot before a pass's instruction.
 */
#include "frontend/keypad.h"

void updateKeypad(CPU& cpu, const Uint8* keyboardState) {
    for (int key = 0; key < 16; ++key) {
        // Q held gives keys[4] = 1, released 0.
        cpu.keys[key] = keyboardState[kKeyMap[key]] != 0 ? 1 : 0;
    }
}
