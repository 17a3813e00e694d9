#!/bin/sh
# Times the whole process of writing one smooth 1920 x 1440 PNG of four
# functions of 2000 points with grid and title: kelvorin --batch --png
# against gnuplot's pngcairo terminal drawing the same plot, side by side in
# one hyperfine run. Prints both medians and their ratio. Needs hyperfine
# and gnuplot.
#
#   bench/bench_smooth.sh [path/to/kelvorin [path/to/baseline]]
#                         (default: build/kelvorin; a baseline program, an
#                         earlier build say, is timed beside it)
set -eu
bin=${1:-build/kelvorin}
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
[ -x "$bin" ] || { echo "bench_smooth: no program at $bin" >&2; exit 1; }
baseline=${2:-}
if [ -n "$baseline" ]; then
    case $baseline in /*) ;; *) baseline=$(pwd)/$baseline ;; esac
    [ -x "$baseline" ] || { echo "bench_smooth: no baseline program at $baseline" >&2; exit 1; }
fi
for tool in hyperfine gnuplot; do
    command -v $tool >/dev/null || { echo "bench_smooth: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > plot.fun <<'FUN'
TITLE Four functions of 2000 points
Y1=SIN(X)
Y2=COS(X)/2
Y3=SIN(3*X)*EXP(-X/4)
Y4=X/8-0.5
NUMPOINTS 2000
GRID ON
PLOT
FUN
# The same plot for gnuplot: the same functions over the same 0 to 2 pi
# with 2000 samples each, a grid and the title.
cat > plot.gp <<'GP'
set terminal pngcairo size 1920,1440
set output 'gnuplot.png'
set title 'Four functions of 2000 points'
set samples 2000
set grid
set xrange [0:2*pi]
plot sin(x), cos(x)/2, sin(3*x)*exp(-x/4), x/8-0.5
GP

# Both must really write their picture before they are timed.
"$bin" --batch --png kelvorin.png --size 1920x1440 plot.fun < /dev/null 2>/dev/null
[ -s kelvorin.png ] || { echo "bench_smooth: kelvorin wrote no PNG" >&2; exit 1; }
gnuplot plot.gp
[ -s gnuplot.png ] || { echo "bench_smooth: gnuplot wrote no PNG" >&2; exit 1; }

set -- -n "kelvorin" "$bin --batch --png kelvorin.png --size 1920x1440 plot.fun" -n "gnuplot" "gnuplot plot.gp"
if [ -n "$baseline" ]; then
    set -- "$@" -n "baseline" "$baseline --batch --png baseline.png --size 1920x1440 plot.fun"
fi
hyperfine --warmup 3 --runs ${RUNS:-30} -N "$@" --export-json "$work/results.json" >/dev/null
python3 - "$work/results.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name, r in results.items():
    print(f"{name:9} median {r['median'] * 1000:7.1f} ms   mean {r['mean'] * 1000:7.1f} ms"
          f"   min {r['min'] * 1000:7.1f} ms   CPU (user+sys, mean) {(r['user'] + r['system']) * 1000:7.1f} ms"
          f"   ({len(r['times'])} runs)")
k, g = results["kelvorin"], results["gnuplot"]
print(f"kelvorin is {g['median'] / k['median']:.1f}x faster than gnuplot (medians),"
      f" {(g['user'] + g['system']) / (k['user'] + k['system']):.1f}x in CPU time")
if "baseline" in results:
    b = results["baseline"]
    print(f"kelvorin is {b['median'] / k['median']:.2f}x faster than the baseline (medians),"
          f" {(b['user'] + b['system']) / (k['user'] + k['system']):.2f}x in CPU time")
PY
