#!/bin/sh
# Runs one golden script with the built program and writes what it produced
# into RESULT_DIR: stdout, stderr, status, files.sha256 (every file the run
# created in its scratch directory but its PNG pictures), a copy of each text
# file it wrote under files/ and a copy of each PNG picture under pictures/
# (the check compares pictures by their pixels, everything else byte for byte).
#
#   run_one.sh KELVORIN SCRIPT_NAME SCRATCH_DIR RESULT_DIR
#
# The run is isolated: it starts in an empty scratch directory holding only
# the script and the data files beside it, with no KELVORIN variable and a
# home directory inside the scratch directory.
set -eu
bin=$1 name=$2 scratch=$3 result=$4
here=$(cd "$(dirname "$0")" && pwd)
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac

rm -rf "$scratch" "$result"
mkdir -p "$scratch" "$result"
scratch=$(cd "$scratch" && pwd)
result=$(cd "$result" && pwd)
cp "$here/scripts/$name.fun" "$scratch/"
cp "$here"/scripts/*.dat "$scratch/"
( cd "$scratch" && find . -type f | sort ) > "$result/.inputs"

# The classic pictures unless the script's first line names its own
# options ("! golden: OPTIONS", the pictures laid out for their size).
options="--classic --png picture-%d.png"
first=$(head -n 1 "$scratch/$name.fun")
case $first in "! golden: "*) options=${first#"! golden: "} ;; esac

status=0
# shellcheck disable=SC2086 # the options are words
( cd "$scratch" &&
  env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" TERM=dumb LC_ALL=C \
      "$bin" --batch $options "$name.fun" < /dev/null > "$result/stdout" 2> "$result/stderr" ) || status=$?
echo "$status" > "$result/status"

# Every file that was not an input (or was an input and changed) is an output.
( cd "$scratch" && find . -type f | sort ) > "$result/.all"
: > "$result/files.sha256"
while IFS= read -r file; do
    file=${file#./}
    if grep -qx "./$file" "$result/.inputs" && cmp -s "$scratch/$file" "$here/scripts/$file"; then
        continue
    fi
    case $file in
        *.png) mkdir -p "$result/pictures/$(dirname "$file")" && cp "$scratch/$file" "$result/pictures/$file" ;;
        *.pcl) ( cd "$scratch" && sha256sum "$file" ) >> "$result/files.sha256" ;;
        *) ( cd "$scratch" && sha256sum "$file" ) >> "$result/files.sha256"
           mkdir -p "$result/files/$(dirname "$file")" && cp "$scratch/$file" "$result/files/$file" ;;
    esac
done < "$result/.all"
rm -f "$result/.inputs" "$result/.all"
