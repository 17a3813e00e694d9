#!/bin/sh
# Builds the Debian package with CPack, unpacks it with dpkg-deb into a
# scratch root and runs the unpacked program there, in batch mode and in
# its console. Exit status 77 (skipped)
# when the machine has no dpkg-deb.
set -u
build=$1
scratch=$2
command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is not installed"; exit 77; }
command -v dpkg-shlibdeps >/dev/null || { echo "skipped: dpkg-shlibdeps (dpkg-dev) is not installed"; exit 77; }
. "$(dirname "$0")/run_plot.sh"
. "$(dirname "$0")/console_plot.sh"
rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  echo "FAIL: cpack"; cat "$scratch/cpack.log"; exit 1; }
package=$(ls "$scratch"/out/kelvorin_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || { echo "FAIL: no .deb came out"; cat "$scratch/cpack.log"; exit 1; }
depends=$(dpkg-deb -f "$package" Depends)
# The program links its libraries dynamically: the package must name each.
for library in libc6 libncursesw6 libchafa0 libcairo2 libpng16-16; do
  case $depends in
    *"$library"*) ;;
    *) echo "FAIL: the package names no $library dependency: '$depends'"; exit 1 ;;
  esac
done
dpkg-deb -x "$package" "$scratch/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
for file in share/bash-completion/completions/kelvorin share/zsh/vendor-completions/_kelvorin \
            share/fish/vendor_completions.d/kelvorin.fish; do
  [ -f "$scratch/root/usr/$file" ] || { echo "FAIL: the package holds no /usr/$file"; exit 1; }
done
run_plot "$scratch/root/usr/bin/kelvorin" "$scratch/run" || exit 1
console_plot "$scratch/root/usr/bin/kelvorin" "$scratch/console" || exit 1
"$scratch/root/usr/bin/kelvorin-pclview" --help >/dev/null || { echo "FAIL: unpacked kelvorin-pclview --help"; exit 1; }
echo "package $(basename "$package"): Depends: $depends"
rm -rf "$scratch"
