#!/usr/bin/env python3
"""Fits of real reaction times, as a researcher would run them: each
participant and instruction of Ratcliff and Rouder's (1998) brightness
experiment (the rr98 data set of R's rtdists, exported whole as CSV) fitted
on its own, every trial kept in the chain in trial order, sessions grouped by
session and block, errors and the data set's outliers chained but not
scored; default options otherwise (but double precision, as recommended for
real data), with several seeds. Prints, for each fit, the estimates, G², the
dependence term, the criteria, the status, the starts' gap and tolerance, the
objective's jitter, the CPU time, and whether the seeds ended within the
seeds' tolerance of each other: SEEDS_AGREEMENT times the largest of their
objective_jitter (the objective's standard deviation over simulation seeds
at the estimate); five draws of one normal quantity span more than four of
its standard deviations in about 3 % of cases.

usage: bench/real_data_fits.py RR98_CSV [--seeds 1,2,3,4,5] [--jobs 2]
           [--tool build/src/cli/inhibition-sim] [--extra "--precision double"]
(15 to 35 s of CPU a fit in double precision, minutes in extended)
"""
import argparse
import csv
import io
import os
import resource
import subprocess
import sys
import tempfile
import time

SEEDS_AGREEMENT = 4.0  # seeds agree when their objectives span less than this many jitters


def trials_by_fit(path):
    """The trials of each participant and instruction, in trial order."""
    with open(path, newline="") as file:
        rows = list(csv.DictReader(file))
    rows.sort(key=lambda r: (r["id"], int(r["session"]), int(r["block"]), int(r["trial"])))
    fits = {}
    for row in rows:
        fits.setdefault((row["id"], row["instruction"]), []).append(row)
    return fits


def write_data(rows, folder, name):
    path = os.path.join(folder, name + ".csv")
    with open(path, "w", newline="") as file:
        out = csv.writer(file)
        out.writerow(["session", "block", "rt", "scored"])
        for row in rows:
            scored = row["correct"] == "TRUE" and row["outlier"] == "FALSE"
            out.writerow([row["session"], row["block"], row["rt"], int(scored)])
    return path


def fit(tool, data, seed, jobs, extra):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    run = subprocess.run([tool, "fit", "--data", data, "--column", "rt", "--group",
                          "session,block", "--scored", "scored", "--seed", str(seed), "--jobs",
                          str(jobs)] + extra, capture_output=True, text=True, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if run.returncode != 0:
        sys.exit(f"{data}, seed {seed}: {run.stderr.strip()}")
    row = next(csv.DictReader(io.StringIO(run.stdout)))
    row["cpu"] = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    row["wall"] = time.monotonic() - started
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("data")
    parser.add_argument("--seeds", default="1,2,3,4,5")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--tool", default="build/src/cli/inhibition-sim")
    parser.add_argument("--extra", default="--precision double", help="further fit options")
    args = parser.parse_args()
    seeds = [int(seed) for seed in args.seeds.split(",")]
    print("| participant | instruction | scored / trials | seed | A | a0 | c1 | c0 | G² | "
          "dependence | g2_bic | status | start gap / tolerance | objective jitter | at bound | "
          "CPU s |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for (participant, instruction), rows in trials_by_fit(args.data).items():
            data = write_data(rows, folder, f"{participant}_{instruction}")
            objectives = []
            jitters = []
            for seed in seeds:
                row = fit(args.tool, data, seed, args.jobs, args.extra.split())
                objectives.append(float(row["objective"]))
                jitters.append(float(row["objective_jitter"]))
                print(f"| {participant} | {instruction} | {row['reactions']} / {len(rows)} | "
                      f"{seed} | {float(row['A']):.4g} | {float(row['a0']):.4g} | "
                      f"{float(row['c1']):.4g} | {float(row['c0']):.4g} | "
                      f"{float(row['g2']):.1f} | {float(row['dependence_term']):.1f} | "
                      f"{float(row['g2_bic']):.1f} | {row['status'].split(':')[0]} | "
                      f"{float(row['start_gap']):.2f} / {float(row['start_tolerance']):.2f} | "
                      f"{float(row['objective_jitter']):.1f} | {row['at_bound']} | "
                      f"{row['cpu']:.0f} |", flush=True)
            spread = max(objectives) - min(objectives)
            tolerance = SEEDS_AGREEMENT * max(jitters)
            print(f"| {participant} | {instruction} | seeds' objectives spread {spread:.1f}, "
                  f"tolerance {tolerance:.1f}: {'within' if spread < tolerance else 'beyond'} "
                  "|||||||||||||", flush=True)


if __name__ == "__main__":
    main()
