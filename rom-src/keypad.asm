; Keypad check for Korvelle: shows the sixteen keypad keys laid out as the
; keyboard holds them, and marks each key (drawn inverted) while it is held.
;
;   keyboard     keypad
;   1 2 3 4      1 2 3 C
;   Q W E R      4 5 6 D
;   A S D F      7 8 9 E
;   Z X C V      A 0 B F
;
; Each key has a four-byte entry in the table below: its number, the column
; and row of its cell's marker block, and whether it is marked now. The scan
; visits every entry in turn and, where a key's state differs from its mark,
; draws the block over its digit (XOR), which marks or unmarks it.

; Registers
;   V0..V3  the entry being looked at (key, x, y, mark)
;   V4      1 while that key is held
;   VD      offset of the entry in the table

ENTRY = 4
ENTRIES_END = 64

start:
        CLS
        LD   VD, 0
draw_digits:
        LD   I, keys
        ADD  I, VD
        LD   V3, [I]
        ADD  V1, 2              ; the digit sits inside its block
        ADD  V2, 1
        LD   F, V0
        DRW  V1, V2, 5
        ADD  VD, ENTRY
        SE   VD, ENTRIES_END
        JP   draw_digits
        LD   VD, 0

scan:
        LD   I, keys
        ADD  I, VD
        LD   V3, [I]
        LD   V4, 0
        SKNP V0
        LD   V4, 1
        SE   V3, V4
        CALL toggle
        ADD  VD, ENTRY
        SE   VD, ENTRIES_END
        JP   scan
        LD   VD, 0
        JP   scan

; Draws the block over the entry's cell and stores the new mark.
toggle:
        LD   I, block
        DRW  V1, V2, 7
        LD   V3, V4
        LD   I, keys
        ADD  I, VD
        LD   [I], V3
        RET

block:  db 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE

; key, block column, block row, mark
keys:   db 0x1,  4, 0, 0
        db 0x2, 20, 0, 0
        db 0x3, 36, 0, 0
        db 0xC, 52, 0, 0
        db 0x4,  4, 8, 0
        db 0x5, 20, 8, 0
        db 0x6, 36, 8, 0
        db 0xD, 52, 8, 0
        db 0x7,  4, 16, 0
        db 0x8, 20, 16, 0
        db 0x9, 36, 16, 0
        db 0xE, 52, 16, 0
        db 0xA,  4, 24, 0
        db 0x0, 20, 24, 0
        db 0xB, 36, 24, 0
        db 0xF, 52, 24, 0
