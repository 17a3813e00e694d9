#!/bin/sh
# The golden check on a copy whose script draws a different picture: it must
# fail, name the picture and its first differing pixel with both values, and
# pass the texts that did not change.
#
#   check_test.sh KELVORIN COMPARE WORK_DIR
set -eu
bin=$1 compare=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp -r "$here/check.sh" "$here/run_one.sh" "$here/scripts" "$here/expected" "$work/"
# Same title, same messages; only the curve changes.
sed -i 's/^Y = EXP(-.2\*X)\*COS(X)$/Y = EXP(-.2*X)*COS(X+0.01)/' "$work/scripts/example-01.fun"
status=0
sh "$work/check.sh" "$bin" example-01 "$work/run" "$compare" > "$work/report" 2>&1 || status=$?
fail() { echo "check_test: $1"; cat "$work/report"; exit 1; }
[ "$status" -eq 1 ] || fail "the check passed a changed picture (status $status)"
grep -q '^golden: example-01: picture-1.png differs from tests/golden/expected/example-01/pictures/picture-1.png$' \
    "$work/report" || fail "the changed picture is not named"
grep -Eq '^picture-1.png: pixel \([0-9]+, [0-9]+\) differs: expected RGBA\([0-9,]+\), actual RGBA\([0-9,]+\) \([0-9]+ of 307200 pixels differ\)$' \
    "$work/report" || fail "the first differing pixel is not named"
if grep -q 'stdout differs\|stderr differs\|status differs' "$work/report"; then fail "an unchanged text was reported"; fi
cat "$work/report"
rm -rf "$work"
