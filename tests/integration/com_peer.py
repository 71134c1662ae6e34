#!/usr/bin/env python3
"""Runs a command while a pty of its own is COM port N of a Wine prefix, its other side either
a relay to another serial device that passes each byte coming back on its own, GAP ms after the
one before, as a real serial line delivers a reply, or a side that never reads, so that the
port's buffers fill:

    com_peer.py (--relay DEVICE [--gap-ms GAP] | --unread) PREFIX N COMMAND [ARGS]

The command finds the port's name, \\\\.\\COMn, in TICKWELL_TEST_COM_PORT.
"""
import argparse
import os
import select
import subprocess
import sys
import threading
import time
import tty


def relay(master, device, gap):
    """What the port writes goes on whole; what comes back, a byte at a time."""
    while True:
        readable, _, _ = select.select([master, device], [], [])
        if master in readable:
            os.write(device, os.read(master, 4096))
        if device in readable:
            for byte in os.read(device, 4096):
                os.write(master, bytes([byte]))
                time.sleep(gap)


def main():
    parser = argparse.ArgumentParser()
    side = parser.add_mutually_exclusive_group(required=True)
    side.add_argument("--relay", metavar="DEVICE")
    side.add_argument("--unread", action="store_true")
    parser.add_argument("--gap-ms", type=float, default=3.0)
    parser.add_argument("prefix")
    parser.add_argument("number", type=int)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    master, slave = os.openpty()
    # Kept open, so that the master never sees a hang-up between the command's opens of the port.
    tty.setraw(slave)
    link = os.path.join(args.prefix, "dosdevices", "com%d" % args.number)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(slave), link)
    try:
        if args.relay:
            device = os.open(args.relay, os.O_RDWR | os.O_NOCTTY)
            threading.Thread(target=relay, args=(master, device, args.gap_ms / 1000),
                             daemon=True).start()
        env = dict(os.environ, TICKWELL_TEST_COM_PORT="\\\\.\\COM%d" % args.number)
        return subprocess.run(args.command, env=env).returncode
    finally:
        os.remove(link)


if __name__ == "__main__":
    sys.exit(main())
