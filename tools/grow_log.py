#!/usr/bin/env python3
"""Writes a finished log again as a scanner would while it scans, for the
viewer's tests of a growing log: the header (its text blanked until the
end, as a scan that rewrites it then), the first FIRST records, then the
rest in pieces of PIECE bytes (24 by default: every other piece ends inside
a record) at RATE records a second, and the real header last. The result is
the source's bytes exactly.

  grow_log.py SOURCE TARGET [--first N] [--rate R] [--piece BYTES] [--go FILE]

With --go it waits, after the first records, until FILE exists. Prints
"ready" once the first records are written and "done" at the end.
"""
import argparse
import os
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--first", type=int, default=100)
    parser.add_argument("--rate", type=float, default=12500)
    parser.add_argument("--piece", type=int, default=24)
    parser.add_argument("--go")
    args = parser.parse_args()
    with open(args.source, "rb") as source:
        data = source.read()
    header_length = int.from_bytes(data[:4], "little")
    blank_header = data[:4] + b" " * (header_length - 4)
    begin = header_length + 16 * args.first
    with open(args.target, "wb") as target:
        target.write(blank_header + data[header_length:begin])
        target.flush()
        print("ready", flush=True)
        if args.go:
            while not os.path.exists(args.go):
                time.sleep(0.02)
        start = time.monotonic()
        written = begin
        while written < len(data):
            piece = data[written:written + args.piece]
            target.write(piece)
            target.flush()
            written += len(piece)
            # Paced by the records written so far, so the rate holds over the run.
            due = start + (written - begin) / 16 / args.rate
            pause = due - time.monotonic()
            if pause > 0:
                time.sleep(pause)
        target.seek(0)
        target.write(data[:header_length])
    print("done", flush=True)


if __name__ == "__main__":
    sys.exit(main())
