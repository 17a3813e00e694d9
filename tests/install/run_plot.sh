# Sourced by the install tests. run_plot PROGRAM DIR runs PROGRAM in batch
# mode inside DIR (made empty first) with no KELVORIN variable and a home of
# its own: a plot with a title, written as a picture and printed to a file.
# Fails unless the picture and the page came out without an error.
run_plot() {
  program=$1
  dir=$2
  rm -rf "$dir"
  mkdir -p "$dir/home"
  printf 'TITLE Installed and moved\nY1=SIN(X)\nPRINT ON\nPDEVICE page.pcl\nPLOT\n' > "$dir/plot.fun"
  (cd "$dir" && env -u KELVORIN -u XDG_CONFIG_HOME HOME="$dir/home" \
     "$program" --batch --quiet --png plot%d.png plot.fun </dev/null >stdout.txt 2>stderr.txt) || {
    echo "FAIL: $program exited with status $?"; cat "$dir/stderr.txt"; return 1; }
  # Quiet: any message is an error.
  if [ -s "$dir/stderr.txt" ]; then
    echo "FAIL: $program said:"; cat "$dir/stderr.txt"; return 1
  fi
  for output in plot1.png page.pcl; do
    [ -s "$dir/$output" ] || { echo "FAIL: $program wrote no $output"; return 1; }
  done
}
