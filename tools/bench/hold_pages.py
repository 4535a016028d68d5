#!/usr/bin/env python3
"""Keeps files in the page cache while a benchmark runs: maps each one, reads
a byte of every page and waits to be killed. A page that some process maps
is not taken by the kernel's reclaim of cold file pages, which otherwise
drops parts of a log between two runs that both claim to read from the
cache (the second then reads the disk).
    hold_pages.py FILE...   (prints "held" once every page is in)"""
import mmap
import signal
import sys


def hold(path):
    with open(path, "rb") as file:
        view = mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ)
    total = 0
    for offset in range(0, len(view), mmap.PAGESIZE):
        total += view[offset]
    return view, total


def main():
    views = [hold(path)[0] for path in sys.argv[1:]]
    print("held", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while views:
        signal.pause()


if __name__ == "__main__":
    main()
