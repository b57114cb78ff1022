; Bricks for Korvelle: a paddle at the bottom, a ball, a wall of four rows
; of eight bricks at the top. The ball bounces off the walls, the ceiling
; and the bricks; each brick it meets breaks and scores (4 for the top row
; down to 1 for the lowest). A cleared wall brings the next one, one level
; up: the level stands at the top in the middle, and each new wall starts
; faster and gives a spare ball (four at most). The ball speeds up as the
; bricks fall (at 20, 10 and 4 left). Where the ball meets the paddle sets
; its step across: the outer quarters send it two columns a row to that
; side, the inner ones one; a paddle moving as it meets the ball pushes that
; step one further the way it moves (from -1 on to 1, never past 2). One
; bounce off the ceiling in four spins the ball from one column a row to two
; or back. The spare balls stand as small balls at the top right; the game
; ends with END when the ball is lost and none is left.
;
; Keys: 7 moves the paddle left, 9 right (keyboard A and D). A title waits
; for a key; then the ball waits on the paddle until a key is pressed: any
; key serves it. After END, a pause of about a second, then any key, pressed
; once all keys are up, starts a new game.
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A frame is paced with the delay timer: it starts when the timer has run
;   out and sets it again (VA ticks, 8 down to 5), so the speed stays steady.
;   A frame's usual work is about 30 instructions, 45 with a paddle move
;   and some 15 more in the bricks' rows: the fastest frames (5 ticks, 40
;   instructions) run a little over when the paddle moves.
; - Nothing vanishes: everything a frame lights is drawn first, everything
;   it takes away is erased right after. The paddle moves by drawing the
;   two columns it gains and, at the next instruction, erasing the two it
;   leaves, so it shows its eight columns all but that one instruction; a
;   digit is erased and redrawn back to back; the ball's new place is drawn
;   before its old one is erased.
; - No tap is lost: LD VE, K notes the highest key held, while the frame
;   waits and through its work, and the next frame uses what was noted.
;   That it does not wait for a key is meant: those lines say nowarn.
; - The ball never enters a brick or the paddle: its next place is tested
;   first, and where a brick stands there, the brick breaks and the ball
;   turns instead. One look-up in rows tells what the next row holds.

; Registers
;   V0..V3  scratch
;   V4 V5   the ball's column and row, as drawn
;   V6 V7   the ball's step across (-2..2, never 0) and down (DOWN or UP)
;   V8      the paddle's leftmost column
;   V9      this frame's move of the paddle (0, MOVE_LEFT or MOVE_RIGHT)
;   VA      delay-timer ticks a frame (the ball's speed)
;   VB      the brick the ball broke this frame (NONE: none)
;   VC VD   the ball's next column and row
;   VE      the highest key noted since the last frame (NO_KEY: none)
; In memory (the last lines of the program): the bricks standing, the score's digits,
; the spare balls, the bricks left and the level.

NO_KEY      = 0xFF
NONE        = 0xFF
KEY_LEFT    = 0x7
KEY_RIGHT   = 0x9
MOVE_LEFT   = 0xFE      ; the paddle moves two columns a frame
MOVE_RIGHT  = 2
DOWN        = 1
UP          = 0xFF
CEILING_Y   = 6         ; the line over the field
TOP         = 7         ; the ball's highest row
PADDLE_Y    = 30        ; the paddle's row (row 31 stays dark)
PADDLE_MAX  = 56        ; the paddle's rightmost place (8 columns: 56..63)
PADDLE_MID  = 28
BRICKS      = 32
SPARES      = 2         ; spare balls at the start, beside the one served
MOST_SPARES = 4
FASTEST     = 5         ; ticks a frame, the ball's top speed
LAST_LEVEL  = 9         ; levels go on, shown and timed as this one
SCORE_X     = 1         ; the hundreds; tens and units 5 columns apart
LEVEL_X     = 27        ; L, and the level's digit 5 columns on
ICONS_X     = 60        ; the first spare ball; the others 4 columns left
TEXT_X      = 25        ; END, under the bricks
TEXT_Y      = 22
PAUSE       = 60        ; ticks before a key may start a new game (0.96 s)
WALL_PAUSE  = 30        ; ticks between a cleared wall and the next
; The codes of rows for the ball's next row (else a brick row's first brick)
ROW_OPEN    = 0xFF
ROW_TOP     = 0xFE
ROW_ABOVE   = 0xFD      ; just above the paddle
ROW_LOST    = 0xFC      ; the paddle's row: the ball is lost

; The title: BRICKS and a row of bricks, until a key goes down once all
; keys are up. Nothing of the game has begun.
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
        LD   V0, 4
        LD   V1, 18
        LD   I, brick
title_bricks:
        DRW  V0, V1, 2
        ADD  V0, 8
        SE   V0, 60
        JP   title_bricks
        LD   I, dot
        LD   V0, 31
        LD   V1, 24
        DRW  V0, V1, 1
        LD   I, paddle_image
        LD   V0, 28
        LD   V1, PADDLE_Y
        DRW  V0, V1, 1
title_key:
        CALL key_press

; A new game: score 000, level 1, two spare balls.
new_game:
        LD   V0, 0
        LD   V1, 0
        LD   V2, 0
        LD   V3, SPARES
        LD   V4, 0              ; the bricks left: set with each wall
        LD   V5, 1
        LD   I, score
        LD   [I], V5            ; score, spares, left, level
        LD   V0, 0
        LD   V1, CEILING_Y
        LD   I, line
        CLS
ceiling_next:
        DRW  V0, V1, 1
        ADD  V0, 8
        SE   V0, 64
        JP   ceiling_next
        LD   V0, 0
        LD   V1, SCORE_X
        LD   F, V0
        DRW  V1, V0, 5
        ADD  V1, 5
        DRW  V1, V0, 5
        ADD  V1, 5
        DRW  V1, V0, 5
        LD   I, letter_l
        LD   V1, LEVEL_X
        DRW  V1, V0, 5
        LD   V2, 1
        LD   F, V2
        ADD  V1, 5
        DRW  V1, V0, 5
        LD   V0, 0
draw_spares:
        CALL spare_icon
        ADD  V0, 1
        SE   V0, SPARES
        JP   draw_spares
        LD   V8, PADDLE_MID
        LD   V1, PADDLE_Y
        LD   I, paddle_image
        DRW  V8, V1, 1
        RND  V4, 1
        ADD  V4, PADDLE_MID + 3
        LD   V5, PADDLE_Y - 1
        LD   I, dot
        DRW  V4, V5, 1

; A new wall: every brick stands (its entry holds its own number) and is
; drawn; the speed of the level's start.
new_wall:
        LD   V3, 0
bricks_next:
        LD   I, bricks
        ADD  I, V3
        LD   V0, V3
        LD   [I], V0
        LD   I, brick_places
        ADD  I, V3
        ADD  I, V3
        ADD  I, V3
        LD   V1, [I]
        LD   I, brick
        DRW  V0, V1, 2
        ADD  V3, 1
        SE   V3, BRICKS
        JP   bricks_next
        LD   I, left
        LD   V0, BRICKS
        LD   [I], V0
        LD   I, level
        LD   V0, [I]
        LD   VA, 9              ; level 1: 8 ticks, level 2: 7, then 6
        SUB  VA, V0
        SNE  V0, 1
        JP   serve_wait
        SE   VA, 7
        LD   VA, 6

; The ball waits on the paddle, on its column 3 or 4; any key, pressed
; once all keys are up, serves it upwards, to one side or the other at
; random.
serve_wait:
serve_key:
        CALL key_press
        LD   VE, V0
        LD   V7, UP
        LD   V6, 1
        RND  V0, 1
        SE   V0, 0
        LD   V6, 0xFF
        LD   DT, VA

; Waiting for the frame's timer, keys noted all the while.
wait:
        LD   VE, K              ; nowarn
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One frame. The paddle moves first, its gain and its loss drawn back to
; back. The ball's next place is then worked out against the walls, the
; bricks and the paddle's new place, and the ball moves; a broken brick is
; erased and scores after that.
frame:
        LD   DT, VA
        LD   V9, 0
        SNE  VE, KEY_LEFT
        LD   V9, MOVE_LEFT
        SNE  VE, KEY_RIGHT
        LD   V9, MOVE_RIGHT
        SNE  V9, 0
        CALL hidden_keys
        LD   VE, NO_KEY
        LD   VE, K              ; nowarn: a key held counts at the next frame too
        SNE  V9, 0
        JP   ball
        LD   V0, V8
        ADD  V8, V9
        SNE  V8, MOVE_LEFT
        JP   paddle_back
        SNE  V8, PADDLE_MAX + MOVE_RIGHT
        JP   paddle_back
        LD   V1, V8             ; a move left gains columns 0 and 1 of the new place
        LD   V2, V0
        ADD  V2, 6              ; and leaves columns 6 and 7 of the old one
        SE   V9, MOVE_RIGHT
        JP   paddle_draw
        ADD  V1, 6              ; a move right the other way round
        LD   V2, V0
paddle_draw:
        LD   V3, PADDLE_Y
        LD   I, paddle_end
        DRW  V1, V3, 1
        DRW  V2, V3, 1
        JP   ball
paddle_back:
        LD   V8, V0
        LD   V9, 0

        ; The ball's next place; it turns at the side walls. What its next
        ; row holds decides the rest.
ball:
        LD   VE, K              ; nowarn
        LD   VC, V4
        ADD  VC, V6
        LD   V0, 0xC0
        AND  V0, VC             ; not 0: the column left 0..63
        SE   V0, 0
        CALL turn_across
        LD   VD, V5
        ADD  VD, V7
        LD   I, rows
        ADD  I, VD
        LD   V0, [I]
        SE   V0, ROW_OPEN
        JP   row_special
move_ball:
        LD   I, dot
        DRW  VC, VD, 1
        DRW  V4, V5, 1
        LD   V4, VC
        LD   V5, VD
        JP   wait

row_special:
        SNE  V0, ROW_TOP
        JP   ceiling
        SNE  V0, ROW_ABOVE
        JP   paddle_meets
        SNE  V0, ROW_LOST
        JP   lost

        ; A brick at the next place breaks, and the ball turns up or down
        ; instead. Where a brick stands at that place too, the ball is
        ; boxed in: it turns back the way it came and stays for a frame.
        CALL brick_in_row
        SNE  V0, NONE
        JP   move_ball
        LD   VB, V0
        LD   V0, 0
        SUBN V7, V0
        LD   VD, V5
        ADD  VD, V7
        CALL brick_at
        SNE  V0, NONE
        JP   brick_moved
        CALL turn_across
        LD   VC, V4
        LD   VD, V5
brick_moved:
        SNE  VD, TOP
        LD   V7, DOWN
        CALL ball_to
        JP   broken

        ; The ceiling turns the ball down; one time in four it also spins
        ; it, from one column a row across to two or back, so that no path
        ; repeats for ever.
ceiling:
        LD   V7, DOWN
        RND  V0, 3
        SE   V0, 0
        JP   move_ball
        LD   V0, V6
        ADD  V0, 2
        LD   I, spins
        ADD  I, V0
        LD   V0, [I]
        LD   V6, V0
        JP   move_ball

        ; Just above the paddle the ball turns up where the paddle lies
        ; under it, its step across set by the place it meets and pushed
        ; one further by a moving paddle (never 0, at most 2).
paddle_meets:
        LD   V0, VC
        SUB  V0, V8             ; 0..7: the paddle's column under the ball
        LD   V1, 0xF8
        AND  V1, V0
        SE   V1, 0
        JP   move_ball
        LD   I, steps
        ADD  I, V0
        LD   V0, [I]
        LD   V6, V0
        LD   V7, UP
        SNE  V9, 0
        JP   move_ball
        SNE  V9, MOVE_RIGHT
        JP   push_right
        ADD  V6, 0xFF
        SNE  V6, 0
        LD   V6, 0xFF
        SNE  V6, 0xFD
        LD   V6, 0xFE
        JP   move_ball
push_right:
        ADD  V6, 1
        SNE  V6, 0
        LD   V6, 1
        SNE  V6, 3
        LD   V6, 2
        JP   move_ball

; Another key noted: 7 or 9 may be held under it (K gives only the
; highest key held).
hidden_keys:
        SNE  VE, NO_KEY
        RET
        LD   V0, KEY_LEFT
        SKNP V0
        LD   V9, MOVE_LEFT
        LD   V0, KEY_RIGHT
        SKNP V0
        LD   V9, MOVE_RIGHT
        RET

; The step across turns round, and the next column follows it.
turn_across:
        LD   V0, 0
        SUBN V6, V0
        LD   VC, V4
        ADD  VC, V6
        RET

; V0 = the number of the brick standing at column VC, row VD, or NONE;
; brick_in_row takes V0 = the number of the first brick of row VD. Uses V1.
brick_at:
        LD   I, rows
        ADD  I, VD
        LD   V0, [I]            ; the number of the row's first brick, or a code
        LD   V1, 0xE0
        AND  V1, V0
        SE   V1, 0
        JP   no_brick
brick_in_row:
        LD   V1, V0
        LD   I, columns
        ADD  I, VC
        LD   V0, [I]            ; the brick's place in its row, or NONE
        SNE  V0, NONE
        RET
        ADD  V0, V1
        LD   I, bricks
        ADD  I, V0
        LD   V0, [I]            ; its own number while it stands, NONE once broken
        RET
no_brick:
        LD   V0, NONE
        RET

; The ball is drawn at VC, VD and then erased from V4, V5, unless it stays.
ball_to:
        SE   VC, V4
        JP   ball_draw
        SNE  VD, V5
        JP   ball_moved
ball_draw:
        LD   I, dot
        DRW  VC, VD, 1
        DRW  V4, V5, 1
ball_moved:
        LD   V4, VC
        LD   V5, VD
        RET

; Brick VB is marked broken and erased; its points, 4 for the top row down
; to 1, are added to the score, each digit that changes erased and redrawn
; back to back. The ball speeds up at 20, 10 and 4 bricks left; the last
; one clears the wall.
broken:
        LD   I, bricks
        ADD  I, VB
        LD   V0, NONE
        LD   [I], V0
        LD   I, brick_places
        ADD  I, VB
        ADD  I, VB
        ADD  I, VB
        LD   V2, [I]            ; V0 V1: its place, V2: its points
        LD   I, brick
        DRW  V0, V1, 2
        LD   VE, K              ; nowarn
        LD   V3, V2
        LD   I, score
        LD   V2, [I]            ; V0 V1 V2: hundreds, tens, units
        LD   VC, V2
        ADD  V2, V3
        LD   VD, 9
        SUBN VD, V2             ; VF = 1: the units passed 9
        SE   VF, 0
        CALL carry
        LD   I, score
        LD   [I], V2
        LD   VE, K              ; nowarn
        LD   V3, VC
        LD   VD, V2
        LD   V9, SCORE_X + 10
        CALL digit_change
        LD   I, left
        LD   V0, [I]
        ADD  V0, 0xFF
        LD   I, left
        LD   [I], V0
        SNE  V0, 0
        JP   wall_cleared
        SNE  V0, 20
        JP   faster
        SNE  V0, 10
        JP   faster
        SE   V0, 4
        JP   wait
faster:
        SE   VA, FASTEST
        ADD  VA, 0xFF
        JP   wait

; The units (V2, 10 to 13) pass 10 to the tens, the tens to the hundreds;
; the score stops at 999. Each digit that changes is erased and redrawn.
carry:
        ADD  V2, 0xF6           ; -10
        SNE  V0, 9
        SE   V1, 9
        JP   carry_on
        LD   V2, 9              ; 999 stays
        RET
carry_on:
        LD   V3, V1
        ADD  V1, 1
        SNE  V1, 10
        LD   V1, 0
        LD   VD, V1
        LD   V9, SCORE_X + 5
        CALL digit_change
        SE   V1, 0
        RET
        LD   V3, V0
        ADD  V0, 1
        LD   VD, V0
        LD   V9, SCORE_X

; The digit V3 at column V9 (row 0) becomes VD, erased and redrawn back to
; back. Uses VB.
digit_change:
        LD   VB, 0
        LD   F, V3
        DRW  V9, VB, 5
        LD   F, VD
        DRW  V9, VB, 5
        RET

; Spare ball number V0 (0 first) at the top right, drawn or erased.
spare_icon:
        LD   V1, V0
        SHL  V1
        SHL  V1
        LD   V2, ICONS_X
        SUB  V2, V1
        LD   V1, 1
        LD   I, ball_icon
        DRW  V2, V1, 2
        RET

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

; The wall is cleared: a short pause, the ball goes, a new wall and the
; next level's digit come, and a spare ball (up to four); the ball waits on
; the paddle again.
wall_cleared:
        LD   V0, WALL_PAUSE
        LD   DT, V0
wall_pause:
        LD   V0, DT
        SE   V0, 0
        JP   wall_pause
        LD   I, level
        LD   V0, [I]
        LD   V3, V0             ; the old level, V0 the new one
        SE   V0, LAST_LEVEL
        ADD  V0, 1
        LD   I, level
        LD   [I], V0
        LD   VD, V0
        LD   V9, LEVEL_X + 5
        CALL digit_change
        LD   I, spares
        LD   V0, [I]
        SNE  V0, MOST_SPARES
        JP   spares_kept
        LD   V1, V0
        ADD  V1, 1
        LD   I, spares
        LD   V0, V1
        LD   [I], V0
        ADD  V0, 0xFF
        CALL spare_icon
spares_kept:
        CALL ball_home
        JP   new_wall

; The ball comes back on the paddle: on its column 3 or 4 at random.
ball_home:
        RND  VC, 1
        ADD  VC, V8
        ADD  VC, 3
        LD   VD, PADDLE_Y - 1
        JP   ball_to

; A ball lost: a spare ball comes onto the paddle (its icon goes) and
; waits to be served; with none left, END.
lost:
        LD   I, spares
        LD   V0, [I]
        SNE  V0, 0
        JP   game_over
        ADD  V0, 0xFF
        LD   I, spares
        LD   [I], V0
        CALL ball_home
        LD   I, spares
        LD   V0, [I]
        CALL spare_icon
        JP   serve_wait

; The end: END under the bricks, the ball erased. After a pause of about a
; second, any key pressed once all keys are up starts a new game.
game_over:
        LD   V0, TEXT_X
        LD   V1, TEXT_Y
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
        LD   I, dot
        DRW  V4, V5, 1
        LD   V0, PAUSE
        LD   DT, V0
over_pause:
        LD   V0, DT
        SE   V0, 0
        JP   over_pause
over_key:
        CALL key_press
        JP   new_game

; The step across for each column of the paddle, left to right.
steps:  db 0xFE, 0xFE, 0xFF, 0xFF, 1, 1, 2, 2

; The step across after a spin, for the steps -2..2.
spins:  db 0, 0xFF, 0xFE, 0, 2, 1, 0

; For each row of the screen, what the ball meets there: a brick row's
; first brick, or a code.
rows:
        db ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_TOP
        db ROW_OPEN, 0, 0, ROW_OPEN, 8, 8, ROW_OPEN, 16
        db 16, ROW_OPEN, 24, 24, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN
        db ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_OPEN, ROW_ABOVE, ROW_LOST, ROW_LOST

; For each column of the screen, the place in its row of the brick there
; (0..7), or NONE in the dark column between two bricks.
columns:
        db 0, 0, 0, 0, 0, 0, 0, NONE, 1, 1, 1, 1, 1, 1, 1, NONE
        db 2, 2, 2, 2, 2, 2, 2, NONE, 3, 3, 3, 3, 3, 3, 3, NONE
        db 4, 4, 4, 4, 4, 4, 4, NONE, 5, 5, 5, 5, 5, 5, 5, NONE
        db 6, 6, 6, 6, 6, 6, 6, NONE, 7, 7, 7, 7, 7, 7, 7, NONE

; Each brick's column, row and points, top row first.
brick_places:
        db 0, 9, 4, 8, 9, 4, 16, 9, 4, 24, 9, 4, 32, 9, 4, 40, 9, 4, 48, 9, 4, 56, 9, 4
        db 0, 12, 3, 8, 12, 3, 16, 12, 3, 24, 12, 3, 32, 12, 3, 40, 12, 3, 48, 12, 3, 56, 12, 3
        db 0, 15, 2, 8, 15, 2, 16, 15, 2, 24, 15, 2, 32, 15, 2, 40, 15, 2, 48, 15, 2, 56, 15, 2
        db 0, 18, 1, 8, 18, 1, 16, 18, 1, 24, 18, 1, 32, 18, 1, 40, 18, 1, 48, 18, 1, 56, 18, 1

; B R I C K S
title:
        db 0xE0, 0x90, 0xE0, 0x90, 0xE0
        db 0xE0, 0x90, 0xE0, 0xA0, 0x90
        db 0xE0, 0x40, 0x40, 0x40, 0xE0
        db 0x70, 0x80, 0x80, 0x80, 0x70
        db 0x90, 0xA0, 0xC0, 0xA0, 0x90
        db 0x70, 0x80, 0x60, 0x10, 0xE0
line:   db 0xFF
paddle_image:
        db 0xFF
dot:    db 0x80
paddle_end:
        db 0xC0
brick:  db 0xFE, 0xFE
ball_icon:
        db 0xC0, 0xC0
letter_l:
        db 0x80, 0x80, 0x80, 0x80, 0xF0
letter_n:
        db 0x90, 0xD0, 0xB0, 0x90, 0x90

; Working memory: each brick's own number while it stands, NONE once
; broken; the score's digits (hundreds first), the spare balls, the bricks
; left and the level, in the order new_game stores them.
bricks: db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
score:  db 0, 0, 0
spares: db 0
left:   db 0
level:  db 0, 0
