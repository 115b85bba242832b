#!/usr/bin/env bash
# A PC file type is decided by a column of the table of types (src/link/pc_file_types.h), never
# by comparing its number with a literal. Usage: check_file_type_literals.sh [source root];
# prints each such comparison in src/, exits 1.
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
[[ -d $root/src ]] || { echo "$root/src: no such folder" >&2; exit 1; }
found=$(cd "$root" && grep -rnE '(FileType|fileType|pcFileType)[^;]{0,20}(==|!=|<|>) *[0-9]' src)
if [[ -n $found ]]; then
  echo "$found" >&2
  echo "file types compared with numbers: read the column of src/link/pc_file_types.h instead" >&2
  exit 1
fi
echo "no file type compared with a number in src/"
