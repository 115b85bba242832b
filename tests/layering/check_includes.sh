#!/usr/bin/env bash
# The library's include direction: each folder of src/ includes only itself and the folders below
# it, the public headers, and the C and C++ standard headers; operating-system headers only in
# src/platform. Nothing of the host (hostdb), our PC Support (pcsupport), vxfr (app), SQLite,
# PostgreSQL or ICU. Usage: check_includes.sh [source root]; prints each wrong include, exits 1.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

# The folders each library folder may include, from the top of the library down.
declare -A allowed=(
  [client]="client send receive fields sample link core platform"
  [send]="send receive fields sample link core platform"
  [receive]="receive fields sample link core platform"
  [fields]="fields link core platform"
  [sample]="sample link core platform"
  [link]="link core platform"
  [core]="core platform"
  [platform]="platform"
  [vxfrpcs]=""
)
standard_c="assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal \
stdalign stdarg stdatomic stdbool stddef stdint stdio stdlib stdnoreturn string tgmath threads \
time uchar wchar wctype"

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

check_file() {
  local file=$1 folder=$2 line number header includes
  # An unreadable file must not pass for one without includes.
  includes=$(grep -nE '^[[:space:]]*#[[:space:]]*include' "$root/$file")
  if (($? > 1)); then fail "$file" "cannot be read"; return; fi
  while IFS= read -r line; do
    [[ -n $line ]] || continue
    number=${line%%:*}
    header=${line#*:}
    [[ $header =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([^[:space:]]*) ]]
    header=${BASH_REMATCH[1]}
    case $header in
      \"*\")
        header=${header:1:-1}
        local top=${header%%/*}
        if [[ $header != */* ]]; then
          fail "$file:$number" "includes \"$header\", which is no library header"
        elif [[ $top == vxfrpcs ]]; then
          :
        elif [[ -z ${allowed[$top]+set} ]]; then
          fail "$file:$number" "includes \"$header\": the library does not include $top/"
        elif [[ " ${allowed[$folder]} " != *" $top "* ]]; then
          fail "$file:$number" "includes \"$header\": $folder/ may include only: ${allowed[$folder]:-the public headers}"
        fi
        ;;
      \<*\>)
        header=${header:1:-1}
        if [[ $folder == platform ]]; then continue; fi
        if [[ $header == */* || $header == *.* ]]; then
          local base=${header%.h}
          if [[ $header != */* && $header == *.h && " $standard_c " == *" $base "* ]]; then
            continue
          fi
          fail "$file:$number" "includes <$header>: system and third-party headers belong in platform/"
        fi
        ;;
      *)
        fail "$file:$number" "includes $header, which cannot be checked"
        ;;
    esac
  done <<<"$includes"
}

shopt -s nullglob
for folder in client send receive fields sample link core platform; do
  for file in "$root"/src/$folder/*.{h,cpp}; do check_file "${file#"$root"/}" "$folder"; done
done
for file in "$root"/include/vxfrpcs/*.h; do check_file "${file#"$root"/}" vxfrpcs; done
# A library folder not in the table would go unchecked.
for dir in "$root"/src/*/; do
  name=$(basename "$dir")
  case $name in hostdb|pcsupport) continue ;; esac
  [[ -n ${allowed[$name]+set} ]] || fail "src/$name" "a library folder without a place in the include table"
done

if ((failures)); then
  echo "$failures wrong include(s)" >&2
  exit 1
fi
echo "includes point downwards"
