#!/usr/bin/env bash
# Runs the same commands with two builds of inhibition-sim and reports every
# output, error text or exit status that differs: the check that a change
# leaves the default (extended precision) output byte for byte as it was.
# The commands cover series with trace lines and summaries, reactions that
# end in errors or at the pass limit, extreme parameters, sweeps with failing
# points, a shard, and replays.
#
# usage: scripts/compare-outputs.sh OLD_BINARY NEW_BINARY
set -euo pipefail
(($# == 2)) || { echo "usage: $0 OLD_BINARY NEW_BINARY" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.5\n0.25\n0.75\n0.1\n0.9\n0.3\n' >"$work/draws.txt"
printf '0.5\n0\n' >"$work/zero.txt"

commands=(
  "series --series 5 --reactions 200 --seed 3 --jobs 2 --trace TRACE --summary SUMMARY"
  "series --series 3 --reactions 1500 --seed 11 --jobs 3"
  "series --series 2 --reactions 50 --seed 5 --c1 100 --A 30"
  "series --series 2 --reactions 20 --seed 6 --a1 1e100 --max-passes 70000"
  "series --series 2 --reactions 20 --seed 6 --A 1e308"
  "series --series 3 --reactions 30 --seed 8 --M 1e300 --a1 1e300 --a0 1e300 --c1 5 --c0 1 --y0 0 --A 1000 --jobs 2"
  "series --series 3 --reactions 30 --seed 8 --M 1e-300 --a1 1e-300 --a0 1e-300 --c1 5 --c0 1 --y0 0 --A 1000"
  "series --series 2 --reactions 10 --seed 9 --A 5e-306 --a1 2e307 --a0 1e308 --c1 1e308 --c0 1e308 --M 1 --y0 0"
  "series --series 2 --reactions 10 --seed 9 --A 1000 --a1 1e-10 --c1 5e-310 --M 1e300 --y0 0"
  "sweep --seed 2 --A 5,1e308 --c1 0.5,0,x --series 2 --reactions 20"
  "sweep --seed 4 --c1 0.25,0.5,1e-4 --y0 1:3:1 --series 5 --reactions 60 --jobs 2"
  "sweep --seed 7 --a1 1e-300,1,1e300 --M 1e-300,10,1e300 --y0 0 --series 2 --reactions 10 --max-passes 100000"
  "sweep --seed 1 --series 300 --reactions 100 --jobs 2 --shard 2/3"
  "replay --draws $work/draws.txt --A 1"
  "replay --draws $work/draws.txt --A 1 --start 7.25"
  "replay --draws $work/zero.txt --A 100"
)

# Runs command $2 with binary $1 into folder $3.
run() {
  mkdir -p "$3"
  local command=${2//TRACE/$3/trace.txt}
  command=${command//SUMMARY/$3/summary.csv}
  # shellcheck disable=SC2086  # the command's words
  set +e
  "$1" $command >"$3/out" 2>"$3/err"
  echo $? >"$3/status"
  set -e
}

differences=0
for i in "${!commands[@]}"; do
  run "$1" "${commands[$i]}" "$work/old/$i"
  run "$2" "${commands[$i]}" "$work/new/$i"
  for file in "$work/old/$i"/*; do
    if ! cmp -s "$file" "$work/new/$i/$(basename "$file")"; then
      echo "differs: $(basename "$file") of: ${commands[$i]}"
      differences=$((differences + 1))
    fi
  done
done
echo "${#commands[@]} commands, $differences outputs differ"
((differences == 0))
