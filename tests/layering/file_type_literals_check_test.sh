#!/usr/bin/env bash
# The file-type check must catch what it is there for: a type compared with a number fails, named
# with its place; a comparison with a named constant passes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/send"
status=0
echo 'bool Host(const C& c) { return c.hostFileType == kHostFileSource; }' >"$scratch/src/send/steps.cpp"
if ! "$here/check_file_type_literals.sh" "$scratch" >/dev/null 2>"$scratch/out"; then
  echo "a comparison with a named constant fails:" >&2; cat "$scratch/out" >&2; status=1
fi
for planted in 'return client.receiveFileType == 3;' 'if (fileType != 1) return;' 'x = pcFileType > 5;'; do
  echo "$planted" >"$scratch/src/send/steps.cpp"
  if "$here/check_file_type_literals.sh" "$scratch" >/dev/null 2>"$scratch/out"; then
    echo "not caught: $planted" >&2; status=1
  elif ! grep -qF "src/send/steps.cpp:1:$planted" "$scratch/out"; then
    echo "caught, but not named: $planted" >&2; cat "$scratch/out" >&2; status=1
  fi
done
exit $status
