#!/usr/bin/env bash
# Runs the README's cluster recipes as written, read from the README's blocks
# marked "<!-- recipe: NAME -->": GNU parallel on this machine, and the Slurm
# job array on a throw-away single-node Slurm: its munge key, configuration,
# state and logs in a temporary folder, on free ports of its own, its daemons
# ended by their process ids whatever happens. Checks that the shards put together
# are the whole runs' bytes and summary (an experiment's fits among them), and that a shard ending in an error
# fails the recipe before anything is put together. Starting the daemons
# needs root; without it the script says so and skips.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

if (($(id -u) != 0)); then
  echo "cluster recipes skipped: starting the Slurm and munge daemons needs root (sudo $0)"
  exit 0
fi
started=$SECONDS
scripts/setup.sh --cluster
[[ -f build/build.ninja ]] || scripts/build.sh
cmake --build build --target inhibition-sim
tool=$repo/build/src/cli/inhibition-sim

work=$(mktemp -d)
chmod 711 "$work" # munged, running as munge, reaches its folder inside
mkdir "$work/logs"
export SLURM_CONF=$work/slurm/slurm.conf
daemon_pids=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Ends a process by its id: SIGTERM, then SIGKILL after 10 s.
end_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in {1..100}; do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
}

end_daemons() {
  local status=$?
  if ((${#daemon_pids[@]} == 3)); then
    timeout 5 scancel --quiet --user=root 2>/dev/null || true
  fi
  for ((i = ${#daemon_pids[@]} - 1; i >= 0; i--)); do
    end_process "${daemon_pids[i]}"
  done
  if ((status != 0)); then
    for log in "$work"/logs/*; do
      echo "== $log" && tail -n 20 "$log"
    done >&2
  fi
  rm -rf "$work"
}
trap end_daemons EXIT

# The text of the README's block marked "<!-- recipe: NAME -->".
recipe() {
  local text
  text=$(awk -v marker="<!-- recipe: $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }' "$repo/README.md")
  [[ -n $text ]] || fail "README.md has no block marked <!-- recipe: $1 -->"
  printf '%s\n' "$text"
}

# The lines of a recipe with the lines continued by a backslash joined.
logical_lines() {
  sed -e ':joining' -e '/\\$/{N;s/\\\n//;b joining' -e '}' <<<"$1"
}

# The tool's arguments for the whole run that a recipe's line cuts into
# shards: the words after the word matching pattern $1, up to ":::" or a
# shell operator, without --shard and --output and their values.
whole_run_arguments() {
  local -a words
  local word begun=0 skip=0
  read -ra words <<<"$2"
  for word in "${words[@]}"; do
    if ((!begun)); then
      # shellcheck disable=SC2053 # $1 is a pattern
      [[ $word == $1 ]] && begun=1
      continue
    fi
    case $word in ::: | '&&' | '||' | ';' | '|') break ;; esac
    if ((skip)); then
      skip=0
    elif [[ $word == --shard || $word == --output ]]; then
      skip=1
    else
      printf '%s\n' "$word"
    fi
  done
}

# Runs whole the run that the first line of recipe $3 matching regex $1 cuts
# into shards, the tool's arguments following the word matching pattern $2:
# its rows to $4.csv, its summary without the seed to $4.summary.
run_whole() {
  local line
  local -a arguments
  line=$(logical_lines "$3" | grep -m1 -- "$1") || fail "no line matching $1 in the recipe"
  mapfile -t arguments < <(whole_run_arguments "$2" "$line")
  "$tool" "${arguments[@]}" --output "$4.csv" 2>"$4.stderr" || fail "whole run: ${arguments[*]}"
  grep -v '^seed: ' "$4.stderr" >"$4.summary" || true # fit may write nothing there
}

same_bytes() {
  cmp -s "$1" "$2" || fail "$3: $1 is not the same as $2"
}

# An inhibition-sim whose shard 3 (of any count) ends its first reaction in an
# error: the tool keeps the rows before it and exits 1.
failing_tool=$work/failing/inhibition-sim
mkdir -p "$work/failing"
cat >"$failing_tool" <<EOF
#!/bin/bash
for argument; do
  [[ \$argument == 3/* ]] && exec "$tool" "\$@" --max-passes 1
done
exec "$tool" "\$@"
EOF
chmod +x "$failing_tool"

# Runs recipe text $2 in folder $1 with tool $3 as its
# build/src/cli/inhibition-sim and first on PATH as inhibition-sim (Slurm's
# tasks inherit both), standard output to $1/out and standard error to
# $1/err; returns the recipe's status.
run_recipe_in() {
  mkdir -p "$1/build/src/cli"
  ln -s "$3" "$1/build/src/cli/inhibition-sim"
  (cd "$1" && PATH=$1/build/src/cli:$PATH bash -c "$2" >out 2>err)
}

# Fails with the end of what the recipe run in folder $1 wrote to standard
# error (and its Slurm tasks' output), and message $2.
fail_showing() {
  tail -n 5 "$1"/err "$1"/slurm-*.out >&2 2>/dev/null || true
  fail "$2"
}

check_parallel_recipe() {
  local text dir=$work/parallel
  text=$(recipe parallel)
  run_recipe_in "$dir" "$text" "$tool" || fail_showing "$dir" "parallel recipe exited with status $?"
  run_whole '^parallel ' '*/inhibition-sim' "$text" "$dir/whole"
  same_bytes "$dir/rows.csv" "$dir/whole.csv" "parallel: the shards put together"
  same_bytes "$dir/out" "$dir/whole.summary" "parallel: summarize of the shards"
  echo "ok: parallel: the shards put together are the whole run's bytes and summary"

  dir=$work/parallel-failing
  if run_recipe_in "$dir" "$text" "$failing_tool"; then
    fail "parallel recipe succeeded although shard 3 failed"
  fi
  [[ ! -e $dir/rows.csv && ! -s $dir/out ]] || fail "parallel: a failed run was put together"
  echo "ok: parallel: a shard ending in an error fails the recipe before cat"
}

# A port on which nothing listens.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    (: <"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  echo "$port"
}

# Waits up to 30 s for "$what" (command "$@") while the daemons run.
wait_for() {
  local what=$1 pid
  shift
  for _ in {1..300}; do
    "$@" && return 0
    for pid in "${daemon_pids[@]}"; do
      kill -0 "$pid" 2>/dev/null || fail "a daemon ended while waiting for $what"
    done
    sleep 0.1
  done
  fail "no $what within 30 s"
}

start_munge() {
  local dir=$work/munge
  install -d -o munge -g munge -m 711 "$dir" # munged wants its socket reachable by all
  dd if=/dev/urandom of="$dir/munge.key" bs=1024 count=1 status=none
  chown munge:munge "$dir/munge.key"
  chmod 400 "$dir/munge.key"
  setpriv --reuid=munge --regid=munge --init-groups \
    munged --foreground --socket="$dir/socket" --key-file="$dir/munge.key" \
    --pid-file="$dir/munged.pid" --seed-file="$dir/munged.seed" \
    --log-file="$work/logs/munged.log" 2>"$work/logs/munged.stderr" &
  daemon_pids+=($!)
  wait_for "munged's socket" test -S "$dir/socket"
}

write_slurm_conf() {
  local host dir=$work/slurm
  host=$(uname -n)
  host=${host%%.*}
  mkdir -p "$dir/state" "$dir/spool"
  local controller_port daemon_port
  controller_port=$(free_port)
  daemon_port=$(free_port)
  # config_overrides: the node has the CPUs named here, room for the whole
  # job array at once whatever this machine has. MinJobAge=4 makes
  # sbatch --wait look every 2 s.
  cat >"$SLURM_CONF" <<EOF
ClusterName=inhibition
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$daemon_port
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/builtin
MpiDefault=none
ReturnToService=2
MinJobAge=4
SlurmdParameters=config_overrides
NodeName=$host NodeAddr=127.0.0.1 CPUs=64 State=UNKNOWN
PartitionName=debug Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
}

node_idle() {
  [[ $(sinfo --noheader --Node --format=%t 2>/dev/null) == idle ]]
}

start_slurm() {
  start_munge
  write_slurm_conf
  slurmctld -D >"$work/logs/slurmctld.log" 2>&1 &
  daemon_pids+=($!)
  slurmd -D >"$work/logs/slurmd.log" 2>&1 &
  daemon_pids+=($!)
  wait_for "idle Slurm node" node_idle
}

# Runs sbatch recipe $2 in the new folder $1 with job script $3 and tool $4.
run_sbatch_recipe_in() {
  mkdir -p "$1"
  printf '%s\n' "$3" >"$1/shards.sbatch"
  run_recipe_in "$1" "$2" "$4"
}

check_slurm_recipe() {
  local text job_script dir=$work/sbatch
  local -a shards
  text=$(recipe sbatch)
  job_script=$(recipe shards.sbatch)
  run_sbatch_recipe_in "$dir" "$text" "$job_script" "$tool" || fail_showing "$dir" "sbatch recipe exited with status $?"
  run_whole '^sbatch .* sweep ' shards.sbatch "$text" "$dir/whole-sweep"
  run_whole '^sbatch .* series ' shards.sbatch "$text" "$dir/whole-series"
  same_bytes "$dir/sweep.csv" "$dir/whole-sweep.csv" "slurm: the sweep's shards put together"
  mapfile -t shards < <(printf '%s\n' "$dir"/series-*.csv | sort -V)
  cat "${shards[@]}" >"$dir/series.csv"
  same_bytes "$dir/series.csv" "$dir/whole-series.csv" "slurm: the series' shards put together"
  grep -v '^Submitted batch job ' "$dir/out" >"$dir/summary"
  same_bytes "$dir/summary" "$dir/whole-series.summary" "slurm: summarize of the series' shards"
  echo "ok: slurm: the shards put together are the whole sweep's and series' bytes and summary"

  dir=$work/sbatch-failing
  if run_sbatch_recipe_in "$dir" "$text" "$job_script" "$failing_tool"; then
    fail "sbatch recipe succeeded although task 3 failed"
  fi
  [[ ! -e $dir/sweep.csv ]] || fail "slurm: a failed sweep was put together"
  ! grep -q '^reactions: ' "$dir/out" || fail "slurm: a failed series was summarised"
  echo "ok: slurm: a task ending in an error fails the recipe before cat"
}

check_experiment_recipe() {
  local text job_script dir=$work/experiment
  text=$(recipe experiment)
  job_script=$(recipe shards.sbatch)
  run_sbatch_recipe_in "$dir" "$text" "$job_script" "$tool" || fail_showing "$dir" "experiment recipe exited with status $?"
  (cd "$dir" && run_whole '^ *sbatch .* fit ' shards.sbatch "$text" "$dir/whole-fits")
  same_bytes "$dir/experiment-fits.csv" "$dir/whole-fits.csv" "slurm: the experiment's shards put together"
  (($(wc -l <"$dir/experiment-fits.csv") == 17)) || fail "slurm: the experiment has not a row a group"
  echo "ok: slurm: the experiment's shards put together are the whole fit's bytes"

  dir=$work/experiment-failing
  if run_sbatch_recipe_in "$dir" "$text" "$job_script" "$failing_tool"; then
    fail "experiment recipe succeeded although task 3 failed"
  fi
  [[ ! -e $dir/experiment-fits.csv ]] || fail "slurm: a failed experiment was put together"
  echo "ok: slurm: a task ending in an error fails the experiment recipe before cat"
}

check_parallel_recipe
start_slurm
check_slurm_recipe
check_experiment_recipe
echo "cluster recipes: all checks passed in $((SECONDS - started)) s"
