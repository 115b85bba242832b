#!/usr/bin/env bash
# The main job: make a demo host, then list, receive and send on it with vxfr in its own forms
# (a header row, numbers at their scale, LF, no end-of-file byte); --classic gives the historic ones.
set -eu
build=${1:-build}
vxfr="$build/app/vxfr"
work="$build/main-job"
rm -rf "$work"
mkdir -p "$work"
run() {
    echo "\$ vxfr $*" >&2
    "$vxfr" --host-db "$work/demo.db" "$@"
}
run host demo
run list DEMO/
run receive DEMO/CUSTOMERS "$work/customers.csv" --fdf customers.fdf
cat "$work/customers.csv"
echo
run send "$work/customers.csv" DEMO/COPY --fdf customers.fdf --create file --reffile DEMO/CUSTOMERS
run show DEMO/COPY
