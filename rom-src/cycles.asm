; Light Cycles for Korvelle: two cycles race across the field and leave a
; wall of light behind them; a cycle that runs into a wall, into its own
; trail or into the other's, crashes, and the other one wins the round. Two
; cycles that crash in the same step, head-on or into the same cell, draw.
; The first to win five rounds wins the match.
;
; Keys: the left cycle (P1) turns with 2 up, Q left, W down, E right (keypad
; 2, 4, 5 and 6); the right cycle (P2) with D up, X left, C down, V right
; (keypad 9, 0, B and F): two people share the keyboard, one hand each.
; A side whose keys nobody has touched is driven by the computer (CPU on
; the result screen); its first key hands it to a person, for the rest of
; the match. Any other key at the title starts a match of two computers.
;
; Each cycle keeps up to two turns asked for ahead: a key that would repeat
; the way the cycle will be going by then, or turn it straight back, is
; ignored and never takes the place of a turn noted before it, so two quick
; taps make a U-turn.
;
; The field is 31 x 15 cells of 2 x 2 pixels inside a one-pixel wall that
; fills the screen. Trails only grow: a cell once lit stays lit until the
; round ends.
;
; The machine runs about 500 instructions per second and shows the screen
; after every instruction that draws, so the game is written for that:
; - A step is paced with the delay timer: it starts when the timer has run
;   out and sets it again at once, 10 ticks (80 instructions, 160 ms). Two
;   people's moves take about 55 instructions, two computers' about 73; a
;   computer that has to try other ways takes up to about 45 more, and a
;   key pressed just before the step is noted first, about 35 (the games'
;   tests print how often a step runs long).
; - The screen is the field. A cycle moves by filling in its head's cell
;   as trail and drawing its head (two pixels, corner to corner) in the
;   next cell; the collision flag (VF after DRW) says whether that cell was
;   lit already, by a wall, a trail or the other head. A cycle that has
;   crashed shows no head. A cell found lit is drawn again at once, two
;   instructions later, so it stays lit. The computer looks no further: it
;   tries its ways in turn the same way, and takes the first that is free.
; - Keys: while the step waits, a look every few instructions takes each
;   side's key down (LD VD, K gives the highest; a side whose key is not the
;   highest is tested key by key) and notes it when it was not that side's
;   key at the last look. Through the moves, and while a press is being
;   noted, LD K keeps the highest key down for the next look, so a tap of
;   60 ms is not lost wherever it falls. A key the other player holds hides
;   a lower one from LD K: between the two moves, P1's keys are then tested
;   one by one, or P2's 0 under P1's held key, and a held key, caught again
;   at every move, is dropped at once as no news, so a tap of 200 ms is seen
;   wherever it falls; a shorter one can go unseen while the other player
;   holds a key. That LD K does not wait for a key is meant: those lines
;   say nowarn.

; Registers
;   V0..V5  a side's record while its cycle moves (see move); else scratch
;   V6 VC   P1's and P2's key down at the last look (QUIET: none)
;   V7      the highest key down during P2's move (QUIET: none)
;   VE      the same during P1's move, or while a press was noted
;   VD      the same between the moves (in a step); a look's highest key;
;           the computer's column while it moves; the blinks' count
;   V8 V9   scratch of a look: a key, its way; V9 the computer's way ahead
;   VA      ticks per step
;   VB      what this step ended: bit 0 P1 crashed, bit 1 P2 crashed,
;           bit 2 both ran into the same cell

UP          = 0         ; ways: offsets into steps; opposite ways differ by 4
RIGHT       = 2
DOWN        = 4
LEFT        = 6
EMPTY       = 1         ; no turn noted (no way is odd)
NO_KEY      = 0xFF
QUIET       = 1         ; a key that steers nothing: "no key" for V6, V7, VE
NONE        = 0x80      ; in key_ways: the key steers nothing
P2_KEY      = 0x10      ; in key_ways: the key is P2's
START_PACE  = 10        ; ticks per step
START_PAUSE = 40        ; ticks between the start of a round and its first step
BLINK       = 10        ; ticks between two blinks of a crash
BLINKS      = 6         ; blinks of a crash (three times on and off)
RESULT_WAIT = 30        ; ticks the result stands before a key counts
TO_WIN      = 5         ; rounds that win the match
P1_X        = 15        ; where the cycles start (pixels, cell 7 of 31 and
P2_X        = 47        ; cell 23, both in the middle row)
START_Y     = 15

; ---- The title: it waits for a key, changing nothing.
start:
        LD   V0, 1
        LD   I, rec1
        LD   [I], V0            ; both sides the computer's
        LD   I, rec2
        LD   [I], V0
        LD   I, scores
        LD   V0, 0
        LD   V1, 0
        LD   [I], V1
        CLS
        LD   V1, 4
        LD   V2, 2
        LD   V3, s_title
        CALL text
        LD   V1, 4
        LD   V2, 13
        LD   V3, s_p1
        CALL text
        LD   V1, 51
        LD   V3, s_p2
        CALL text
        LD   I, bar
        LD   V1, 14
        LD   V2, 14
        DRW  V1, V2, 2
        LD   V1, 22
        DRW  V1, V2, 2
        LD   V1, 34
        DRW  V1, V2, 2
        LD   V1, 42
        DRW  V1, V2, 2
        LD   V1, 7
        LD   V2, 25
        LD   V3, s_press
        CALL text
        CALL next_key

; ---- A round: the walls, the two cycles, a short pause, then the steps.
round:
        CLS
        LD   I, wall_row
        LD   V0, 0
        LD   V1, 0
        LD   V2, 31
walls:
        DRW  V0, V1, 1
        DRW  V0, V2, 1
        ADD  V0, 8
        SE   V0, 64
        JP   walls
        LD   I, wall_column
        LD   V0, 0
        LD   V1, 1
        LD   V2, 63
        DRW  V0, V1, 15
        DRW  V2, V1, 15
        LD   V1, 16
        DRW  V0, V1, 15
        DRW  V2, V1, 15
        ; The records but for who drives (byte 0, kept for the match).
        LD   V0, EMPTY
        LD   V1, RIGHT
        LD   V2, EMPTY
        LD   V3, P1_X
        LD   V4, START_Y
        LD   I, rec1 + 1
        LD   [I], V4
        LD   V1, LEFT
        LD   V3, P2_X
        LD   I, rec2 + 1
        LD   [I], V4
        LD   I, head
        LD   V0, P1_X
        LD   V1, START_Y
        DRW  V0, V1, 2
        LD   V0, P2_X
        DRW  V0, V1, 2
        LD   VA, START_PACE
        LD   V0, START_PAUSE
        LD   DT, V0
        LD   VB, 0
        LD   V6, QUIET          ; a key down now was pressed before the round
        LD   V6, K              ; nowarn
        LD   VC, V6
        LD   V7, QUIET
        LD   VD, QUIET
        LD   VE, QUIET

; Waiting for the step's timer, looking at the keys all the while.
wait:
        CALL look
        LD   V0, DT
        SE   V0, 0
        JP   wait

; One step: P1 moves, then P2. A cycle that finds its next cell lit has
; crashed; when P2 runs into the very cell P1 has just taken (or has run
; into), both have.
step:
        LD   DT, VA
        SE   VE, QUIET          ; a key noted during the last look, first
        CALL key_e
        LD   I, rec1
        LD   V5, [I]
        CALL move
        LD   I, rec1
        LD   [I], V5
        LD   VB, VF
        LD   VE, V7             ; P1's move's key; P2's goes to V7
        LD   V7, QUIET
        LD   V8, QUIET
        LD   V8, K              ; nowarn: the key between the moves
        SE   V8, QUIET
        CALL between
        LD   I, rec2
        LD   V5, [I]
        CALL move
        LD   I, rec2
        LD   [I], V5
        SE   VF, 0
        CALL p2_crashed
        LD   VD, V8
        SNE  VB, 0
        JP   wait

; ---- The round is over: the cells run into blink, then the result.
over:
        LD   VD, BLINKS
blinks:
        CALL blink
        LD   V0, BLINK
        LD   DT, V0
blink_wait:
        LD   V0, DT
        SE   V0, 0
        JP   blink_wait
        ADD  VD, -1
        SE   VD, 0
        JP   blinks
        ; The score: bit 0 alone is P2's round, bit 1 alone P1's.
        LD   I, scores
        LD   V1, [I]
        LD   V2, 3
        AND  V2, VB
        SNE  V2, 2
        ADD  V0, 1
        SNE  V2, 1
        ADD  V1, 1
        LD   I, scores
        LD   [I], V1
        CLS
        LD   V3, s_draw
        LD   V1, 23
        SNE  V2, 3
        JP   result
        ; The winner's words: CPU WINS for the computer, else P1 or P2 WINS.
        LD   V3, s_p1_wins
        SNE  V2, 1
        LD   V3, s_p2_wins
        LD   I, rec1
        SNE  V2, 1
        LD   I, rec2
        LD   V0, [I]
        SE   V0, 0
        LD   V3, s_cpu_wins
        LD   V1, 15
        SE   V0, 0
        LD   V1, 13
result:
        LD   V2, 1
        CALL text
        ; Who drives each side, and the rounds each has won.
        LD   I, rec1
        LD   V0, [I]
        LD   V1, 10
        LD   V3, s_p1
        SE   V0, 0
        LD   V1, 7
        SE   V0, 0
        LD   V3, s_cpu
        LD   V2, 11
        CALL text
        LD   I, rec2
        LD   V0, [I]
        LD   V1, 46
        LD   V3, s_p2
        SE   V0, 0
        LD   V1, 43
        SE   V0, 0
        LD   V3, s_cpu
        LD   V2, 11
        CALL text
        LD   I, scores
        LD   V1, [I]
        LD   V2, 19
        LD   V3, 12
        LD   F, V0
        DRW  V3, V2, 5
        LD   V3, 48
        LD   F, V1
        DRW  V3, V2, 5
        LD   V4, 0
        SNE  V0, TO_WIN
        LD   V4, 1
        SNE  V1, TO_WIN
        LD   V4, 1
        SNE  V4, 0
        JP   result_wait
        LD   V1, 9
        LD   V2, 26
        LD   V3, s_match
        CALL text
result_wait:
        LD   V0, RESULT_WAIT
        LD   DT, V0
result_pause:
        LD   V0, DT
        SE   V0, 0
        JP   result_pause
        CALL next_key
        SNE  V4, 0
        JP   round
        JP   start

; ---- Moving a cycle. The record of its side is in V0..V5:
;   V0  1 while the computer drives it, 0 once a person does
;   V1  the second turn noted, or EMPTY
;   V2  the way it goes
;   V3  the first turn noted, or EMPTY
;   V4 V5  its cell's top-left pixel
; Returns VF = 1 when it crashed; V4 V5 are then the cell it ran into.
move:
        SE   V0, 0
        JP   computer
        SNE  V3, EMPTY
        JP   person
        LD   V2, V3             ; the first turn noted; the second moves up
        LD   V3, V1
person:
        LD   I, behind          ; the cell it leaves: its head becomes trail
        DRW  V4, V5, 2
        CALL go
        LD   V0, 0
        LD   V1, EMPTY
        RET

; The computer goes on ahead but for one step in eight, when it turns
; if it can; where ahead is lit, it turns to the side of the field's middle
; (one time in four the other side) and, that being lit too, the other way.
computer:
        LD   I, behind
        DRW  V4, V5, 2
        LD   VD, V4             ; where it stands (the queue is unused)
        LD   V3, V5
        LD   V9, V2             ; straight on, still to try (V9 is free in a step)
        RND  V0, 7
        SNE  V0, 0
        JP   computer_turns
        CALL go
        SNE  VF, 0
        JP   computer_done
        LD   V9, NONE           ; straight on is lit
computer_turns:
        CALL side
        CALL go_from
        SNE  VF, 0
        JP   computer_done
        LD   V0, 4
        XOR  V2, V0             ; the other side
        CALL go_from
        SNE  VF, 0
        JP   computer_done
        SNE  V9, NONE
        JP   computer_done
        LD   V2, V9             ; straight on, last, when it turned by choice
        CALL go_from
computer_done:
        LD   V0, 1
        LD   V1, EMPTY
        LD   V3, EMPTY
        RET

; V2 = the side to turn to from way V2 at VD V3: toward the middle.
side:
        LD   V0, 2
        AND  V0, V2
        SE   V0, 0
        JP   side_across
        LD   V0, 32             ; going up or down: right in the left half
        AND  V0, VD
        LD   V2, RIGHT
        SE   V0, 0
        LD   V2, LEFT
        JP   side_chance
side_across:
        LD   V0, 16             ; going across: down in the upper half
        AND  V0, V3
        LD   V2, DOWN
        SE   V0, 0
        LD   V2, UP
side_chance:
        RND  V0, 3
        SE   V0, 0
        RET
        LD   V0, 4
        XOR  V2, V0
        RET

go_from:
        LD   V4, VD
        LD   V5, V3
; From cell V4 V5 one step the way V2: VF = 0 and its head drawn there when
; the cell was free, VF = 1 and nothing changed when it was lit.
go:
        LD   I, steps
        ADD  I, V2
        LD   V1, [I]
        ADD  V4, V0
        ADD  V5, V1
        LD   V7, K              ; nowarn
        LD   I, head
        DRW  V4, V5, 2
        SNE  VF, 0
        RET
        DRW  V4, V5, 2          ; lit already: lit again at once
        LD   VF, 1
        RET

; P2 has crashed into cell V4 V5; if P1 is there (having moved there or
; run into it), both have, and the cell blinks only once.
p2_crashed:
        LD   I, rec1 + 4
        LD   V1, [I]
        LD   V2, 2
        SE   V0, V4
        JP   p2_alone
        SE   V1, V5
        JP   p2_alone
        LD   V2, 7
p2_alone:
        OR   VB, V2
        RET

; Turns the cells run into on or off.
blink:
        LD   V0, 5
        AND  V0, VB
        SE   V0, 1
        JP   blink_p2
        LD   I, rec1
        LD   V5, [I]
        LD   I, cell
        DRW  V4, V5, 2
blink_p2:
        LD   V0, 2
        AND  V0, VB
        SE   V0, 2
        RET
        LD   I, rec2
        LD   V5, [I]
        LD   I, cell
        DRW  V4, V5, 2
        RET

; ---- Keys. A look takes the keys the moves noted, then each side's key
; down now: P2's is the highest key down when that is F, B or 9, else 0 when
; 0 is down; P1's the highest when that is one of 6, 5, 4 and 2, else the
; first of them found down. A key that is not its side's key of the last
; look has just been pressed, and its way goes to the side's record.
look:
        SE   VE, QUIET
        CALL key_e
        SE   VD, QUIET
        CALL key_d
        SE   V7, QUIET
        CALL key_7
        LD   VD, QUIET          ; (VD is free while no cycle moves)
        LD   VD, K              ; nowarn: the highest key down
        SNE  VD, QUIET
        JP   look_none
        LD   V8, VD
        SNE  V8, 0xF
        JP   look_p2
        SNE  V8, 0xB
        JP   look_p2
        SNE  V8, 0x9
        JP   look_p2
        LD   V8, 0x0
        SKP  V8
        LD   V8, QUIET
look_p2:
        SNE  V8, QUIET
        LD   VC, QUIET
        SE   V8, VC             ; none, or P2's key of the last look: no news
        CALL key
        LD   V8, VD
        SNE  V8, 0x6
        JP   look_p1
        SNE  V8, 0x5
        JP   look_p1
        SNE  V8, 0x4
        JP   look_p1
        SNE  V8, 0x2
        JP   look_p1
        LD   V8, QUIET
        CALL p1_scan
look_p1:
        LD   VD, QUIET
        SNE  V8, QUIET
        LD   V6, QUIET
        SE   V8, V6             ; none, or P1's key of the last look: no news
        JP   key
        RET
look_none:
        LD   V6, QUIET
        LD   VC, QUIET
        RET

; Key V8 is down between the moves. A key above 8 hides P1's from LD K:
; then V8 is P1's key down, if there is one. A key a side held at the last
; look is no news; P1's may hide P2's 0, which V8 then is if it is down.
; Uses V9 (free between the moves).
between:
        LD   V9, 8
        SUB  V9, V8             ; VF = 0: V8 is above 8
        SNE  VF, 0
        CALL p1_scan
        SE   V8, V6
        JP   between_p2
        LD   V8, QUIET
        LD   V9, 0x0
        SKNP V9
        LD   V8, V9
between_p2:
        SNE  V8, VC
        LD   V8, QUIET
        RET

; V8 = the first of P1's keys 6, 5, 4 and 2 found down, kept when none is.
; Uses V9.
p1_scan:
        LD   V9, 0x6
        SKNP V9
        JP   p1_found
        LD   V9, 0x5
        SKNP V9
        JP   p1_found
        LD   V9, 0x4
        SKNP V9
        JP   p1_found
        LD   V9, 0x2
        SKNP V9
p1_found:
        LD   V8, V9
        RET

key_e:
        LD   V8, VE
        LD   VE, QUIET
        JP   key_caught
key_d:
        LD   V8, VD
        LD   VD, QUIET
        JP   key_caught
key_7:
        LD   V8, V7
        LD   V7, QUIET
; A key caught during the moves that is a side's key of the last look is
; still held: no news, and quickly so, for a key that one player holds is
; caught at every move and must not slow the other's looks.
key_caught:
        SNE  V8, V6
        RET
        SNE  V8, VC
        RET
; Key V8 is down: unless it is its side's key of the last look, it has just
; been pressed.
key:
        SNE  VE, V8             ; (the key in hand is no news)
        LD   VE, QUIET
        SNE  VE, QUIET          ; a key pressed meanwhile waits for the next look
        LD   VE, K              ; nowarn
        LD   I, key_ways
        ADD  I, V8
        LD   V0, [I]
        LD   V9, V0
        LD   V0, NONE
        AND  V0, V9
        SE   V0, 0
        RET                     ; a key that steers nothing
        LD   V0, P2_KEY
        AND  V0, V9
        SE   V0, 0
        JP   key_p2
        SNE  V8, V6
        RET                     ; down at the last look already
        LD   V6, V8
        SNE  VE, V8   
        LD   VE, QUIET
        SNE  VE, QUIET
        LD   VE, K              ; nowarn
        LD   I, rec1
        LD   V3, [I]
        CALL note
        LD   I, rec1
        JP   key_noted
key_p2:
        SNE  V8, VC
        RET
        LD   VC, V8
        SNE  VE, V8   
        LD   VE, QUIET
        SNE  VE, QUIET
        LD   VE, K              ; nowarn
        LD   V0, P2_KEY
        XOR  V9, V0             ; the way
        LD   I, rec2
        LD   V3, [I]
        CALL note
        LD   I, rec2
key_noted:
        LD   [I], V3
        SNE  VE, V8   
        LD   VE, QUIET
        SNE  VE, QUIET
        LD   VE, K              ; nowarn
        RET

; Way V9 asked for, with V0..V3 the first four bytes of its side's record:
; noted unless two turns wait already, or it repeats or reverses the way
; the cycle will be going by then.
note:
        LD   V0, 0              ; a person drives this side from now on
        SE   V1, EMPTY
        RET
        LD   V4, V2
        SE   V3, EMPTY
        LD   V4, V3
        SNE  V4, V9
        RET
        LD   V5, 4
        XOR  V4, V5
        SNE  V4, V9
        RET
        SE   V3, EMPTY
        JP   note_second
        LD   V3, V9
        RET
note_second:
        LD   V1, V9
        RET

; All keys up, then the first key down; that key hands its side, if it is
; a player's, to a person. Returns with V6 and V7 set for the round.
next_key:
        LD   V0, NO_KEY
        LD   V0, K              ; nowarn
        SE   V0, NO_KEY
        JP   next_key
key_down:
        LD   V0, K              ; nowarn
        SNE  V0, NO_KEY
        JP   key_down
        LD   I, key_ways
        ADD  I, V0
        LD   V0, [I]
        SNE  V0, NONE
        RET
take_side:
        LD   V1, P2_KEY
        AND  V1, V0
        LD   V0, 0
        LD   I, rec1
        SE   V1, 0
        LD   I, rec2
        LD   [I], V0
        RET

; Draws the string at strings + V3 from column V1 in row V2.
text:
        LD   I, strings
        ADD  I, V3
        LD   V0, [I]
        SNE  V0, END
        RET
        LD   I, letters
        ADD  I, V0
        DRW  V1, V2, 5
        LD   I, letters + 5
        ADD  I, V0
        LD   V0, [I]
        ADD  V1, V0
        ADD  V3, 1
        JP   text

; Each way's pixel steps across and down.
steps:  db 0, 0xFE              ; UP
        db 2, 0                 ; RIGHT
        db 0, 2                 ; DOWN
        db 0xFE, 0              ; LEFT
; Each key's way: P1's (keys 2, 4, 5, 6) as it is, P2's (keys 9, 0, B, F)
; with P2_KEY added; NONE for the keys that steer nothing.
key_ways:
        db P2_KEY + LEFT, NONE, UP, NONE, LEFT, DOWN, RIGHT, NONE
        db NONE, P2_KEY + UP, NONE, P2_KEY + DOWN, NONE, NONE, NONE, P2_KEY + RIGHT
cell:   db 0xC0, 0xC0
head:   db 0x80, 0x40               ; a cycle's head: two pixels of its cell
behind: db 0x40, 0x80               ; head xor cell
bar:    db 0xFF, 0xFF
wall_row:
        db 0xFF
wall_column:
        db 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80
        db 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80

; Letters: five rows and the columns to the next letter.
END     = 0xFF
letters:
L_A = 0
        db 0x60, 0x90, 0xF0, 0x90, 0x90, 5
L_C = 6
        db 0x70, 0x80, 0x80, 0x80, 0x70, 5
L_D = 12
        db 0xE0, 0x90, 0x90, 0x90, 0xE0, 5
L_E = 18
        db 0xF0, 0x80, 0xE0, 0x80, 0xF0, 5
L_G = 24
        db 0x70, 0x80, 0xB0, 0x90, 0x70, 5
L_H = 30
        db 0x90, 0x90, 0xF0, 0x90, 0x90, 5
L_I = 36
        db 0xE0, 0x40, 0x40, 0x40, 0xE0, 4
L_K = 42
        db 0x90, 0xA0, 0xC0, 0xA0, 0x90, 5
L_L = 48
        db 0x80, 0x80, 0x80, 0x80, 0xF0, 5
L_M = 54
        db 0x88, 0xD8, 0xA8, 0x88, 0x88, 6
L_N = 60
        db 0x90, 0xD0, 0xB0, 0x90, 0x90, 5
L_O = 66
        db 0x60, 0x90, 0x90, 0x90, 0x60, 5
L_P = 72
        db 0xE0, 0x90, 0xE0, 0x80, 0x80, 5
L_R = 78
        db 0xE0, 0x90, 0xE0, 0xA0, 0x90, 5
L_S = 84
        db 0x70, 0x80, 0x60, 0x10, 0xE0, 5
L_T = 90
        db 0xE0, 0x40, 0x40, 0x40, 0x40, 4
L_U = 96
        db 0x90, 0x90, 0x90, 0x90, 0x60, 5
L_V = 102
        db 0xA0, 0xA0, 0xA0, 0xA0, 0x40, 4
L_W = 108
        db 0x88, 0x88, 0xA8, 0xA8, 0x50, 6
L_Y = 114
        db 0xA0, 0xA0, 0x40, 0x40, 0x40, 4
L_1 = 120
        db 0x40, 0xC0, 0x40, 0x40, 0xE0, 4
L_2 = 126
        db 0xE0, 0x10, 0x60, 0x80, 0xF0, 5
L_SPACE = 132
        db 0, 0, 0, 0, 0, 3

; Strings: letters' offsets, ending with END.
strings:
s_title = 0
        db L_L, L_I, L_G, L_H, L_T, L_SPACE, L_C, L_Y, L_C, L_L, L_E, L_S, END
s_press = 13
        db L_P, L_R, L_E, L_S, L_S, L_SPACE, L_A, L_SPACE, L_K, L_E, L_Y, END
s_p1 = 25
        db L_P, L_1, END
s_p2 = 28
        db L_P, L_2, END
s_cpu = 31
        db L_C, L_P, L_U, END
s_p1_wins = 35
        db L_P, L_1, L_SPACE, L_W, L_I, L_N, L_S, END
s_p2_wins = 43
        db L_P, L_2, L_SPACE, L_W, L_I, L_N, L_S, END
s_cpu_wins = 51
        db L_C, L_P, L_U, L_SPACE, L_W, L_I, L_N, L_S, END
s_draw = 60
        db L_D, L_R, L_A, L_W, END
s_match = 65
        db L_M, L_A, L_T, L_C, L_H, L_SPACE, L_O, L_V, L_E, L_R, END

; Each side's record (see move), P1's then P2's; the rounds each has won.
rec1:   db 1, EMPTY, RIGHT, EMPTY, P1_X, START_Y
rec2:   db 1, EMPTY, LEFT, EMPTY, P2_X, START_Y
scores: db 0, 0
