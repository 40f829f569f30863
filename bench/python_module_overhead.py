#!/usr/bin/python3
"""The Python module's overhead over the tool on the same reactions.

Runs the same series (same seed, shape and jobs) through inhibition-sim, its
rows written to /dev/null, and through inhibition.series, its rows kept as
numpy arrays, several times each in turn, and prints the best wall and CPU
times of each and the module's overhead over the tool.

    /usr/bin/python3 bench/python_module_overhead.py [BUILD_DIR] [--reactions N]
        [--series S] [--jobs J] [--repeats R]

BUILD_DIR (default build) holds src/cli/inhibition-sim and python/inhibition*.so.
"""

import argparse
import os
import resource
import subprocess
import sys
import time


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def own_cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def timed(run, cpu):
    """Wall and CPU seconds of one run."""
    wall, spent = time.perf_counter(), cpu()
    run()
    return time.perf_counter() - wall, cpu() - spent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--reactions", type=int, default=1_000_000)
    parser.add_argument("--series", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--repeats", type=int, default=5)
    options = parser.parse_args()
    sys.path.insert(0, os.path.join(options.build, "python"))
    import inhibition  # the module built in BUILD_DIR

    shape = dict(series=options.series, reactions=options.reactions, seed=1, jobs=options.jobs)
    command = [os.path.join(options.build, "src", "cli", "inhibition-sim"), "series"]
    for name, value in shape.items():
        command += [f"--{name}", str(value)]
    command += ["--output", os.devnull]

    def tool():
        subprocess.run(command, check=True, stderr=subprocess.DEVNULL)

    def module():
        inhibition.series(**shape)

    best = {"tool": [float("inf")] * 2, "module": [float("inf")] * 2}
    for _ in range(options.repeats):
        for name, run, cpu in (("tool", tool, children_cpu), ("module", module, own_cpu)):
            best[name] = [min(b, t) for b, t in zip(best[name], timed(run, cpu))]
    total = options.series * options.reactions
    print(f"{total} reactions ({options.series} series, {options.jobs} jobs), "
          f"best of {options.repeats}:")
    for name, (wall, cpu) in best.items():
        print(f"  {name:6} wall {wall:.3f} s, cpu {cpu:.3f} s")
    for index, what in enumerate(("wall", "cpu")):
        overhead = best["module"][index] / best["tool"][index] - 1
        print(f"  module overhead ({what}): {overhead:+.1%}")


if __name__ == "__main__":
    main()
