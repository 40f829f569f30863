#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). With
# INHIBITION_WARNINGS_AS_ERRORS=ON in the environment, warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DINHIBITION_WARNINGS_AS_ERRORS="${INHIBITION_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
