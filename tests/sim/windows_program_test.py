"""The Windows build's tickwell-sim under Wine: it refuses the pty options, serves a client over
TCP, and ends with status 0 on Ctrl-C, which Wine delivers for SIGINT. Wine ends a program that
leaves Ctrl-C unhandled with status 0 too, so what this shows is that the console handler's
request ends the serving at once.

Usage: windows_program_test.py EMULATOR... PROGRAM
"""
import signal
import socket
import subprocess
import sys
import time

END = b"\xc8"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    command = sys.argv[1:]
    refused = subprocess.run(command + ["--pty"], capture_output=True, text=True, timeout=60)
    if refused.returncode != 2 or "Windows has no pty" not in refused.stderr:
        fail(f"--pty: status {refused.returncode}, {refused.stderr!r}")

    serving = subprocess.Popen(command + ["--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                               text=True)
    try:
        first = serving.stdout.readline().strip()
        if not first.startswith("listening on 127.0.0.1:"):
            fail(f"first line {first!r}")
        port = int(first.rsplit(":", 1)[1])
        with socket.create_connection(("127.0.0.1", port), timeout=10) as client:
            client.sendall(b"01MD" + END)
            reply = b""
            while not reply.endswith(END):
                piece = client.recv(100)
                if not piece:
                    break
                reply += piece
        if reply != b"01md,!" + END:
            fail(f"reply {reply!r}")
        started = time.monotonic()
        serving.send_signal(signal.SIGINT)
        status = serving.wait(timeout=10)
        took = time.monotonic() - started
        if status != 0:
            fail(f"status {status} after Ctrl-C")
        if took > 5:
            fail(f"Ctrl-C took {took:.1f} s")
        rest = serving.stdout.read()
        if "rx 01MD" not in rest:
            fail(f"no frame line in {rest!r}")
    finally:
        if serving.poll() is None:
            serving.kill()
            serving.wait()
    print("ok")


main()
