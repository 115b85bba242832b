#!/usr/bin/env bash
# The include check must catch what it is there for: a copy of the sources passes, and the same
# copy with one wrong include planted fails naming that file, for each case below.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fresh_copy() {
  rm -rf "$scratch/tree" && mkdir -p "$scratch/tree"
  cp -r "$source_root/include" "$source_root/src" "$scratch/tree/"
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
  'src/send/send_driver.cpp|#include "hostdb/sqlite/sqlite_catalog.h"'
  'src/client/client_registry.cpp|#include "pcsupport/transfer_function.h"'
  'src/client/state_change.cpp|#include "terminal_host.h"'
  'src/fields/field_list.cpp|#include <sqlite3.h>'
  'src/link/report.cpp|#include <libpq-fe.h>'
  'src/fields/field_list.cpp|#include <unicode/ucnv.h>'
  'src/core/host.cpp|#include <unistd.h>'
  'src/send/send_driver.cpp|#  include <sys/stat.h>'
  'include/vxfrpcs/vxfrpcs.h|#include "core/transfer_client.h"'
  'src/client/client_lifecycle.cpp|#include "bogus.h"'
  # the host side: each third-party header in its one folder
  'src/hostdb/host_conversation.cpp|#include <sqlite3.h>'
  'src/hostdb/postgres/postgres_engine.h|#include <sqlite3.h>'
  'src/hostdb/sqlite/sqlite_engine.cpp|#include <libpq-fe.h>'
  'src/hostdb/odbc/odbc_engine.cpp|#include <libpq-fe.h>'
  'src/hostdb/engine_table.cpp|#include <libpq-fe.h>'
  'src/pcsupport/pc_encodings.cpp|#include <unicode/ucnv.h>'
  'src/hostdb/host_worker.cpp|#include <unicode/ucnv.h>'
  'src/hostdb/record_codec.cpp|#include <sqlext.h>'
  # the codec below both, the engines beside each other, the one entry of PC Support
  'src/codec/decimal_codec.cpp|#include "hostdb/host_error.h"'
  'src/codec/code_pages.h|#include "pcsupport/pcsupport_config.h"'
  'src/hostdb/record_codec.cpp|#include "pcsupport/pc_encodings.h"'
  'src/hostdb/host_conversation.cpp|#include "hostdb/sqlite/sqlite_engine.h"'
  'src/hostdb/postgres/postgres_engine.cpp|#include "hostdb/sqlite/sqlite_engine.h"'
  'src/hostdb/sqlite/sqlite_engine.cpp|#include "hostdb/odbc/odbc_engine.h"'
  'src/pcsupport/pc_encodings.cpp|#include "hostdb/host_conversation.h"'
  'src/pcsupport/transfer_function.cpp|#include "hostdb/sqlite/sqlite_engine.h"'
  'src/hostdb/host_worker.cpp|#include "link/report.h"'
  # vxfr above everything
  'src/pcsupport/transfer_function.cpp|#include "terminal_host.h"'
  'src/hostdb/host_conversation.cpp|#include "app/profile.h"'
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

# A new folder, of the library or of an engine, is refused until it has a place in the table.
for extra in src/extra src/hostdb/extra; do
  fresh_copy
  mkdir "$scratch/tree/$extra" && touch "$scratch/tree/$extra/extra.cpp"
  if "$here/check_includes.sh" "$scratch/tree" >/dev/null 2>&1; then
    echo "not caught: a folder outside the table: $extra" >&2; status=1
  fi
done
exit $status
