#!/usr/bin/env bash
# Sets up the machine, builds (Release) and runs every test, the window's
# headless. The quick loop after a change: cmake --build build && ctest
# --test-dir build -R <name>.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
