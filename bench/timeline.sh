#!/usr/bin/env bash
# The workbench timeline's figures (bench/timeline_figures.mjs): what the
# snapshots cost at Fast, seeks in a run of 10^8 instructions, the module's
# memory after it, and the page's load. Builds the site first. Not part of
# the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh >/dev/null
(cd bench && npm ci --no-audit --no-fund --loglevel=error)
node bench/timeline_figures.mjs build/web/site rom/pong
