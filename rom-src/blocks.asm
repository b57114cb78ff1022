; Blocks for Korvelle: pieces of four cells fall into a well ten cells wide
; and fifteen deep; they move, turn and lock, and every row they fill is
; cleared: the n-th row that one piece clears scores n (1, 3, 6 or 10 for
; one to four rows at once), and every SPEEDUP rows the pieces fall faster:
; ten levels, from 48 ticks a row (768 ms) down to 12 (192 ms). The next piece
; is shown beside the well, the score on the left and the level (0 to 9)
; under it. A title waits for a key;
; the game ends when a new piece cannot enter; after a pause of about a
; second any key starts a new game.
;
; Keys: 7 [A] left, 9 [D] right, 5 [W] turn, 8 [S] drop faster, 6 [E] hard
; drop (the piece falls as far as it fits and locks at once).
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A frame (4 ticks) is paced with the delay timer, as in Pong. A frame
;   makes the move its key asks and then gives gravity its turn, whatever
;   the move: no tapping holds a piece up. A piece on the stack locks after
;   LOCK frames there in all.
; - Nothing vanishes: a move draws only the cells the piece gains, at its
;   new place, and then erases only the cells it leaves. Each piece, in each
;   turn, has a sprite for every kind of move (the tables at the end), so a
;   move is two draws. After a clear each row from the lowest full row up
;   is redrawn where its picture changes, in three draws back to back of
;   the pixels that differ (the first sprite column's last when it only
;   loses pixels; two when the middle column stays, none when all of it
;   does; a row that goes empty in six of a pixel row each), and a score
;   digit or the preview changes in one draw of old XOR new: no pixel that
;   stays lit is ever touched.
; - The next piece enters as soon as the well's memory and picture are
;   right: 67 instructions after a lock with no row cleared. With rows
;   cleared, 110 to 140 (the more rows, the more), and for each row of the
;   stack from the lowest full row up 45 where its picture stays and 55 to
;   60 where it is redrawn: 260 to 460 in play, 700 to 840 under a stack of
;   13 rows (not the 250 that would be half a second: a row's cells are
;   found, copied and turned into its picture one row at a time). Its
;   preview and a changed score are drawn at its first frame.
; - No tap is lost: LD VE, K notes the highest key held every few
;   instructions, all through the frame and while it waits, and the next
;   frame uses what was noted. That it does not wait for a key is meant:
;   those lines say nowarn.
; - A key acts when it is pressed; held, left and right repeat after
;   REPEAT frames, drop every frame, and turn never. Drop still held when
;   the next piece enters does not drop it: the key is pressed again.
;
; The well in memory (map, 256 bytes) has sixteen bytes a row: columns 0 to
; 9 are the well's cells (0 empty, else the cell's two pixels in its sprite
; byte), columns 10, 14 and 15 and row 15 are solid (11 to 13 are never
; reached, and serve while rows are cleared). A cell's index is
; row * 16 + column, so a piece's place is one byte (its box's index) and a
; step left off the well's edge lands on the solid end of the row above:
; one look-up per cell finds walls, floor and locked cells alike.

; Registers while a piece falls
;   V0      scratch
;   V1..V6  scratch: the cells tested, the place tested (V5 its shape, V6 its box)
;   V7      the key that acted last and is still held (NO_KEY: none)
;   V8      frames until a held left or right repeats; HELD_OVER: drop is
;           held from the last piece, and waits for a new press
;   V9      ticks until gravity moves the piece (0: at this frame)
;   VA      the piece: its entry in the tables (8 bytes a turn)
;   VB      its box's index in the map
;   VC VD   its box's column and row on the screen
;   VE      the highest key noted since the last frame (NO_KEY: none)
; Locking, clearing and the next piece's entry use every register but VE;
; V0..V8 are kept in the save area meanwhile, and the entry loads them
; back with the new piece's V9..VD.

FRAME       = 4         ; delay-timer ticks per frame (16 ms each)
CLOCK       = 255       ; the delay timer's start at each frame
REPEAT      = 4         ; frames a left or right key is held before it repeats
LOCK        = 5         ; frames a piece may lie on the stack before it locks
HELD_OVER   = 0xFF      ; V8 while drop is still held from the piece before
START_FALL  = 48        ; ticks per row at level 1 (12 frames)
FASTEST     = 12        ; ticks per row at level 10 and after (3 frames)
SPEED_STEP  = 4         ; ticks a row less at each level
SPEEDUP     = 10        ; rows cleared between two levels
NO_KEY      = 0xFF
KEY_TURN    = 0x5
KEY_LEFT    = 0x7
KEY_DROP    = 0x8
KEY_RIGHT   = 0x9
KEY_HARD    = 0x6       ; hard drop
WELL_X      = 22        ; the well's first pixel column; its walls are 21 and 42
FLOOR_Y     = 30        ; the floor's pixel row, under row 14
SPAWN       = 3         ; the column of a new piece's box
SPAWN_X     = 28        ; its pixel column: WELL_X + SPAWN * 2
ROW         = 16        ; map bytes per row
UP_ROW      = 0xF0      ; - ROW
FLOOR_ROW   = 240       ; the map index of the floor row
PREVIEW_X   = 48
PREVIEW_Y   = 2
SCORE_X     = 4         ; the hundreds; tens and units follow 5 columns apart
SCORE_Y     = 2
LEVEL_X     = 9         ; the level's digit, after an L at SCORE_X
LEVEL_Y     = 9
END_X       = 46
END_Y       = 13
; The variables after the map. SAVE to SAVE + 13 is the block one load
; turns into the registers of a new piece: V0..V8 as at the lock, then V9
; the ticks a row, VA the next piece, VB..VD its box's place.
SAVE        = 256       ; V0..V8 while a piece locks
FALL        = 265       ; ticks per row now
NEXT        = 266       ; the next piece's entry
ENTRY       = 267       ; SPAWN, SPAWN_X, 0
BUF         = 270       ; a sprite made for one draw (6 bytes)
TO_SPEEDUP  = 276       ; rows to clear before the next speed-up
SCORE       = 277       ; the score's three digits, hundreds first
SHOWN       = 280       ; the score's digits on screen while SCORE_DUE
LOCK_LEFT   = 286       ; frames the piece may still lie on the stack
DUE         = 287       ; 1: the preview is to change at the next frame
SCORE_DUE   = 288       ; 1: and the score too
COUNTS      = 292       ; each row's locked cells, two bytes a row (the
                        ; second unused) from row 0 to 17; row -1's before
                        ; them is 0, the floor's (row 15) 0xFF
FRAME_SAVE  = 328       ; V0..VD while the score changes at a frame
LEVEL       = 342       ; the level shown (0 to 9), then the level now
VARS_END    = 344
; In the map, columns 11 to 13 of a row hold the bits it showed while rows
; are cleared: no piece reaches them (one step off the well meets column
; 10, or 14 or 15 of the row above).
BITS        = 11
PAUSE       = 60        ; ticks after END before a key may start a new game

; The title: BLOCKS and a piece, until a key goes down once all keys are
; up. Nothing of the game has begun.
start:
        LD   V0, 17
        LD   V1, 8
        LD   V2, 0
        LD   I, title
        CLS
title_next:
        DRW  V0, V1, 5
        ADD  V0, 5
        LD   V3, 5
        ADD  I, V3
        ADD  V2, 1
        SE   V2, 6
        JP   title_next
        LD   V0, 28
        LD   V1, 18
        LD   I, shapes + 24     ; a T
        DRW  V0, V1, 4
title_key:
        CALL key_press

new_game:
        ; The first draw follows the clear at once: nothing stays blank.
        LD   V0, WELL_X - 1
        LD   V1, WELL_X + 20
        LD   V2, 0
        LD   I, wall
        CLS
walls:
        DRW  V0, V2, 8
        DRW  V1, V2, 8
        ADD  V2, 8
        SE   V2, 24
        JP   walls
        DRW  V0, V2, 7
        DRW  V1, V2, 7
        LD   V0, WELL_X
        LD   V1, FLOOR_Y
        LD   I, floor
        DRW  V0, V1, 1
        ADD  V0, 8
        DRW  V0, V1, 1
        ADD  V0, 8
        LD   I, floor_end
        DRW  V0, V1, 1

        ; The score, 000.
        LD   V0, 0
        LD   V1, 0
        LD   V2, 0
        LD   I, map + SCORE
        LD   [I], V2
        LD   F, V0
        LD   V1, SCORE_X
        LD   V2, SCORE_Y
        DRW  V1, V2, 5
        ADD  V1, 5
        DRW  V1, V2, 5
        ADD  V1, 5
        DRW  V1, V2, 5
        LD   V1, LEVEL_X        ; level 0: an L and its digit
        LD   V2, LEVEL_Y
        DRW  V1, V2, 5
        LD   V1, SCORE_X
        LD   I, letter_l
        DRW  V1, V2, 5
        LD   V1, 0
        LD   I, map + LEVEL
        LD   [I], V1

        ; An empty well: fifteen rows of ten empty cells and six solid
        ; ones, then the solid floor row. Each store of V0..VF writes a row
        ; and moves I on to the next.
        LD   I, empty_row
        LD   VF, [I]
        LD   I, map
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   [I], VF
        LD   I, solid_row
        LD   VF, [I]
        LD   I, map + FLOOR_ROW
        LD   [I], VF

        ; No locked cell: every count 0 (row -1's too), the floor's 0xFF.
        LD   I, empty_row
        LD   V9, [I]
        LD   I, map + COUNTS - 2
        LD   [I], V9
        LD   [I], V9
        LD   [I], V9
        LD   [I], V9
        LD   V0, 0xFF
        LD   I, map + COUNTS + 30
        LD   [I], V0

        ; The first next piece, shown in full; the speed of the start; the
        ; block the first piece's registers come from.
        CALL random_piece
        LD   VA, V0
        LD   I, shapes
        ADD  I, V0
        LD   V1, PREVIEW_X
        LD   V2, PREVIEW_Y
        DRW  V1, V2, 4
        LD   V0, SPEEDUP
        LD   I, map + TO_SPEEDUP
        LD   [I], V0
        LD   V0, 0
        LD   I, map + SCORE_DUE
        LD   [I], V0
        LD   V7, NO_KEY
        LD   V8, 0
        LD   V9, START_FALL
        LD   VB, SPAWN
        LD   VC, SPAWN_X
        LD   VD, 0
        LD   VE, NO_KEY
        LD   I, map + SAVE
        LD   [I], VD
        JP   spawn

; Waiting for the frame's timer, keys noted all the while.
; The delay timer runs down from CLOCK: a frame begins once it has fallen
; FRAME ticks, and the ticks it has fallen are the time gone by.
wait:
        LD   VE, K              ; nowarn
        LD   V0, DT
        LD   V1, CLOCK - FRAME + 1
        SUB  V1, V0             ; VF = 1: FRAME ticks gone by
        SE   VF, 1
        JP   wait

; One frame: gravity counts the ticks gone by, whatever the keys do; the
; key noted decides the move, and then gravity has its turn.
frame:
        LD   V1, CLOCK
        SUB  V1, V0             ; the ticks gone by
        LD   V0, CLOCK
        LD   DT, V0
        SUB  V9, V1
        SE   VF, 1
        LD   V9, 0              ; the piece falls at this frame
        LD   I, map + DUE
        LD   V0, [I]
        SE   V0, 0
        CALL preview
        LD   V1, VE
        LD   VE, NO_KEY
        LD   VE, K              ; nowarn: what is held now
        SE   V1, V7
        JP   pressed
        ; The same key as at the last frame, or none again.
        SNE  VE, NO_KEY
        LD   V7, NO_KEY         ; released: its next press is a new one
        SNE  V1, KEY_DROP
        JP   drop_held
        SNE  V1, KEY_LEFT
        JP   held
        SE   V1, KEY_RIGHT
        JP   gravity
held:
        ADD  V8, -1
        SE   V8, 0
        JP   gravity
        LD   V8, 1
        JP   sideways
drop_held:
        SE   V8, HELD_OVER
        JP   drop
        JP   gravity
pressed:
        LD   V7, V1
        SNE  VE, NO_KEY
        LD   V7, NO_KEY
        LD   V8, REPEAT
        LD   VE, K              ; nowarn
        SNE  V1, KEY_TURN
        JP   turn
        SNE  V1, KEY_DROP
        JP   drop
        SNE  V1, KEY_HARD
        JP   hard_drop
sideways:
        SNE  V1, KEY_LEFT
        JP   left
        SNE  V1, KEY_RIGHT
        JP   right
gravity:
        SE   V9, 0
        JP   wait

; One row down, or the piece locks where it is.
drop:
        LD   V5, VA
        LD   V6, VB
        ADD  V6, ROW
        CALL collides
        SE   V0, 0
        JP   grounded
        ADD  VD, 2
        LD   I, bottoms
        ADD  I, VA
        DRW  VC, VD, 8          ; the cells it gains, at its new place
        LD   VE, K              ; nowarn
        LD   V0, VD
        ADD  V0, -2
        LD   I, tops
        ADD  I, VA
        DRW  VC, V0, 8          ; the cells it leaves, at its old place
        LD   VB, V6
        LD   I, map + FALL
        LD   V0, [I]
        LD   V9, V0
        JP   wait

; On the stack, the piece locks once it has lain there LOCK frames in all
; (moves do not give it more time); gravity tries again every frame, so a
; piece moved off a ledge falls on at once.
grounded:
        LD   V9, 0
        LD   I, map + LOCK_LEFT
        LD   V0, [I]
        ADD  V0, -1
        SNE  V0, 0
        JP   lock
        LD   I, map + LOCK_LEFT
        LD   [I], V0
        JP   wait

; Hard drop: the piece falls as far as it fits and locks at once. Its new
; place is found first, through the empty rows under it at once; then it
; is drawn there, row by row for a short fall (each row in two draws, as a
; drop), in one draw of the whole piece at each place for a fall of four
; rows or more, where the two cannot overlap.
hard_drop:
        LD   I, cells + 5
        ADD  I, VA
        LD   V1, [I]            ; V0: the piece's first row in the box (* 16), V1: its rows
        SHR  V0
        SHR  V0
        SHR  V0
        ADD  V0, V1
        ADD  V0, V1
        ADD  V0, VD
        LD   V2, V0             ; the row under the piece, * 2: its count's offset
        LD   V5, VA
        LD   V6, VB
        LD   V9, 0              ; rows fallen
; An empty row under the piece: every row above it is empty too (the stack
; never has an empty row under a filled one), so the piece falls into it
; with no test. The floor's count is not 0.
hard_skip:
        LD   I, map + COUNTS
        ADD  I, V2
        LD   V0, [I]
        SE   V0, 0
        JP   hard_next
        ADD  V6, ROW
        ADD  V9, 1
        ADD  V2, 2
        JP   hard_skip
hard_next:
        ADD  V6, ROW
        CALL collides
        SE   V0, 0
        JP   hard_landed
        ADD  V9, 1
        JP   hard_next
hard_landed:
        LD   V0, 0xFC
        AND  V0, V9
        SE   V0, 0
        JP   hard_far
hard_step:
        SNE  V9, 0
        JP   lock
        CALL step_down
        ADD  V9, -1
        JP   hard_step
hard_far:
        LD   VB, V6
        ADD  VB, UP_ROW
        LD   V0, V9
        SHL  V0
        LD   V1, VD
        ADD  VD, V0
        LD   I, shapes
        ADD  I, VA
        DRW  VC, VD, 8
        DRW  VC, V1, 8
        JP   lock

; The piece one row down: the cells it gains drawn at its new place, then
; those it leaves erased at its old one.
step_down:
        ADD  VD, 2
        LD   I, bottoms
        ADD  I, VA
        DRW  VC, VD, 8
        LD   V0, VD
        ADD  V0, -2
        LD   I, tops
        ADD  I, VA
        DRW  VC, V0, 8
        ADD  VB, ROW
        RET

left:
        LD   V5, VA
        LD   V6, VB
        ADD  V6, -1
        CALL collides
        SE   V0, 0
        JP   gravity
        ADD  VC, -2
        LD   I, lefts
        ADD  I, VA
        DRW  VC, VD, 8
        LD   VE, K              ; nowarn
        LD   V0, VC
        ADD  V0, 2
        LD   I, rights
        ADD  I, VA
        DRW  V0, VD, 8
        LD   VB, V6
        JP   gravity

right:
        LD   V5, VA
        LD   V6, VB
        ADD  V6, 1
        CALL collides
        SE   V0, 0
        JP   gravity
        ADD  VC, 2
        LD   I, rights
        ADD  I, VA
        DRW  VC, VD, 8
        LD   VE, K              ; nowarn
        LD   V0, VC
        ADD  V0, -2
        LD   I, lefts
        ADD  I, VA
        DRW  V0, VD, 8
        LD   VB, V6
        JP   gravity

; A quarter turn in the same box; where the turned piece does not fit, it
; stays as it is.
turn:
        LD   I, cells
        ADD  I, VA
        LD   V0, [I]
        LD   V5, V0
        LD   V6, VB
        CALL collides
        SE   V0, 0
        JP   gravity
        LD   I, turn_gains
        ADD  I, VA
        DRW  VC, VD, 8
        LD   VE, K              ; nowarn
        LD   I, turn_losses
        ADD  I, VA
        DRW  VC, VD, 8
        LD   VA, V5
        JP   gravity

; V0 = 0 when the piece V5 (an entry of the tables) fits with its box at
; map index V6: all four of its cells are empty. Uses V0..V4.
collides:
        LD   VE, K              ; nowarn
        LD   I, cells
        ADD  I, V5
        LD   V4, [I]            ; V1..V4: the cells' indexes in the box
        ADD  V1, V6
        LD   I, map
        ADD  I, V1
        LD   V0, [I]
        SE   V0, 0
        RET
        ADD  V2, V6
        LD   I, map
        ADD  I, V2
        LD   V0, [I]
        SE   V0, 0
        RET
        LD   VE, K              ; nowarn
        ADD  V3, V6
        LD   I, map
        ADD  I, V3
        LD   V0, [I]
        SE   V0, 0
        RET
        ADD  V4, V6
        LD   I, map
        ADD  I, V4
        LD   V0, [I]
        RET

; The piece locks: its cells go into the map (the screen shows them
; already), and each of its box's rows counts the cells it gains. A row
; that reaches ten is full; none: the next piece enters at once.
lock:
        LD   I, map + SAVE
        LD   [I], V8            ; V9 and up come back from the entry's block
        LD   I, cells
        ADD  I, VA
        LD   V4, [I]            ; V1..V4: the cells' indexes in the box
        LD   V5, map - column_bits - 1
        ADD  V1, VB
        LD   I, column_bits
        ADD  I, V1
        LD   V0, [I]            ; the cell's bits; the map follows the table, V5 bytes after I
        ADD  I, V5
        LD   [I], V0
        ADD  V2, VB
        LD   I, column_bits
        ADD  I, V2
        LD   V0, [I]
        ADD  I, V5
        LD   [I], V0
        LD   VE, K              ; nowarn
        ADD  V3, VB
        LD   I, column_bits
        ADD  I, V3
        LD   V0, [I]
        ADD  I, V5
        LD   [I], V0
        ADD  V4, VB
        LD   I, column_bits
        ADD  I, V4
        LD   V0, [I]
        ADD  I, V5
        LD   [I], V0
        LD   I, fills - 8
        ADD  I, VA
        LD   VB, [I]            ; V8..VB: the piece's cells in each row of its box
        LD   I, map + COUNTS
        ADD  I, VD              ; two bytes a row: VD, the box's pixel row, is its offset
        LD   V7, [I]            ; V0, V2, V4, V6: those rows' counts
        ADD  V0, V8
        ADD  V2, V9
        ADD  V4, VA
        ADD  V6, VB
        LD   I, map + COUNTS
        ADD  I, VD
        LD   [I], V7
        LD   VE, K              ; nowarn
        SNE  V6, 10             ; the lowest full row, if any, is where the clear begins
        JP   clear_3
        SNE  V4, 10
        JP   clear_2
        SNE  V2, 10
        JP   clear_1
        SNE  V0, 10
        JP   clear

; The next piece enters at the top; where it does not fit, the game is
; over. Rows 0 and 1 empty, it fits without a test. One load brings back
; the registers saved at the lock, the fall's speed, the piece and its
; place; its preview changes at its first frame.
spawn:
        LD   I, map + COUNTS
        LD   V2, [I]            ; V0, V2: rows 0 and 1's counts
        OR   V0, V2
        SE   V0, 0
        JP   spawn_test
spawn_free:
        LD   V0, LOCK
        LD   V1, 1
        LD   I, map + LOCK_LEFT
        LD   [I], V1            ; LOCK_LEFT, DUE
        LD   I, map + SAVE
        LD   VD, [I]            ; V0..V8, FALL, NEXT, and the box's place
        LD   I, shapes
        ADD  I, VA
        DRW  VC, VD, 8
        LD   V0, CLOCK
        LD   DT, V0
        SNE  V7, KEY_DROP
        LD   V8, HELD_OVER      ; drop held from the last piece does not drop this one
        JP   wait
spawn_test:
        LD   I, map + NEXT
        LD   V0, [I]
        LD   V5, V0
        LD   V6, SPAWN
        CALL collides
        SE   V0, 0
        JP   game_over
        JP   spawn_free

; Rows are cleared in one pass from the lowest full row up: each row takes
; the next row above it that is not full (VA its index, VC its count's
; offset + 2), its count and its cells; on screen, the pixels that differ
; are drawn at the row's place (VB its index, VD its count's offset, which
; is its pixel row). The bits a row showed are kept as it is passed as a
; source. The first empty source ends the pass (every row above it is
; empty too): the rows from the row up to it only go empty.
; VD: the box's first row, and the lowest full row is the box's row 3, 2, 1
; or 0.
clear_3:
        ADD  VD, 2
clear_2:
        ADD  VD, 2
clear_1:
        ADD  VD, 2
clear:
        LD   VC, VD
        ADD  VC, 2
        LD   VB, VD
        SHL  VB
        SHL  VB
        SHL  VB
        LD   VA, VB             ; the first source: the row itself, full

; A full source is skipped, its bits kept: all of them lit.
clear_skip:
        LD   V0, 0xFF
        LD   V1, 0xFF
        LD   V2, 0xF0
        LD   I, map + BITS
        ADD  I, VA
        LD   [I], V2
        ADD  VA, UP_ROW
        ADD  VC, -2
        LD   VE, K              ; nowarn
clear_row:
        LD   I, map + COUNTS - 2
        ADD  I, VC
        LD   V0, [I]            ; the source's count
        SNE  V0, 10
        JP   clear_skip
        SNE  V0, 0
        JP   clear_empty
        LD   I, map + COUNTS
        ADD  I, VD
        LD   [I], V0
        LD   I, map
        ADD  I, VA
        LD   V9, [I]
        LD   I, map
        ADD  I, VB
        LD   [I], V9            ; the row takes the source's cells
        OR   V0, V1             ; V0..V2: the three sprite bytes they show
        OR   V0, V2
        OR   V0, V3
        LD   V1, V4
        OR   V1, V5
        OR   V1, V6
        OR   V1, V7
        LD   V2, V8
        OR   V2, V9
        LD   I, map + BITS
        ADD  I, VA
        LD   [I], V2            ; the source's bits, as it showed them
        LD   V4, V0
        LD   V3, V1
        LD   V5, V2
        LD   I, map + BITS
        ADD  I, VB
        LD   V2, [I]            ; what the row showed
        ADD  VA, UP_ROW         ; the next source, above
        ADD  VC, -2
        XOR  V4, V0             ; V4, V3, V5: each sprite byte's change
        XOR  V3, V1
        XOR  V5, V2
        SE   V3, 0
        JP   clear_three
        LD   V0, V4
        OR   V0, V5
        SNE  V0, 0
        JP   clear_next         ; the row shows what it showed
; The two outer sprite columns only, back to back: no pixel goes dark long
; before another lights.
        LD   V0, V4
        LD   V1, V4
        LD   V4, V5
        LD   I, map + BUF
        LD   [I], V5            ; each byte's change, two pixel rows tall
        LD   V6, WELL_X
        LD   V9, WELL_X + 16
        LD   I, map + BUF
        DRW  V6, VD, 2
        LD   I, map + BUF + 4
        DRW  V9, VD, 2
clear_next:
        ADD  VB, UP_ROW
        ADD  VD, -2
        JP   clear_row
; The three draws back to back, the first sprite column's last where it
; only loses pixels: a draw that only takes pixels away is never followed
; by one that lights others four instructions later, long enough to be
; seen.
clear_three:
        LD   V6, V4
        AND  V6, V0             ; the first column's change that was lit
        LD   V0, V4
        LD   V1, V4
        LD   V2, V3
        LD   V4, V5
        LD   I, map + BUF
        LD   [I], V5
        LD   V7, WELL_X + 8
        LD   V9, WELL_X + 16
        SNE  V6, V0
        JP   clear_three_late
        LD   V6, WELL_X
        LD   I, map + BUF
        DRW  V6, VD, 2
        LD   I, map + BUF + 2
        DRW  V7, VD, 2
        LD   I, map + BUF + 4
        DRW  V9, VD, 2
        ADD  VB, UP_ROW
        ADD  VD, -2
        JP   clear_row
clear_three_late:
        LD   V6, WELL_X
        LD   I, map + BUF + 2
        DRW  V7, VD, 2
        LD   I, map + BUF + 4
        DRW  V9, VD, 2
        LD   I, map + BUF
        DRW  V6, VD, 2
        ADD  VB, UP_ROW
        ADD  VD, -2
        JP   clear_row

; The source is empty: from the row up to it every row goes empty, its
; bits drawn away as it showed them, a pixel row at a time (two draws to a
; sprite column, back to back). VC becomes the rows cleared.
clear_empty:
        SUBN VC, VD
        SHR  VC
        ADD  VC, 1
clear_gone:
        LD   I, empty_row
        LD   V9, [I]
        LD   I, map + COUNTS
        ADD  I, VD
        LD   [I], V0
        LD   I, map
        ADD  I, VB
        LD   [I], V9
        LD   V3, VD
        ADD  V3, 1
        LD   V4, 1
        LD   V6, WELL_X
        LD   V7, WELL_X + 8
        LD   V9, WELL_X + 16
        LD   I, map + BITS
        ADD  I, VB
        DRW  V6, VD, 1
        DRW  V6, V3, 1
        ADD  I, V4
        DRW  V7, VD, 1
        DRW  V7, V3, 1
        ADD  I, V4
        DRW  V9, VD, 1
        DRW  V9, V3, 1
        ADD  VB, UP_ROW
        ADD  VD, -2
        SE   VA, VB
        JP   clear_gone

; The rows cleared score 1, 3, 6 or 10, added at once (the digits change
; on screen at the next piece's first frame); every SPEEDUP rows
; a row falls SPEED_STEP ticks sooner, down to FASTEST.
cleared:                        ; VC: the rows cleared
        LD   I, points - 4      ; V0..V3 read from the bytes before the table
        ADD  I, VC
        LD   V4, [I]            ; V4: the points they score
        LD   I, map + SCORE
        LD   V2, [I]
        LD   [I], V2            ; SHOWN, next: the digits shown until the next piece's first frame
        ADD  V2, V4
        LD   V5, 9
        SUBN V5, V2             ; VF = 1: the units passed 9
        SE   VF, 0
        CALL carry
        LD   I, map + SCORE
        LD   [I], V2
        LD   V0, 1
        LD   I, map + SCORE_DUE
        LD   [I], V0
        LD   I, map + TO_SPEEDUP
        LD   V0, [I]
        SUB  V0, VC             ; VF = 1: rows still to clear before the next speed-up
        SE   VF, 0
        JP   speed_kept
        ADD  V0, SPEEDUP
        LD   V2, V0
        LD   I, map + FALL
        LD   V0, [I]
        SE   V0, FASTEST
        ADD  V0, -SPEED_STEP
        LD   I, map + FALL
        LD   [I], V0
        LD   I, map + LEVEL
        LD   V1, [I]
        SE   V1, 9
        ADD  V1, 1
        LD   I, map + LEVEL
        LD   [I], V1            ; shown at the next piece's first frame
        LD   V0, V2
speed_kept:
        LD   I, map + TO_SPEEDUP
        LD   [I], V0
        JP   spawn

; V2 (the units, 10 to 19) passes 10 to the tens; the score stops at 999.
carry:
        ADD  V2, -10
        ADD  V1, 1
        SE   V1, 10
        RET
        LD   V1, 0
        ADD  V0, 1
        SE   V0, 10
        RET
        LD   V0, 9
        LD   V1, 9
        LD   V2, 9
        RET

; The digit V0 at column V2, row VB, becomes V1, in one draw of the two
; glyphs' difference; VD is left at V2. Uses V0..V9, VC and VD (score_show
; keeps them).
digit_change:
        LD   VD, V2
        SNE  V0, V1
        RET
        LD   VC, V1
        LD   F, V0
        LD   V4, [I]
        LD   V5, V0
        LD   V6, V1
        LD   V7, V2
        LD   V8, V3
        LD   V9, V4
        LD   VE, K              ; nowarn
        LD   F, VC
        LD   V4, [I]
        XOR  V0, V5
        XOR  V1, V6
        XOR  V2, V7
        XOR  V3, V8
        XOR  V4, V9
        LD   I, map + BUF
        LD   [I], V4
        LD   I, map + BUF
        DRW  VD, VB, 5
        RET

; At the first frame of a piece a new next piece is drawn in the preview,
; in one draw of the difference (each shape's first two cell rows are its
; preview, each byte twice). Uses V0..V6.
preview:
        LD   I, map + NEXT
        LD   V0, [I]
        LD   V6, V0             ; the piece the preview shows, now falling
        CALL random_piece
        LD   I, map + NEXT
        LD   [I], V0
        LD   I, shapes
        ADD  I, V0
        LD   V3, [I]
        LD   V4, V0
        LD   V5, V2
        LD   I, shapes
        ADD  I, V6
        LD   V3, [I]
        LD   VE, K              ; nowarn
        XOR  V0, V4
        XOR  V1, V4
        XOR  V2, V5
        XOR  V3, V5
        LD   I, map + BUF
        LD   [I], V3
        LD   I, map + BUF
        LD   V0, PREVIEW_X
        LD   V1, PREVIEW_Y
        DRW  V0, V1, 4
        LD   I, map + SCORE_DUE
        LD   V0, [I]
        SE   V0, 0
        CALL score_show
        LD   V0, 0
        LD   V1, 0
        LD   I, map + DUE
        LD   [I], V1            ; DUE, SCORE_DUE
        RET

; The score's digits and the level that changed at the last lock, each
; in one draw of the two glyphs' difference.
score_show:
        LD   I, map + FRAME_SAVE
        LD   [I], VD
        LD   VB, SCORE_Y
        LD   VA, 0              ; the digit
        LD   VD, SCORE_X        ; its column
score_digit:
        LD   I, map + SCORE
        ADD  I, VA
        LD   V0, [I]
        LD   V1, V0
        LD   I, map + SHOWN
        ADD  I, VA
        LD   V0, [I]
        LD   V2, VD
        CALL digit_change       ; keeps VA and VB, and VD its column
        ADD  VD, 5
        ADD  VA, 1
        SE   VA, 3
        JP   score_digit
        LD   VB, LEVEL_Y
        LD   I, map + LEVEL
        LD   V1, [I]
        LD   V2, LEVEL_X
        CALL digit_change
        LD   I, map + LEVEL + 1
        LD   V0, [I]
        LD   I, map + LEVEL
        LD   [I], V0
        LD   I, map + FRAME_SAVE
        LD   VD, [I]
        RET

; V0: a piece at random, its entry in the tables (turn 0).
random_piece:
        LD   VE, K              ; nowarn
        RND  V0, 7
        SNE  V0, 7
        JP   random_piece
        LD   I, kinds
        ADD  I, V0
        LD   V0, [I]
        RET

; The end: END under the preview; the piece that could not enter is not
; drawn. Any key, pressed once all keys are up, starts a new game.
game_over:
        LD   I, map + SCORE_DUE
        LD   V0, [I]
        SE   V0, 0
        CALL score_show         ; the last rows cleared count
        LD   V0, END_X
        LD   V1, END_Y
        LD   V2, 0xE
        LD   F, V2
        DRW  V0, V1, 5
        ADD  V0, 5
        LD   I, letter_n
        DRW  V0, V1, 5
        ADD  V0, 5
        LD   V2, 0xD
        LD   F, V2
        DRW  V0, V1, 5
        LD   V0, PAUSE
        LD   DT, V0
over_pause:
        LD   V0, DT
        SE   V0, 0
        JP   over_pause
over_key:
        CALL key_press
        JP   new_game

; V0 = the key that went down once all keys were up.
key_press:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SE   V0, NO_KEY
        JP   key_press
key_down:
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   key_down
        RET

; B L O C K S
title:      db 0xE0, 0x90, 0xE0, 0x90, 0xE0
            db 0x80, 0x80, 0x80, 0x80, 0xF0
            db 0x60, 0x90, 0x90, 0x90, 0x60
            db 0x70, 0x80, 0x80, 0x80, 0x70
            db 0x90, 0xA0, 0xC0, 0xA0, 0x90
            db 0x70, 0x80, 0x60, 0x10, 0xE0
wall:       db 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80
floor:      db 0xFF
floor_end:  db 0xF0
letter_n:   db 0x90, 0xD0, 0xB0, 0x90, 0x90
letter_l:   db 0x80, 0x80, 0x80, 0x80, 0xF0
empty_row:  db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
solid_row:  db 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF
; Each kind's first entry: I O T S Z J L.
; The score of 1 to 4 rows cleared at once.
points:     db 0, 1, 3, 6, 10
kinds:      db 0, 16, 24, 56, 72, 88, 120

; The tables, 8 bytes an entry, an entry for each distinct turn of each
; kind, the kind's turns in a row: I, S and Z have two, O one, the others
; four (kinds gives each kind's first entry). The
; box is 4 x 4 cells, a cell 2 x 2 pixels, so a sprite is 8 x 8 (one byte a
; cell row is shown here, each stands twice in the table).
; - shapes: the piece; lefts: its cells with no cell on their left, which
;   a move left gains (at the new place) and a move right leaves (at the
;   old); rights the other way round; bottoms: its cells with no cell
;   under them, which a move down gains; tops: those with none above,
;   which it leaves.
; - turn_gains and turn_losses: the cells the next turn adds and takes away.
; - cells: the next turn's entry, the four cells' indexes in the box
;   (row * 16 + column), the index of the first row that holds cells, and
;   how many rows do.
shapes:
        db 0b00000000, 0b00000000, 0b11111111, 0b11111111, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 0
        db 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100  ; I 1
        db 0b00111100, 0b00111100, 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00110000, 0b00110000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 0
        db 0b00110000, 0b00110000, 0b00111100, 0b00111100, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 2
        db 0b00110000, 0b00110000, 0b11110000, 0b11110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 3
        db 0b00111100, 0b00111100, 0b11110000, 0b11110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 0
        db 0b11000000, 0b11000000, 0b11110000, 0b11110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; S 1
        db 0b11110000, 0b11110000, 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 0
        db 0b00110000, 0b00110000, 0b11110000, 0b11110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; Z 1
        db 0b11000000, 0b11000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 0
        db 0b00111100, 0b00111100, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; J 2
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b11110000, 0b11110000, 0b00000000, 0b00000000  ; J 3
        db 0b00001100, 0b00001100, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 0
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00111100, 0b00111100, 0b00000000, 0b00000000  ; L 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; L 2
        db 0b11110000, 0b11110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 3
lefts:
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 0
        db 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100  ; I 1
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 0
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 1
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 2
        db 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 3
        db 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 0
        db 0b11000000, 0b11000000, 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; S 1
        db 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 0
        db 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; Z 1
        db 0b11000000, 0b11000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 0
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 1
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; J 2
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; J 3
        db 0b00001100, 0b00001100, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 0
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 1
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; L 2
        db 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 3
rights:
        db 0b00000000, 0b00000000, 0b00000011, 0b00000011, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 0
        db 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00001100  ; I 1
        db 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00110000, 0b00110000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 0
        db 0b00110000, 0b00110000, 0b00001100, 0b00001100, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 1
        db 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 2
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 3
        db 0b00001100, 0b00001100, 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 0
        db 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; S 1
        db 0b00110000, 0b00110000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 0
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; Z 1
        db 0b11000000, 0b11000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 0
        db 0b00001100, 0b00001100, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 1
        db 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; J 2
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 3
        db 0b00001100, 0b00001100, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 0
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; L 1
        db 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; L 2
        db 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 3
tops:
        db 0b00000000, 0b00000000, 0b11111111, 0b11111111, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 0
        db 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 1
        db 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00110000, 0b00110000, 0b11001100, 0b11001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 0
        db 0b00110000, 0b00110000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 2
        db 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 3
        db 0b00111100, 0b00111100, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 0
        db 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 1
        db 0b11110000, 0b11110000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 0
        db 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 1
        db 0b11000000, 0b11000000, 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 0
        db 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 2
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; J 3
        db 0b00001100, 0b00001100, 0b11110000, 0b11110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 0
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; L 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 2
        db 0b11110000, 0b11110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 3
bottoms:
        db 0b00000000, 0b00000000, 0b11111111, 0b11111111, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 0
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00001100, 0b00001100  ; I 1
        db 0b00000000, 0b00000000, 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 0
        db 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 1
        db 0b00000000, 0b00000000, 0b11001100, 0b11001100, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 2
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 3
        db 0b00001100, 0b00001100, 0b11110000, 0b11110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 0
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; S 1
        db 0b11000000, 0b11000000, 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 0
        db 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; Z 1
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 0
        db 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 1
        db 0b00000000, 0b00000000, 0b11110000, 0b11110000, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; J 2
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b11110000, 0b11110000, 0b00000000, 0b00000000  ; J 3
        db 0b00000000, 0b00000000, 0b11111100, 0b11111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 0
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00111100, 0b00111100, 0b00000000, 0b00000000  ; L 1
        db 0b00000000, 0b00000000, 0b00111100, 0b00111100, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; L 2
        db 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 3
turn_gains:
        db 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00001100, 0b00001100  ; I 0
        db 0b00000000, 0b00000000, 0b11110011, 0b11110011, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 1
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 0
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 1
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 2
        db 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 3
        db 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; S 0
        db 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 1
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; Z 0
        db 0b11000000, 0b11000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 1
        db 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 0
        db 0b00000000, 0b00000000, 0b11001100, 0b11001100, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; J 1
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b11110000, 0b11110000, 0b00000000, 0b00000000  ; J 2
        db 0b11000000, 0b11000000, 0b11001100, 0b11001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 3
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00111100, 0b00111100, 0b00000000, 0b00000000  ; L 0
        db 0b00000000, 0b00000000, 0b11001100, 0b11001100, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; L 1
        db 0b11110000, 0b11110000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 2
        db 0b00001100, 0b00001100, 0b11001100, 0b11001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 3
turn_losses:
        db 0b00000000, 0b00000000, 0b11110011, 0b11110011, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; I 0
        db 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00001100, 0b00001100  ; I 1
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; O 0
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 0
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 1
        db 0b00000000, 0b00000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; T 2
        db 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; T 3
        db 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; S 0
        db 0b11000000, 0b11000000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; S 1
        db 0b11000000, 0b11000000, 0b00001100, 0b00001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; Z 0
        db 0b00000000, 0b00000000, 0b11000000, 0b11000000, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; Z 1
        db 0b11000000, 0b11000000, 0b11001100, 0b11001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; J 0
        db 0b00111100, 0b00111100, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; J 1
        db 0b00000000, 0b00000000, 0b11001100, 0b11001100, 0b00001100, 0b00001100, 0b00000000, 0b00000000  ; J 2
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b11110000, 0b11110000, 0b00000000, 0b00000000  ; J 3
        db 0b00001100, 0b00001100, 0b11001100, 0b11001100, 0b00000000, 0b00000000, 0b00000000, 0b00000000  ; L 0
        db 0b00110000, 0b00110000, 0b00000000, 0b00000000, 0b00111100, 0b00111100, 0b00000000, 0b00000000  ; L 1
        db 0b00000000, 0b00000000, 0b11001100, 0b11001100, 0b11000000, 0b11000000, 0b00000000, 0b00000000  ; L 2
        db 0b11110000, 0b11110000, 0b00000000, 0b00000000, 0b00110000, 0b00110000, 0b00000000, 0b00000000  ; L 3
cells:
        db 8, 16, 17, 18, 19, 16, 1, 0   ; I 0
        db 0, 2, 18, 34, 50, 0, 4, 0   ; I 1
        db 16, 1, 2, 17, 18, 0, 2, 0   ; O 0
        db 32, 1, 16, 17, 18, 0, 2, 0   ; T 0
        db 40, 1, 17, 18, 33, 0, 3, 0   ; T 1
        db 48, 16, 17, 18, 33, 16, 2, 0   ; T 2
        db 24, 1, 16, 17, 33, 0, 3, 0   ; T 3
        db 64, 1, 2, 16, 17, 0, 2, 0   ; S 0
        db 56, 0, 16, 17, 33, 0, 3, 0   ; S 1
        db 80, 0, 1, 17, 18, 0, 2, 0   ; Z 0
        db 72, 1, 16, 17, 32, 0, 3, 0   ; Z 1
        db 96, 0, 16, 17, 18, 0, 2, 0   ; J 0
        db 104, 1, 2, 17, 33, 0, 3, 0   ; J 1
        db 112, 16, 17, 18, 34, 16, 2, 0   ; J 2
        db 88, 1, 17, 32, 33, 0, 3, 0   ; J 3
        db 128, 2, 16, 17, 18, 0, 2, 0   ; L 0
        db 136, 1, 17, 33, 34, 0, 3, 0   ; L 1
        db 144, 16, 17, 18, 32, 16, 2, 0   ; L 2
        db 120, 0, 1, 17, 33, 0, 3, 0   ; L 3

; - fills: the cells in each of the box's four rows.
fills:
        db 0, 4, 0, 0, 0, 0, 0, 0   ; I 0
        db 1, 1, 1, 1, 0, 0, 0, 0   ; I 1
        db 2, 2, 0, 0, 0, 0, 0, 0   ; O 0
        db 1, 3, 0, 0, 0, 0, 0, 0   ; T 0
        db 1, 2, 1, 0, 0, 0, 0, 0   ; T 1
        db 0, 3, 1, 0, 0, 0, 0, 0   ; T 2
        db 1, 2, 1, 0, 0, 0, 0, 0   ; T 3
        db 2, 2, 0, 0, 0, 0, 0, 0   ; S 0
        db 1, 2, 1, 0, 0, 0, 0, 0   ; S 1
        db 2, 2, 0, 0, 0, 0, 0, 0   ; Z 0
        db 1, 2, 1, 0, 0, 0, 0, 0   ; Z 1
        db 1, 3, 0, 0, 0, 0, 0, 0   ; J 0
        db 2, 1, 1, 0, 0, 0, 0, 0   ; J 1
        db 0, 3, 1, 0, 0, 0, 0, 0   ; J 2
        db 1, 1, 2, 0, 0, 0, 0, 0   ; J 3
        db 1, 3, 0, 0, 0, 0, 0, 0   ; L 0
        db 1, 1, 2, 0, 0, 0, 0, 0   ; L 1
        db 0, 3, 1, 0, 0, 0, 0, 0   ; L 2
        db 2, 1, 1, 0, 0, 0, 0, 0   ; L 3

; Each map cell's bits in its sprite byte (two pixels), by index:
; rows 0 to 14, columns 10 to 15 never locked.
column_bits:
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0
        db 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0x0C, 0x03, 0xC0, 0x30, 0, 0, 0, 0, 0, 0

; The well and the variables, in the memory after the program.
map:
