#!/usr/bin/env bash
# Sets up and builds Korvelle for the web with Debian's Emscripten, and
# writes build/web/site/: the player's page (index.html, page.js,
# log_file.mjs, page.css), korvelle.js, korvelle.wasm, the key map
# (keymap.mjs), the bundled ROMs and their list (games.json), and the ROM writer's workbench beside them (workbench.html,
# its own module korvelle-workbench.js and .wasm, its page script bundled
# by esbuild from web/workbench/, and the games' sources as examples).
# SDL2 for the web is built once from the source of Debian's own libsdl2
# package into build/web/sdl2/ (scripts/sdl_build.sh), and reused by later
# runs while its version stays the same.
#   scripts/web.sh                 build the site
#   scripts/web.sh --serve [PORT]  build it, then serve it on 127.0.0.1 (web/serve.mjs),
#                                  on PORT (8080 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=
port=8080
case "${1:-}" in
    "") ;;
    --serve)
        serve=yes
        port=${2:-8080}
        if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -gt 65535 ] || [ $# -gt 2 ]; then
            echo "usage: scripts/web.sh [--serve [PORT]]   (PORT: a whole number up to 65535; 0 takes any free one)" >&2
            exit 2
        fi
        # Said before a build of minutes, not after it; the server says it
        # again if the port is taken meanwhile.
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "Port $port on 127.0.0.1 is already in use by another program." \
                "Choose another port: scripts/web.sh --serve PORT, for example $((port == 8080 ? 8081 : 8080))." >&2
            exit 1
        fi
        ;;
    *)
        echo "usage: scripts/web.sh [--serve [PORT]]" >&2
        exit 2
        ;;
esac
scripts/setup.sh web
top=$PWD/build/web
# emcc's JavaScript optimiser needs Debian's node modules (acorn and the
# like), which Node does not look in by itself.
export NODE_PATH=/usr/share/nodejs

scripts/sdl_build.sh web "$top/sdl2"

echo "== korvelle.js and korvelle.wasm"
cmake --preset web
cmake --build --preset web -j "$(nproc)"
rm -rf "$top/site"
cmake --install "$top/korvelle" --prefix "$top/site" >/dev/null

echo "== the workbench's page script, bundled with its editor"
(cd web/workbench && npm ci --no-audit --no-fund --loglevel=error)
web/workbench/node_modules/.bin/esbuild web/workbench/src/main.js --bundle --minify --format=esm \
    --target=es2022 --external:./keymap.mjs --legal-comments=linked --outfile="$top/site/workbench.bundle.js" --log-level=warning
echo "wrote build/web/site/"

if [ -n "$serve" ]; then
    echo "Serving build/web/site/ until Ctrl+C; open the address below."
    exec node web/serve.mjs "$top/site" "$port"
fi
