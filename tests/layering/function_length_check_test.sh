#!/usr/bin/env bash
# The length check must catch what it is there for: a function one line over the limit fails,
# named with its place; one at the limit passes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src/send"
# A function of `lines` lines in all: its head, its body lines and its closing brace.
function_of() {
  local name=$1 lines=$2
  echo "int $name(int x) {"
  for ((k = 0; k < lines - 2; ++k)); do echo "    x += $k;"; done
  echo "    return x; }"
}
status=0
function_of AtTheLimit 80 >"$scratch/src/send/steps.cpp"
if ! "$here/check_function_length.sh" "$scratch" >/dev/null 2>"$scratch/out"; then
  echo "a function of 80 lines fails:" >&2; cat "$scratch/out" >&2; status=1
fi
function_of OverTheLimit 81 >>"$scratch/src/send/steps.cpp"
if "$here/check_function_length.sh" "$scratch" >/dev/null 2>"$scratch/out"; then
  echo "not caught: a function of 81 lines" >&2; status=1
elif ! grep -q "^src/send/steps.cpp:81: OverTheLimit is 81 lines" "$scratch/out"; then
  echo "caught, but not named:" >&2; cat "$scratch/out" >&2; status=1
fi
exit $status
