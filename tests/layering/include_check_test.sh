#!/usr/bin/env bash
# The include check must catch what it is there for: a copy of the library's sources passes, and
# the same copy with one wrong include planted fails naming that file, for each case below.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh_copy() {
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree/src"
  cp -r "$source_root/include" "$scratch/tree/"
  for dir in "$source_root"/src/*/; do
    case $(basename "$dir") in hostdb|pcsupport) ;; *) cp -r "$dir" "$scratch/tree/src/" ;; esac
  done
}

status=0
fresh_copy
if ! "$here/check_includes.sh" "$scratch/tree" >/dev/null 2>"$scratch/out"; then
  echo "the unchanged sources fail the check:" >&2; cat "$scratch/out" >&2; status=1
fi

# file to plant in | the wrong include
cases=(
  'src/link/link_start.cpp|#include "client/client_registry.h"'
  'src/platform/platform.h|#include "core/host.h"'
  'src/sample/sample_host.cpp|#include "receive/receive_display.h"'
  'src/fields/field_list.cpp|#include "sample/sample_host.h"'
  'src/receive/receive_driver.cpp|#include "send/send_driver.h"'
  'src/core/host.cpp|#include "link/report.h"'
  'src/send/send_driver.cpp|#include "hostdb/host_catalog.h"'
  'src/client/client_registry.cpp|#include "pcsupport/transfer_function.h"'
  'src/client/state_change.cpp|#include "terminal_host.h"'
  'src/fields/field_list.cpp|#include <sqlite3.h>'
  'src/link/report.cpp|#include <libpq-fe.h>'
  'src/fields/field_list.cpp|#include <unicode/ucnv.h>'
  'src/core/host.cpp|#include <unistd.h>'
  'src/send/send_driver.cpp|#  include <sys/stat.h>'
  'include/vxfrpcs/vxfrpcs.h|#include "core/transfer_client.h"'
  'src/client/client_lifecycle.cpp|#include "bogus.h"'
)
for entry in "${cases[@]}"; do
  file=${entry%%|*}
  include=${entry#*|}
  fresh_copy
  printf '%s\n' "$include" >>"$scratch/tree/$file"
  if "$here/check_includes.sh" "$scratch/tree" >/dev/null 2>"$scratch/out"; then
    echo "not caught: $include in $file" >&2; status=1
  elif ! grep -q "^$file:" "$scratch/out"; then
    echo "caught, but not named: $include in $file:" >&2; cat "$scratch/out" >&2; status=1
  fi
done

# A new library folder is refused until it has a place in the table.
fresh_copy
mkdir "$scratch/tree/src/extra" && touch "$scratch/tree/src/extra/extra.cpp"
if "$here/check_includes.sh" "$scratch/tree" >/dev/null 2>&1; then
  echo "not caught: a library folder outside the table" >&2; status=1
fi
exit $status
