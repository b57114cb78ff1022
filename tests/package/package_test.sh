#!/usr/bin/env bash
# The Debian package as a user meets it: built, checked by lintian,
# installed with apt-get, started as the installed korvelle command with a
# fresh HOME in a real X11 window under Xvfb, and removed again. It is never
# left installed: a machine that already has a korvelle package keeps it,
# and the install cases are skipped there.
#   package_test.sh DEB
DEB=$(realpath "$1")
source "$(dirname "$0")/../program/lib.sh"
source "$HERE/../x11/x11.sh"
RUN_DIR=/nonexistent
source "$HERE/../program/window_lib.sh"

check "lintian finds no error in the package" bash -c "! lintian '$DEB' 2>/dev/null | grep -q '^E:'"
check "the package depends on SDL2's library and a dialog program" \
    bash -c "dpkg-deb -f '$DEB' Depends | grep -q 'libsdl2-2.0-0' && dpkg-deb -f '$DEB' Depends | grep -q 'zenity | kdialog'"
unpacked=$(mktemp -d)
dpkg-deb -x "$DEB" "$unpacked"
check "desktop-file-validate finds no error in the menu entry" \
    desktop-file-validate "$unpacked/usr/share/applications/korvelle.desktop"
check "the menu entry is Korvelle, a game and an emulator" \
    bash -c "grep -qx 'Name=Korvelle' '$unpacked/usr/share/applications/korvelle.desktop' &&
             grep -qx 'Categories=Game;Emulator;' '$unpacked/usr/share/applications/korvelle.desktop'"
check "the icon comes as SVG and in PNG sizes" \
    bash -c "ls '$unpacked'/usr/share/icons/hicolor/{scalable/apps/korvelle.svg,16x16/apps/korvelle.png,256x256/apps/korvelle.png} >/dev/null"
check "a manual page for the program and each tool" \
    bash -c "ls '$unpacked'/usr/share/man/man1/korvelle{,-asm,-dis,-run}.1.gz >/dev/null"
check "the copyright file, the metainfo and every manual page give the MIT licence" \
    bash -c "grep -qx 'License: Expat' '$unpacked/usr/share/doc/korvelle/copyright' &&
             grep -qF '<project_license>MIT</project_license>' '$unpacked'/usr/share/metainfo/*.metainfo.xml &&
             for page in '$unpacked'/usr/share/man/man1/korvelle*.1.gz; do zgrep -q 'MIT licence' \"\$page\" || exit 1; done"
check "every bundled game is installed" \
    bash -c "for game in pong keypad bricks snake blocks cycles; do [ -s '$unpacked/usr/share/korvelle/rom/'\$game ] || exit 1; done"
check "appstreamcli validates the software-centre listing" \
    bash -c "appstreamcli validate --no-net '$unpacked'/usr/share/metainfo/*.metainfo.xml"
check "which launches the menu entry" \
    grep -qF '<launchable type="desktop-id">korvelle.desktop</launchable>' "$unpacked"/usr/share/metainfo/*.metainfo.xml
check "the menu entry's keywords name CHIP-8, emulator and game" \
    bash -c "grep '^Keywords=' '$unpacked/usr/share/applications/korvelle.desktop' | tr ';=' '\n\n' | grep -xc 'CHIP-8\|emulator\|game' | grep -qx 3"
rm -rf "$unpacked"

if dpkg-query -W -f='${Status}' korvelle 2>/dev/null | grep -q "install ok installed"; then
    echo "skipped: a korvelle package is installed on this machine already; it is left as it is"
    finish
    exit $?
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing the package needs root"
    finish
    exit $?
fi

home=$(mktemp -d /tmp/korvelle-home-XXXXXX)
folder=$home/.local/share/korvelle
cleanup() {
    end_program
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq korvelle >/dev/null 2>&1
    rm -rf "$home"
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB" >/dev/null 2>&1
check "apt-get installs the package" [ -x /usr/bin/korvelle ]
start_xvfb
RUN_DIR=$folder
start_program() {
    (cd / && exec env -u XDG_DATA_HOME HOME="$home" PATH=/usr/bin:/bin korvelle \
        >"$home/stdout" 2>"$home/stderr") &
    pid=$!
}

start_program
dialog=$(dialog_window)
check "the installed korvelle opens its dialog" [ -n "$dialog" ]
# The dialog is the program's child; its arguments tell the folder.
in_folder() {
    local dialog
    dialog=$(children_of "$pid")
    [ -n "$dialog" ] && tr '\0' '\n' <"/proc/$dialog/cmdline" | grep -qxF -- "--filename=$folder/rom/"
}
check "in the rom folder of ~/.local/share/korvelle" in_folder
check "which holds the bundled ROMs" bash -c "cmp -s '$folder/rom/pong' /usr/share/korvelle/rom/pong &&
                                             cmp -s '$folder/rom/keypad' /usr/share/korvelle/rom/keypad &&
                                             cmp -s '$folder/rom/blocks' /usr/share/korvelle/rom/blocks"
cancel_dialog
window=$(korvelle_window)
check "a cancel plays Pong" log_has $'[INFO]\tOpening rom/pong'
check "log.txt is written in that folder" log_has $'[INFO]\tSeed initialized'
# The dotted line under the scores starts at machine pixel (0, 5).
check "and the picture shows" eventually shows_colour "$window" "$home/pong.png" 1 21 1
quit_by_escape
check "Escape quits with exit code 0" status_is 0

# The user's own ROM, a changed bundled one and a deleted one.
write_key_rom "$folder/rom/mine"
echo "my own pong" >"$folder/rom/pong"
rm "$folder/rom/keypad"
start_program
dialog=$(dialog_window)
check "a second start keeps the user's ROM" [ -f "$folder/rom/mine" ]
check "and the user's change to a bundled ROM" [ "$(cat "$folder/rom/pong")" = "my own pong" ]
check "and copies in the bundled ROM that went missing" cmp -s "$folder/rom/keypad" /usr/share/korvelle/rom/keypad
type_path_in "$dialog" "$folder/rom/mine"
check "the added ROM is there to pick, and runs" log_has $'[INFO]\tOpening '"$folder/rom/mine"
window=$(korvelle_window)
quit_by_escape
check "and the run quits with exit code 0" status_is 0

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq korvelle >/dev/null 2>&1
check "apt-get removes the package" [ ! -e /usr/bin/korvelle ]
check "and the user's folder stays" bash -c "[ -f '$folder/rom/mine' ] && [ -f '$folder/log.txt' ]"
finish
