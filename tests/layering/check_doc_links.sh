#!/usr/bin/env bash
# Every file that docs/ARCHITECTURE.md links exists, so the map stays true as files move.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
doc=$root/docs/ARCHITECTURE.md
status=0
while IFS= read -r target; do
  [[ -e $root/docs/$target ]] || { echo "docs/ARCHITECTURE.md links a missing file: $target" >&2; status=1; }
done < <(grep -oE '\]\([^)#]+\)' "$doc" | sed -E 's/^\]\((.*)\)$/\1/')
exit $status
