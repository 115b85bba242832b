#!/usr/bin/env bash
# Which way includes go. The library: each folder of src/ includes only itself and the folders
# below it, the public headers, and the C and C++ standard headers; operating-system headers only
# in src/platform. The host side: the codec below both our PC Support and the host, each engine in
# its own folder of src/hostdb, and each third-party header in the one folder that wraps it.
# Nothing includes vxfr (app/). Usage: check_includes.sh [source root]; prints each wrong include,
# exits 1.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

# The folders each folder may include ("vxfrpcs" is include/vxfrpcs, the public headers).
declare -A allowed=(
  # the library, from the top down
  [client]="client send receive fields sample link core platform vxfrpcs"
  [send]="send receive fields sample link core platform vxfrpcs"
  [receive]="receive fields sample link core platform vxfrpcs"
  [fields]="fields link core platform vxfrpcs"
  [sample]="sample link core platform vxfrpcs"
  [link]="link core platform vxfrpcs"
  [core]="core platform vxfrpcs"
  [platform]="platform vxfrpcs"
  [vxfrpcs]="vxfrpcs"
  # registered with the library by vxfr
  [pcsupport]="pcsupport codec vxfrpcs"
  [hostdb]="hostdb codec vxfrpcs"
  [hostdb/sqlite]="hostdb/sqlite hostdb codec vxfrpcs"
  [hostdb/postgres]="hostdb/postgres hostdb codec vxfrpcs"
  # PostgreSQL's plan reader serves the ODBC engine on a PostgreSQL source too
  [hostdb/odbc]="hostdb/odbc hostdb/postgres hostdb codec vxfrpcs"
  [codec]="codec vxfrpcs"
)
# The files that are a folder's one way into another, and what they may reach besides.
declare -A entry_points=(
  [src/pcsupport/transfer_function.cpp]="hostdb"
  [src/hostdb/engine_table.cpp]="hostdb/sqlite hostdb/postgres hostdb/odbc"
)
# Third-party headers and the one folder that may include them.
third_party_owner() {
  case $1 in
    sqlite3.h | sqlite3ext.h) echo hostdb/sqlite ;;
    libpq-fe.h | libpq/* | pg_config*.h) echo hostdb/postgres ;;
    sql.h | sqlext.h | sqltypes.h | sqlucode.h) echo hostdb/odbc ;;
    unicode/*) echo codec ;;
    *) return 1 ;;
  esac
}
library_folders="client send receive fields sample link core platform"
standard_c="assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal \
stdalign stdarg stdatomic stdbool stddef stdint stdio stdlib stdnoreturn string tgmath threads \
time uchar wchar wctype"

failures=0
fail() {
  echo "$1: $2" >&2
  failures=$((failures + 1))
}

check_system_header() {
  local where=$1 folder=$2 header=$3 owner
  if owner=$(third_party_owner "$header"); then
    [[ $folder == "$owner" ]] || fail "$where" "includes <$header>, which only $owner/ may include"
    return
  fi
  # The host side may use the operating system; the library only through platform/.
  [[ " $library_folders vxfrpcs " == *" $folder "* ]] || return
  [[ $folder == platform ]] && return
  if [[ $header == */* || $header == *.* ]]; then
    if [[ $header != */* && $header == *.h && " $standard_c " == *" ${header%.h} "* ]]; then return; fi
    fail "$where" "includes <$header>: system and third-party headers belong in platform/"
  fi
}

check_file() {
  local file=$1 folder=$2 line number header includes target
  # An unreadable file must not pass for one without includes.
  includes=$(grep -nE '^[[:space:]]*#[[:space:]]*include' "$root/$file")
  if (($? > 1)); then fail "$file" "cannot be read"; return; fi
  local may="${allowed[$folder]} ${entry_points[$file]:-}"
  while IFS= read -r line; do
    [[ -n $line ]] || continue
    number=${line%%:*}
    header=${line#*:}
    [[ $header =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([^[:space:]]*) ]]
    header=${BASH_REMATCH[1]}
    case $header in
      \"*\")
        header=${header:1:-1}
        target=${header%/*}
        if [[ $header != */* ]]; then
          fail "$file:$number" "includes \"$header\", which is no header of src/ or include/"
        elif [[ -z ${allowed[$target]+set} ]]; then
          fail "$file:$number" "includes \"$header\": nothing in src/ includes $target/"
        elif [[ " $may " != *" $target "* ]]; then
          fail "$file:$number" "includes \"$header\": $folder/ may include only: ${allowed[$folder]}"
        fi
        ;;
      \<*\>) check_system_header "$file:$number" "$folder" "${header:1:-1}" ;;
      *) fail "$file:$number" "includes $header, which cannot be checked" ;;
    esac
  done <<<"$includes"
}

shopt -s nullglob
for folder in "${!allowed[@]}"; do
  [[ $folder == vxfrpcs ]] && continue
  for file in "$root"/src/$folder/*.{h,cpp}; do check_file "${file#"$root"/}" "$folder"; done
done
for file in "$root"/include/vxfrpcs/*.h; do check_file "${file#"$root"/}" vxfrpcs; done
# A folder not in the table would go unchecked.
for dir in "$root"/src/*/ "$root"/src/hostdb/*/; do
  name=${dir#"$root"/src/}
  name=${name%/}
  [[ -n ${allowed[$name]+set} ]] || fail "src/$name" "a folder without a place in the include table"
done

if ((failures)); then
  echo "$failures wrong include(s)" >&2
  exit 1
fi
echo "includes point downwards"
