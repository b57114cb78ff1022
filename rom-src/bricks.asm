; Bricks for Korvelle: a paddle at the bottom, a ball, four rows of eight
; bricks at the top. The ball bounces off the walls, the ceiling and the
; bricks; each brick it meets breaks and scores (4 for the top row down to 1
; for the lowest, 80 for all). Where the ball meets the paddle sets its
; step across: the outer quarters send it two columns a row to that side,
; the inner ones one column. Three balls: the one in play and those left
; are shown as a digit at the top right. The game ends with WIN when every
; brick is broken, with END when the last ball is lost; any key then starts
; a new game.
;
; Keys: 7 moves the paddle left, 9 right (keyboard A and D). The ball waits
; on the paddle until a key is pressed: any key serves it.
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A frame is paced with the delay timer: it starts when the timer has run
;   out and sets it again, so the speed stays steady.
; - Nothing vanishes: everything a frame lights is drawn first, everything
;   it takes away is erased last. The paddle moves by drawing the two
;   columns it gains and erasing the two it leaves; a digit is erased and
;   redrawn back to back; the ball's new place is drawn before its old one
;   is erased.
; - No tap is lost: LD VE, K notes the highest key held, every few
;   instructions all through the frame and while it waits, and the next
;   frame uses what was noted. That it does not wait for a key is meant:
;   those lines say nowarn.
; - The ball never enters a brick or the paddle: its next place is tested
;   first, and where a brick stands there, the brick breaks and the ball
;   turns instead.

; Registers
;   V0..V3  scratch
;   V4 V5   the ball's column and row, as drawn
;   V6 V7   the ball's step across (-2..2, never 0) and down (DOWN or UP)
;   V8      the paddle's leftmost column
;   V9      this frame's move of the paddle (0, MOVE_LEFT or MOVE_RIGHT)
;   VA      the score
;   VB      the brick the ball broke this frame (NONE: none)
;   VC VD   the ball's next column and row
;   VE      the highest key noted since the last frame (NO_KEY: none)
; The balls left are kept in memory (balls), the bricks standing in a table
; (bricks).

FRAME       = 11        ; delay-timer ticks per frame (16 ms each)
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
BALLS       = 3
BRICKS      = 32
MAX_SCORE   = 80        ; 8 × (4 + 3 + 2 + 1): every brick broken
TENS_X      = 1         ; the score's digits
ONES_X      = 6
BALLS_X     = 59        ; the digit of the balls left, and its mark
MARK_X      = 53
TEXT_X      = 25        ; WIN or END, under the bricks
TEXT_Y      = 22

start:
        ; The first draw follows the clear at once: nothing stays blank.
        LD   V0, 0
        LD   V1, CEILING_Y
        LD   I, line
        CLS
ceiling_next:
        DRW  V0, V1, 1
        ADD  V0, 8
        SE   V0, 64
        JP   ceiling_next

        ; Every brick stands (its entry holds its own number) and is drawn.
        LD   V3, 0
bricks_next:
        LD   I, bricks
        ADD  I, V3
        LD   V0, V3
        LD   [I], V0
        LD   I, brick_places
        ADD  I, V3
        ADD  I, V3
        LD   V1, [I]
        LD   I, brick
        DRW  V0, V1, 2
        ADD  V3, 1
        SE   V3, BRICKS
        JP   bricks_next

        ; The score 00, the mark and the digit of the balls, the paddle in
        ; the middle and the first ball on it.
        LD   VA, 0
        LD   V0, 0
        LD   V1, TENS_X
        LD   F, V0
        DRW  V1, V0, 5
        LD   V1, ONES_X
        DRW  V1, V0, 5
        LD   V0, BALLS
        LD   I, balls
        LD   [I], V0
        LD   F, V0
        LD   V0, BALLS_X
        LD   V1, 0
        DRW  V0, V1, 5
        LD   I, mark
        LD   V0, MARK_X
        LD   V1, 1
        DRW  V0, V1, 3
        LD   V8, PADDLE_MID
        LD   V1, PADDLE_Y
        LD   I, line
        DRW  V8, V1, 1
        LD   V9, 0
        RND  V4, 1
        ADD  V4, PADDLE_MID + 3
        LD   V5, PADDLE_Y - 1
        LD   I, dot
        DRW  V4, V5, 1

; The ball waits on the paddle, on its column 3 or 4 at random (the ball
; keeps the evenness of its column plus its row while its step across stays
; odd or even, so that this gives every column of the paddle its turn); any
; key, pressed once all keys are up, serves it upwards, to one side or the
; other at random.
serve_wait:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SE   V0, NO_KEY
        JP   serve_wait
serve_key:
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   serve_key
        LD   VE, V0
        LD   V7, UP
        LD   V6, 1
        RND  V0, 1
        SE   V0, 0
        LD   V6, 0xFF
        LD   V0, FRAME
        LD   DT, V0

; Waiting for the frame's timer, keys noted all the while.
wait:
        LD   VE, K              ; nowarn
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One frame. The paddle moves first and its new columns are drawn as soon as
; its move is known. The ball's next place is then worked out against the
; walls, the bricks and the paddle's new place; a broken brick's points
; change the score before the ball moves. The old places are erased last.
frame:
        LD   V0, FRAME
        LD   DT, V0

        ; The paddle's move as the key noted asks, and as its keys are held
        ; now (another key held would hide them from K). A move that would
        ; leave the field is taken back; the columns gained are drawn at
        ; once: columns 0 and 1 of the new place after a move left, 6 and 7
        ; after one right.
        LD   V9, 0
        SNE  VE, KEY_LEFT
        LD   V9, MOVE_LEFT
        SNE  VE, KEY_RIGHT
        LD   V9, MOVE_RIGHT
        LD   VE, NO_KEY
        LD   V0, KEY_LEFT
        SKNP V0
        LD   V9, MOVE_LEFT
        LD   V0, KEY_RIGHT
        SKNP V0
        LD   V9, MOVE_RIGHT
        ADD  V8, V9
        SNE  V8, MOVE_LEFT
        JP   paddle_back
        SNE  V8, PADDLE_MAX + MOVE_RIGHT
        JP   paddle_back
        SNE  V9, 0
        JP   ball
        LD   V0, V8
        SNE  V9, MOVE_RIGHT
        ADD  V0, 6
        LD   V1, PADDLE_Y
        LD   I, paddle_end
        DRW  V0, V1, 1
        JP   ball
paddle_back:
        SUB  V8, V9
        LD   V9, 0

        ; The ball's next place. It turns at the side walls and the ceiling.
ball:
        LD   VE, K              ; nowarn
        LD   VB, NONE
        LD   VC, V4
        ADD  VC, V6
        LD   V0, 0xC0
        AND  V0, VC             ; not 0: the column left 0..63
        SE   V0, 0
        CALL turn_across
        LD   VD, V5
        ADD  VD, V7

        ; A brick at the next place breaks, and the ball turns up or down
        ; instead. Where a brick stands at that place too, the ball is
        ; boxed in: it turns back the way it came and stays for a frame.
        LD   I, brick_rows
        ADD  I, VD
        LD   V0, [I]
        SNE  V0, NONE
        JP   ceiling
        CALL brick_in_row
        SNE  V0, NONE
        JP   ceiling
        LD   VB, V0
        LD   V0, 0
        SUBN V7, V0
        LD   VD, V5
        ADD  VD, V7
        CALL brick_at
        SNE  V0, NONE
        JP   ceiling
        CALL turn_across
        LD   VC, V4
        LD   VD, V5
ceiling:
        LD   VE, K              ; nowarn
        SNE  VD, TOP
        LD   V7, DOWN

        ; Just above the paddle the ball turns up where the paddle lies
        ; under it, its step across set by the place it meets; one row
        ; further down it is lost.
        SNE  VD, PADDLE_Y
        JP   lost
        SE   VD, PADDLE_Y - 1
        JP   broken
        LD   V0, VC
        SUB  V0, V8             ; 0..7: the paddle's column under the ball
        LD   V1, 0xF8
        AND  V1, V0
        SE   V1, 0
        JP   broken
        LD   I, steps
        ADD  I, V0
        LD   V0, [I]
        LD   V6, V0
        LD   V7, UP

        ; A broken brick: the score's digits change now, the brick goes
        ; once the ball has moved. The last brick wins.
broken:
        SNE  VB, NONE
        JP   ball_on
        CALL score_brick
        SNE  VA, MAX_SCORE
        JP   won
ball_on:
        CALL move_ball
        SE   VB, NONE
        CALL brick_loss
        CALL paddle_loss
        JP   wait

; The step across turns round, and the next column follows it.
turn_across:
        LD   V0, 0
        SUBN V6, V0
        LD   VC, V4
        ADD  VC, V6
        RET

; V0 = the number of the brick standing at column VC, row VD, or NONE;
; brick_in_row takes V0 = the number of the first brick of row VD.
brick_at:
        LD   I, brick_rows
        ADD  I, VD
        LD   V0, [I]            ; the number of the row's first brick, or NONE
        SNE  V0, NONE
        RET
brick_in_row:
        LD   V1, 7
        AND  V1, VC
        SNE  V1, 7              ; the dark column between two bricks
        JP   no_brick
        LD   V1, VC
        SHR  V1
        SHR  V1
        SHR  V1
        ADD  V0, V1
        LD   I, bricks
        ADD  I, V0
        LD   V0, [I]            ; its own number while it stands, NONE once broken
        RET
no_brick:
        LD   V0, NONE
        RET

; The ball is drawn at VC, VD and then erased from V4, V5, unless it stays.
move_ball:
        SE   VC, V4
        JP   move_draw
        SNE  VD, V5
        JP   moved
move_draw:
        LD   I, dot
        DRW  VC, VD, 1
        DRW  V4, V5, 1
moved:
        LD   V4, VC
        LD   V5, VD
        RET

; Brick VB's points, 4 for the top row down to 1, are added to the score;
; each of its two digits is erased and redrawn back to back.
score_brick:
        LD   VE, K              ; nowarn
        LD   V1, VB
        SHR  V1
        SHR  V1
        SHR  V1
        LD   V0, 4
        SUB  V0, V1
        LD   I, digits
        LD   B, VA
        ADD  VA, V0
        LD   I, digits + 3
        LD   B, VA
        LD   I, digits + 1
        LD   V3, [I]            ; V0 V1: the old tens and ones, V3: the new tens
        LD   VE, K              ; nowarn
        LD   V2, 0
        LD   F, V0
        LD   V0, TENS_X
        DRW  V0, V2, 5
        LD   F, V3
        DRW  V0, V2, 5
        LD   I, digits + 5
        LD   V0, [I]            ; the new ones
        LD   F, V1
        LD   V1, ONES_X
        DRW  V1, V2, 5
        LD   F, V0
        DRW  V1, V2, 5
        RET

; Brick VB, which the ball broke, is marked broken and erased.
brick_loss:
        LD   I, bricks
        ADD  I, VB
        LD   V0, NONE
        LD   [I], V0
        LD   I, brick_places
        ADD  I, VB
        ADD  I, VB
        LD   V1, [I]
        LD   I, brick
        DRW  V0, V1, 2
        RET

; Erases the two columns that the paddle left this frame: the two right of
; its new place after a move left, the two left of it after a move right.
paddle_loss:
        LD   VE, K              ; nowarn
        SNE  V9, 0
        RET
        LD   V0, V8
        ADD  V0, 8
        SNE  V9, MOVE_RIGHT
        ADD  V0, 0xF6           ; 8 - 10: the two columns left of it
        LD   V1, PADDLE_Y
        LD   I, paddle_end
        DRW  V0, V1, 1
        RET

; A ball lost: the digit of the balls left counts down. A new ball appears
; on the paddle before the old one goes, and waits to be served; after the
; last one, END.
lost:
        LD   I, balls
        LD   V0, [I]
        LD   V1, V0
        ADD  V1, 0xFF
        LD   V2, BALLS_X
        LD   V3, 0
        LD   F, V0
        DRW  V2, V3, 5
        LD   F, V1
        DRW  V2, V3, 5
        LD   V0, V1
        LD   I, balls
        LD   [I], V0
        SNE  V0, 0
        JP   game_lost
        RND  VC, 1
        ADD  VC, V8
        ADD  VC, 3
        LD   VD, PADDLE_Y - 1
        CALL move_ball
        CALL paddle_loss
        JP   serve_wait

; The end of a game: WIN or END under the bricks, then the ball and what
; this frame left are erased; any key, pressed once all keys are up, starts
; a new game.
won:
        LD   V0, TEXT_X
        LD   V1, TEXT_Y
        LD   I, letter_w
        DRW  V0, V1, 5
        ADD  V0, 6
        LD   I, letter_i
        DRW  V0, V1, 5
        ADD  V0, 4
        LD   I, letter_n
        DRW  V0, V1, 5
        JP   game_over
game_lost:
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
game_over:
        LD   I, dot
        DRW  V4, V5, 1
        SE   VB, NONE
        CALL brick_loss
        CALL paddle_loss
keys_up:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SE   V0, NO_KEY
        JP   keys_up
key_down:
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   key_down
        JP   start

; The step across for each column of the paddle, left to right.
steps:  db 0xFE, 0xFE, 0xFF, 0xFF, 1, 1, 2, 2

; For each row of the screen, the number of the first brick in it, or NONE.
brick_rows:
        db NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE
        db NONE, 0, 0, NONE, 8, 8, NONE, 16
        db 16, NONE, 24, 24, NONE, NONE, NONE, NONE
        db NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE

; Each brick's column and row, top row first.
brick_places:
        db 0, 9, 8, 9, 16, 9, 24, 9, 32, 9, 40, 9, 48, 9, 56, 9
        db 0, 12, 8, 12, 16, 12, 24, 12, 32, 12, 40, 12, 48, 12, 56, 12
        db 0, 15, 8, 15, 16, 15, 24, 15, 32, 15, 40, 15, 48, 15, 56, 15
        db 0, 18, 8, 18, 16, 18, 24, 18, 32, 18, 40, 18, 48, 18, 56, 18

line:   db 0xFF
dot:    db 0x80
paddle_end:
        db 0xC0
brick:  db 0xFE, 0xFE
mark:   db 0x40, 0xE0, 0x40
letter_w:
        db 0x88, 0x88, 0xA8, 0xA8, 0x50
letter_i:
        db 0xE0, 0x40, 0x40, 0x40, 0xE0
letter_n:
        db 0x90, 0xD0, 0xB0, 0x90, 0x90

; Working memory: each brick's own number while it stands, NONE once broken;
; the balls left; the old and the new score's digits.
bricks: db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
balls:  db 0
digits: db 0, 0, 0, 0, 0, 0
