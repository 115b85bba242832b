#!/usr/bin/env bash
# Writes the COMMANDS section of vxfr's man page, for help2man --include: the --help of every
# command as vxfr prints it. Usage: vxfr-man-commands.sh VXFR OUTPUT
set -eu
vxfr=$1
output=$2
{
  echo "[COMMANDS]"
  for command in list receive show send host "host create" "host describe" "host drop" settings; do
    echo ".SS \"vxfr $command\""
    echo ".nf"
    # roff: a backslash is written twice, a minus is a minus (options stay copyable), and a line
    # starting with . or ' is taken as text.
    # shellcheck disable=SC2086
    "$vxfr" $command --help | sed -e 's/\\/\\\\/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
    echo ".fi"
  done
} >"$output.tmp"
mv "$output.tmp" "$output"
