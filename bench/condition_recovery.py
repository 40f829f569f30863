#!/usr/bin/env python3
"""Whether joint fits over conditions tell which parameter differs between
them: simulated experiments of PARTICIPANTS participants x 2 conditions x
TIMES reaction times (2 sessions a condition), made by `inhibition-sim
series` at the start texts but for c0, which is c0 * (1 + EFFECT) in one
condition and c0 * (1 - EFFECT) in the other (EFFECT 0: nothing differs).
Each participant is fitted by `fit --by id --condition condition` with
--vary c0, c1, c1,c0 and none, in double precision; then it counts how often
g2_bic prefers "vary c0" over "no vary" and over "vary c1" (with an effect)
or "no vary" over the others (without), and how well the fitted ratio
c0[b] / c0[a] recovers the true one.

usage: bench/condition_recovery.py [--sim build/src/cli/inhibition-sim]
    [--participants 10] [--times 1000] [--effect 0.3] [--evaluations 500]
    [--jobs N] [--seed 1] [--keep DIR]
"""
import argparse
import csv
import os
import subprocess
import sys
import tempfile
import time

MODELS = {"none": [], "c0": ["--vary", "c0"], "c1": ["--vary", "c1"], "both": ["--vary", "c1,c0"]}
C0 = 0.5  # the start text of c0


def simulate(sim, folder, participants, times, effect, seed):
    """The experiment's rows: id, condition, session, reaction_time."""
    path = os.path.join(folder, "experiment.csv")
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["id", "condition", "session", "reaction_time"])
        for person in range(1, participants + 1):
            for index, (condition, sign) in enumerate((("a", -1), ("b", 1))):
                c0 = repr(C0 * (1 + sign * effect))
                run_seed = str(seed * 100003 + person * 2 + index)
                rows = subprocess.run(
                    [sim, "series", "--series", "2", "--reactions", str(times // 2), "--c0", c0,
                     "--seed", run_seed, "--precision", "double", "--jobs", "1"],
                    check=True, capture_output=True, text=True).stdout.splitlines()
                for row in csv.DictReader(rows):
                    writer.writerow([f"p{person}", condition, row["series"], row["reaction_time"]])
    return path


def fit(sim, data, folder, name, vary, evaluations, jobs, seed):
    """Rows of one model by participant, and the CPU seconds they took."""
    rows = os.path.join(folder, f"vary-{name}.csv")
    command = [sim, "fit", "--data", data, "--by", "id", "--condition", "condition",
               "--group", "session", "--precision", "double", "--evaluations", str(evaluations),
               "--seed", str(seed), "--jobs", str(jobs), "--output", rows, *vary]
    start = os.times()
    subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
    end = os.times()
    with open(rows, newline="") as file:
        table = {row["id"]: row for row in csv.DictReader(file)}
    return table, end.children_user + end.children_system - start.children_user - start.children_system


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sim", default=os.path.join(here, "..", "build", "src", "cli", "inhibition-sim"))
    parser.add_argument("--participants", type=int, default=10)
    parser.add_argument("--times", type=int, default=1000)
    parser.add_argument("--effect", type=float, default=0.3)
    parser.add_argument("--evaluations", type=int, default=500)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="a folder to keep the data and rows in")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="condition-recovery-")
    os.makedirs(folder, exist_ok=True)
    data = simulate(args.sim, folder, args.participants, args.times, args.effect, args.seed)
    fits = {}
    for name, vary in MODELS.items():
        began = time.perf_counter()
        fits[name], cpu = fit(args.sim, data, folder, name, vary, args.evaluations, args.jobs, args.seed)
        print(f"vary {name}: {cpu:.0f} s of CPU, {time.perf_counter() - began:.0f} s wall", flush=True)
    bic = {name: {person: float(row["g2_bic"]) for person, row in table.items()} for name, table in fits.items()}
    people = sorted(fits["none"], key=lambda person: int(person[1:]))
    print("id," + ",".join(f"g2_bic {name}" for name in MODELS) + ",preferred,c0 ratio")
    true_ratio = (1 + args.effect) / (1 - args.effect)
    ratios, preferred = [], []
    for person in people:
        best = min(MODELS, key=lambda name: bic[name][person])
        preferred.append(best)
        row = fits["c0"][person]
        ratio = float(row["c0[b]"]) / float(row["c0[a]"])
        ratios.append(ratio)
        print(person + "," + ",".join(f"{bic[name][person]:.1f}" for name in MODELS) + f",{best},{ratio:.3f}")
    count = len(people)
    if args.effect:
        over_none = sum(bic["c0"][p] < bic["none"][p] for p in people)
        over_c1 = sum(bic["c0"][p] < bic["c1"][p] for p in people)
        print(f"vary c0 preferred over no vary in {over_none} of {count}, over vary c1 in {over_c1} of {count}")
    else:
        kept = sum(bic["none"][p] <= min(bic[name][p] for name in MODELS) for p in people)
        print(f"no vary preferred over every other model in {kept} of {count}")
    errors = [abs(ratio / true_ratio - 1) for ratio in ratios]
    print(f"c0[b] / c0[a]: true {true_ratio:.3f}, fitted mean {sum(ratios) / count:.3f}, "
          f"mean relative error {100 * sum(errors) / count:.1f} %")
    print(f"data and rows in {folder}", file=sys.stderr)


if __name__ == "__main__":
    main()
