"""What the kernel shows of the program's connections and open devices, and a port that never
answers, for tests that must not ask a window whose thread may be waiting."""

import os
import socket
import time

from desktop import wait_until

# States of /proc/net/tcp.
ESTABLISHED, SYN_SENT, CLOSE_WAIT = 1, 2, 8


def tcp_sockets(state, local_port=None, remote_port=None):
    """The IPv4 TCP sockets in that state with those ports, as the kernel lists them: the bytes
    that each has waiting to be read."""
    found = []
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            local, remote, their_state, queues = line.split()[1:5]
            if (int(their_state, 16) == state
                    and local_port in (None, int(local.split(":")[1], 16))
                    and remote_port in (None, int(remote.split(":")[1], 16))):
                found.append(int(queues.split(":")[1], 16))
    return found


def holders(device, pids):
    """Those of pids with a descriptor of device, each as "PID NAME". A pty whose other side has
    closed shows as "DEVICE (deleted)"; its number may soon be another pty's, of any process."""
    found = []
    for pid in pids:
        fds = "/proc/%d/fd" % pid
        try:
            targets = set()
            for fd in os.listdir(fds):
                try:
                    targets.add(os.readlink(os.path.join(fds, fd)))
                except OSError:  # closed meanwhile
                    pass
            with open("/proc/%d/comm" % pid) as name:
                if targets & {device, device + " (deleted)"}:
                    found.append("%d %s" % (pid, name.read().strip()))
        except OSError:  # ended meanwhile
            pass
    return found


def full_listener(test):
    """A loopback port that takes no connection and refuses none: its listener's queue is full,
    so the kernel drops every new attempt unanswered, and a connect waits its whole limit."""
    listener = socket.socket()
    test.addCleanup(listener.close)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    queued = socket.create_connection(listener.getsockname())  # the one the queue holds
    test.addCleanup(queued.close)
    return listener.getsockname()[1]


def connecting(port):
    """A question for a_second_into: an attempt to connect to port is pending."""
    return lambda: bool(tcp_sockets(SYN_SENT, remote_port=port))


def unread_at(port):
    """A question for a_second_into: bytes sent to the listener on port wait unread there."""
    return lambda: any(tcp_sockets(ESTABLISHED, local_port=port))


def a_second_into(started, waiting, what):
    """Returns a second after started, once waiting() has held, and still holds: the program
    is then a second into a wait that it was not asked about meanwhile."""
    wait_until(waiting, message=what + " did not begin")
    time.sleep(max(0.0, started + 1 - time.monotonic()))
    if not waiting():
        raise AssertionError(what + " ended within 1 s")
