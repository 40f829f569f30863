#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 1280 x 800) under
# the openbox window manager, as a desktop user would see the window; exits
# 77 (skipped) where Xvfb, openbox or xprop is missing.
set -euo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done

# One attempt: a fresh display and window manager for the command.
attempt() {
  local display_file
  display_file=$(mktemp)
  local pids=()
  # shellcheck disable=SC2317  # called by the trap
  cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -f "$display_file"
  }
  trap cleanup RETURN

  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 "$display_file")"

  # The window manager is ready once it names its check window on the root.
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done

  QT_QPA_PLATFORM=xcb "$@"
}

# On a loaded machine openbox now and then never frames the window in time
# (about once in ten runs with every core busy): a second attempt on a fresh
# display tells that apart from a window that is placed wrong every time.
attempt "$@" && exit 0
echo "first attempt failed; once more on a fresh display"
attempt "$@"
