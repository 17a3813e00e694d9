#!/bin/sh
# Times whole kelvorin --batch runs of one plot of four functions of 2000
# points with grid and title: once written as a PNG picture, once printed at
# 300 dpi into a PCL file. Needs hyperfine.
#
#   bench/bench_plot.sh [path/to/kelvorin]      (default: build/kelvorin)
set -eu
bin=${1:-build/kelvorin}
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
[ -x "$bin" ] || { echo "bench_plot: no program at $bin" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "bench_plot: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > four.fun <<'FUN'
TITLE Four functions of 2000 points
Y1=SIN(X)
Y2=COS(X)/2
Y3=SIN(3*X)*EXP(-X/4)
Y4=X/8-0.5
NUMPOINTS 2000
GRID ON
FUN
{ cat four.fun; printf 'PLOT\n'; } > plot.fun
{ cat four.fun; printf 'PRINT ON\nPRES 300\nPDEVICE page.pcl\nPLOT\n'; } > print.fun

# Both runs must really produce their output before they are timed.
"$bin" --batch --png picture-%d.png plot.fun < /dev/null 2>/dev/null
[ -s picture-1.png ] || { echo "bench_plot: no PNG written" >&2; exit 1; }
"$bin" --batch print.fun < /dev/null 2>/dev/null
[ -s page.pcl ] || { echo "bench_plot: no page printed" >&2; exit 1; }

hyperfine --warmup 5 --runs 60 -N \
    -n "plot to PNG" "$bin --batch --png picture-%d.png plot.fun" \
    -n "print at 300 dpi" "$bin --batch print.fun" \
    --export-json "$work/results.json" >/dev/null
python3 - "$work/results.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command']:18} median {r['median'] * 1000:6.1f} ms   mean {r['mean'] * 1000:6.1f} ms"
          f"   min {r['min'] * 1000:6.1f} ms   ({len(r['times'])} runs)")
PY
