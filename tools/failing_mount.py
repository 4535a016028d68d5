#!/usr/bin/python3
"""A failing medium for the tests: a FUSE passthrough of SOURCE at MOUNT whose
files fail on purpose, each as its name says (any of these, anywhere in the
file's name, numbers in bytes or reads):

    eio-at-N         every read that reaches byte N fails with EIO (N may
                     lie inside the first page)
    eio-after-K      the reads of the file after its first K fail with EIO
    shrink-after-K-to-S
                     after K reads the file is truncated to S bytes (in
                     SOURCE, as another program would), later reads see the
                     shorter file
    vanish-after-K   after K reads the file is removed from SOURCE, and every
                     later read of a handle still open fails with EIO
    nospace          writes to the file fail with ENOSPC (a full medium);
                     files of a folder whose name holds it too

Reads are counted per file name since the mount: a test that repeats a case
gives each run a name of its own (a hard link in SOURCE). The mount has no
page cache of its own between opens, so every read of a new process reaches
it. Runs in the foreground until unmounted (umount MOUNT) or signalled.

    failing_mount.py SOURCE MOUNT

Debian's python3-fusepy loads only in /usr/bin/python3."""
import argparse
import errno
import os
import re
import threading

import fusepy

from fuse_passthrough import Passthrough


class Rules:
    """What a file's name asks of it."""

    def __init__(self, name):
        def number(pattern):
            match = re.search(pattern, name)
            return int(match.group(1)) if match else None

        self.eio_at = number(r"eio-at-(\d+)")
        self.eio_after = number(r"eio-after-(\d+)")
        shrink = re.search(r"shrink-after-(\d+)-to-(\d+)", name)
        self.shrink_after, self.shrink_to = (int(shrink.group(1)), int(shrink.group(2))) if shrink else (None, None)
        self.vanish_after = number(r"vanish-after-(\d+)")
        self.nospace = "nospace" in name


class FailingMedium(Passthrough):
    def __init__(self, source):
        super().__init__(source)
        self.guard = threading.Lock()  # not "lock": that name is a FUSE operation
        self.reads = {}  # path -> reads served or failed so far
        self.vanished = set()

    def readlink(self, path):
        return os.readlink(self._path(path))

    def open(self, path, flags):
        return os.open(self._path(path), flags & ~(os.O_CREAT | os.O_EXCL))

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def _count_read(self, path):
        """The number of this read of path (from 1), after the name's rules for it have run."""
        rules = Rules(path)
        with self.guard:
            count = self.reads.get(path, 0) + 1
            self.reads[path] = count
            if rules.shrink_after is not None and count == rules.shrink_after + 1:
                os.truncate(self._path(path), rules.shrink_to)
            if rules.vanish_after is not None and count == rules.vanish_after + 1:
                try:
                    os.unlink(self._path(path))
                except FileNotFoundError:
                    pass
                self.vanished.add(path)
        return rules, count

    def read(self, path, size, offset, fh):
        rules, count = self._count_read(path)
        if path in self.vanished:
            raise fusepy.FuseOSError(errno.EIO)
        if rules.eio_after is not None and count > rules.eio_after:
            raise fusepy.FuseOSError(errno.EIO)
        if rules.eio_at is not None and offset + size > rules.eio_at:
            raise fusepy.FuseOSError(errno.EIO)
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        if "nospace" in path:
            raise fusepy.FuseOSError(errno.ENOSPC)
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        os.truncate(self._path(path), length)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        if "nospace" in path:
            raise fusepy.FuseOSError(errno.ENOSPC)
        os.fsync(fh)
        return 0

    def unlink(self, path):
        os.unlink(self._path(path))

    def rename(self, old, new):
        os.rename(self._path(old), self._path(new))

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def rmdir(self, path):
        os.rmdir(self._path(path))

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mount")
    args = parser.parse_args()
    # No attribute cache: a shrink or a removal is seen at the next look.
    fusepy.FUSE(FailingMedium(os.path.abspath(args.source)), args.mount, foreground=True, nothreads=False,
                attr_timeout=0, entry_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
