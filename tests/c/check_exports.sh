#!/usr/bin/env bash
# The shared library exports the entry points with C linkage under their own names, the
# installation functions of the embedding interface, and nothing else.
set -eu
lib=$1
here=$(cd "$(dirname "$0")" && pwd)
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWiV]$/ {print $3}' | sort -u)
allowed=$(sort -u "$here/allowed_exports.txt")
status=0
while read -r name; do
  [ -n "$name" ] || continue
  if ! grep -qx -- "$name" <<<"$allowed"; then
    echo "unexpected export: $name"; status=1
  fi
done <<<"$exported"
while read -r name; do
  [ -n "$name" ] || continue
  if ! grep -qx -- "$name" <<<"$exported"; then
    echo "missing export: $name"; status=1
  fi
done < "$here/required_exports.txt"
[ $status -eq 0 ] && echo "exports: $(wc -l <<<"$exported") symbols, all expected"
exit $status
