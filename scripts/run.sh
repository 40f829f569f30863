#!/usr/bin/env bash
# Sets up the machine, builds, and starts the window. Without a display it
# starts one on a virtual X server (Xvfb) and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting the window on a virtual X display (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/src/app/Inhibition "$@"
fi
exec build/src/app/Inhibition "$@"
