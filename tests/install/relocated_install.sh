#!/bin/sh
# Installs the build tree to a scratch prefix, moves the installed tree to
# another place and runs the moved program from another directory. Its plot
# and printed page must come out as the build tree's program makes them, so
# it found its fonts relative to itself, and its console must plot; a copy
# without its share/ directory must say that the fonts are missing.
set -u
build=$1
scratch=$2
. "$(dirname "$0")/run_plot.sh"
. "$(dirname "$0")/console_plot.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || {
  echo "FAIL: cmake --install"; cat "$scratch/install.log"; exit 1; }
mv "$scratch/prefix" "$scratch/moved"
moved=$scratch/moved

for file in bin/kelvorin bin/kelvorin-pclview share/kelvorin/KELVORIN.FON share/kelvorin/KELVORIN.LJF \
            share/man/man1/kelvorin.1 share/man/man1/kelvorin-pclview.1 \
            share/bash-completion/completions/kelvorin share/bash-completion/completions/kelvorin-pclview \
            share/zsh/vendor-completions/_kelvorin share/zsh/site-functions/_kelvorin \
            share/fish/vendor_completions.d/kelvorin.fish share/fish/vendor_completions.d/kelvorin-pclview.fish; do
  [ -f "$moved/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done

"$moved/bin/kelvorin-pclview" --help >/dev/null || { echo "FAIL: kelvorin-pclview --help"; exit 1; }
if command -v bash >/dev/null; then
  completion=$moved/share/bash-completion/completions/kelvorin
  offered=$(bash -c '. "$1"; COMP_WORDS=(kelvorin --ba); COMP_CWORD=1; _kelvorin; echo "${COMPREPLY[*]}"' sh "$completion")
  [ "$offered" = "--batch" ] || { echo "FAIL: completing --ba offered '$offered'"; exit 1; }
  offered=$(bash -c '. "$1"; COMP_WORDS=(kelvorin --color = n); COMP_CWORD=3; _kelvorin; echo "${COMPREPLY[*]}"' sh "$completion")
  [ "$offered" = "never" ] || { echo "FAIL: completing --color=n offered '$offered'"; exit 1; }
fi
# zsh takes the file as the completion of both programs.
if command -v zsh >/dev/null; then
  registered=$(zsh -fc 'fpath=("$1" $fpath); autoload -U compinit; compinit -u -D; print -r -- "$_comps[kelvorin] $_comps[kelvorin-pclview]"' \
               sh "$moved/share/zsh/site-functions")
  [ "$registered" = "_kelvorin _kelvorin" ] || { echo "FAIL: zsh registered '$registered'"; exit 1; }
fi
if command -v fish >/dev/null; then
  offered=$(fish -c 'source $argv[1]; complete -C "kelvorin --color=ne"' "$moved/share/fish/vendor_completions.d/kelvorin.fish")
  case $offered in
    --color=never*) ;;
    *) echo "FAIL: fish completing --color=ne offered '$offered'"; exit 1 ;;
  esac
fi

run_plot "$moved/bin/kelvorin" "$scratch/installed" || exit 1
run_plot "$build/kelvorin" "$scratch/reference" || exit 1
for output in plot1.png page.pcl; do
  cmp -s "$scratch/installed/$output" "$scratch/reference/$output" || {
    echo "FAIL: the moved program's $output differs from the build tree's"; exit 1; }
done
"$moved/bin/kelvorin-pclview" "$scratch/installed/page.pcl" "$scratch/installed/page.png" || {
  echo "FAIL: the moved kelvorin-pclview could not read the printed page"; exit 1; }

# Without its data nothing else is found: the missing font is reported.
mkdir -p "$scratch/lonely/bin"
cp "$moved/bin/kelvorin" "$scratch/lonely/bin/"
if run_plot "$scratch/lonely/bin/kelvorin" "$scratch/without-data" >/dev/null; then
  echo "FAIL: a program without its fonts plotted without a message"; exit 1
fi
grep -q "Unable to open KELVORIN.FON font file." "$scratch/without-data/stderr.txt" || {
  echo "FAIL: the missing font file was not reported:"; cat "$scratch/without-data/stderr.txt"; exit 1; }

# One program: nothing but kelvorin and the page viewer is installed to run.
extra=$(find "$moved" -type f -perm -u+x ! -name kelvorin ! -name kelvorin-pclview)
[ -z "$extra" ] || { echo "FAIL: more programs were installed: $extra"; exit 1; }

# The moved console plots: F1 finds the fonts relative to the program.
console_plot "$moved/bin/kelvorin" "$scratch/console" || exit 1
rm -rf "$scratch"
echo "relocated install: plot and page as from the build tree"
