; Pong for Korvelle: two paddles, a ball, two scores; the first side to
; score 9 wins.
;
; The title shows the field, the paddles and PONG; nothing moves until a key
; is pressed. The first serve follows a short pause. After the last point
; the result stands (YOU WIN or CPU WINS against the computer, LEFT WINS or
; RIGHT WINS when two played) and keys count again only after a moment;
; then, once all keys are up, any key starts a new game.
;
; Keys: the left paddle moves up with 1 and down with Q (keypad 1 and 4); the
; right paddle up with 4 and down with R (keypad C and D). While neither of
; the right paddle's keys is pressed, the computer moves the right paddle: at
; each hit of the left paddle it works out where the ball will arrive, a
; little off, and plans its moves there, two rows a frame, from the frame in
; which the ball passes a column of its own choosing past the middle, so a
; fast, steep ball can beat it; after its own hit it goes back to the middle,
; and for a serve it sets off within a few frames. A game in which the right
; paddle's keys were used is a game of two players.
;
; Where the ball meets a paddle sets its slope: the end rows send it away
; steeply, the next ones less, the middle row flattest. Every fourth hit of
; a rally the ball goes one column a frame faster, up to four. After a point
; the ball waits in the middle, then is served from there towards the side
; that lost it, slowly and nearly flat, so both paddles can reach it.
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A frame is paced with the delay timer: it starts when the timer has run
;   out and sets it again, so the speed stays steady. Its work is kept short
;   enough for every frame without a hit to end before its timer: choices
;   are jumps through tables (JP V0), the ball's next row and whether it
;   reaches a paddle's column come from tables, and the computer follows a
;   plan made at a hit instead of aiming every frame.
; - A paddle moves in one draw: a sprite with the rows it gains and the rows
;   it leaves, so it never shows longer or shorter than five rows. The ball
;   is drawn at its new place before it is erased from the old one; a score
;   digit is erased and redrawn back to back.
; - A key acts once per press, and at once: while the frame waits, the four
;   paddle keys are tested one by one, every 13 instructions; through the
;   frame's work LD VE, K notes the highest key held, so that no key goes
;   unseen for more than 20 instructions. A frame moves a paddle by the key
;   noted for it since the last frame, but not for what LD K saw of a hold
;   that moved it in this frame. So a tap of 40 ms moves it exactly once, a
;   hold moves it every frame, and it stops within a frame of the release.
;   That LD K does not wait for a key is meant: those lines say nowarn.
; - The ball never enters a paddle: it is tested against the paddles' new
;   places, and where it would reach a paddle's column, it turns round there
;   if the paddle covers its row, or the point is scored.

; Registers
;   V0 V1 V2  scratch; V1 V2 the ball's next row and half row
;   V3 V4     the ball's column, and its row in half rows (row x 2)
;   V5 V6     the ball's step across (columns) and down (half rows), signed;
;             V6 is 0 while the ball waits to be served
;   V7 V8     the left and the right paddle's top row
;   V9 VA     the key noted for the left and the right paddle since the last
;             frame (0: none; both also take the key LD K noted); in the work,
;             the key that moves it in this frame
;   VB        scratch: a column to draw at, the ball's next column
;   VC VD     the computer's plan: the frames it still waits, then the moves
;             it still makes
;   VE        the highest key LD K noted during the work
; In memory: the scores, the hits and the speed of the rally, the serve's
; wait and slope, the computer's way, and whether two play; the computer's
; way is also written into the right paddle's table of moves by key.

FRAME       = 9         ; delay-timer ticks per frame (16 ms each)
END_PAUSE   = 50        ; ticks after the end before a key counts (0.8 s)
WIN         = 9         ; the score that wins
NO_KEY      = 0xFF
Y_TOP       = 12        ; the first row of the field (6), in half rows
Y_BOTTOM    = 60        ; the last row of the field (30; row 31 stays dark)
PADDLE_TOP  = 6         ; highest paddle position
PADDLE_LOW  = 26        ; lowest paddle position (5 rows: 26..30)
PADDLE_MID  = 16        ; where the computer waits
LEFT_X      = 2
RIGHT_X     = 60
BALL_LEFT   = 3         ; the ball's columns lie between the paddles
BALL_RIGHT  = 59
LEFT_DIGIT  = 24        ; columns of the score digits
RIGHT_DIGIT = 36
SERVE_HOLD  = 7         ; frames the ball waits in the middle before a serve
AIM_SPREAD  = 1         ; the computer aims its top row 3 rows above the ball
                        ; and up to this much lower, at random (a mask); it
                        ; stops within a row of its aim, so it meets the
                        ; ball one to four rows below its top
CHASE       = 20        ; chase_plan is indexed by the aim + this - the top
MIRROR_FROM = 9         ; the lowest half row the ball's step can reach
REACT_FROM  = 36        ; it starts for the ball once it passes a column
REACT_SPREAD = 15       ; from REACT_FROM to REACT_FROM + this (a mask;
                        ; react_left and react_serve hold it in frames)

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
        LD   V7, 14
        LD   V8, 14
        LD   I, bar
        LD   VB, LEFT_X
        DRW  VB, V7, 5
        LD   VB, RIGHT_X
        DRW  VB, V8, 5
        CALL title
title_wait:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   title_wait
        ; The scores come, then the title goes.
        LD   V0, 0
        LD   F, V0
        LD   VB, LEFT_DIGIT
        DRW  VB, V0, 5
        LD   VB, RIGHT_DIGIT
        DRW  VB, V0, 5
        CALL title
        JP   new_game

; After the end: each score becomes 0 (erased and redrawn back to back),
; the result goes, and a new game starts at once.
restart:
        LD   V1, 0
        LD   I, score_left
        LD   V0, [I]
        LD   VB, LEFT_DIGIT
        LD   F, V0
        DRW  VB, V1, 5
        LD   F, V1
        DRW  VB, V1, 5
        LD   I, score_right
        LD   V0, [I]
        LD   VB, RIGHT_DIGIT
        LD   F, V0
        DRW  VB, V1, 5
        LD   F, V1
        DRW  VB, V1, 5
        CALL result
new_game:
        LD   V0, 0
        LD   I, score_left
        LD   [I], V0            ; both scores 0
        LD   I, score_right
        LD   [I], V0
        LD   I, players
        LD   [I], V0
        RND  V0, 1              ; the first serve goes either way
        LD   V5, 1
        SE   V0, 0
        LD   V5, 0xFF
        LD   V3, 0xFF           ; no ball yet
        LD   V9, 0
        LD   VA, 0
        LD   VC, 0
        LD   VE, 0
        LD   VD, 0
        JP   serve

; Waiting for the frame's timer, the paddle keys tested one by one all the
; while, the left paddle's two, the timer, the right paddle's two, the
; timer: a key down at a test is noted in V9 (left) or VA (right). First,
; the key LD K noted during the work (VE) is noted for both paddles, unless
; it only goes on from the hold that moved a paddle in this frame.
rest:
        LD   VE, K              ; nowarn
        SE   VE, V9
        SNE  VE, VA             ; VE is neither paddle's key of this frame:
        LD   VE, 0              ; skipped
        LD   V9, VE
        LD   VA, VE
        LD   VE, 0
wait:
        LD   V0, 0x1
        SKNP V0
        LD   V9, V0
        LD   V0, 0x4
        SKNP V0
        LD   V9, V0
        LD   V0, DT
        SNE  V0, 0
        JP   frame
        LD   V0, 0xC
        SKNP V0
        LD   VA, V0
        LD   V0, 0xD
        SKNP V0
        LD   VA, V0
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One frame. Each paddle moves by the key noted for it since the last frame;
; the computer moves the right one, as it planned, while its keys are
; untouched. The ball is then tested against the paddles' new places. The
; moves are jumps through tables (JP V0), the quickest way to one of a few
; choices.
frame:
        LD   V0, FRAME
        LD   DT, V0
        LD   VE, K              ; nowarn
        LD   I, left_way
        ADD  I, V9
        LD   V0, [I]            ; the left paddle's move: 0, LEFT_UP or LEFT_DOWN
        JP   V0, left_moves
left_moves:
        JP   left_done
left_up:
        SNE  V7, PADDLE_TOP
        JP   left_done
        ADD  V7, -2
        LD   I, move2
        LD   VB, LEFT_X
        DRW  VB, V7, 7
        JP   left_done
left_down:
        SNE  V7, PADDLE_LOW
        JP   left_done
        LD   I, move2
        LD   VB, LEFT_X
        DRW  VB, V7, 7
        ADD  V7, 2
left_done:
        LD   VE, K              ; nowarn
        LD   I, right_way
        ADD  I, VA
        LD   V0, [I]            ; by the right paddle's keys, or the computer's way
        JP   V0, right_moves
right_moves:
        JP   ball
        ; Another key than the paddles': the computer's way from memory.
computer:
        LD   I, computer_way
        LD   V0, [I]
        JP   V0, right_moves
        ; The computer waits VC frames, then moves VD times its way.
computer_up:
        SE   VC, 0
        JP   computer_waits
        SNE  VD, 0
        JP   ball
        ADD  VD, -1
right_up:
        SNE  V8, PADDLE_TOP
        JP   ball
        ADD  V8, -2
        LD   I, move2
        LD   VB, RIGHT_X
        DRW  VB, V8, 7
        JP   ball
computer_waits:
        ADD  VC, -1
        JP   ball
        ; A right paddle key was used: this game is one of two players.
right_up_key:
        LD   I, players
        LD   [I], V0
        JP   right_up
right_down_key:
        LD   I, players
        LD   [I], V0
        JP   right_down
computer_down:
        SE   VC, 0
        JP   computer_waits
        SNE  VD, 0
        JP   ball
        ADD  VD, -1
right_down:
        SNE  V8, PADDLE_LOW
        JP   ball
        LD   I, move2
        LD   VB, RIGHT_X
        DRW  VB, V8, 7
        ADD  V8, 2

        ; The ball waits in the middle for a few frames before a serve
        ; (V6 0 meanwhile).
ball:
        LD   VE, K              ; nowarn
        SNE  V6, 0
        JP   ball_waits
        LD   VB, V3
        ADD  VB, V5             ; the next column
        LD   V2, V4
        ADD  V2, V6             ; the next half row
        ; Off the top or the bottom row it is mirrored back, and turns.
        LD   I, rows - MIRROR_FROM - MIRROR_FROM
        ADD  I, V2
        ADD  I, V2
        LD   V1, [I]            ; V0 the half row kept in the field, V1 its row
        LD   VE, K              ; nowarn
        SNE  V0, V2
        JP   ball_inside
        LD   V2, V0
        LD   V0, 0
        SUBN V6, V0
ball_inside:
        ; At a paddle's column it turns round where the paddle covers its
        ; row, and scores for the other side where it does not.
        LD   I, columns
        ADD  I, VB
        LD   V0, [I]
        SE   V0, 0
        JP   at_paddle

; The ball's new place, then its old one erased.
ball_on:
        LD   V0, V4
        SHR  V0
        LD   I, dot
        DRW  VB, V1, 1
        DRW  V3, V0, 1
        LD   V3, VB
        LD   V4, V2
        JP   rest
ball_waits:
        LD   I, hold
        LD   V1, [I]            ; V0 the frames still to wait, V1 the serve's slope
        ADD  V0, -1
        LD   I, hold
        LD   [I], V0
        SNE  V0, 0
        LD   V6, V1
        JP   rest
at_paddle:
        LD   VE, K              ; nowarn
        LD   V0, V1             ; the ball's row
        LD   VB, 0x80
        AND  VB, V5
        SE   VB, 0
        JP   at_left
        SUB  V0, V8
        LD   VB, 5
        SUB  VB, V0             ; VF = 1: the paddle covers the row
        SE   VF, 1
        JP   left_scores
        CALL bounce
        LD   V0, 0
        SUB  V0, V5
        LD   V5, V0
        LD   V0, PADDLE_MID + CHASE ; the computer goes back to the middle
        CALL plan
        LD   VC, 0
        LD   VB, BALL_RIGHT
        JP   hit_drawn
at_left:
        SUB  V0, V7
        LD   VB, 5
        SUB  VB, V0
        SE   VF, 1
        JP   right_scores
        CALL bounce
        LD   V1, BALL_LEFT
        CALL predict
        LD   VB, BALL_LEFT
hit_drawn:
        LD   VE, K              ; nowarn
        LD   V1, V2
        SHR  V1
        JP   ball_on

; The ball meets a paddle V0 rows below its top: the slope by that row (the
; middle row keeps the ball's way up or down), and every fourth hit of the
; rally a column a frame faster, up to four. V5 becomes the speed, unsigned;
; V1 and VB are lost.
bounce:
        LD   I, slopes
        ADD  I, V0
        LD   V0, [I]
        LD   VE, K              ; nowarn
        SE   V0, 0
        JP   sloped
        LD   V0, 1
        LD   VB, 0x80
        AND  VB, V6
        SE   VB, 0
        LD   V0, 0xFF
sloped:
        LD   V6, V0
        LD   I, hits
        LD   V1, [I]            ; V0 the hits so far, V1 the speed
        ADD  V0, 1
        LD   VB, 3
        AND  VB, V0
        SNE  VB, 0
        SNE  V1, 4
        JP   faster_done
        ADD  V1, 1
faster_done:
        LD   I, hits
        LD   [I], V1
        LD   V5, V1
speed_known:
        LD   VE, K              ; nowarn
        RET

; The ball heads for the computer from column V1 (the left paddle's, or the
; middle at a serve), at half row V2 with the slope V6 and the speed V5:
; where it will meet the right paddle's column, mirrored at the top and the
; bottom as it goes, decides the top row the computer aims for, a little off
; at random; it starts for it once the ball has passed a random column past
; the middle, or for a serve within its wait, counted in frames (VC). V1
; and VB are lost.
predict:
        LD   VB, V5
        ADD  VB, VB
        ADD  VB, VB
        ADD  VB, VB             ; the speed x 8
        RND  VC, REACT_SPREAD
        ADD  VC, VB
        ADD  VC, VB             ; the speed x 16, and the column at random
        LD   I, react_left - 32
        SE   V1, BALL_LEFT
        LD   I, react_serve - 32
        ADD  I, VC
        LD   V0, [I]
        LD   VC, V0             ; the frames until the ball passes it
        LD   VE, K              ; nowarn
        LD   V0, 7
        AND  V0, V6             ; the slope and 7
        ADD  V0, VB
        LD   I, travel_left - 16
        SE   V1, BALL_LEFT
        LD   I, travel_serve - 16
        ADD  I, V0
        LD   V0, [I]            ; the rise or fall on the way, in half rows
        ADD  V0, V2
        ADD  V0, 96 - Y_TOP     ; the half rows below the top, plus 96
        LD   I, aim_by_fall
        ADD  I, V0
        LD   V0, [I]
        LD   VE, K              ; nowarn
        RND  VB, AIM_SPREAD
        ADD  V0, VB
        LD   I, in_field
        ADD  I, V0
        LD   V0, [I]            ; the aimed top row, plus CHASE
; The computer's plan to go from its top row to the top row V0 - CHASE:
; its way and how many moves, none within a row of it. V1 is lost.
plan:
        SUB  V0, V8
        LD   I, chase_plan
        ADD  I, V0
        ADD  I, V0
        LD   V1, [I]
        LD   VD, V1
        LD   I, computer_way
        LD   [I], V0
        LD   I, right_way       ; and the move while no right key is noted:
        LD   [I], V0            ; none, 1 or 4 (the left paddle's)
        LD   [I], V0
        LD   I, right_way + 4
        LD   [I], V0
        LD   VE, K              ; nowarn
        RET

; A point: the score's digit is erased and redrawn back to back, and the
; ball is served towards the side that lost the point.
left_scores:
        LD   I, score_left
        LD   V5, 0x01           ; the ball goes right
        JP   scores
right_scores:
        LD   I, score_right
        LD   V5, 0xFF
scores:
        LD   V0, [I]
        LD   V2, V0
        ADD  V2, 1
        LD   VE, K              ; nowarn
        LD   VB, LEFT_DIGIT
        SE   V5, 0x01
        LD   VB, RIGHT_DIGIT
        LD   V1, 0
        LD   F, V0
        DRW  VB, V1, 5
        LD   F, V2
        DRW  VB, V1, 5
        LD   V0, V2
        LD   I, score_left
        SE   V5, 0x01
        LD   I, score_right
        LD   [I], V0
        SNE  V2, WIN
        JP   game_over

; The new ball stands in the middle, a random row near the middle, before
; the old one goes; it waits a few frames, then goes slowly and nearly flat
; towards V5's side.
serve:
        LD   VE, K              ; nowarn
        LD   V1, 32
        RND  V2, 15
        ADD  V2, 28             ; half rows 28..43: rows 14..21
        LD   V0, 1
        RND  VB, 1
        SE   VB, 0
        LD   V0, 0xFF
        LD   V6, V0
        LD   V0, 0x80
        AND  V0, V5
        LD   V5, 2
        SE   V0, 0
        LD   V5, 0xFE
        LD   V0, 0
        LD   VB, 2
        LD   I, hits
        LD   [I], V0            ; no hits yet
        LD   VE, K              ; nowarn
        LD   V0, VB
        LD   I, speed
        LD   [I], V0            ; two columns a frame
        LD   V0, PADDLE_MID + CHASE ; the computer waits in the middle
        CALL plan
        LD   VC, 0
        LD   V1, 32
        SNE  V5, 2
        CALL predict
        LD   V0, SERVE_HOLD
        LD   V1, V6
        LD   I, hold
        LD   [I], V1            ; the wait, and the slope it keeps meanwhile
        LD   V6, 0
        LD   VE, K              ; nowarn
        LD   V1, 32
        LD   V0, V2
        SHR  V0
        LD   I, dot
        DRW  V1, V0, 1
        SE   V3, 0xFF           ; no old ball at the start of a game
        CALL erase_ball
        LD   V3, V1
        LD   V4, V2
        JP   rest

erase_ball:
        LD   I, dot
        LD   VB, V4
        SHR  VB
        DRW  V3, VB, 1
        RET

; The end of a game: the result in the middle, the ball gone. Keys count
; again after a pause; any key, pressed once all keys are up, starts a new
; game.
game_over:
        CALL result
        CALL erase_ball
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

; Draws the result, or takes it away: who won, in words a lone player
; against the computer reads right.
result:
        LD   I, score_left
        LD   V0, [I]
        LD   V1, V0
        LD   I, players
        LD   V0, [I]
        SE   V0, 0
        JP   two_results
        LD   I, word_you_win
        LD   V0, 14
        LD   VB, 49             ; 7 letters
        SE   V1, WIN
        JP   cpu_wins
        JP   word
cpu_wins:
        LD   I, word_cpu_wins
        LD   V0, 12
        LD   VB, 52             ; 8 letters
        JP   word
two_results:
        LD   I, word_left_wins
        LD   V0, 10
        LD   VB, 55             ; 9 letters
        SE   V1, WIN
        JP   right_wins
        JP   word
right_wins:
        LD   I, word_right_wins
        LD   V0, 7
        LD   VB, 57             ; 10 letters
        JP   word

; Draws PONG and PRESS A KEY over the field, or takes them away.
title:
        LD   I, word_pong
        LD   V0, 22
        LD   V1, 10
        LD   VB, 42             ; 4 letters
        CALL word_at
        LD   I, word_press_a_key
        LD   V0, 5
        LD   V1, 20
        LD   VB, 60             ; 11 letters
        JP   word_at
; Draws the letters at I, five bytes each, from column V0 in row 14 (or row
; V1 at word_at) until column VB.
word:
        LD   V1, 14
word_at:
        LD   V2, 5
word_next:
        DRW  V0, V1, 5
        ADD  I, V2
        ADD  V0, 5
        SE   V0, VB
        JP   word_next
        RET

; Sprites. A paddle's move of two rows: drawn at its old top to move down,
; at its new top to move up; it lights the two rows gained and clears the
; two left in one draw.
bar:    db 0x80, 0x80, 0x80, 0x80, 0x80
move2:  db 0x80, 0x80, 0, 0, 0, 0x80, 0x80
dots:   db 0xAA
dot:    db 0x80
; The moves the keys ask for, by key: 1 and 4 for the left paddle, C and D
; for the right one. With no key the right paddle takes the computer's way
; (COMPUTER_UP or COMPUTER_DOWN, 0 while it has none), which its plan writes.
LEFT_UP     = left_up - left_moves
LEFT_DOWN   = left_down - left_moves
RIGHT_UP    = right_up_key - right_moves
RIGHT_DOWN  = right_down_key - right_moves
COMPUTER_UP = computer_up - right_moves
COMPUTER_DOWN = computer_down - right_moves
COMPUTER    = computer - right_moves
left_way:
        db 0, LEFT_UP, 0, 0, LEFT_DOWN, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
right_way:
        db 0, 0, COMPUTER, COMPUTER, 0, COMPUTER, COMPUTER, COMPUTER
        db COMPUTER, COMPUTER, COMPUTER, COMPUTER, RIGHT_UP, RIGHT_DOWN, COMPUTER, COMPUTER
; The computer's plan by its aimed top row + CHASE - its top row: its way
; (UP or DOWN, 0 for none) and how many moves of two rows, which end within
; a row of the aim.
chase_plan:
        db COMPUTER_UP, 10, COMPUTER_UP, 9, COMPUTER_UP, 9, COMPUTER_UP, 8, COMPUTER_UP, 8, COMPUTER_UP, 7, COMPUTER_UP, 7
        db COMPUTER_UP, 6, COMPUTER_UP, 6, COMPUTER_UP, 5, COMPUTER_UP, 5, COMPUTER_UP, 4, COMPUTER_UP, 4, COMPUTER_UP, 3
        db COMPUTER_UP, 3, COMPUTER_UP, 2, COMPUTER_UP, 2, COMPUTER_UP, 1, COMPUTER_UP, 1, 0, 0, 0, 0
        db 0, 0, COMPUTER_DOWN, 1, COMPUTER_DOWN, 1, COMPUTER_DOWN, 2, COMPUTER_DOWN, 2, COMPUTER_DOWN, 3, COMPUTER_DOWN, 3
        db COMPUTER_DOWN, 4, COMPUTER_DOWN, 4, COMPUTER_DOWN, 5, COMPUTER_DOWN, 5, COMPUTER_DOWN, 6, COMPUTER_DOWN, 6, COMPUTER_DOWN, 7
        db COMPUTER_DOWN, 7, COMPUTER_DOWN, 8, COMPUTER_DOWN, 8, COMPUTER_DOWN, 9, COMPUTER_DOWN, 9, COMPUTER_DOWN, 10
; The frames from a hit until the ball has passed column REACT_FROM + r
; (r the index's last four bits), from the left paddle at two, three and
; four columns a frame; and the frames from a serve, r / 2, all within its
; wait, so that the computer reaches every serve from wherever it is.
react_left:
        db 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24
        db 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16, 16
        db 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12
react_serve:
        db 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7
; The ball's next half row, from MIRROR_FROM on: the half row kept in the
; field (one above the top comes back as 24 - it, one below the bottom as
; 120 - it) and its row.
rows:
        db 15, 7, 14, 7, 13, 6, 12, 6, 13, 6, 14, 7, 15, 7, 16, 8
        db 17, 8, 18, 9, 19, 9, 20, 10, 21, 10, 22, 11, 23, 11, 24, 12
        db 25, 12, 26, 13, 27, 13, 28, 14, 29, 14, 30, 15, 31, 15, 32, 16
        db 33, 16, 34, 17, 35, 17, 36, 18, 37, 18, 38, 19, 39, 19, 40, 20
        db 41, 20, 42, 21, 43, 21, 44, 22, 45, 22, 46, 23, 47, 23, 48, 24
        db 49, 24, 50, 25, 51, 25, 52, 26, 53, 26, 54, 27, 55, 27, 56, 28
        db 57, 28, 58, 29, 59, 29, 60, 30, 59, 29, 58, 29, 57, 28
; By the ball's next column (a byte: 255 is left of column 0), 1 where it
; would reach a paddle's column.
columns:
        db 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
        db 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1
        db 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
        db 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
        db 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
        db 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
        db 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
        db 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
; The slope in half rows a frame, by the paddle row the ball meets (0 keeps
; the way it went).
slopes: db 0xFD, 0xFE, 0, 2, 3
; The rise or fall of the ball on its way to the right paddle's column, in
; half rows (a byte, negative up), at index step x 8 + (slope and 7): from
; the left paddle, and from a serve.
travel_left:
        db 0x00, 0x1D, 0x3A, 0x57, 0x8C, 0xA9, 0xC6, 0xE3  ; step 2: 29 frames
        db 0x00, 0x13, 0x26, 0x39, 0xB4, 0xC7, 0xDA, 0xED  ; step 3: 19 frames
        db 0x00, 0x0F, 0x1E, 0x2D, 0xC4, 0xD3, 0xE2, 0xF1  ; step 4: 15 frames
travel_serve:
        db 0x00, 0x0E, 0x1C, 0x2A, 0xC8, 0xD6, 0xE4, 0xF2  ; step 2: 14 frames
; The computer's aimed top row (before its random part) by where the ball
; arrives: the half rows below the field's top plus 96, with the ball's
; mirrorings at the top and the bottom folded in (a period of 96), less
; 3 rows.
aim_by_fall:
        db 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10
        db 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18
        db 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26
        db 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 20, 20, 19
        db 19, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11
        db 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3
        db 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10
        db 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18
        db 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26
        db 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 20, 20, 19
        db 19, 18, 18, 17, 17, 16, 16, 15, 15, 14, 14, 13, 13, 12, 12, 11
        db 11, 10, 10, 9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3
        db 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10
        db 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18
        db 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26
        db 27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 20, 20, 19
; A paddle top row (up to 28) kept in the field, plus CHASE.
in_field:
        db 26, 26, 26, 26, 26, 26, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35
        db 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 46, 46
; Words, four pixels a letter and a column between.
word_pong:
        db 0xE0, 0x90, 0xE0, 0x80, 0x80 ; P
        db 0x60, 0x90, 0x90, 0x90, 0x60 ; O
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
        db 0x70, 0x80, 0xB0, 0x90, 0x70 ; G
word_press_a_key:
        db 0xE0, 0x90, 0xE0, 0x80, 0x80 ; P
        db 0xE0, 0x90, 0xE0, 0xA0, 0x90 ; R
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
        db 0, 0, 0, 0, 0
        db 0x60, 0x90, 0xF0, 0x90, 0x90 ; A
        db 0, 0, 0, 0, 0
        db 0x90, 0xA0, 0xC0, 0xA0, 0x90 ; K
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
        db 0x90, 0x90, 0x70, 0x10, 0x60 ; Y
word_you_win:
        db 0x90, 0x90, 0x70, 0x10, 0x60 ; Y
        db 0x60, 0x90, 0x90, 0x90, 0x60 ; O
        db 0x90, 0x90, 0x90, 0x90, 0x60 ; U
        db 0, 0, 0, 0, 0
        db 0x90, 0x90, 0x90, 0xF0, 0x60 ; W
        db 0x70, 0x20, 0x20, 0x20, 0x70 ; I
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
word_cpu_wins:
        db 0x70, 0x80, 0x80, 0x80, 0x70 ; C
        db 0xE0, 0x90, 0xE0, 0x80, 0x80 ; P
        db 0x90, 0x90, 0x90, 0x90, 0x60 ; U
        db 0, 0, 0, 0, 0
word_wins:
        db 0x90, 0x90, 0x90, 0xF0, 0x60 ; W
        db 0x70, 0x20, 0x20, 0x20, 0x70 ; I
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
word_left_wins:
        db 0x80, 0x80, 0x80, 0x80, 0xF0 ; L
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0 ; E
        db 0xF0, 0x80, 0xE0, 0x80, 0x80 ; F
        db 0xF0, 0x40, 0x40, 0x40, 0x40 ; T
        db 0, 0, 0, 0, 0
        db 0x90, 0x90, 0x90, 0xF0, 0x60 ; W
        db 0x70, 0x20, 0x20, 0x20, 0x70 ; I
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
word_right_wins:
        db 0xE0, 0x90, 0xE0, 0xA0, 0x90 ; R
        db 0x70, 0x20, 0x20, 0x20, 0x70 ; I
        db 0x70, 0x80, 0xB0, 0x90, 0x70 ; G
        db 0x90, 0x90, 0xF0, 0x90, 0x90 ; H
        db 0xF0, 0x40, 0x40, 0x40, 0x40 ; T
        db 0, 0, 0, 0, 0
        db 0x90, 0x90, 0x90, 0xF0, 0x60 ; W
        db 0x70, 0x20, 0x20, 0x20, 0x70 ; I
        db 0x90, 0xD0, 0xB0, 0x90, 0x90 ; N
        db 0x70, 0x80, 0x60, 0x10, 0xE0 ; S
; State that changes rarely.
score_left:
        db 0
score_right:
        db 0
hits:   db 0                    ; the rally's hits so far
speed:  db 2                    ; and the ball's columns a frame
hold:   db 0                    ; frames the ball still waits before a serve
        db 0                    ; and the slope it is served with
players:
        db 0                    ; not 0: the right paddle's keys were used
computer_way:
        db 0                    ; the computer's: COMPUTER_UP, COMPUTER_DOWN or 0
