#!/usr/bin/env bash
# Every file that README.md, bench/README.md and the pages of docs/ link exists (links are taken
# relative to the page, as a browser or a forge takes them), so the pages stay true as files move.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
status=0
for page in "$root/README.md" "$root/bench/README.md" "$root"/docs/*.md; do
  [[ -f $page ]] || continue
  folder=$(dirname "$page")
  while IFS= read -r target; do
    case $target in http://*|https://*|mailto:*|'') continue ;; esac
    [[ -e $folder/$target ]] || { echo "${page#$root/} links a missing file: $target" >&2; status=1; }
  done < <(grep -oE '\]\([^)#[:space:]]+' "$page" | sed -E 's/^\]\(//')
done
exit $status
