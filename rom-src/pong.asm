; Pong for Korvelle: two paddles, a ball, two scores; the first side to
; score 9 wins, and any key then starts a new game.
;
; Keys: the left paddle moves up with 1 and down with Q (keypad 1 and 4); the
; right paddle up with 4 and down with R (keypad C and D). While neither of
; the right paddle's keys is pressed, the right paddle follows the ball by
; itself, a little slower than a player can, so one person can play.
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A frame is paced with the delay timer: it starts when the timer has run
;   out and sets it again, so the speed stays steady.
; - Nothing vanishes: every new place is drawn before the old ones are
;   erased, at the end of the frame. A paddle moves by drawing its two new
;   rows and erasing its two vacated ones; a score digit is erased and
;   redrawn back to back.
; - A key acts soon: the paddles move first in the frame, before the ball.
; - No tap is lost: LD VE, K notes the highest key held, every few
;   instructions all through the frame and while it waits, and the next
;   frame uses what was noted. That it does not wait for a key is meant:
;   those lines say nowarn.
; - The ball never enters a paddle: it is tested against the paddles' new
;   places, and where it would enter one, it turns round instead.

; Registers
;   V0      scratch
;   V1 V2   this frame's move of the left and the right paddle (0, UP or DOWN)
;   V3 V4   the ball's column and row, as drawn
;   V5 V6   the ball's step across (RIGHT or LEFT) and down (DOWN or UP)
;   V7 V8   the left and the right paddle's top row
;   V9 VA   the left and the right score
;   VB VC   the ball's next column and row
;   VD      scratch: a column to draw at
;   VE      the highest key noted since the last frame (NO_KEY: none)

FRAME       = 9         ; delay-timer ticks per frame (16 ms each)
SERVE_PAUSE = 40        ; ticks between a point and the next serve
WIN         = 9         ; the score that wins
NO_KEY      = 0xFF
TOP         = 6         ; first row of the playing field
BOTTOM      = 30        ; last row of the playing field (row 31 stays dark)
PADDLE_TOP  = 6         ; highest paddle position
PADDLE_LOW  = 26        ; lowest paddle position (5 rows: 26..30)
LEFT_X      = 2
RIGHT_X     = 60
LEFT_DIGIT  = 24        ; columns of the score digits
RIGHT_DIGIT = 36
RIGHT       = 2         ; ball steps
LEFT        = 0xFE
DOWN        = 1
UP          = 0xFF
MOVE_DOWN   = 2         ; paddle moves: two rows a frame
MOVE_UP     = 0xFE
FLIP_DX     = 0xFC      ; RIGHT xor LEFT
MISS_ROWS   = 251       ; 256 - 5: adding it to (row - paddle top) carries when the row is not on the paddle

start:
        ; The first draw follows the clear at once: nothing stays blank.
        LD   V0, 0
        LD   V1, 5
        LD   I, dots
        CLS
dots_next:
        DRW  V0, V1, 1
        ADD  V0, 8
        SE   V0, 64
        JP   dots_next
        LD   V9, 0
        LD   VA, 0
        LD   V0, 0
        LD   VD, LEFT_DIGIT
        LD   F, V0
        DRW  VD, V0, 5
        LD   VD, RIGHT_DIGIT
        DRW  VD, V0, 5
        LD   V7, 14
        LD   V8, 14
        LD   I, bar
        LD   VD, LEFT_X
        DRW  VD, V7, 5
        LD   VD, RIGHT_X
        DRW  VD, V8, 5
        LD   V5, RIGHT
        LD   V3, 32
        LD   V4, 18
        LD   V6, DOWN
        DRW  V3, V4, 1
        LD   VE, NO_KEY
        JP   pause

; Waiting for the frame's timer, keys noted all the while.
wait:
        LD   VE, K              ; nowarn
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One frame. The paddles move first, each one's new rows drawn as soon as
; its move is known. The ball is then tested against the paddles'
; new places, so that a paddle that arrives in time returns it, and it never
; enters a paddle's column: where it reaches that column past the paddle,
; the point is scored instead. The old places are erased last.
; I points at bar all through a frame: every other sprite's draw ends by
; pointing it back there.
frame:
        LD   V0, FRAME
        LD   DT, V0

        ; The paddles' moves as the keys noted ask, and the left paddle's as
        ; its keys are held now (a right key held would hide a left one
        ; from K). A move that would leave the field is taken back; the rows
        ; gained are drawn at once: rows 3 and 4 of the new place after a
        ; move down, rows 0 and 1 after one up.
        LD   V1, 0
        LD   V2, 0
        SNE  VE, 0x1
        LD   V1, MOVE_UP
        SNE  VE, 0x4
        LD   V1, MOVE_DOWN
        SNE  VE, 0xC
        LD   V2, MOVE_UP
        SNE  VE, 0xD
        LD   V2, MOVE_DOWN
        LD   VE, NO_KEY
        LD   VE, K              ; nowarn
        LD   V0, 0x1
        SKNP V0
        LD   V1, MOVE_UP
        LD   V0, 0x4
        SKNP V0
        LD   V1, MOVE_DOWN
        ADD  V7, V1
        SNE  V7, PADDLE_TOP - 2
        JP   left_back
        SNE  V7, PADDLE_LOW + 2
        JP   left_back
        SNE  V1, 0
        JP   right_paddle
        LD   VD, LEFT_X
        LD   V0, V7
        SNE  V1, MOVE_DOWN
        ADD  V0, 3
        DRW  VD, V0, 2

        ; The right paddle the same way; while its keys are untouched, the
        ; computer moves it, on about half of the frames a step towards
        ; the ball.
right_paddle:
        LD   VE, K              ; nowarn
        SE   V2, 0
        JP   right_move
        RND  V0, 1
        SE   V0, 0
        JP   right_move
        LD   V0, V8
        ADD  V0, 2              ; the paddle's middle row
        SUB  V0, V4             ; VF = 1: the middle is below the ball
        SNE  V0, 0
        JP   right_move
        LD   V2, MOVE_DOWN
        SE   VF, 0
        LD   V2, MOVE_UP
right_move:
        ADD  V8, V2
        SNE  V8, PADDLE_TOP - 2
        JP   right_back
        SNE  V8, PADDLE_LOW + 2
        JP   right_back
        SNE  V2, 0
        JP   ball
        LD   VD, RIGHT_X
        LD   V0, V8
        SNE  V2, MOVE_DOWN
        ADD  V0, 3
        DRW  VD, V0, 2
        JP   ball
left_back:
        SUB  V7, V1
        LD   V1, 0
        JP   right_paddle
right_back:
        SUB  V8, V2
        LD   V2, 0

        ; The ball's next place; it turns at the top and bottom rows.
ball:
        LD   VE, K              ; nowarn
        LD   VB, V3
        ADD  VB, V5
        LD   VC, V4
        ADD  VC, V6
        SNE  VC, TOP
        LD   V6, DOWN
        SNE  VC, BOTTOM
        LD   V6, UP

        ; In a paddle's column it turns round where the paddle covers its
        ; row, and scores for the other side where it does not.
        SE   VB, LEFT_X
        SNE  VB, RIGHT_X
        JP   paddle_columns
        JP   ball_on
paddle_columns:
        LD   VE, K              ; nowarn
        SNE  VB, RIGHT_X
        JP   right_column
        LD   V0, VC
        SUB  V0, V7
        JP   paddle_column
right_column:
        LD   V0, VC
        SUB  V0, V8
paddle_column:
        LD   VD, MISS_ROWS
        ADD  V0, VD             ; VF = 0: the paddle covers that row
        SE   VF, 0
        JP   missed
        LD   V0, FLIP_DX
        XOR  V5, V0
        LD   VB, V3
        ADD  VB, V5

; The ball's new place, then its old one and the paddles' vacated rows are
; erased.
ball_on:
        DRW  VB, VC, 1
        DRW  V3, V4, 1
        LD   V3, VB
        LD   V4, VC
        CALL paddle_losses
        JP   wait

; Erases the two rows that each paddle left this frame: the two above its
; new place after a move down, the two below after a move up.
paddle_losses:
        SNE  V1, 0
        JP   right_loss
        LD   VD, LEFT_X
        LD   V0, V7
        ADD  V0, 5
        SNE  V1, MOVE_DOWN
        ADD  V0, 0xF9           ; 5 - 7: the two rows above
        DRW  VD, V0, 2
right_loss:
        LD   VE, K              ; nowarn
        SNE  V2, 0
        RET
        LD   VD, RIGHT_X
        LD   V0, V8
        ADD  V0, 5
        SNE  V2, MOVE_DOWN
        ADD  V0, 0xF9
        DRW  VD, V0, 2
        RET

missed:
        SNE  VB, LEFT_X
        JP   right_scores

; A point: the score's digit is erased and redrawn back to back, and the
; ball is served towards the side that lost the point.
left_scores:
        LD   V0, V9
        ADD  V0, 1
        LD   VD, LEFT_DIGIT
        LD   VB, 0
        LD   F, V9
        DRW  VD, VB, 5
        LD   F, V0
        DRW  VD, VB, 5
        LD   V9, V0
        LD   V5, RIGHT
        SNE  V9, WIN
        JP   left_wins
        JP   serve
right_scores:
        LD   V0, VA
        ADD  V0, 1
        LD   VD, RIGHT_DIGIT
        LD   VB, 0
        LD   F, VA
        DRW  VD, VB, 5
        LD   F, V0
        DRW  VD, VB, 5
        LD   VA, V0
        LD   V5, LEFT
        SNE  VA, WIN
        JP   right_wins

; The new ball appears in the middle, on a random row heading up or down at
; random, before the old one goes. A point that wins ends the game instead.
serve:
        LD   VE, K              ; nowarn
        LD   VB, 32
        RND  VC, 15
        ADD  VC, 10
        LD   V6, DOWN
        RND  V0, 1
        SE   V0, 0
        LD   V6, UP
        LD   I, bar
        DRW  VB, VC, 1
        DRW  V3, V4, 1
        LD   V3, VB
        LD   V4, VC
        CALL paddle_losses
pause:
        LD   V0, SERVE_PAUSE
        LD   DT, V0
        JP   wait

; The end of a game: WIN under the winner's score, the ball gone; any key,
; pressed once all keys are up, starts a new game.
left_wins:
        LD   VD, 16
        JP   game_over
right_wins:
        LD   VD, 34
game_over:
        LD   VB, 14
        LD   I, win_w
        DRW  VD, VB, 5
        ADD  VD, 6
        LD   I, win_i
        DRW  VD, VB, 5
        ADD  VD, 4
        LD   I, win_n
        DRW  VD, VB, 5
        LD   I, bar
        DRW  V3, V4, 1
        CALL paddle_losses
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

bar:    db 0x80, 0x80, 0x80, 0x80, 0x80
dots:   db 0xAA
win_w:  db 0x88, 0x88, 0xA8, 0xA8, 0x50
win_i:  db 0xE0, 0x40, 0x40, 0x40, 0xE0
win_n:  db 0x90, 0xD0, 0xB0, 0x90, 0x90
