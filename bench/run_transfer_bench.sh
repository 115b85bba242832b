#!/usr/bin/env bash
# Whole transfers against the database's own tools, in one run: `vxfr receive` of ORDERS into
# comma-separated text against `sqlite3 -csv` exporting the same rows, and `vxfr send` of that
# text into a new member against `sqlite3 .import --csv`; then the same on a PostgreSQL host (a
# throwaway cluster of tests/postgres/pg_cluster.sh) against psql's `\copy ... to ... csv` and
# `\copy ... from ... csv` of the same table. Alternating, after a warm-up, median of the
# repetitions, wall and CPU (user + sys of the client process, and on PostgreSQL of the server's
# processes as well, since psql leaves the parsing to the server); peak resident memory of each
# from /usr/bin/time; the load average of the machine over each figure's runs. Prints the ratios
# ours/theirs. The micro benchmarks run pinned to one core, beside the plain-loop limits of this
# machine (a copy, a table translation, a record <-> csv loop written for ORDERS alone). On the
# same server, the same receive and send through the ODBC engine (Debian's PostgreSQL ODBC
# driver, a database of its own) against the native PostgreSQL engine (target: within 2x).
#
#   bench/run_transfer_bench.sh [--rows N] [--repeat N] [--memory-rows N] [--no-postgres]
#                               [--build-dir DIR] [--work-dir DIR] [--old-build-dir DIR]
# Without --build-dir it configures and builds build-bench (Release) in the source tree.
# --memory-rows N (e.g. 10000000) also loads and receives N rows once, for peak memory.
# --old-build-dir DIR: another build's vxfr (an older tree's) takes turns on the PostgreSQL
# receive and send too, so that the two trees are compared under the same load.
set -euo pipefail

ROWS=1000000
REPEAT=5
MEMORY_ROWS=0
POSTGRES=1
BUILD_DIR=
WORK_DIR=
OLD_BUILD_DIR=
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

while [ $# -gt 0 ]; do
  case "$1" in
    --rows) ROWS=$2; shift 2 ;;
    --repeat) REPEAT=$2; shift 2 ;;
    --memory-rows) MEMORY_ROWS=$2; shift 2 ;;
    --no-postgres) POSTGRES=0; shift ;;
    --build-dir) BUILD_DIR=$2; shift 2 ;;
    --work-dir) WORK_DIR=$2; shift 2 ;;
    --old-build-dir) OLD_BUILD_DIR=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

for tool in sqlite3 /usr/bin/time cmake; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

if [ -z "$BUILD_DIR" ]; then
  BUILD_DIR=$SOURCE_DIR/build-bench
  cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVXFRPCS_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target vxfr generate_orders conversion_bench >/dev/null
fi
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
VXFR=$BUILD_DIR/app/vxfr
GENERATE=$BUILD_DIR/bench/generate_orders
[ -x "$VXFR" ] && [ -x "$GENERATE" ] || { echo "no vxfr or generate_orders in $BUILD_DIR" >&2; exit 1; }

WORK_DIR=${WORK_DIR:-$BUILD_DIR/transfer-bench}
rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"
WORK_DIR=$(cd "$WORK_DIR" && pwd)
cd "$WORK_DIR"

FIELDS=$("$GENERATE" --fields)
# The same data in SQLite's own table: numbers of the host's decimal fields kept as their text,
# as the host keeps them, so that both sides export and import the same values.
SQLITE_TABLE="(ORDNO INTEGER, CUSTNO INTEGER, NAME TEXT, CITY TEXT, AMOUNT TEXT, QTY INTEGER,
               PRICE TEXT, STATUS TEXT, ORDDATE TEXT, TAG TEXT)"

vxfr() { "$VXFR" --classic --host-db "$WORK_DIR/host.db" "$@"; }

# run NAME COMMAND...: runs it under /usr/bin/time; appends "seconds" to NAME.times, user + sys
# seconds to NAME.cpu.times, and keeps the peak resident kilobytes in NAME.rss (the largest seen).
# Output to stdout goes to NAME.out.
run() {
  local name=$1; shift
  local start end server_before
  settle_server
  await_backends
  server_before=$(server_cpu)
  start=$(date +%s%N)
  if ! /usr/bin/time -f '%M %U %S' -o "$name.mem" "$@" >"$name.out" 2>"$name.err"; then
    echo "$name failed:" >&2; cat "$name.err" >&2; exit 1
  fi
  end=$(date +%s%N)
  await_backends
  echo "$(( (end - start) / 1000 ))" | awk '{ printf "%.4f\n", $1 / 1e6 }' >>"$name.times"
  local server_after; server_after=$(server_cpu)
  tail -n 1 "$name.mem" | awk -v s="$(awk -v a="$server_before" -v b="$server_after" 'BEGIN { print b - a }')" \
    '{ printf "%.4f\n", $2 + $3 + s }' >>"$name.cpu.times"
  cut -d' ' -f1 /proc/loadavg >>"$name.load"
  local rss; rss=$(tail -n 1 "$name.mem" | awk '{ print $1 }')
  if [ ! -f "$name.rss" ] || [ "$rss" -gt "$(cat "$name.rss")" ]; then echo "$rss" >"$name.rss"; fi
}

# CPU seconds of the PostgreSQL server so far (0 without one): the postmaster with the children it
# has reaped (cutime, cstime: the backends of finished connections) and those still running.
CLOCK_TICKS=$(getconf CLK_TCK)
server_cpu() {
  local pid
  if [ -z "${PG_DIR:-}" ] || ! pid=$(head -n 1 "$PG_DIR/data/postmaster.pid" 2>/dev/null); then echo 0; return; fi
  { cat "/proc/$pid/stat"; for child in $(pgrep -P "$pid"); do cat "/proc/$child/stat" 2>/dev/null; done; } |
    awk -v hz="$CLOCK_TICKS" -v root="$pid" '{ sub(/^.*\) /, ""); t += $12 + $13; if (NR == 1) t += $14 + $15 }
                                              END { printf "%.4f", t / hz }'
}
# A backend's CPU reaches the postmaster's count only once the postmaster has reaped it, a moment
# after its client has gone: each figure starts and ends with no backend on the socket and none
# ended but not yet reaped (state Z), so that a run's backend lands on its own figure.
backends_busy() {
  local child state
  for child in $(pgrep -P "$1"); do
    state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$child/stat" 2>/dev/null)
    [ "$state" = Z ] && return 0
    tr '\0' ' ' 2>/dev/null <"/proc/$child/cmdline" | grep -q '\[local\]' && return 0
  done
  return 1
}
await_backends() {
  local pid tries=0
  [ -n "${PG_DIR:-}" ] && pid=$(head -n 1 "$PG_DIR/data/postmaster.pid" 2>/dev/null) || return 0
  while backends_busy "$pid" && [ "$tries" -lt 250 ]; do sleep 0.02; tries=$((tries + 1)); done
}
# The server's work left from the run before (dead rows of a dropped member, dirty pages) is done
# before the next figure starts, so that it lands on neither side's CPU; autovacuum is off in the
# bench's cluster for the same reason.
settle_server() {
  [ -n "${PG_DIR:-}" ] || return 0
  vacuumdb -h "$PG_DIR" -U postgres --all --quiet
  psqlsuper -c "CHECKPOINT"
}
# The load average (1 minute) over a figure's runs: lowest-highest.
load_range() { sort -g "$1.load" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

median() { sort -g "$1.times" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
mb() { awk -v k="$(cat "$1.rss")" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Loads `rows` rows: the CSV, the host file ORDERS with its rows, the SQLite table with the same.
load() {
  local rows=$1
  "$GENERATE" "$rows" >orders.csv
  rm -f host.db host.db-wal host.db-shm sqlite.db import.db
  vxfr host init >/dev/null 2>&1
  vxfr host create BENCH/ORDERS --fields "$FIELDS" >/dev/null
  vxfr host create BENCH/ORDIN --fields "$FIELDS" >/dev/null
  vxfr receive BENCH/ORDERS empty.csv --type csv --fdf orders.fdf >/dev/null
  run load_vxfr "$VXFR" --classic --host-db "$WORK_DIR/host.db" --yes send orders.csv BENCH/ORDERS --fdf orders.fdf
  sqlite3 sqlite.db "CREATE TABLE orders $SQLITE_TABLE"
  run load_sqlite sqlite3 sqlite.db ".import --csv orders.csv orders"
}

# One repetition of each of the four transfers, ours and theirs alternating.
round() {
  local i=$1
  run receive_vxfr "$VXFR" --classic --host-db "$WORK_DIR/host.db" receive BENCH/ORDERS received.csv --type csv
  run export_sqlite sqlite3 -csv sqlite.db "SELECT * FROM orders"
  run send_vxfr "$VXFR" --classic --host-db "$WORK_DIR/host.db" send orders.csv "BENCH/ORDIN(R$i)" \
      --fdf orders.fdf --create member
  sqlite3 import.db "DROP TABLE IF EXISTS orders; CREATE TABLE orders $SQLITE_TABLE"
  run import_sqlite sqlite3 import.db ".import --csv orders.csv orders"
  vxfr host drop "BENCH/ORDIN(R$i)" >/dev/null
}

# Both sides must have moved every row.
check() {
  local rows=$1 got
  got=$(tr -d '\032' <received.csv | wc -l)
  [ "$got" -eq "$rows" ] || { echo "vxfr received $got rows, not $rows" >&2; exit 1; }
  got=$(wc -l <export_sqlite.out)
  [ "$got" -eq "$rows" ] || { echo "sqlite3 exported $got rows, not $rows" >&2; exit 1; }
}

# The kernels on ORDERS, pinned to the last core: a receive's one pass by the file's plan and
# ConvertRecordToText to csv and fixed text, and ConvertLineToHost from csv (through the send's
# line plan), with our PC Support's procedures and through the seed's transforms,
# beside the plain loops of this machine; medians of the repetitions, in records a second, and
# each kernel's time as a multiple of the plain loop's.
kernel_figures() {
  local bench=$BUILD_DIR/bench/conversion_bench pin=()
  [ -x "$bench" ] || { echo "no conversion_bench in $BUILD_DIR (configure with -DVXFRPCS_BENCH=ON)"; return; }
  command -v taskset >/dev/null && pin=(taskset -c "$(( $(nproc) - 1 ))")
  "${pin[@]}" "$bench" --benchmark_filter='^(RecordToTextOnePass/(csv_2|fixed_0)|RecordToText/(csv_2|seed_csv_2|fixed_0|seed_fixed_0)|LineToHost/(csv_2|seed_csv_2)|Limit.*)$' \
    --benchmark_repetitions="$(( REPEAT > 1 ? REPEAT : 2 ))" --benchmark_report_aggregates_only=true \
    --benchmark_min_time="${KERNEL_MIN_TIME:-0.5}" --benchmark_format=csv 2>/dev/null |
    awk -F, -v load="$(cut -d' ' -f1 /proc/loadavg)" '
      $1 ~ /_median"?$/ { name = $1; gsub(/"|_median/, "", name); rate[name] = $7; order[++n] = name }
      END {
        for (i = 1; i <= n; ++i) {
          name = order[i]; limit = ""
          if (name ~ /^RecordToText(OnePass)?\/(csv_2|seed_csv_2)$/) limit = "LimitRecordToCsv"
          if (name ~ /^LineToHost\//) limit = "LimitCsvToRecord"
          printf "  %-32s %8.2f M records/s", name, rate[name] / 1e6
          if (limit != "" && rate[name] > 0) printf "  %5.2fx the plain loop", rate[limit] / rate[name]
          printf "\n"
        }
        printf "  (pinned to one core; load average %s)\n", load
      }'
}

# The PostgreSQL host: the cluster, vxfr's profile naming it, and the same ORDERS in the host's
# table. psql copies that table's data columns; its import goes into a table of the same columns
# and key (the member given, the record number counted by the server), its CSV taking the hex
# field in PostgreSQL's own form.
PG_DIR=
PG_COLUMNS="ordno, custno, name, city, amount, qty, price, status, orddate, tag"
pg_start() {
  command -v psql >/dev/null || { echo "missing psql (scripts/install-deps.sh installs postgresql)" >&2; exit 1; }
  # Outside the tree, where the unprivileged server account can reach it.
  PG_DIR=$(mktemp -d /tmp/vxfrpcs-bench-pg-XXXXXX)
  trap '"$SOURCE_DIR/tests/postgres/pg_cluster.sh" stop "$PG_DIR"' EXIT
  "$SOURCE_DIR/tests/postgres/pg_cluster.sh" start "$PG_DIR"
  PG_CONNINFO=$(cat "$PG_DIR/conninfo")
  psqlsuper -c "ALTER SYSTEM SET autovacuum = off" -c "SELECT pg_reload_conf()" >/dev/null
  printf '[systems.PG]\nengine = "postgresql"\nconninfo = "%s"\n' "$PG_CONNINFO" >pg.toml
}
vxfrpg() { "$VXFR" --classic --profile "$WORK_DIR/pg.toml" --system PG "$@"; }

# The ODBC host: a database of its own on the same server (the engines' catalogs apart), reached
# through Debian's PostgreSQL ODBC driver by its path.
ODBC_DRIVER=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so
odbc_start() {
  [ -f "$ODBC_DRIVER" ] || { echo "missing $ODBC_DRIVER (scripts/install-deps.sh installs odbc-postgresql)" >&2; exit 1; }
  psqlpg -c "CREATE DATABASE odbcbench"
  local connection
  connection=$(echo "$PG_CONNINFO" | tr ' ' '\n' | awk -F= -v driver="$ODBC_DRIVER" '
    { v[$1] = substr($0, length($1) + 2) }
    END { printf "Driver=%s;Servername=%s;Port=%s;Database=odbcbench;UID=%s;PWD=%s", driver, v["host"], v["port"], v["user"], v["password"] }')
  printf '[systems.ODBC]\nengine = "odbc"\nconnection = "%s"\n' "$connection" >odbc.toml
}
vxfrodbc() { "$VXFR" --classic --profile "$WORK_DIR/odbc.toml" --system ODBC "$@"; }
odbc_load() {
  vxfrodbc host init >/dev/null
  vxfrodbc host create BENCH/ORDERS --fields "$FIELDS" >/dev/null
  vxfrodbc host create BENCH/ORDIN --fields "$FIELDS" >/dev/null
  run odbc_load_vxfr "$VXFR" --classic --profile "$WORK_DIR/odbc.toml" --system ODBC --yes send orders.csv BENCH/ORDERS --fdf orders.fdf
}
odbc_round() {
  local i=$1
  run odbc_receive_vxfr "$VXFR" --classic --profile "$WORK_DIR/odbc.toml" --system ODBC receive BENCH/ORDERS odbc_received.csv --type csv
  run pg_receive_native "$VXFR" --classic --profile "$WORK_DIR/pg.toml" --system PG receive BENCH/ORDERS pg_received.csv --type csv
  run odbc_send_vxfr "$VXFR" --classic --profile "$WORK_DIR/odbc.toml" --system ODBC send orders.csv "BENCH/ORDIN(R$i)" \
      --fdf orders.fdf --create member
  vxfrodbc host drop "BENCH/ORDIN(R$i)" >/dev/null
  run pg_send_native "$VXFR" --classic --profile "$WORK_DIR/pg.toml" --system PG send orders.csv "BENCH/ORDIN(R$i)" \
      --fdf orders.fdf --create member
  vxfrpg host drop "BENCH/ORDIN(R$i)" >/dev/null
}
odbc_check() {
  cmp -s odbc_received.csv received.csv || { echo "vxfr received other rows through ODBC than from SQLite" >&2; exit 1; }
}
psqlpg() { psql "$PG_CONNINFO" -v ON_ERROR_STOP=1 -q "$@"; }
# The cluster's superuser, trusted on its socket: the bench's settings and its upkeep.
psqlsuper() { psql -h "$PG_DIR" -U postgres -d postgres -v ON_ERROR_STOP=1 -q "$@"; }
pg_load() {
  vxfrpg host init >/dev/null
  vxfrpg host create BENCH/ORDERS --fields "$FIELDS" >/dev/null
  vxfrpg host create BENCH/ORDIN --fields "$FIELDS" >/dev/null
  run pg_load_vxfr "$VXFR" --classic --profile "$WORK_DIR/pg.toml" --system PG --yes send orders.csv BENCH/ORDERS --fdf orders.fdf
  psqlpg -c "CREATE TABLE bench.copyin (LIKE bench.orders INCLUDING ALL);
             ALTER TABLE bench.copyin ALTER hostdb_member SET DEFAULT 1,
                                      ALTER hostdb_rrn ADD GENERATED ALWAYS AS IDENTITY;
             ANALYZE bench.orders"
  sed 's/,\([0-9A-F]*\)\r$/,\\x\1\r/' orders.csv >orders_pg.csv
}
pg_round() {
  local i=$1
  run pg_receive_vxfr "$VXFR" --classic --profile "$WORK_DIR/pg.toml" --system PG receive BENCH/ORDERS pg_received.csv --type csv
  run pg_export_psql psql "$PG_CONNINFO" -v ON_ERROR_STOP=1 -q \
      -c "\\copy (SELECT $PG_COLUMNS FROM bench.orders ORDER BY hostdb_member, hostdb_rrn) to 'pg_exported.csv' csv"
  run pg_send_vxfr "$VXFR" --classic --profile "$WORK_DIR/pg.toml" --system PG send orders.csv "BENCH/ORDIN(R$i)" \
      --fdf orders.fdf --create member
  psqlpg -c "TRUNCATE bench.copyin"
  run pg_import_psql psql "$PG_CONNINFO" -v ON_ERROR_STOP=1 -q -c "\\copy bench.copyin($PG_COLUMNS) from 'orders_pg.csv' csv"
  vxfrpg host drop "BENCH/ORDIN(R$i)" >/dev/null
  [ -n "$OLD_BUILD_DIR" ] || return 0
  local old=$OLD_BUILD_DIR/app/vxfr
  run pg_receive_old "$old" --classic --profile "$WORK_DIR/pg.toml" --system PG receive BENCH/ORDERS pg_received_old.csv --type csv
  cmp -s pg_received_old.csv pg_received.csv || { echo "the old build received other rows from PostgreSQL" >&2; exit 1; }
  run pg_send_old "$old" --classic --profile "$WORK_DIR/pg.toml" --system PG send orders.csv "BENCH/ORDIN(O$i)" \
      --fdf orders.fdf --create member
  vxfrpg host drop "BENCH/ORDIN(O$i)" >/dev/null
}
pg_check() {
  local rows=$1 got
  got=$(tr -d '\032' <pg_received.csv | wc -l)
  [ "$got" -eq "$rows" ] || { echo "vxfr received $got rows from PostgreSQL, not $rows" >&2; exit 1; }
  got=$(wc -l <pg_exported.csv)
  [ "$got" -eq "$rows" ] || { echo "psql exported $got rows, not $rows" >&2; exit 1; }
  cmp -s pg_received.csv received.csv || { echo "vxfr received other rows from PostgreSQL than from SQLite" >&2; exit 1; }
  got=$(psqlpg -At -c "SELECT count(*) FROM bench.copyin")
  [ "$got" -eq "$rows" ] || { echo "psql imported $got rows, not $rows" >&2; exit 1; }
}

# line LABEL OURS THEIRS: wall and CPU medians and their ratios.
line() {
  local wall_a wall_b cpu_a cpu_b
  wall_a=$(median "$2"); wall_b=$(median "$3"); cpu_a=$(median "$2.cpu"); cpu_b=$(median "$3.cpu")
  printf '%-40s %9.3f %9.3f %6s %9.3f %9.3f %6s  %s\n' "$1" "$wall_a" "$wall_b" "$(ratio "$wall_a" "$wall_b")" \
    "$cpu_a" "$cpu_b" "$(ratio "$cpu_a" "$cpu_b")" "$(cat "$2.load" "$3.load" >"$2.both.load"; load_range "$2.both")"
}

echo "ORDERS: $ROWS rows, $REPEAT repetitions after a warm-up, $(nproc) cores"
load "$ROWS"
round 0
check "$ROWS"
for name in receive_vxfr export_sqlite send_vxfr import_sqlite; do rm -f "$name.times" "$name.cpu.times" "$name.rss" "$name.load"; done
for i in $(seq 1 "$REPEAT"); do round "$i"; done
check "$ROWS"
if [ "$POSTGRES" -eq 1 ]; then
  pg_start
  pg_load
  pg_round 0
  pg_check "$ROWS"
  for name in pg_receive_vxfr pg_export_psql pg_send_vxfr pg_import_psql pg_receive_old pg_send_old; do rm -f "$name.times" "$name.cpu.times" "$name.rss" "$name.load"; done
  for i in $(seq 1 "$REPEAT"); do pg_round "$i"; done
  pg_check "$ROWS"
  odbc_start
  odbc_load
  odbc_round 0
  odbc_check
  for name in odbc_receive_vxfr pg_receive_native odbc_send_vxfr pg_send_native; do rm -f "$name.times" "$name.cpu.times" "$name.rss" "$name.load"; done
  for i in $(seq 1 "$REPEAT"); do odbc_round "$i"; done
  odbc_check
fi

printf '%-40s %9s %9s %6s %9s %9s %6s  %s\n' "wall and CPU (s): vxfr, theirs, ratio" "vxfr" "theirs" "ratio" "vxfr cpu" "their cpu" "ratio" "load"
line "receive to csv / sqlite3 -csv" receive_vxfr export_sqlite
line "send csv / sqlite3 .import --csv" send_vxfr import_sqlite
if [ "$POSTGRES" -eq 1 ]; then
  echo "(PostgreSQL CPU: the client and the server's processes together)"
  line "PostgreSQL receive / psql \\copy to csv" pg_receive_vxfr pg_export_psql
  line "PostgreSQL send / psql \\copy from csv" pg_send_vxfr pg_import_psql
  if [ -n "$OLD_BUILD_DIR" ]; then
    line "PostgreSQL receive / the old build's" pg_receive_vxfr pg_receive_old
    line "PostgreSQL send / the old build's" pg_send_vxfr pg_send_old
  fi
  line "ODBC receive / native PostgreSQL engine" odbc_receive_vxfr pg_receive_native
  line "ODBC send / native PostgreSQL engine" odbc_send_vxfr pg_send_native
fi
printf '%-34s %10s %10s %8s\n' "peak memory (MB)" "" "" ""
printf '%-34s %10s %10s %8s\n' "  receive / export" "$(mb receive_vxfr)" "$(mb export_sqlite)" \
  "$(ratio "$(cat receive_vxfr.rss)" "$(cat export_sqlite.rss)")"
printf '%-34s %10s %10s %8s\n' "  send / import" "$(mb send_vxfr)" "$(mb import_sqlite)" \
  "$(ratio "$(cat send_vxfr.rss)" "$(cat import_sqlite.rss)")"

echo "kernels on ORDERS (median of $REPEAT)"
kernel_figures

if [ "$MEMORY_ROWS" -gt 0 ]; then
  echo "memory at $MEMORY_ROWS rows (one run each)"
  for name in load_vxfr load_sqlite receive_vxfr export_sqlite; do rm -f "$name.times" "$name.rss"; done
  load "$MEMORY_ROWS"
  run receive_vxfr "$VXFR" --classic --host-db "$WORK_DIR/host.db" receive BENCH/ORDERS received.csv --type csv
  run export_sqlite sqlite3 -csv sqlite.db "SELECT * FROM orders"
  check "$MEMORY_ROWS"
  printf '%-34s %10s %10s\n' "peak memory (MB)" "vxfr" "sqlite3"
  printf '%-34s %10s %10s\n' "  send / import" "$(mb load_vxfr)" "$(mb load_sqlite)"
  printf '%-34s %10s %10s\n' "  receive / export" "$(mb receive_vxfr)" "$(mb export_sqlite)"
  printf '%-34s %10.3f %10.3f\n' "  send / import (s)" "$(median load_vxfr)" "$(median load_sqlite)"
  printf '%-34s %10.3f %10.3f\n' "  receive / export (s)" "$(median receive_vxfr)" "$(median export_sqlite)"
fi
