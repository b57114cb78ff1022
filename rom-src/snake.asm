; Snake for Korvelle: steer the snake to the food; it grows by one cell with
; each piece it eats, and the score counts the pieces. The game ends when the
; head meets a wall or the snake's own body.
;
; The title shows the field with the snake at its start and PRESS A KEY; the
; snake stands still until a key is pressed, and a steering key pressed then
; is its first turn. After the end (OVER, or WIN on the rare full field) the
; game ignores keys for a moment, so a key still held from the last turns
; does not skip the result; then, once all keys are up, any key starts a new
; game at once.
;
; The snake speeds up as it grows: a step is 11 delay-timer ticks (176 ms) at
; first, and every second piece takes a tick off, down to 7 ticks (112 ms)
; from the eighth piece on.
;
; Keys: up 5, left 7, down 8, right 9 (W, A, S and D on the keyboard). Turns
; are queued, two at most, so two quick taps (up, then left) make a U-turn
; even within one step. A key for the way the last queued turn (or the
; snake) already goes, or for straight back from it, is ignored and never
; replaces a queued turn. The head may move into the cell the tail is
; leaving in the same step: that cell is free by then.
;
; The field is 15 x 15 cells on a 2-pixel lattice inside a one-pixel wall
; (the left half of the screen); the right half holds the title, the score
; and the word at the end. The head is a 2 x 2 block; each body cell is its
; top-left pixel joined to the next cell of the snake by the pixel between
; them, so a coiled body shows its path with a dark seam between its turns.
; Food is two diagonal pixels.
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A step is paced with the delay timer: it starts when the timer has run
;   out and sets it again at once. A step takes 52 instructions (65 when it
;   turns, which at the fastest pace comes up to 30 ms late), so 7 ticks
;   is the fastest pace; a step that eats (the score and the new food besides)
;   takes about 130, so that one step comes late.
; - Nothing vanishes: the new head is drawn first, then the old head becomes
;   a body cell by erasing only the pixels a body cell lacks, then the tail
;   goes. A score digit is erased and redrawn back to back.
; - No tap is lost: the two keys that could queue a turn (across the way of
;   the last queued turn) are kept in VA and VB and tested one by one, over
;   and over while the step waits and at most 18 instructions apart through
;   its work, so a tap of 40 ms (20 instructions) always counts. SKNP tests
;   each key by itself, so a key held for the way the snake goes hides none
;   of them.
;
; The field is also kept in memory, a byte for each cell of a 16 x 16 grid
; (index = row x 16 + column): row 0 and column 0 are wall, and since
; indexes wrap at 256, row 0 also lies below row 15 and column 0 right of
; column 15. A cell holds EMPTY, WALL, FOOD, or for the snake the way it went
; on from there (for the head: the way it is going). The tail follows those
; ways, and new food is put only where the grid says EMPTY.

; Registers
;   V0 V1 V2  scratch (a way's grid, column and row steps)
;   V3 V4     the head's top-left pixel (column, row)
;   V5        the head's grid index
;   V6 V7     the tail's top-left pixel (column, row)
;   V8        the tail's grid index
;   V9        the way the head goes: UP, LEFT, RIGHT or DOWN
;   VA VB     the two keys that can queue a turn now
;   VC VD     the queued turns, first VC then VD (0: none)
;   VE        delay-timer ticks per step
; In memory: score (pieces eaten).

EMPTY       = 0
WALL        = 1
FOOD        = 2
UP          = 4         ; ways: offsets into the 4-byte tables
LEFT        = 8
RIGHT       = 12
DOWN        = 16
START_PACE  = 11        ; ticks per step at the start (16 ms each)
FAST_PACE   = 7         ; the fewest: a step's work fits in 7 ticks
END_PAUSE   = 50        ; ticks after the end before a key counts (0.8 s)
NO_KEY      = 0xFF
FULL        = 222       ; the score at which the snake fills all 225 cells
SCORE_X     = 41        ; column of the hundreds digit; tens and ones follow
SCORE_Y     = 13
PROMPT_Y    = 20        ; row of A KEY on the title, under PRESS
END_Y       = 24        ; row of OVER or WIN

; Power on: the title, until a key is pressed.
start:
        CALL field
        CALL prompt
title:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   title
        CALL prompt             ; the prompt goes, the score comes
        LD   V0, RIGHT
        CALL watch
        JP   begin

; After the end: a new game at once, started by the key that was pressed.
restart:
        CALL field
begin:
        LD   V0, 0
        LD   F, V0
        LD   V1, SCORE_X
        LD   V2, SCORE_Y
zeros:
        DRW  V1, V2, 5
        ADD  V1, 5
        SE   V1, SCORE_X + 15
        JP   zeros
        CALL place_food
        CALL keys               ; the key that started the game may be the first turn
        LD   DT, VE

; Waiting for the step's timer, the keys that can turn the snake watched
; all the while.
wait:
        SKNP VA
        CALL queue_a
        SKNP VB
        CALL queue_b
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One step. The first queued turn, if any, turns the head; the cell ahead
; decides the rest: empty, the head moves on and the tail follows; food, the
; head moves on and the tail stays; the tail's own cell, both move; a wall
; or the body, the game ends.
frame:
        LD   DT, VE
        SKNP VA
        CALL queue_a
        SKNP VB
        CALL queue_b
        SE   VC, 0
        JP   turn
        LD   I, ways - 4
        ADD  I, V9
        LD   V2, [I]            ; V0 V1 V2: the grid, column and row steps
        ADD  V5, V0             ; the new head's cell
        ADD  V1, V3             ; V1 V2: the new head's pixel
        ADD  V2, V4
        LD   I, grid
        ADD  I, V5
        LD   V0, [I]            ; what the cell ahead holds
        SE   V0, EMPTY
        JP   straight_taken
        SKNP VA
        CALL queue_a
        SKNP VB
        CALL queue_b
        ; The new head, then the old head as a body cell: going straight on,
        ; it keeps its pixel and the link behind it.
        LD   I, block
        DRW  V1, V2, 2
        LD   I, straight_neck - 4
        ADD  I, V9
        DRW  V3, V4, 2
; The rest of a step that moves on into an empty cell, as mark and tail_on
; do, spelt out (the key tests too) to keep the most common path short.
moved:
        LD   V3, V1
        LD   V4, V2
        SKNP VA
        CALL queue_a
        SKNP VB
        CALL queue_b
        LD   I, grid
        ADD  I, V5
        LD   V0, V9
        LD   [I], V0
        ; The tail's pixels go (its own and the link to the next cell), then
        ; it moves on. Loading the cut's place leaves I at its rows.
        LD   I, grid
        ADD  I, V8
        LD   V0, [I]
        LD   V2, V0             ; the way the tail goes on
        LD   I, tail_cut - 4
        ADD  I, V2
        LD   V1, [I]            ; V0 V1: where the cut is drawn from the tail
        ADD  V0, V6
        ADD  V1, V7
        DRW  V0, V1, 2
        SKNP VA
        CALL queue_a
        SKNP VB
        CALL queue_b
        LD   V0, EMPTY
        LD   I, grid
        ADD  I, V8
        LD   [I], V0
        LD   I, ways - 4
        ADD  I, V2
        LD   V2, [I]
        ADD  V8, V0
        ADD  V6, V1
        ADD  V7, V2
        JP   wait

; A step that makes the first queued turn, VC. The old head's cell learns
; the new way first; V9 keeps the old way until the old head is drawn as a
; body cell, which loses what the ways in and out leave: entry 2 x in +
; out / 2 of neck_table.
turn:
        LD   I, grid
        ADD  I, V5
        LD   V0, VC
        LD   [I], V0
        LD   I, ways - 4
        ADD  I, VC
        LD   V2, [I]
        ADD  V5, V0
        ADD  V1, V3
        ADD  V2, V4
        LD   I, grid
        ADD  I, V5
        LD   V0, [I]
        SE   V0, EMPTY
        JP   turn_taken
        SKNP VA
        CALL queue_a
        SKNP VB
        CALL queue_b
        LD   I, block
        DRW  V1, V2, 2
        LD   V0, VC
        SHR  V0
        LD   I, neck_table - 10
        ADD  I, V9
        ADD  I, V9
        ADD  I, V0
        DRW  V3, V4, 2
        LD   V9, VC
        LD   VC, VD
        LD   VD, 0
        JP   moved

; The cell ahead is not empty: the old head's loss goes to neck for
; old_head, with V0 V1 V2 kept in saved meanwhile; a turn is made.
straight_taken:
        LD   I, saved
        LD   [I], V2
        LD   I, straight_neck - 4
        ADD  I, V9
        JP   neck_known
turn_taken:
        LD   I, saved
        LD   [I], V2
        LD   V0, VC
        SHR  V0
        LD   I, neck_table - 10
        ADD  I, V9
        ADD  I, V9
        ADD  I, V0
        LD   V9, VC
        LD   VC, VD
        LD   VD, 0
neck_known:
        LD   V1, [I]
        LD   I, neck
        LD   [I], V1
        LD   I, saved
        LD   V2, [I]

taken:
        SNE  V0, FOOD
        JP   eat
        SE   V5, V8
        JP   game_over
        ; The head takes the cell the tail leaves. Of the block, the pixels
        ; the tail lit there stay; the tail's link out of the cell goes
        ; unless the block covers it.
        LD   I, grid
        ADD  I, V8
        LD   V0, [I]
        LD   I, chase_other
        SNE  V0, RIGHT
        LD   I, chase_right
        SNE  V0, DOWN
        LD   I, chase_down
        DRW  V1, V2, 2
        CALL old_head
        LD   I, grid
        ADD  I, V8
        LD   V0, [I]
        LD   V1, V3
        LD   V2, V4
        SNE  V0, LEFT
        ADD  V1, -1
        SNE  V0, UP
        ADD  V2, -1
        LD   I, dot
        SE   V0, RIGHT
        SNE  V0, DOWN
        JP   chased
        DRW  V1, V2, 1
chased:
        LD   V2, V0
        CALL tail_on
        CALL mark
        JP   wait

; The snake grows: one draw turns the food into the head. Every second piece
; takes a tick off the step, and new food appears unless the snake now fills
; the field.
eat:
        LD   I, eaten
        DRW  V1, V2, 2
        CALL old_head
        CALL mark
        CALL score_up
        LD   V1, 1
        AND  V1, V0
        SNE  V1, 0
        SNE  VE, FAST_PACE
        JP   paced
        ADD  VE, -1
paced:
        SNE  V0, FULL
        JP   game_won
        CALL place_food
        JP   wait

; The old head (V3 V4) loses what a body cell lacks, and the head moves to
; its new pixel (V1 V2).
old_head:
        LD   I, neck
        DRW  V3, V4, 2
        LD   V3, V1
        LD   V4, V2
        JP   keys

; The new head's cell (V5) is the snake's, holding the way it goes.
mark:
        LD   I, grid
        ADD  I, V5
        LD   V0, V9
        LD   [I], V0
        RET

; The tail's cell is emptied in the grid and the tail moves on the way V2
; that the snake went from there.
tail_on:
        LD   V0, EMPTY
        LD   I, grid
        ADD  I, V8
        LD   [I], V0
        LD   I, ways - 4
        ADD  I, V2
        LD   V2, [I]
        ADD  V8, V0
        ADD  V6, V1
        ADD  V7, V2
        RET

; The keys that can turn the snake are tested, each by itself. Like all
; of the queue's routines it changes only V0 and I, so it may come anywhere
; those are free.
keys:
        SKNP VA
        JP   queue_a
        SKNP VB
        JP   queue_b
        RET

; A key that can turn the snake is down (VA or VB): its way joins the queue,
; unless two turns wait already, and the keys across that way are watched
; from now on.
queue_a:
        LD   V0, VA
        JP   queue
queue_b:
        LD   V0, VB
queue:
        SE   VD, 0
        RET
        LD   I, turns
        ADD  I, V0
        LD   V0, [I]
        SNE  VC, 0
        JP   queue_first
        LD   VD, V0
        JP   watch
queue_first:
        LD   VC, V0
; The keys across the way V0 are watched, and tested at once: a tap of the
; next turn that falls while this one is queued counts.
watch:
        LD   I, across - 4
        ADD  I, V0
        LD   V0, [I]
        LD   VA, V0
        LD   V0, [I]
        LD   VB, V0
        JP   keys

; The score goes up by one: the ones digit is redrawn, and each digit that
; rolled over to 0 takes the next one with it. Returns the new score in V0.
score_up:
        LD   I, score
        LD   V0, [I]
        ADD  V0, 1
        LD   I, score
        LD   [I], V0
        LD   I, digits
        LD   B, V0
        LD   V1, SCORE_X + 10
        LD   I, digits + 2
        CALL digit
        SE   V0, 0
        JP   scored
        LD   V1, SCORE_X + 5
        LD   I, digits + 1
        CALL digit
        SE   V0, 0
        JP   scored
        LD   V1, SCORE_X
        LD   I, digits
        CALL digit
scored:
        CALL keys
        LD   I, score
        LD   V0, [I]
        RET
; The digit at I, new, replaces the one before it at column V1: erased and
; redrawn back to back. V0 is the new digit; VF, which only the draws set,
; holds the old one until the first draw.
digit:
        LD   V0, [I]
        LD   VF, V0
        ADD  VF, -1
        SNE  VF, 0xFF
        LD   VF, 9
        LD   V2, SCORE_Y
        LD   F, VF
        DRW  V1, V2, 5
        LD   F, V0
        DRW  V1, V2, 5
        RET

; Food goes to a random cell that the grid says is empty (never the snake
; nor a wall), and is drawn there.
place_food:
        CALL keys
        RND  V1, 0xFF
        LD   I, grid
        ADD  I, V1
        LD   V0, [I]
        SE   V0, EMPTY
        JP   place_food
        LD   V0, FOOD
        LD   I, grid
        ADD  I, V1
        LD   [I], V0
        LD   V2, V1
        LD   V0, 0xF0
        AND  V2, V0
        SHR  V2
        SHR  V2
        SHR  V2
        ADD  V2, -1             ; row x 2 - 1
        LD   V0, 0x0F
        AND  V1, V0
        ADD  V1, V1
        ADD  V1, -1             ; column x 2 - 1
        LD   I, food
        DRW  V1, V2, 2
        RET

; The wall, the title word and the snake at its start, in the grid too;
; the queue empty, the keys across the snake's way watched, the pace and
; the score as at the start.
field:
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

        ; The grid: row 0 all wall, then fifteen rows with a wall at column 0.
        ; The fifteen writes are spelt out: all sixteen registers hold the
        ; row, none is left to count a loop.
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

        ; Three cells in row 8, columns 3 to 5, heading right: the tail and
        ; the middle cell with their links, then the head.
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
        LD   I, start_body
        DRW  V6, V7, 1
        LD   I, block
        DRW  V3, V4, 2
        LD   VE, START_PACE
        LD   V0, 0
        LD   I, score
        LD   [I], V0
        LD   VC, 0
        LD   VD, 0
        LD   V0, RIGHT
        JP   watch

; Draws PRESS A KEY where the score goes, or takes it away.
prompt:
        LD   I, word_press
        LD   V0, 36
        LD   V1, SCORE_Y
        LD   VA, 61
        CALL word
        LD   I, word_a_key
        LD   V0, 36
        LD   V1, PROMPT_Y
        JP   word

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

; The end: OVER (or WIN) under the score, the snake as it was. Keys count
; again after a pause; any key, pressed once all keys are up, starts a new
; game.
game_over:
        LD   I, ways - 4        ; the head stays where it was
        ADD  I, V9
        LD   V0, [I]
        SUB  V5, V0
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
        LD   V0, END_PAUSE
        LD   DT, V0
end_pause:
        LD   V0, DT
        SE   V0, 0
        JP   end_pause
keys_up:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SE   V0, NO_KEY
        JP   keys_up
key_down:
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   key_down
        JP   restart

; Each way: the grid index step, the pixel column step and the pixel row
; step, and a byte of padding.
ways:   db 0xF0, 0, 0xFE, 0     ; UP
        db 0xFF, 0xFE, 0, 0     ; LEFT
        db 1, 2, 0, 0           ; RIGHT
        db 16, 0, 2, 0          ; DOWN
; What the tail leaves for each way it goes on: where the cut is drawn from
; the tail's pixel (column, row), and its two rows: the tail's own pixel and
; the link to the next cell.
tail_cut:
        db 0, 0xFF, 0x80, 0x80  ; UP
        db 0xFF, 0, 0xC0, 0     ; LEFT
        db 0, 0, 0xC0, 0        ; RIGHT
        db 0, 0, 0x80, 0x80     ; DOWN
; What the old head loses, by the way in and the way out, at 2 x in +
; out / 2: of the block, the corner always, the right pixel unless the snake
; came from or goes on to the right, the lower one likewise below.
neck_table:
        db 0x40, 0x40, 0x40, 0x40, 0x00, 0x40, 0x40, 0x40  ; in UP: out UP LEFT RIGHT DOWN
        db 0x00, 0xC0, 0x00, 0xC0, 0x00, 0xC0, 0x00, 0x40  ; in LEFT
        db 0x40, 0xC0, 0x40, 0xC0, 0x00, 0xC0, 0x40, 0x40  ; in RIGHT
        db 0x40, 0xC0, 0x40, 0xC0, 0x00, 0xC0, 0x40, 0x40  ; in DOWN
; What the old head loses when the snake goes straight on, by the way (and
; padding): its corner and the pixel on the side it neither came from nor
; goes to.
straight_neck:
        db 0x40, 0x40, 0, 0     ; UP
        db 0x00, 0xC0, 0, 0     ; LEFT
        db 0x00, 0xC0, 0, 0     ; RIGHT
        db 0x40, 0x40, 0, 0     ; DOWN
; The two keys that turn the snake, for each way it goes (and padding).
across: db 0x7, 0x9, 0, 0       ; UP: left and right
        db 0x5, 0x8, 0, 0       ; LEFT: up and down
        db 0x5, 0x8, 0, 0       ; RIGHT
        db 0x7, 0x9, 0, 0       ; DOWN
; The way each keypad key asks for: 5 up, 7 left, 8 down, 9 right.
turns:  db 0, 0, 0, 0, 0, UP, 0, LEFT, DOWN, RIGHT, 0, 0, 0, 0, 0, 0
block:  db 0xC0, 0xC0           ; the head
food:   db 0x80, 0x40
eaten:  db 0x40, 0x80           ; block xor food
; The head over the tail's cell: the block less what the tail lit there.
chase_other:
        db 0x40, 0xC0           ; the tail went up or left: its pixel alone
chase_right:
        db 0x00, 0xC0           ; its pixel and the link to the right
chase_down:
        db 0x40, 0x40           ; its pixel and the link below
dot:    db 0x80
start_body:
        db 0xF0                 ; tail, link, middle cell, link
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
word_press:
        db 0xE0, 0x90, 0xE0, 0x80, 0x80 ; P
        db 0xE0, 0x90, 0xE0, 0xA0, 0x90 ; R
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
word_a_key:
        db 0x60, 0x90, 0xF0, 0x90, 0x90 ; A
        db 0, 0, 0, 0, 0                ; space
        db 0x90, 0xA0, 0xC0, 0xA0, 0x90 ; K
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
        db 0x90, 0x90, 0x70, 0x10, 0x60 ; Y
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
neck:   db 0, 0                 ; what the old head loses this step
saved:  db 0, 0, 0              ; V0 V1 V2 while the neck is worked out
digits: db 0, 0, 0
score:  db 0
; The grid, 256 bytes past the end of the image.
grid:
