#!/usr/bin/env bash
# The settings table of docs/embedding.md is the output of the settings_table tool, so that the
# page cannot fall behind the settings: check_settings_doc.sh TOOL DOC
set -eu
tool=$1 doc=$2
documented=$(sed -n '/^<!-- settings table: generated -->$/,/^<!-- end of the settings table -->$/p' "$doc" | sed '1d;$d')
if [[ $documented != "$("$tool")" ]]; then
  echo "the settings table of $doc is not what $tool writes; regenerate it:" >&2
  diff <(echo "$documented") <("$tool") >&2 || true
  exit 1
fi
