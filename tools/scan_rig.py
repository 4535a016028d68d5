#!/usr/bin/python3
"""A disk with slow and unreadable places, for zelkscan's tests and
benchmarks: a read-only FUSE passthrough of SOURCE at MOUNT, mounted with
direct_io so that every read reaches it as it was asked, whose reads sleep
where --slow says and fail with EIO where --eio says. A loop device over a
file of it (losetup -r --direct-io=on) is then a block device whose blocks
take the times the test chose.

    scan_rig.py SOURCE MOUNT [--slow FIRST:END:SECONDS]... [--eio FIRST:END]...
                             [--every SECONDS]

FIRST and END are byte offsets of any file of the mount ([FIRST, END)); a
read that touches a slow range sleeps its seconds once (the longest of the
ranges it touches), one that touches an EIO range fails. --every: the sleep
of every other read. The rig writes "reads.log" nowhere: a test measures
through its own log. Runs in the foreground until unmounted (umount MOUNT)
or signalled.

Debian's python3-fusepy loads only in /usr/bin/python3."""
import argparse
import errno
import os
import time

import fusepy

from fuse_passthrough import Passthrough


def byte_range(text, parts):
    values = text.split(":")
    if len(values) != parts:
        raise argparse.ArgumentTypeError(f"{text}: {parts} values apart by ':' expected")
    return tuple(float(v) if i == 2 else int(v) for i, v in enumerate(values))


class ScanRig(Passthrough):
    def __init__(self, source, slow, eio, every):
        super().__init__(source)
        self.slow = slow
        self.eio = eio
        self.every = every

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise fusepy.FuseOSError(errno.EROFS)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        end = offset + size
        delays = [seconds for first, last, seconds in self.slow if first < end and offset < last]
        delay = max(delays) if delays else self.every
        if delay > 0:
            time.sleep(delay)
        if any(first < end and offset < last for first, last in self.eio):
            raise fusepy.FuseOSError(errno.EIO)
        return os.pread(fh, size, offset)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mount")
    parser.add_argument("--slow", action="append", default=[], type=lambda t: byte_range(t, 3))
    parser.add_argument("--eio", action="append", default=[], type=lambda t: byte_range(t, 2))
    parser.add_argument("--every", type=float, default=0.0)
    args = parser.parse_args()
    fusepy.FUSE(ScanRig(os.path.abspath(args.source), args.slow, args.eio, args.every), args.mount,
                foreground=True, nothreads=False, ro=True, direct_io=True, attr_timeout=0, entry_timeout=0)


if __name__ == "__main__":
    main()
