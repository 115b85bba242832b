#!/usr/bin/env bash
# Writes the generated table of docs/settings.md from the program's own settings table
# (the suite fails while they differ). Builds what it needs in BUILD (default: build).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target vxfr_reference_docs >/dev/null
"$build/app/vxfr_reference_docs" docs/settings.md settings
"$build/app/vxfr_reference_docs" docs/embedding.md settings
# docs/messages.md is written by hand; the suite checks that it names every message.
