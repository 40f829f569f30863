#!/usr/bin/env python3
"""Throughput of inhibition-sim beside the peer scripts of ../shared/peers:
whole processes on the same reactions, one job, alternating the commands and
quoting the median of their CPU times (user + system) and the ratio of the
medians. The jobs comparison quotes wall-clock times instead: two jobs spend
the same CPU time in less wall-clock time.

usage: bench/peer_ratios.py [--sim build/src/cli/inhibition-sim]
                            [--peers ../shared/peers] [--runs 5] [--only NAME]
"""
import argparse
import os
import statistics
import subprocess
import time

PYTHON = "/usr/bin/python3"  # Debian's interpreter, with python3-numpy


def numpy_env():
    env = dict(os.environ)
    env.pop("OPENBLAS_CORETYPE", None)
    env.pop("OPENBLAS_L2_SIZE", None)
    return env


def measure(command, env=None):
    """CPU seconds (user + system) and wall-clock seconds of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("failed: " + " ".join(command))
    return usage.ru_utime + usage.ru_stime, wall


def compare(name, tool, peer, runs, target, clock="cpu", peer_env=None):
    """Alternates the two commands; prints the medians and their ratio."""
    index = 0 if clock == "cpu" else 1
    tool_times, peer_times = [], []
    for _ in range(runs):
        tool_times.append(measure(tool)[index])
        peer_times.append(measure(peer, peer_env)[index])
    tool_median = statistics.median(tool_times)
    peer_median = statistics.median(peer_times)
    ratio = peer_median / tool_median
    print(f"{name}\n  tool: {' '.join(tool)}\n  peer: {' '.join(peer)}\n"
          f"  {clock} median: tool {tool_median:.3f} s, peer {peer_median:.3f} s, "
          f"ratio {ratio:.2f} x (target {target} x)", flush=True)


def processor():
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        if line.startswith("Model name:"):
            return line.split(":", 1)[1].strip()
    return "unknown"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sim", default=os.path.join(here, "..", "build", "src", "cli", "inhibition-sim"))
    parser.add_argument("--peers", default=os.path.join(here, "..", "..", "shared", "peers"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="run only the comparisons whose name holds this text")
    args = parser.parse_args()
    sim, runs = args.sim, args.runs
    numpy_peer = [PYTHON, os.path.join(args.peers, "series_numpy.py"), "10000", "300", "1"]
    # The same series keeping every time and printing the sweep's own fields.
    summary_peer = [PYTHON, os.path.join(here, "series_numpy_summary.py"), "10000", "300", "1"]
    loop_peer = [PYTHON, os.path.join(args.peers, "series.py"), "300000", "1"]
    big = ["--series", "10000", "--reactions", "300", "--seed", "1"]
    double = ["--precision", "double"]
    comparisons = [
        ("double sweep 10000 x 300", [sim, "sweep", *big, "--jobs", "1", *double], numpy_peer, 10, "cpu"),
        ("double sweep 10000 x 300 against the same summary in numpy",
         [sim, "sweep", *big, "--jobs", "1", *double], summary_peer, 10, "cpu"),
        ("double series 10000 x 300, rows", [sim, "series", *big, "--jobs", "1", "--output", "/dev/null", *double],
         numpy_peer, 3, "cpu"),
        ("double series 1 x 300000", [sim, "series", "--series", "1", "--reactions", "300000", "--seed", "1",
                                      "--output", "/dev/null", *double], loop_peer, 20, "cpu"),
        ("double sweep, 2 jobs against 1", [sim, "sweep", *big, "--jobs", "2", *double],
         [sim, "sweep", *big, "--jobs", "1", *double], 1.7, "wall"),
        ("extended sweep 10000 x 300", [sim, "sweep", *big, "--jobs", "1"], numpy_peer, 1.8, "cpu"),
        ("extended series 10000 x 300, rows", [sim, "series", *big, "--jobs", "1", "--output", "/dev/null"],
         numpy_peer, 1.3, "cpu"),
        ("extended sweep, 2 jobs against 1", [sim, "sweep", *big, "--jobs", "2"], [sim, "sweep", *big, "--jobs", "1"],
         1.85, "wall"),
    ]
    print(f"processor: {processor()}; {runs} alternating runs each", flush=True)
    for name, tool, peer, target, clock in comparisons:
        if args.only and args.only not in name:
            continue
        peer_env = numpy_env() if peer in (numpy_peer, summary_peer) else None
        compare(name, tool, peer, runs, target, clock, peer_env)


if __name__ == "__main__":
    main()
