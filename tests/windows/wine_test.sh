#!/usr/bin/env bash
# korvelle.exe, as unpacked from the Windows zip, in a real X11 window under
# Wine in Xvfb: Wine's common open-file dialog, the picture, the keypad, the
# ways out, the FATAL box through MessageBoxA, the debugger channel through
# OutputDebugStringA, and log.txt's CR LF line ends.
#   wine_test.sh WINE-PREFIX ZIP VERSION
WINE_SH=$(realpath "$(dirname "$0")/wine.sh")
source "$(dirname "$0")/../program/lib.sh"
PREFIX=$(realpath "$1")
ZIP=$(realpath "$2")
VERSION=$3
new_workdir
source "$HERE/../x11/x11.sh"
source "$HERE/window_lib.sh"
source "$HERE/scenarios.sh"

(cd "$WORK" && cmake -E tar xf "$ZIP")
RUN_DIR=$WORK/korvelle
check "the zip holds one folder with the program, SDL2.dll, the ROMs, a README and the notices" \
    bash -c "cd '$RUN_DIR' && ls korvelle.exe SDL2.dll rom/pong rom/keypad rom/blocks rom/bricks rom/snake rom/cycles README.txt LICENSE.txt SDL2-LICENSE.txt \
             mingw-w64-LICENSE.txt >/dev/null"
check "mingw-w64's notice covers winpthreads, which is linked in" \
    grep -q 'winpthreads' "$RUN_DIR/mingw-w64-LICENSE.txt"
check "LICENSE.txt is the MIT licence, with Windows line ends" \
    bash -c "grep -q '^MIT License'\$'\r\$' '$RUN_DIR/LICENSE.txt'"
check "README.txt ends every line with CR LF" bash -c "! grep -qv \$'\r\$' '$RUN_DIR/README.txt'"
check "README.txt says where rom and log.txt are taken from" \
    grep -q 'the folder it is started in' "$RUN_DIR/README.txt"
check "README.txt names the version" grep -qxF "Version $VERSION"$'\r' "$RUN_DIR/README.txt"

# The resources built into korvelle.exe: the menu entry's icon, the version
# and the manifest with the UTF-8 code page.
resources=$WORK/resources
mkdir -p "$resources"
wrestool -x --type=14 -o "$resources" "$RUN_DIR/korvelle.exe" 2>/dev/null
check "korvelle.exe carries the icon, in every size of docs/icon/korvelle.ico" \
    bash -c "[ \"\$(icotool -l '$resources'/*.ico | sed 's/^--icon --index=[0-9]* //')\" = \
              \"\$(icotool -l '$HERE/../../docs/icon/korvelle.ico' | sed 's/^--icon --index=[0-9]* //')\" ]"
wrestool -x --raw --type=16 "$RUN_DIR/korvelle.exe" >"$resources/version" 2>/dev/null
check "and version information with the program's version" \
    bash -c "strings -el '$resources/version' | grep -qx 'Korvelle' && strings -el -n 3 '$resources/version' | grep -qxF '$VERSION'"
wrestool -x --raw --type=24 "$RUN_DIR/korvelle.exe" >"$resources/manifest" 2>/dev/null
check "and a well-formed manifest asking for the UTF-8 code page" \
    bash -c "xmllint --noout '$resources/manifest' && grep -q '<activeCodePage[^>]*>UTF-8</activeCodePage>' '$resources/manifest'"
write_key_rom "$RUN_DIR/rom/pong"
CLOSE=$WORK/x11_close
c++ -O1 -o "$CLOSE" "$HERE/../x11/x11_close.cpp" -lX11

start_xvfb
cleanup() {
    [ "$BASHPID" -eq $$ ] || return 0
    end_program
    kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

start_program() {
    (cd "$RUN_DIR" && WINEDEBUG=+debugstr exec bash "$WINE_SH" window "$PREFIX" korvelle.exe \
        >"$RUN_DIR/stdout" 2>"$RUN_DIR/stderr") &
    pid=$!
}
dialog_window() { wait_for xdotool search --onlyvisible --name '^Open$'; }
box_window() { wait_for xdotool search --onlyvisible --name '^Logger$'; }
choose_in() { type_path_in "$1" "$2"; }
# Wine shows the Unix file system as drive Z:.
logged_path() { printf 'Z:%s' "$(realpath "$RUN_DIR/rom/$1")" | tr / '\\'; }

# The run's standard output, without times and CRs.
out_lines() { strip_times "$RUN_DIR/stdout"; }
# Every standard output line was handed to OutputDebugStringA, line feed
# included; WINEDEBUG=+debugstr has Wine print each call, escaped.
every_line_reached_the_debugger() {
    local line escaped missing=0
    while IFS= read -r line; do
        line=${line%$'\r'}
        escaped=${line//\\/\\\\}
        escaped=${escaped//$'\t'/\\t}
        grep -qF -- "OutputDebugStringA \"$escaped\\n\"" "$RUN_DIR/stderr" ||
            { echo "  not on the debugger channel: $line"; missing=1; }
    done <"$RUN_DIR/stdout"
    [ "$missing" -eq 0 ] && [ -s "$RUN_DIR/stdout" ]
}
every_line_ends_with_cr_lf() {
    [ -s "$RUN_DIR/log.txt" ] && ! grep -qv $'\r$' "$RUN_DIR/log.txt"
}

# 1. A cancel runs rom/pong: picture, keys, Escape. Then the sinks.
scenario_cancel_keys_escape
check "every line reaches OutputDebugStringA" every_line_reached_the_debugger
check "DEBUG lines included" grep -qE '^\[DEBUG\]	CPU created$' <(out_lines)
check "a cancel logs the dialog's code at DEBUG" grep -qE '^\[DEBUG\]	GetOpenFileName problem!: -?[0-9]+$' <(out_lines)
check "DEBUG lines stay out of log.txt" lacks_line "$LOG" "[DEBUG]"
check "log.txt ends every line with CR LF" every_line_ends_with_cr_lf

# 2. The dialog lists every file of rom/, folders first: from the list, End
#    picks the last file, one whose name has an extension of its own.
write_key_rom "$RUN_DIR/rom/zz-last.txt"
mkdir -p "$RUN_DIR/rom/sub"
write_key_rom "$RUN_DIR/rom/sub/inside"
# pick_last DIALOG: a click into the file list, then End and Return; again
# while the dialog stays, since a list still being filled can miss them.
pick_last() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$1" || return 1
        xdotool mousemove --window "$1" 250 120 click 1
        xdotool key End Return
        wait_until 10 window_gone "$1" && return 0
    done
    return 1
}
start_program
dialog=$(dialog_window)
pick_last "$dialog"
check "the dialog opens in rom/ with every file listed" log_has $'[INFO]\tOpening '"$(logged_path zz-last.txt)"
check "the chosen file runs" log_has $'[INFO]\tSeed initialized'
quit_by_escape

# 3. A typed name runs that ROM; the close request quits.
scenario_chosen_rom_close keypad

# A name outside the ANSI code page is picked, logged and loaded as it is:
# with the UTF-8 code page, the ANSI calls, fopen and the log all take it.
write_key_rom "$RUN_DIR/rom/пинг"
start_program
dialog=$(dialog_window)
choose_in "$dialog" пинг
check "a ROM named in Cyrillic is logged by its name" log_has $'[INFO]\tOpening '"$(logged_path пинг)"
check "and loaded" log_has $'[SUCCESS]\t'"$(logged_path пинг) opened (32B)"
quit_by_escape

# 4. Browsing into a sub-folder moves the process's folder; a cancel after
#    it still finds rom/pong from the folder the program started in.
# The dialog shows the folder it is in as the window's list; a typed folder
# name and Return open it, and the dialog stays. It is in sub/ once the
# process's folder has moved there.
in_sub() { [ "$(readlink "/proc/$pid/cwd")" = "$(realpath "$RUN_DIR/rom/sub")" ]; }
start_program
dialog=$(dialog_window)
xdotool windowfocus --sync "$dialog" && xdotool type --delay 30 sub && xdotool key Return
wait_until 30 in_sub || echo "  the process's folder did not show the move into sub/"
press_in "$dialog" Escape
check "a cancel after browsing opens rom/pong" log_has $'[INFO]\tOpening rom/pong'
check "from the starting folder" log_has $'[SUCCESS]\trom/pong opened (32B)'
quit_by_escape
check "and ends with exit code 0" status_is 0

# 5. The two FATAL start-up failures show MessageBoxA's box.
head -c 4097 /dev/zero >"$RUN_DIR/rom/huge"
scenario_fatal_box huge $'[FATAL]\tRom size > 4096...'
head -c 3585 /dev/zero >"$RUN_DIR/rom/image3585"
scenario_fatal_box image3585 $'[FATAL]\tROM size is too big!'

# 6. Ctrl+C is a quit request. Wine hands SIGINT to the process's console
#    handlers as CTRL_C_EVENT, the event Ctrl+C makes in a console. Ctrl+Break
#    and a closing console have no Unix signal that makes them here.
start_program
dialog=$(dialog_window)
press_in "$dialog" Escape
check "Ctrl+C: the bundled game runs first" log_has $'[INFO]\tSeed initialized'
kill -INT "$pid"
wait_exit 10
check "Ctrl+C during play logs Goodbye" log_has $'[INFO]\tGoodbye'
check "and ends with exit code 0" status_is 0
start_program
dialog=$(dialog_window)
kill -INT "$pid"
wait_exit 10
check "Ctrl+C while the dialog is up closes it and logs Goodbye" log_has $'[INFO]\tGoodbye'
check "and ends with exit code 0" status_is 0
check "without opening a ROM" lacks_line "$(log_lines)" $'[INFO]\tOpening'
start_program
dialog=$(dialog_window)
choose_in "$dialog" huge
box=$(box_window)
check "Ctrl+C: the FATAL box is up" [ -n "$box" ]
kill -INT "$pid"
wait_exit 10
check "Ctrl+C during the FATAL box closes it and start-up ends with exit code 1" status_is 1
check "and the FATAL line stays the last of log.txt" \
    bash -c "[ \"\$(tail -n 1 '$RUN_DIR/log.txt' | sed -E 's/\r\$//; s/^\[[0-9:]{8}\]//')\" = $'[FATAL]\tRom size > 4096...' ]"

finish
