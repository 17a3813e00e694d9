#!/bin/sh
# The golden check of one script: runs it and compares every output with
# the recorded expectation in expected/SCRIPT_NAME.
#
#   check.sh KELVORIN SCRIPT_NAME WORK_DIR
set -eu
bin=$1 name=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$work/$name/run
actual=$work/$name/actual
expected=$here/expected/$name

sh "$here/run_one.sh" "$bin" "$name" "$scratch" "$actual"
if diff -r -u "$expected" "$actual" > "$work/$name/diff"; then
    exit 0
fi
echo "golden: $name: the output differs from tests/golden/expected/$name"
for part in status stdout stderr files.sha256; do
    cmp -s "$expected/$part" "$actual/$part" || echo "golden: $name: $part differs"
done
cat "$work/$name/diff"
cat <<MSG
golden: the run's outputs are kept in $scratch
golden: pictures (picture-N.png) open in any image viewer; a printed page
golden: becomes a picture with:  kelvorin-pclview $scratch/PAGE.pcl page.png
golden: when the change of output is deliberate, run tests/golden/update.sh
golden: and check that git diff tests/golden shows only the intended cases.
MSG
exit 1
