#!/usr/bin/python3
"""A network share that has stopped answering, for the tests: a FUSE file
system whose root can be listed (it is mounted and looks reachable) but
where every look-up of a file waits for ever, as a share whose server went
silent does. Stopped by killing it (SIGKILL), then unmounted lazily.

    hung_share.py MOUNT_POINT
"""
import stat
import sys
import threading

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations  # the same module under its upstream name


class HungShare(Operations):
    def __init__(self):
        self.forever = threading.Event()

    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        self.forever.wait()
        raise FuseOSError(5)

    def readdir(self, path, fh):
        return [".", ".."]


if __name__ == "__main__":
    FUSE(HungShare(), sys.argv[1], foreground=True, nothreads=False)
