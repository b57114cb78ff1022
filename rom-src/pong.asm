; Pong for Korvelle: two paddles, a ball, two scores.
;
; Keys: the left paddle moves up with 1 and down with Q (keypad 1 and 4); the
; right paddle up with 4 and down with R (keypad C and D). While neither of
; the right paddle's keys is held, the right paddle follows the ball by
; itself, a little slower than a player can, so one person can play.
;
; The machine runs about 500 instructions per second, so a frame is kept to
; a few dozen instructions and paced with the delay timer: every frame starts
; when the timer has run out and sets it again, which keeps the speed steady.
;
; Everything on screen is drawn with XOR: erasing a sprite is drawing it again
; at the same place, so the ball may cross a paddle's pixels and both come out
; whole. The ball bounces off a paddle when drawing it reports a collision
; (VF = 1); it bounces off the top and bottom by its row.

; Registers
;   V0..V2  scratch (LD V2, [I] loads all three)
;   V3 ball x        V4 ball y        V5 ball dx       V6 ball dy
;   V7 left paddle y V8 right paddle y
;   V9 left score    VA right score
;   VB scratch       VC scratch
;   VD left paddle x VE right paddle x

FRAME       = 7         ; delay-timer ticks per frame (16 ms each): longer than any frame
TOP         = 6         ; first row of the playing field
BOTTOM      = 30        ; last row of the playing field (row 31 stays dark)
PADDLE_TOP  = 6         ; highest paddle position
PADDLE_LOW  = 26        ; lowest paddle position (5 rows: 26..30)
LEFT_X      = 2
RIGHT_X     = 60
LEFT_MISS   = 0         ; the ball reached the left edge: the right side scores
RIGHT_MISS  = 62        ; the ball reached the right edge: the left side scores
RIGHT       = 2         ; ball dx to the right
LEFT        = 0xFE      ; ball dx to the left (-2)
DOWN        = 1
UP          = 0xFF
FLIP_DX     = 0xFC      ; RIGHT xor LEFT

start:
        CLS
        LD   VD, LEFT_X
        LD   VE, RIGHT_X
        LD   V7, 14
        LD   V8, 14
        LD   V9, 0
        LD   VA, 0
        CALL draw_line
        CALL draw_scores
        LD   I, paddle
        DRW  VD, V7, 5
        DRW  VE, V8, 5
        LD   V5, RIGHT
        JP   serve

; The main loop: one frame per pass.
frame:
        LD   V0, DT
        SE   V0, 0
        JP   frame
        LD   V0, FRAME
        LD   DT, V0

        ; Left paddle: 1 up, Q down.
        LD   V0, 0x1
        SKNP V0
        CALL left_up
        LD   V0, 0x4
        SKNP V0
        CALL left_down

        ; Right paddle: 4 up, R down, or the computer when neither is held.
        LD   V0, 0xC
        SKNP V0
        JP   right_key_up
        LD   V0, 0xD
        SKNP V0
        JP   right_key_down
        CALL right_auto
        JP   ball

right_key_up:
        CALL right_up
        JP   ball
right_key_down:
        CALL right_down

; The ball: erase, move, bounce off the walls, score or draw.
ball:
        DRW  V3, V4, 1
        ADD  V3, V5
        ADD  V4, V6
        SNE  V4, TOP
        LD   V6, DOWN
        SNE  V4, BOTTOM
        LD   V6, UP
        SNE  V3, LEFT_MISS
        JP   right_scores
        SNE  V3, RIGHT_MISS
        JP   left_scores
        DRW  V3, V4, 1
        SE   VF, 1
        JP   frame
        ; It hit a paddle: turn it round.
        LD   V0, FLIP_DX
        XOR  V5, V0
        JP   frame

left_scores:
        CALL draw_scores        ; erase the old scores
        ADD  V9, 1
        CALL draw_scores
        LD   V5, LEFT           ; serve towards the side that lost the point
        JP   serve

right_scores:
        CALL draw_scores
        ADD  VA, 1
        CALL draw_scores
        LD   V5, RIGHT

; A new ball from the middle, on a random row and heading up or down at
; random, after a short pause. V5 holds its direction across.
serve:
        LD   V3, 32
        RND  V4, 15
        ADD  V4, 10
        LD   V6, DOWN
        RND  V0, 1
        SE   V0, 0
        LD   V6, UP
        LD   V0, 40
        LD   DT, V0
serve_wait:
        LD   V0, DT
        SE   V0, 0
        JP   serve_wait
        LD   I, paddle
        DRW  V3, V4, 1
        JP   frame

; Paddle moves: two rows at a time, never past the field.
left_up:
        SNE  V7, PADDLE_TOP
        RET
        DRW  VD, V7, 5
        ADD  V7, 0xFE
        DRW  VD, V7, 5
        RET

left_down:
        SNE  V7, PADDLE_LOW
        RET
        DRW  VD, V7, 5
        ADD  V7, 2
        DRW  VD, V7, 5
        RET

right_up:
        SNE  V8, PADDLE_TOP
        RET
        DRW  VE, V8, 5
        ADD  V8, 0xFE
        DRW  VE, V8, 5
        RET

right_down:
        SNE  V8, PADDLE_LOW
        RET
        DRW  VE, V8, 5
        ADD  V8, 2
        DRW  VE, V8, 5
        RET

; The computer's paddle: on about half of the frames, one step towards the
; ball's row (its middle row is V8 + 2).
right_auto:
        RND  V0, 1
        SE   V0, 0
        RET
        LD   V0, V8
        ADD  V0, 2
        SUB  V0, V4             ; VF = 1: the paddle's middle is below the ball
        SE   V0, 0
        JP   right_auto_move
        RET
right_auto_move:
        SE   VF, 0
        JP   right_up
        JP   right_down

; Both scores as two digits each, drawn (or, drawn again, erased) at the top.
draw_scores:
        LD   VB, 0
        LD   VC, 18
        LD   I, digits
        LD   B, V9
        CALL draw_number
        LD   VC, 37
        LD   I, digits
        LD   B, VA
        CALL draw_number
        LD   I, paddle
        RET

; The tens and ones of the number whose digits I points at, from column VC.
draw_number:
        LD   V2, [I]
        LD   F, V1
        DRW  VC, VB, 5
        ADD  VC, 5
        LD   F, V2
        DRW  VC, VB, 5
        RET

; A dotted line under the scores.
draw_line:
        LD   I, dots
        LD   V0, 0
        LD   V1, 5
draw_line_next:
        DRW  V0, V1, 1
        ADD  V0, 8
        SE   V0, 64
        JP   draw_line_next
        RET

paddle: db 0x80, 0x80, 0x80, 0x80, 0x80
dots:   db 0xAA
digits: db 0, 0, 0
