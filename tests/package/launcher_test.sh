#!/usr/bin/env bash
# The installed korvelle command (packaging/korvelle.in) in front of a fake
# program: the user's folder, the bundled ROMs it copies, and what it says.
# Quick and without a package; tests/package/package_test.sh runs the real
# one installed.
#   launcher_test.sh LAUNCHER-IN
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../program/lib.sh" /usr/bin/true
LAUNCHER_IN=$(realpath "$1")

work=$(mktemp -d /tmp/korvelle-launcher-XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
# The read-only cases need a user whom permissions stop; root is not one, so
# as root every start runs as nobody.
chmod 755 "$work"
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
            env PATH=/usr/bin:/bin "$@"
    else
        env -i PATH=/usr/bin:/bin "$@"
    fi
}

# The installed tree, laid out as cmake/install.cmake lays it out. The fake
# program writes down where it runs and what it was given.
tree=$work/usr
mkdir -p "$tree/bin" "$tree/libexec/korvelle" "$tree/share/korvelle/rom"
sed -e 's|@KORVELLE_TO_PREFIX@|../|' -e 's|@KORVELLE_PROGRAM_PATH@|libexec/korvelle/korvelle|' \
    -e 's|@KORVELLE_ROM_PATH@|share/korvelle/rom|' "$LAUNCHER_IN" >"$tree/bin/korvelle"
cat >"$tree/libexec/korvelle/korvelle" <<'EOF'
#!/bin/sh
{
    pwd
    echo "arguments: $#"
    for rom in rom/*; do echo "$rom $(cksum <"$rom")"; done
} >"$RECORD"
EOF
chmod 755 "$tree/bin/korvelle" "$tree/libexec/korvelle/korvelle"
write_key_rom "$tree/share/korvelle/rom/keypad"
# Larger than the file-size limit of the full-disk case.
head -c 3000 /dev/urandom >"$tree/share/korvelle/rom/pong"
chmod -R a+rX "$tree"
mkdir -m 777 "$work/out"
record=$work/out/record

launch() {  # launch HOME [ARGUMENT...]: the launcher's status; stderr in $work/out/err
    local home=$1
    shift
    rm -f "$record"
    as_user HOME="$home" RECORD="$record" "$tree/bin/korvelle" "$@" 2>"$work/out/err"
}
new_home() {  # new_home NAME: an empty home the starts can write
    mkdir -m 777 "$work/$1"
    echo "$work/$1"
}
ran_in() { [ -f "$record" ] && [ "$(head -n 1 "$record")" = "$1" ]; }
copied_whole() {  # copied_whole FOLDER: both bundled ROMs, nothing else
    cmp -s "$1/rom/pong" "$tree/share/korvelle/rom/pong" &&
        cmp -s "$1/rom/keypad" "$tree/share/korvelle/rom/keypad" &&
        [ "$(ls -A "$1/rom" | tr '\n' ' ')" = "keypad pong " ]
}

home=$(new_home fresh)
folder=$home/.local/share/korvelle
(umask 022; launch "$home")
status=$?
check "a first start runs the program in the user's folder" bash -c "[ $status -eq 0 ] && [ \"\$(head -n 1 '$record')\" = '$folder' ]"
check "with every bundled ROM copied in whole, and no partial file" copied_whole "$folder"
check "and says nothing" [ ! -s "$work/out/err" ]
check "a copied ROM has the mode a plain copy gets (644 under umask 022)" \
    bash -c "[ \"\$(stat -c %a '$folder/rom/pong' '$folder/rom/keypad' | sort -u)\" = 644 ]"

# A full disk, played by a file-size limit below the size of rom/pong: the
# copy fails after it has begun to write.
home=$(new_home full)
folder=$home/.local/share/korvelle
(ulimit -f 1; trap '' XFSZ; launch "$home")
check "a copy that fails still starts the program" ran_in "$folder"
check "and leaves no part of the ROM behind" bash -c "[ ! -e '$folder/rom/pong' ] && [ \"\$(ls -A '$folder/rom')\" = keypad ]"
check "and says so on standard error" grep -q "cannot copy the bundled ROM pong" "$work/out/err"
launch "$home"
check "once there is room, the next start copies it whole" copied_whole "$folder"

# What an earlier launcher's failed copy left: an empty ROM. It is repaired;
# a ROM the user changed, and a link, are the user's.
home=$(new_home repair)
folder=$home/.local/share/korvelle
mkdir -p "$folder/rom"
: >"$folder/rom/pong"
chmod -R 777 "$home"
launch "$home"
check "an empty bundled ROM is copied again" copied_whole "$folder"
echo "my own" >"$folder/rom/pong"
rm "$folder/rom/keypad"
ln -s /nonexistent "$folder/rom/keypad"
launch "$home"
check "a changed bundled ROM and a link in its place are left alone" \
    bash -c "[ \"\$(cat '$folder/rom/pong')\" = 'my own' ] && [ \"\$(readlink '$folder/rom/keypad')\" = /nonexistent ]"

# A part of another launch still copying is that launch's to rename or
# remove.
rm "$folder/rom/keypad"
echo "another launch's copy" >"$folder/rom/.keypad.AbC123.part"
launch "$home"
check "a part of another launch is left alone" \
    bash -c "[ \"\$(cat '$folder/rom/.keypad.AbC123.part')\" = \"another launch's copy\" ] && cmp -s '$folder/rom/keypad' '$tree/share/korvelle/rom/keypad'"

# A read-only folder with a bundled ROM missing: the program starts anyway.
home=$(new_home readonly)
folder=$home/.local/share/korvelle
launch "$home"
rm "$folder/rom/keypad"
chmod -R a-w "$home"
launch "$home"
status=$?
check "a read-only folder with a ROM missing still starts the program" \
    bash -c "[ $status -eq 0 ] && [ \"\$(head -n 1 '$record')\" = '$folder' ]"
check "with a warning that names the ROM" grep -q "cannot copy the bundled ROM keypad" "$work/out/err"
chmod -R u+w "$home"
# A home that cannot hold the folder at all is an error, not a start
# somewhere else.
home=$(new_home nohome)
chmod 555 "$home"
launch "$home"
status=$?
check "a folder that cannot be made at all: exit 1 and the reason" \
    bash -c "[ $status -eq 1 ] && [ ! -e '$record' ] && grep -q 'cannot start' '$work/out/err'"

# A path that looks like an option is still a path.
mkdir -m 777 "$work/cwd"
(cd "$work/cwd" && launch -x)
check "HOME=-x: the folder is made under ./-x, and the program runs there" \
    bash -c "[ \"\$(head -n 1 '$record')\" = '$work/cwd/-x/.local/share/korvelle' ] && [ ! -s '$work/out/err' ]"

# Arguments: one line that says Korvelle takes none.
home=$(new_home arguments)
launch "$home" game.ch8 --fast
check "arguments are not passed on" grep -qx "arguments: 0" "$record"
check "and get a one-line note that the ROM is chosen in the dialog" \
    bash -c "[ \$(wc -l <'$work/out/err') -eq 1 ] && grep -q 'takes no arguments; choose the ROM in the dialog' '$work/out/err'"

# Launches at once into a fresh folder, as a double-click and a terminal
# start can be, or a session that restores several windows: each one's
# program finds every bundled ROM whole, and no part is left behind. Many
# rounds, since which copy wins each rename is down to the scheduler.
rounds=40
launches=8
bundled=$(cd "$tree/share/korvelle" && for rom in rom/*; do echo "$rom $(cksum <"$rom")"; done)
race_round() {  # race_round HOME: starts the launches together, waits for each
    local home=$1 i pids=() status=0
    for ((i = 0; i < launches; i++)); do
        as_user HOME="$home" RECORD="$work/out/race-$i" "$tree/bin/korvelle" 2>"$work/out/race-err-$i" &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || status=1
    done
    return "$status"
}
each_saw_every_rom() {  # each_saw_every_rom FOLDER
    local i
    for ((i = 0; i < launches; i++)); do
        [ "$(sed -n '3,$p' "$work/out/race-$i")" = "$bundled" ] && [ "$(head -n 1 "$work/out/race-$i")" = "$1" ] &&
            [ ! -s "$work/out/race-err-$i" ] || return 1
    done
}
lost=0
for ((round = 0; round < rounds; round++)); do
    home=$(new_home "race-$round")
    folder=$home/.local/share/korvelle
    rm -f "$work"/out/race-*
    if ! race_round "$home" || ! each_saw_every_rom "$folder" || ! copied_whole "$folder"; then
        lost=$((lost + 1))
    fi
done
check "$launches launches at once, $rounds rounds: every program saw every bundled ROM whole, none left a part (lost in $lost)" \
    [ "$lost" -eq 0 ]

# A stop mid-copy, as Ctrl+C in a terminal sends it to the whole foreground
# group: the part copied so far goes, and the program is not started. A
# bundled FIFO holds the copy open until the test has written to it.
home=$(new_home stopped)
folder=$home/.local/share/korvelle
slow=$tree/share/korvelle/rom/slow
mkfifo -m 644 "$slow"
set -m
launch "$home" &
pid=$!
set +m
exec 3>"$slow"
printf 'x' >&3
parts() { compgen -G "$folder/rom/.slow.*.part" >/dev/null; }
wait_until 60 parts
check "a copy under way is under a hidden name" parts
kill -s TERM -- "-$pid"
wait "$pid"
status=$?
# The status is the subshell's, which the signal ends at once; the launcher
# in its group cleans up after its copy has ended. Both are waited for.
wait_until 30 groups_gone "$pid"
exec 3>&-
rm -f "$slow"
check "SIGTERM mid-copy ends the launch by that signal" [ "$status" -eq 143 ]
check "and removes the part copied" bash -c "[ -z \"\$(ls -A '$folder/rom' | grep slow)\" ]"
check "and starts no program" [ ! -e "$record" ]

check "the launcher passes shellcheck" shellcheck -s sh "$tree/bin/korvelle"
finish
