#!/bin/sh
# Times whole-process runs of one plot of four functions of 2000 points with
# grid and title, side by side in one hyperfine run:
#   - kelvorin --batch --png (the default picture), and --classic when the
#     program has it (the 640 x 480 graphics-screen picture);
#   - gnuplot on the same plot with its png terminal (libgd) and, when built
#     in, its pngcairo terminal, at the size of kelvorin's default picture;
#   - kelvorin printing the plot at 300 dpi into a PCL file.
# Prints each median and how many times faster kelvorin's default PNG is
# than each gnuplot terminal. The runs are taken in rounds, each round
# timing every command a few times, and the medians are over all rounds:
# a shared machine's speed drifts over a minute, and this way each command
# meets the same drift. Needs hyperfine and python3; without gnuplot
# (Debian package gnuplot-nox) only kelvorin is timed and that is said.
#
#   bench/bench_plot.sh [path/to/kelvorin [path/to/baseline]]
#                         (default: build/kelvorin; a baseline program, an
#                         earlier build say, is timed beside it on the same
#                         default PNG, and the ratio of the two is given)
#   RUNS=30 bench/bench_plot.sh                 (runs per command, default 40)
#   ROUNDS=5 bench/bench_plot.sh                (rounds they are taken in, default 5)
set -eu
bin=${1:-build/kelvorin}
runs=${RUNS:-40}
rounds=${ROUNDS:-5}
[ "$rounds" -ge 1 ] && [ "$runs" -ge "$rounds" ] || { echo "bench_plot: RUNS must be at least ROUNDS (at least 1)" >&2; exit 1; }
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
[ -x "$bin" ] || { echo "bench_plot: no program at $bin" >&2; exit 1; }
baseline=${2:-}
if [ -n "$baseline" ]; then
    case $baseline in /*) ;; *) baseline=$(pwd)/$baseline ;; esac
    [ -x "$baseline" ] || { echo "bench_plot: no baseline program at $baseline" >&2; exit 1; }
fi
command -v hyperfine >/dev/null || { echo "bench_plot: hyperfine is not installed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "bench_plot: python3 is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > four.fun <<'FUN'
TITLE Four functions of 2000 points
DOMAIN -10,10
Y1=SIN(X)
Y2=COS(X)/2
Y3=SIN(3*X)*EXP(-X/4)
Y4=X/8-0.5
NUMPOINTS 2000
GRID ON
FUN
{ cat four.fun; printf 'PLOT\n'; } > plot.fun
{ cat four.fun; printf 'PRINT ON\nPRES 300\nPDEVICE page.pcl\nPLOT\n'; } > print.fun

# PNG width and height from the IHDR chunk.
png_size() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"
}

# Every run must really produce its output before it is timed.
"$bin" --batch --png picture-%d.png plot.fun < /dev/null 2>/dev/null
[ -s picture-1.png ] || { echo "bench_plot: kelvorin wrote no PNG" >&2; exit 1; }
set -- $(png_size picture-1.png)
width=$1 height=$2
"$bin" --batch print.fun < /dev/null 2>/dev/null
[ -s page.pcl ] || { echo "bench_plot: kelvorin printed no page" >&2; exit 1; }

classic=no
if "$bin" --help 2>/dev/null | grep -q -- '--classic'; then
    classic=yes
    default_kind="smooth picture, ${width} x ${height}"
else
    default_kind="graphics-screen picture, ${width} x ${height}"
fi
echo "kelvorin --png default: $default_kind"

gnuplot_script() {  # terminal, output file
    cat <<GP
set terminal $1 size $width,$height
set output '$2'
set title 'Four functions of 2000 points'
set grid
set samples 2000
set xrange [-10:10]
plot sin(x), cos(x)/2, sin(3*x)*exp(-x/4), x/8-0.5
GP
}

set -- -n "kelvorin png" "$bin --batch --png picture-%d.png plot.fun"
if [ -n "$baseline" ]; then
    "$baseline" --batch --png baseline-%d.png plot.fun < /dev/null 2>/dev/null
    [ -s baseline-1.png ] || { echo "bench_plot: the baseline wrote no PNG" >&2; exit 1; }
    set -- "$@" -n "baseline png" "$baseline --batch --png baseline-%d.png plot.fun"
fi
if [ $classic = yes ]; then
    set -- "$@" -n "kelvorin png --classic" "$bin --batch --classic --png classic-%d.png plot.fun"
fi
gnuplot_terminals=""
if command -v gnuplot >/dev/null; then
    echo "$(gnuplot --version)"
    for terminal in png pngcairo; do
        gnuplot_script "$terminal" "gnuplot-$terminal.png" > "$terminal.gp"
        if gnuplot "$terminal.gp" 2>/dev/null && [ -s "gnuplot-$terminal.png" ]; then
            gnuplot_terminals="$gnuplot_terminals $terminal"
            set -- "$@" -n "gnuplot $terminal" "gnuplot $terminal.gp"
        else
            echo "gnuplot has no working $terminal terminal: not timed"
        fi
    done
else
    echo "bench_plot: gnuplot is not installed (Debian package gnuplot-nox): timing kelvorin alone, no ratios"
fi
set -- "$@" -n "kelvorin print 300 dpi" "$bin --batch print.fun"

round=1
while [ $round -le $rounds ]; do
    # Each round takes its share of the runs, the first ones any left over.
    share=$(( runs / rounds + (round <= runs % rounds ? 1 : 0) ))
    hyperfine --warmup 2 --runs "$share" -N --export-json "round-$round.json" "$@" >/dev/null 2>&1 </dev/null
    round=$((round + 1))
done
python3 - round-*.json <<'PY'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for r in json.load(open(path))["results"]:
        times.setdefault(r["command"], []).extend(r["times"])
medians = {name: statistics.median(t) for name, t in times.items()}
for name, t in times.items():
    print(f"{name:24} median {medians[name] * 1000:8.1f} ms   min {min(t) * 1000:8.1f} ms   ({len(t)} runs)")
ours = medians["kelvorin png"]
for name in times:
    if name.startswith("gnuplot") or name == "baseline png":
        print(f"kelvorin png is {medians[name] / ours:5.2f}x faster than {name}")
PY
