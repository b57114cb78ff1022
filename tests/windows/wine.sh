#!/usr/bin/env bash
# The Wine prefix of a test run, and programs run in it.
#   wine.sh start PREFIX         makes a fresh prefix
#   wine.sh stop PREFIX          ends its wineserver and removes it
#   wine.sh run PREFIX EXE ARGS  runs a console program in it, without a display
#   wine.sh window PREFIX EXE    runs a program on the current display; the
#                                process stays the caller's, for its pid
#   wine.sh tool PREFIX EXE ARGS runs a console program without a display and
#                                without waiting for the prefix's server to
#                                end, so that many runs in a row stay quick;
#                                its exit code is the program's
set -euo pipefail
action=$1
export WINEPREFIX=$(realpath -m "$2")
shift 2
# No Mono or Gecko installer: nothing here needs .NET or HTML, and nothing
# may be downloaded.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:--all}
case "$action" in
    start)
        rm -rf "$WINEPREFIX"
        env -u DISPLAY wineboot -i >/dev/null 2>&1
        # Wine's desktop process keeps the display it was started with, so
        # the prefix's server is let go before programs with a display run.
        wineserver -w
        ;;
    stop)
        wineserver -k || true
        rm -rf "$WINEPREFIX"
        ;;
    run)
        status=0
        env -u DISPLAY wine "$@" || status=$?
        wineserver -w
        exit "$status"
        ;;
    window)
        exec wine "$@"
        ;;
    tool)
        exec env -u DISPLAY wine "$@"
        ;;
esac
