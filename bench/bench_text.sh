#!/bin/sh
# Times a text plot's own work side by side with gnuplot's dumb terminal:
# the same plot (four functions of 2000 points with grid and title, 80 x 24
# characters) as `kelvorin --batch --text -` and as gnuplot's `dumb`
# terminal, each less its program's `--version` (starting the process and
# loading its libraries), so that what is compared is the work of the
# plot. The four commands are timed by hyperfine in rounds, each round
# timing every command a few times, and the medians are over all rounds.
# Needs hyperfine, python3 and gnuplot (Debian package gnuplot-nox).
#
#   bench/bench_text.sh [path/to/kelvorin]      (default: build/kelvorin)
#   RUNS=100 ROUNDS=5 bench/bench_text.sh       (runs per command, rounds)
set -eu
bin=${1:-build/kelvorin}
runs=${RUNS:-100}
rounds=${ROUNDS:-5}
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
[ -x "$bin" ] || { echo "bench_text: no program at $bin" >&2; exit 1; }
for tool in hyperfine python3 gnuplot; do
    command -v $tool >/dev/null || { echo "bench_text: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > plot.fun <<'FUN'
TITLE Four functions of 2000 points
DOMAIN -10,10
Y1=SIN(X)
Y2=COS(X)/2
Y3=SIN(3*X)*EXP(-X/4)
Y4=X/8-0.5
NUMPOINTS 2000
GRID ON
PLOT
FUN
cat > plot.gp <<'GP'
set terminal dumb size 80,24
set title "Four functions of 2000 points"
set samples 2000
set grid
plot [-10:10] sin(x), cos(x)/2, sin(3*x)*exp(-x/4), x/8-0.5
GP
"$bin" --batch --text - --cells 80x24 plot.fun < /dev/null > kelvorin.txt 2>/dev/null
gnuplot plot.gp > gnuplot.txt
[ -s kelvorin.txt ] && [ -s gnuplot.txt ] || { echo "bench_text: a plot came out empty" >&2; exit 1; }

per_round=$((runs / rounds))
round=1
while [ "$round" -le "$rounds" ]; do
    hyperfine -N --style none --warmup 3 --runs "$per_round" --export-json "round-$round.json" \
        "$bin --batch --text - --cells 80x24 plot.fun" "$bin --version" \
        "gnuplot plot.gp" "gnuplot --version" > /dev/null
    round=$((round + 1))
done
python3 - round-*.json <<'PY'
import json, statistics, sys
times = {}
for name in sys.argv[1:]:
    for result in json.load(open(name))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) * 1000 for command, values in times.items()}
commands = list(median)
for command in commands:
    print(f"{median[command]:8.2f} ms  {command}")
kelvorin = median[commands[0]] - median[commands[1]]
gnuplot = median[commands[2]] - median[commands[3]]
print(f"own work: kelvorin {kelvorin:.2f} ms, gnuplot dumb {gnuplot:.2f} ms, gnuplot / kelvorin = {gnuplot / kelvorin:.2f}")
PY
