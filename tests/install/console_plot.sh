# Sourced by the install tests. console_plot PROGRAM DIR starts PROGRAM's
# console in a tmux pane of its own (80 x 25, no passthrough, so plots are
# drawn in text cells) inside DIR (made empty first), with no KELVORIN
# variable and a home of its own; defines a function with a title, presses
# F1 and looks for the plot: the title and the curve's braille cells, and no
# message about a missing font. Escape twice then ends the program, which
# must exit with status 0. Every wait has a deadline.
console_plot() {
  program=$1
  dir=$2
  rm -rf "$dir"
  mkdir -p "$dir/home"
  socket="kelvorin-install-$$"
  pane() { tmux -L "$socket" "$@"; }
  # Waits up to 15 seconds for the pane to hold text (grep pattern).
  pane_shows() {
    i=0
    while [ $i -lt 150 ]; do
      pane capture-pane -p -t kt 2>/dev/null | grep -q -- "$1" && return 0
      sleep 0.1
      i=$((i + 1))
    done
    return 1
  }
  fail() {
    echo "FAIL: $program in the console: $1"
    pane capture-pane -p -t kt 2>/dev/null
    pane kill-server 2>/dev/null
    return 1
  }
  pane -f /dev/null new-session -d -s kt -x 80 -y 25 \
    "cd '$dir' && env -u KELVORIN -u XDG_CONFIG_HOME HOME='$dir/home' TERM=xterm-256color '$program' --no-live; echo \"exit=\$?\"; sleep 30" ||
    { echo "FAIL: tmux could not start"; return 1; }
  pane set -g allow-passthrough off 2>/dev/null
  pane_shows "K E L V O R I N" || { fail "no title screen"; return 1; }
  pane send-keys -t kt x
  pane_shows "F5=Run example" || { fail "no console"; return 1; }
  pane send-keys -t kt -l 'TITLE Installed console'
  pane send-keys -t kt Enter
  pane send-keys -t kt -l 'Y1=SIN(X)'
  pane send-keys -t kt Enter
  pane_shows "Y1=SIN(X)" || { fail "the lines were not taken"; return 1; }
  pane send-keys -t kt F1
  # The plot takes the whole pane: the console's frame goes.
  i=0
  while pane capture-pane -p -t kt | grep -q "F5=Run example"; do
    [ $i -lt 150 ] || { fail "the plot did not show after F1"; return 1; }
    sleep 0.1
    i=$((i + 1))
  done
  pane_shows "Installed console" || { fail "no plot title after F1"; return 1; }
  # The curve in braille dots (U+2800 to U+28FF: UTF-8 e2 a0..a3).
  pane capture-pane -p -t kt | LC_ALL=C grep -q "$(printf '\342[\240-\243]')" ||
    { fail "no braille curve after F1"; return 1; }
  if pane capture-pane -p -t kt | grep -q "Unable to open"; then fail "a font was missing"; return 1; fi
  pane send-keys -t kt Escape
  pane_shows "F5=Run example" || { fail "the console did not come back"; return 1; }
  if pane capture-pane -p -t kt | grep -q "Unable to open"; then fail "a font was missing"; return 1; fi
  pane send-keys -t kt Escape
  pane_shows "exit=" || { fail "the program did not end"; return 1; }
  pane capture-pane -p -t kt | grep -q "exit=0" || { fail "the program did not exit with 0"; return 1; }
  pane kill-server 2>/dev/null
  return 0
}
