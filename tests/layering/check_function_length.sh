#!/usr/bin/env bash
# No function of src/ is longer than 80 lines: a longer one is split into named steps. Lambdas
# count as functions of their own. Usage: check_function_length.sh [source root]; prints each
# function over the limit, exits 1.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
limit=80
ctags=$(command -v ctags-universal || command -v ctags) || {
  echo "universal-ctags is not installed (Debian: apt-get install universal-ctags)" >&2
  exit 1
}
"$ctags" --version 2>/dev/null | grep -q 'Universal Ctags' || {
  echo "$ctags is not universal-ctags, which measures where a function ends" >&2
  exit 1
}
cd "$root" || exit 1
long=$("$ctags" -R --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat='%{line} %{end} %N %F' src \
  | awk -v limit=$limit '$2 - $1 + 1 > limit { name = $3 ~ /^__anon/ ? "a lambda" : $3; print $4 ":" $1 ": " name " is " $2 - $1 + 1 " lines" }')
if [[ -n $long ]]; then
  echo "$long" >&2
  echo "functions over $limit lines: split them into named steps" >&2
  exit 1
fi
echo "every function of src/ within $limit lines"
