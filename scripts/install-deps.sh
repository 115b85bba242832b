#!/usr/bin/env bash
# Installs the Debian packages the project needs when they are missing: with apt-get when run as
# root, otherwise it names the packages to install.
set -eu
# help2man writes vxfr's man page; dpkg-dev and file are what `make deb` needs; libxlsxwriter
# writes vxfr's workbooks, and the suite reads them back with Debian's python3-openpyxl; clang and
# its runtime (libFuzzer) build `make fuzz`; gnucobol compiles the programs that write the
# copybook tests' records; unixODBC and Debian's PostgreSQL and SQLite ODBC drivers serve the
# ODBC engine and its tests; python3-pandas and libreoffice-calc-nogui read vxfr's received csv
# back in the suite, as its users' tools do; universal-ctags measures the length of functions.
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libsqlite3-dev sqlite3
          libcli11-dev libtomlplusplus-dev libbenchmark-dev libicu-dev tmux time help2man dpkg-dev
          file postgresql libpq-dev libxlsxwriter-dev libminizip-dev libexpat1-dev python3 python3-openpyxl clang
          libclang-rt-dev gnucobol unixodbc unixodbc-dev odbc-postgresql libsqliteodbc python3-pandas
          libreoffice-calc-nogui universal-ctags)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
