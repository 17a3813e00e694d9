#!/bin/sh
# Draws the README tour's plot pictures with the built program, as smooth
# 960 x 720 PNG files in docs/.
#
#   scripts/make-tour-pictures.sh [path/to/kelvorin]   (default: build/kelvorin)
set -eu
bin=${1:-build/kelvorin}
case $bin in /*) ;; *) bin=$(pwd)/$bin ;; esac
docs=$(cd "$(dirname "$0")/../docs" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

draw() {  # NAME, then the commands on standard input
    env -u KELVORIN "$bin" --batch --png "$docs/$1.png" --size 960x720 >/dev/null 2>&1
    [ -s "$docs/$1.png" ] || { echo "make-tour-pictures: no $1.png" >&2; exit 1; }
}

draw tour-four-functions <<'FUN'
TITLE Four functions
Y1=SIN(X)
Y2=COS(X)
Y3=SIN(2*X)/2
Y4=J0(X)
NUMPOINTS 2000
GRID ON
PLOT
FUN
draw tour-fourier <<'FUN'
TITLE Fourier series approximation of square wave
Y1 = SIN(X) + SIN(3*X)/3 + SIN(5*X)/5 + SIN(7*X)/7
Y2 = PULSE(0,X,PI) - PULSE(PI,X,2*PI)
DOMAIN .001,2*PI+.001
NUM 200
GRID ON
PLOT
FUN
draw tour-epicycloid <<'FUN'
TITLE Epicycloid drawn as a parametric curve
CTITLE 14
X=5*COS(T)-COS(5*T)
Y=5*SIN(T)-SIN(5*T)
DOMAIN 0,2*PI
NUMPOINTS 400
CF1 3
LABEL OFF
COMMONSCALE ON
PLOT
FUN
