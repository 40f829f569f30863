#!/usr/bin/env bash
# The checks too slow for every change: the Qt-free libraries, the tool and
# their tests built with ASan and UBSan into build-asan/ and run, and again
# with TSan into build-tsan/; the fuzz targets built with clang into
# build-fuzz/, each given a short run from its seed corpus; and the code's
# formatting against .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== Formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# Builds the Qt-free libraries, the tool and their tests into $1 with the
# sanitizer flags $2, and runs the tests, after the command and arguments
# that follow, if any. -O1 keeps the build short; the Release build has
# checked the warnings (the sanitizers make GCC see uninitialised values in
# the standard library). The Python module is left out: it would load into
# an interpreter without the sanitizers' runtime.
sanitized_tests() {
  local dir=$1 flags=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Sanitized \
    -DINHIBITION_BUILD_UI=OFF -DINHIBITION_BUILD_BENCH=OFF -DINHIBITION_WARNINGS_AS_ERRORS=OFF \
    -DINHIBITION_BUILD_PYTHON=OFF \
    -DCMAKE_CXX_FLAGS="-O1 $flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
  "$@" ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
}

echo "== Qt-free libraries, tool and tests under ASan and UBSan"
sanitized_tests build-asan \
  "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

echo "== Qt-free libraries, tool and tests under ThreadSanitizer"
# The batch runs, fits, pipelines and progress bar share data between
# threads. Every Qt-free test runs: about 2.5 minutes of build and test on
# two cores. GCC's TSan cannot map its shadow memory where the kernel
# randomises addresses over more bits (vm.mmap_rnd_bits above 28): the
# tests run with that randomisation off.
TSAN_OPTIONS="halt_on_error=1" sanitized_tests build-tsan \
  "-fsanitize=thread -fno-omit-frame-pointer" setarch "$(uname -m)" --addr-no-randomize

echo "== Fuzz targets, a few seconds each"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DINHIBITION_BUILD_UI=OFF -DINHIBITION_BUILD_TESTS=OFF -DINHIBITION_BUILD_BENCH=OFF \
  -DINHIBITION_BUILD_FUZZ=ON \
  -DINHIBITION_WARNINGS_AS_ERRORS="${INHIBITION_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  found=$(mktemp -d)
  build-fuzz/fuzz/"$target" -max_total_time="${INHIBITION_FUZZ_SECONDS:-5}" \
    -print_final_stats=1 "$found" "$corpus" 2>"$found.log" \
    || { cat "$found.log"; exit 1; }
  echo "$target: $(grep -o 'number_of_executed_units: [0-9]*' "$found.log"), no finding"
  rm -rf "$found" "$found.log"
done
