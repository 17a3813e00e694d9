#!/bin/sh
# The golden check of one script: runs it and compares every output with
# the recorded expectation in expected/SCRIPT_NAME: status, standard output
# and error, printed pages and other files byte for byte, and PNG pictures by
# their decoded pixels (COMPARE is kelvorin-picture-compare), so that a
# change of zlib or libpng, which packs the same pixels differently, passes.
#
#   check.sh KELVORIN SCRIPT_NAME WORK_DIR COMPARE
set -eu
bin=$1 name=$2 work=$3 compare=$4
here=$(cd "$(dirname "$0")" && pwd)
scratch=$work/$name/run
actual=$work/$name/actual
expected=$here/expected/$name
report=$work/$name/diff

sh "$here/run_one.sh" "$bin" "$name" "$scratch" "$actual"
failed=0
if ! diff -r -u -x pictures "$expected" "$actual" > "$report"; then
    failed=1
    for part in status stdout stderr files.sha256; do
        cmp -s "$expected/$part" "$actual/$part" || echo "golden: $name: $part differs"
    done
    cat "$report"
fi

# The pictures: the same names on both sides, each with the same pixels.
list_pictures() { [ -d "$1/pictures" ] && ( cd "$1/pictures" && find . -type f -name '*.png' | sed 's|^\./||' | sort ) || true; }
list_pictures "$expected" > "$work/$name/expected-pictures"
list_pictures "$actual" > "$work/$name/actual-pictures"
if ! cmp -s "$work/$name/expected-pictures" "$work/$name/actual-pictures"; then
    failed=1
    echo "golden: $name: the pictures written differ (- expected, + actual):"
    diff "$work/$name/expected-pictures" "$work/$name/actual-pictures" | sed -n 's/^< /- /p; s/^> /+ /p'
fi
while IFS= read -r picture; do
    [ -f "$actual/pictures/$picture" ] || continue
    if ! "$compare" "$expected/pictures/$picture" "$actual/pictures/$picture" > "$work/$name/compare" 2>&1; then
        failed=1
        echo "golden: $name: $picture differs from tests/golden/expected/$name/pictures/$picture"
        sed "s|^$actual/pictures/||" "$work/$name/compare"
    fi
done < "$work/$name/expected-pictures"

[ "$failed" -eq 0 ] && exit 0
cat <<MSG
golden: the run's outputs are kept in $scratch
golden: pictures (picture-N.png) open in any image viewer; a printed page
golden: becomes a picture with:  kelvorin-pclview $scratch/PAGE.pcl page.png
golden: when the change of output is deliberate, run tests/golden/update.sh
golden: and check that git diff tests/golden shows only the intended cases.
MSG
exit 1
