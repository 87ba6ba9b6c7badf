#!/usr/bin/env python3
"""The host's start-up against its floor.

Runs the host (`tavolen --run-for 0`, a fresh data folder each run, or
with --warm one data folder that a first run filled) and
`startup_floor` (a program linked to the same libraries that prints one line
and ends) in turn, each timed from exec to a line on standard output: for
the host the first line of the launched key window's tree ("window ..."),
printed once the first window is up (the IM kit's console lines that come
before it are passed over); for the floor its one line. Prints the median
of each over the runs and their ratio. With --fsyncs it also runs the host once under strace and lists the
fsync and fdatasync calls made on its main thread, with the files they
flushed.

  bench/startup_bench.py [--build DIR] [--runs N] [--data-parent DIR] [--warm] [--fsyncs]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


# The first line of the host's window tree (platform/ui/TreeDump).
WINDOW_LINE = b"window "


def seconds_to_line(command, prefix=b""):
    """Seconds from exec to the first line of standard output that starts
    with `prefix`."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    elapsed = None
    for line in process.stdout:
        if line.startswith(prefix):
            elapsed = time.monotonic() - start
            break
    process.stdout.read()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if elapsed is None:
        sys.exit("no line starting with %r from %s" % (prefix.decode(), " ".join(command)))
    return elapsed


def host_command(host, parent, data=None):
    data = data or tempfile.mkdtemp(prefix="startup_bench_", dir=parent)
    return [host, "--data", data, "--run-for", "0"], data


def main_thread_fsyncs(host, parent):
    if not shutil.which("strace"):
        sys.exit("--fsyncs needs strace")
    command, data = host_command(host, parent)
    trace = os.path.join(data, "strace.txt")
    subprocess.run(["strace", "-f", "-y", "-e", "trace=execve,fsync,fdatasync", "-o", trace] + command,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    main_pid = None
    calls = []
    with open(trace) as lines:
        for line in lines:
            # The host's exec names its process, whose id is also its main
            # thread's.
            if main_pid is None and re.match(r"\d+\s+execve\(", line):
                main_pid = line.split()[0]
            match = re.match(r"(\d+)\s+(fsync|fdatasync)\(\d+<([^>]*)>", line)
            if match:
                calls.append((match.group(1), match.group(2), match.group(3)))
    shutil.rmtree(data, ignore_errors=True)
    return [(call, path) for pid, call, path in calls if pid == main_pid], len(calls)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--data-parent", default=".")
    parser.add_argument("--warm", action="store_true", help="start on the same data folder each run")
    parser.add_argument("--fsyncs", action="store_true")
    args = parser.parse_args()
    print("floor: startup_floor, a program linked to the same libraries as the host that prints "
          "one line and ends", flush=True)
    host = os.path.join(args.build, "tools", "host", "tavolen")
    floor = os.path.join(args.build, "bench", "startup_floor")
    parent = os.path.abspath(args.data_parent)
    for program in (host, floor):
        if not os.access(program, os.X_OK):
            sys.exit("missing " + program)

    # One of each first, so that neither pays for a cold page cache (and,
    # with --warm, to fill the data folder).
    command, warm = host_command(host, parent)
    seconds_to_line(command, WINDOW_LINE)
    if not args.warm:
        shutil.rmtree(warm, ignore_errors=True)
        warm = None
    seconds_to_line([floor])

    host_times, floor_times = [], []
    for _ in range(args.runs):
        command, data = host_command(host, parent, warm)
        host_times.append(seconds_to_line(command, WINDOW_LINE))
        if not warm:
            shutil.rmtree(data, ignore_errors=True)
        floor_times.append(seconds_to_line([floor]))
    if warm:
        shutil.rmtree(warm, ignore_errors=True)
    host_median = statistics.median(host_times)
    floor_median = statistics.median(floor_times)
    print("startup_bench: %d runs, %s data folders under %s" % (args.runs, "one filled" if args.warm else "fresh", parent))
    print("  %-28s median %8.1f ms" % ("host to its first window", host_median * 1e3))
    print("  %-28s median %8.1f ms" % ("floor to its first line", floor_median * 1e3))
    print("  ratio of medians %.2f" % (host_median / floor_median))
    if args.fsyncs:
        calls, total = main_thread_fsyncs(host, parent)
        print("  flushes on the main thread: %d (of %d in the process)" % (len(calls), total))
        for call, path in calls:
            print("    %s %s" % (call, path))


if __name__ == "__main__":
    main()
