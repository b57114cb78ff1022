; Snake for Korvelle: steer the snake to the food; it grows by one cell with
; each piece it eats, and the score counts the pieces. The game ends when the
; head meets a wall or the snake's own body; any key then starts a new game.
; The snake speeds up as it grows: a frame is 15 delay-timer ticks at first,
; one tick fewer after every fourth piece, down to 8.
;
; Keys: up 5, left 7, down 8, right 9 (W, A, S and D on the keyboard). A key
; that would turn the snake straight back is ignored. The head may move into
; the cell the tail is leaving in the same step: that cell is free by then.
;
; The field is 15 x 15 cells of 2 x 2 pixels inside a one-pixel wall (the
; left half of the screen); the right half holds the title, the score and,
; at the end, OVER (or WIN, on the rare full field).
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A frame is paced with the delay timer: it starts when the timer has run
;   out and sets it again at once. A step takes 58 instructions, so 8 ticks
;   (64 instructions) is the fastest pace; a step that eats (the score and
;   the new food besides) takes about 95, so at a pace under 12 ticks that
;   one step comes a little late.
; - Nothing vanishes: the new head is drawn before the old tail is erased,
;   and where the head eats, one sprite turns the food into a body cell. A
;   score digit is erased and redrawn back to back.
; - No tap is lost: while the frame waits, the two keys that can turn the
;   snake are tested over and over, each by itself, and through the frame's
;   work LD VE, K notes the highest key held every few instructions; the
;   next frame turns by what was noted. (Only a tap that falls wholly within
;   a frame's work while a higher key is held stays unseen.) That LD K does
;   not wait for a key is meant: those lines say nowarn.
;
; The field is also kept in memory, a byte for each cell of a 16 x 16 grid
; (index = row x 16 + column): row 0 and column 0 are wall, and since
; indexes wrap at 256, row 0 also lies below row 15 and column 0 right of
; column 15. A cell holds EMPTY, WALL, FOOD, or for the snake the way it went
; on from there (for the head: the way it is going). The tail follows those
; ways, and new food is put only where the grid says EMPTY.

; Registers
;   V0 V1 V2  scratch (a way's index, column and row steps)
;   V3 V4     the head's top-left pixel (column, row)
;   V5        the head's grid index
;   V6 V7     the tail's top-left pixel (column, row)
;   V8        the tail's grid index
;   V9        the way the head goes: UP, LEFT, RIGHT or DOWN
;   VA        scratch
;   VB        delay-timer ticks per frame
;   VC        the score: pieces eaten
;   VD        scratch: the head's next grid index
;   VE        the key noted since the last frame (0: none that steers)
;   V1 V2     while waiting: the two keys that turn the snake

EMPTY       = 0
WALL        = 1
FOOD        = 2
UP          = 4         ; ways: offsets into ways - 4; opposite ways sum to 20
LEFT        = 8
RIGHT       = 12
DOWN        = 16
REVERSAL    = 20
START_PACE  = 15        ; ticks per frame at the start (16 ms each)
FAST_PACE   = 8         ; the fewest: a frame's work fits in 8 ticks
START_PAUSE = 60        ; ticks before the first step
FULL        = 222       ; the score at which the snake fills all 225 cells
SCORE_X     = 41        ; column of the hundreds digit; tens and ones follow
SCORE_Y     = 13
END_Y       = 24        ; row of OVER or WIN

start:
        ; The walls follow the clear at once: nothing stays blank.
        LD   I, wall_row
        LD   V0, 0
        LD   V1, 0
        LD   V2, 31
        CLS
walls:
        DRW  V0, V1, 1
        DRW  V0, V2, 1
        ADD  V0, 8
        SE   V0, 32
        JP   walls
        LD   I, wall_column
        LD   V0, 0
        LD   V1, 1
        LD   V2, 31
        DRW  V0, V1, 15
        DRW  V2, V1, 15
        LD   V1, 16
        DRW  V0, V1, 15
        DRW  V2, V1, 15
        LD   I, word_snake
        LD   V0, 36
        LD   V1, 2
        LD   VA, 61
        CALL word
        LD   V0, 0
        LD   F, V0
        LD   VA, SCORE_X
        LD   VD, SCORE_Y
zeros:
        DRW  VA, VD, 5
        ADD  VA, 5
        SE   VA, SCORE_X + 15
        JP   zeros

        ; The grid: row 0 all wall, then fifteen rows with a wall at column 0.
        ; The fifteen writes are spelt out: all sixteen registers hold the
        ; row, none is left to count a loop, and so it takes 19 instructions.
        LD   I, grid_top
        LD   VF, [I]
        LD   I, grid
        LD   [I], VF
        LD   I, grid_row
        LD   VF, [I]
        LD   I, grid + 16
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

        ; Three cells in row 8, columns 3 to 5, heading right.
        LD   V0, RIGHT
        LD   I, grid + 131
        LD   [I], V0
        LD   [I], V0
        LD   [I], V0
        LD   V3, 9
        LD   V4, 15
        LD   V5, 133
        LD   V6, 5
        LD   V7, 15
        LD   V8, 131
        LD   V9, RIGHT
        LD   I, cell
        DRW  V6, V7, 2
        LD   VA, 7
        DRW  VA, V7, 2
        DRW  V3, V4, 2
        LD   VB, START_PACE
        LD   VC, 0
        LD   VE, 0
        CALL place_food
        LD   V0, START_PAUSE
        LD   DT, V0

; Waiting for the frame's timer. The two keys that can turn the snake are
; watched all the while, each by itself: LD K gives only the highest key
; held, and a key held for the way the snake already goes would hide them.
await:
        LD   I, across - 4
        ADD  I, V9
        LD   V2, [I]            ; V1 V2: the keys that turn the snake
wait:
        SKNP V1
        LD   VE, V1
        SKNP V2
        LD   VE, V2
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One step. The noted key may turn the head; the cell ahead decides the rest:
; empty, the head moves on and the tail follows; food, the head moves on and
; the tail stays; the tail's own cell, both move; a wall or the body, the
; game ends.
frame:
        LD   DT, VB
        LD   I, turns
        ADD  I, VE
        LD   V0, [I]            ; the way the key asks for, or 0
        LD   VE, 0              ; used; a key held now counts for the next
        LD   VE, K              ; nowarn
        LD   V1, V0
        ADD  V1, V9
        SE   V1, REVERSAL
        SNE  V0, 0
        JP   ahead
        LD   V9, V0
ahead:
        LD   I, ways - 4
        ADD  I, V9
        LD   V2, [I]
        LD   VD, V5
        ADD  VD, V0
        LD   I, grid
        ADD  I, VD
        LD   V0, [I]            ; what the cell ahead holds
        LD   VE, K              ; nowarn
        ADD  V3, V1
        ADD  V4, V2
        SE   V0, EMPTY
        JP   taken
        LD   I, cell
        DRW  V3, V4, 2
        DRW  V6, V7, 2
        CALL tail_on
        CALL mark
        JP   await

taken:
        SNE  V0, FOOD
        JP   eat
        SE   VD, V8
        JP   game_over
        ; The head takes the cell the tail leaves: it stays lit.
        CALL tail_on
        CALL mark
        JP   await

; The snake grows: one draw turns the food into the head. Every fourth piece
; takes a tick off the frame, and new food appears unless the snake now
; fills the field.
eat:
        LD   I, eaten
        DRW  V3, V4, 2
        CALL mark
        CALL score_up
        LD   V0, 3
        AND  V0, VC
        SE   V0, 0
        JP   paced
        SE   VB, FAST_PACE
        ADD  VB, -1
paced:
        SNE  VC, FULL
        JP   game_won
        CALL place_food
        JP   await

; The tail's cell is emptied in the grid and the tail moves on the way the
; snake went from there.
tail_on:
        LD   I, grid
        ADD  I, V8
        LD   V0, [I]
        LD   VA, V0
        LD   V0, EMPTY
        LD   I, grid
        ADD  I, V8
        LD   [I], V0
        LD   VE, K              ; nowarn
        LD   I, ways - 4
        ADD  I, VA
        LD   V2, [I]
        ADD  V8, V0
        ADD  V6, V1
        ADD  V7, V2
        RET

; The grid learns the step: the old head's cell keeps the way the head went,
; and the new head's cell (VD) is the snake's.
mark:
        LD   I, grid
        ADD  I, V5
        LD   V0, V9
        LD   [I], V0
        LD   I, grid
        ADD  I, VD
        LD   [I], V0
        LD   V5, VD
        LD   VE, K              ; nowarn
        RET

; The score goes up by one: the ones digit is redrawn, and each digit that
; rolled over to 0 takes the next one with it.
score_up:
        ADD  VC, 1
        LD   I, digits
        LD   B, VC
        LD   VA, SCORE_X + 10
        LD   I, digits + 2
        CALL digit
        SE   V0, 0
        RET
        LD   VA, SCORE_X + 5
        LD   I, digits + 1
        CALL digit
        SE   V0, 0
        RET
        LD   VA, SCORE_X
        LD   I, digits
; The digit at I, new, replaces the one before it at column VA.
digit:
        LD   V0, [I]
        LD   V1, V0
        ADD  V1, -1
        SNE  V0, 0
        LD   V1, 9
        LD   VD, SCORE_Y
        LD   F, V1
        DRW  VA, VD, 5
        LD   F, V0
        DRW  VA, VD, 5
        LD   VE, K              ; nowarn
        RET

; Food goes to a random cell that the grid says is empty (never the snake
; nor a wall), and is drawn there.
place_food:
        LD   VE, K              ; nowarn
        RND  VD, 0xFF
        LD   I, grid
        ADD  I, VD
        LD   V0, [I]
        SE   V0, EMPTY
        JP   place_food
        LD   V0, FOOD
        LD   I, grid
        ADD  I, VD
        LD   [I], V0
        LD   VA, VD
        LD   V1, 0x0F
        AND  VA, V1
        ADD  VA, VA
        ADD  VA, -1             ; column x 2 - 1
        LD   V1, VD
        LD   V2, 0xF0
        AND  V1, V2
        SHR  V1
        SHR  V1
        SHR  V1
        ADD  V1, -1             ; row x 2 - 1
        LD   I, food
        DRW  VA, V1, 2
        RET

; Draws the letters at I, five bytes each, from column V0 in row V1 until
; column VA.
word:
        LD   V2, 5
word_next:
        DRW  V0, V1, 5
        ADD  I, V2
        ADD  V0, 5
        SE   V0, VA
        JP   word_next
        RET

; The end: OVER (or WIN) under the score, the snake as it was; any key,
; pressed once all keys are up, starts a new game.
game_over:
        LD   I, word_over
        LD   V0, 38
        LD   VA, 58
        JP   the_end
game_won:
        LD   I, word_win
        LD   V0, 41
        LD   VA, 56
the_end:
        LD   V1, END_Y
        CALL word
keys_up:
        LD   V0, 0xFF
        LD   V0, K              ; nowarn
        SE   V0, 0xFF
        JP   keys_up
key_down:
        LD   V0, K              ; nowarn
        SNE  V0, 0xFF
        JP   key_down
        JP   start

; Each way: the grid index step, the pixel column step and the pixel row
; step, and a byte of padding.
ways:   db 0xF0, 0, 0xFE, 0     ; UP
        db 0xFF, 0xFE, 0, 0     ; LEFT
        db 1, 2, 0, 0           ; RIGHT
        db 16, 0, 2, 0          ; DOWN
; The two keys that turn the snake, for each way it goes (between padding).
across: db 0, 0x7, 0x9, 0      ; UP: left and right
        db 0, 0x5, 0x8, 0      ; LEFT: up and down
        db 0, 0x5, 0x8, 0      ; RIGHT
        db 0, 0x7, 0x9, 0      ; DOWN
; The way each keypad key asks for: 5 up, 7 left, 8 down, 9 right.
turns:  db 0, 0, 0, 0, 0, UP, 0, LEFT, DOWN, RIGHT, 0, 0, 0, 0, 0, 0
cell:   db 0xC0, 0xC0
food:   db 0x80, 0x40
eaten:  db 0x40, 0x80           ; cell xor food
wall_row:
        db 0xFF
wall_column:
        db 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80
        db 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80
word_snake:
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
        db 0x60, 0x90, 0xF0, 0x90, 0x90 ; A
        db 0x90, 0xA0, 0xC0, 0xA0, 0x90 ; K
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
word_over:
        db 0x60, 0x90, 0x90, 0x90, 0x60 ; O
        db 0xA0, 0xA0, 0xA0, 0xA0, 0x40 ; V
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
        db 0xE0, 0x90, 0xE0, 0xA0, 0x90 ; R
word_win:
        db 0x88, 0x88, 0xA8, 0xA8, 0x50 ; W
        db 0x70, 0x20, 0x20, 0x20, 0x70 ; I
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
grid_top:
        db WALL, WALL, WALL, WALL, WALL, WALL, WALL, WALL
        db WALL, WALL, WALL, WALL, WALL, WALL, WALL, WALL
grid_row:
        db WALL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
digits: db 0, 0, 0
; The grid, 256 bytes past the end of the image.
grid:
