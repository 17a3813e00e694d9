#!/bin/sh
# Records the golden expectations again from the built program:
#
#   tests/golden/update.sh [path/to/kelvorin] [SCRIPT_NAME...]
#
# (default build/kelvorin, every script). Afterwards `git diff tests/golden`
# must show only the cases the change meant to alter.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-build/kelvorin}
[ $# -gt 0 ] && shift
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
[ -x "$bin" ] || { echo "update: no program at $bin" >&2; exit 1; }
if [ $# -eq 0 ]; then
    set -- $(cd "$here/scripts" && ls *.fun | sed 's/\.fun$//')
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "$@"; do
    sh "$here/run_one.sh" "$bin" "$name" "$work/$name" "$here/expected/$name"
    echo "update: $name"
done
