#!/usr/bin/python3
"""A slow and a failing medium for the tests: a read-only FUSE passthrough of
SOURCE at MOUNT whose reads all share RATE bytes per second, and whose files
named failing*.bin fail every read that reaches FAIL_OFFSET with an I/O error.
Runs in the foreground until unmounted (umount MOUNT) or signalled.

    slow_mount.py SOURCE MOUNT [--rate BYTES_PER_S] [--fail-offset BYTES]

Debian's python3-fusepy loads only in /usr/bin/python3."""
import argparse
import errno
import os
import threading
import time

import fusepy

from fuse_passthrough import Passthrough


class SlowMedium(Passthrough):
    def __init__(self, source, rate, fail_offset):
        super().__init__(source)
        self.rate = rate
        self.fail_offset = fail_offset
        self.medium = threading.Lock()
        self.free_at = 0.0  # when the medium has served every read asked so far

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise fusepy.FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def _wait_for_medium(self, size):
        # One medium for all readers: each read takes its turn of size / rate.
        with self.medium:
            start = max(time.monotonic(), self.free_at)
            self.free_at = start + size / self.rate
            done = self.free_at
        delay = done - time.monotonic()
        if delay > 0:
            time.sleep(delay)

    def read(self, path, size, offset, fh):
        if os.path.basename(path).startswith("failing") and offset + size > self.fail_offset:
            raise fusepy.FuseOSError(errno.EIO)
        data = os.pread(fh, size, offset)
        self._wait_for_medium(len(data))
        return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mount")
    parser.add_argument("--rate", type=float, default=40e6)
    parser.add_argument("--fail-offset", type=int, default=32 << 20)
    args = parser.parse_args()
    fusepy.FUSE(SlowMedium(os.path.abspath(args.source), args.rate, args.fail_offset), args.mount,
                foreground=True, ro=True, nothreads=False)


if __name__ == "__main__":
    main()
