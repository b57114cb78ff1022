#!/usr/bin/env bash
# The web build's figures: the sizes of korvelle.wasm and korvelle.js, plain
# and gzipped, and the page's timing and pace in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh >/dev/null
(cd bench && npm ci --no-audit --no-fund --loglevel=error)
for file in korvelle.wasm korvelle.js; do
    echo "$file: $(stat -c %s "build/web/site/$file") bytes, $(gzip -9c "build/web/site/$file" | wc -c) gzipped"
done
node bench/web_figures.mjs build/web/site
