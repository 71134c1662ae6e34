"""The Windows build's tickwell-cli under Wine, against the Linux build's simulator over loopback
TCP: the frames of a read in the dialog's order, a silent node among answering ones, JSON parsed
back, usage errors that send nothing, the system's words for a port and a host that are not
there, and the exit statuses; in a Japanese locale the lines a person reads in Japanese, JSON and
the statuses as in English; a scan that counts only answers,
a standard output that fails, Ctrl-C (which Wine delivers for SIGINT) in the middle of a list
and while standard input has not ended, a gateway that hangs up, whose link is opened again, and
one that restarts between rounds of read --every, read again in the next; two names of one
gateway in a plan, as Winsock resolves them; where Windows has its own ways, no progress drawn on
a standard error that is not a console, a backup restored from standard input, and plans read
there as bytes: one with a ^Z refused whole, one of Excel's taken.

Usage: windows_cli_test.py SIM EMULATOR... PROGRAM
"""
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import session_test  # noqa: E402
from session_test import Gateway  # noqa: E402

TIMEOUT_TEXT = "通信エラー : 20003(タイムアウト) (no answer within 300 ms)"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(command, *args):
    done = subprocess.run(command + list(args), capture_output=True, timeout=120)
    out = done.stdout.decode("utf-8", "replace").splitlines()
    return done.returncode, out, done.stderr.decode("utf-8", "replace")


def refusing_address():
    """A loopback port that nobody listens on: opening it takes the whole connect wait."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return "127.0.0.1:%d" % probe.getsockname()[1]


def check_scan_counts_only_answers(cli, address):
    refusing = refusing_address()
    command = cli + ["--lan", refusing, "--lan", address, "--node", "1:3"]
    # Side by side: each waits out the refused open.
    as_json = subprocess.Popen(command + ["--json", "scan"], stdout=subprocess.PIPE)
    status, out, err = run(command, "scan")
    if status != 1 or not out or out[-1] != "2 of 6 addresses answered":
        fail(f"scan with a refused gateway: status {status}, {out!r}, {err!r}")
    reports = [json.loads(line) for line in as_json.communicate(timeout=120)[0].splitlines()]
    answered = sorted((r["gateway"] == refusing, r["answered"]) for r in reports)
    if as_json.returncode != 1 or answered != [(False, True)] * 2 + [(True, False)] * 3:
        fail(f"scan --json with a refused gateway: status {as_json.returncode}, {reports!r}")


def check_system_words(cli):
    """FormatMessage's words and the device or host beside the dialog's text and number."""
    for gateway, pattern in (
            (["-u", "COM39"], r"通信エラー : 2 \(\\\\\.\\COM39: (.+)\)"),
            (["-l", "tickwell-no-such-host.invalid"],
             r"通信エラー : \d+ \(tickwell-no-such-host\.invalid:10003: (.+)\)")):
        status, out, err = run(cli, *gateway, "-n", "1", "identify")
        found = re.search("failed: " + pattern + "$", out[1]) if len(out) == 2 else None
        if status != 1 or not found or found.group(1).startswith("error "):
            fail(f"{gateway!r}: status {status}, {out!r}, {err!r}")


def check_system_words_in_japanese(cli):
    """In a Japanese locale the system's words come in Japanese, and a pipe gets them as UTF-8,
    as every other text: strictly decodable, not in the ANSI code page."""
    env = dict(os.environ, LC_ALL="ja_JP.UTF-8", LANG="ja_JP.UTF-8")
    done = subprocess.run(cli + ["-u", "COM39", "-n", "1", "identify"], capture_output=True,
                          timeout=120, env=env)
    try:
        out = done.stdout.decode("utf-8")
    except UnicodeDecodeError as error:
        fail(f"a Japanese locale's output is not UTF-8: {error}: {done.stdout!r}")
    if done.returncode != 1 or "(\\\\.\\COM39: ファイルが見つかりません)" not in out:
        fail(f"a Japanese locale's system words: status {done.returncode}, {out!r}")


def check_lines_in_japanese(cli, address):
    """A Japanese user's UI language: the lines a person reads in Japanese, the table's columns
    as wide as their headers show; JSON, CSV and the exit status as in English."""
    japanese = dict(os.environ, LC_ALL="ja_JP.UTF-8", LANG="ja_JP.UTF-8")
    english = dict(os.environ, LC_ALL="C", LANG="C")
    runs = {}
    for name, env in (("ja", japanese), ("en", english)):
        for form in ([], ["--json"], ["--csv"]):
            done = subprocess.run(cli + ["-l", address, "-n", "1,3", "-t", "300", "identify"] +
                                  form, capture_output=True, timeout=120, env=env)
            runs[name, tuple(form)] = (done.returncode, done.stdout.decode("utf-8"))
    for form in (("--json",), ("--csv",)):
        if runs["ja", form] != runs["en", form]:
            fail(f"{form[0]} differs by language: {runs!r}")
    if runs["ja", ()][0] != runs["en", ()][0]:
        fail(f"the status differs by language: {runs!r}")
    table = runs["ja", ()][1].splitlines()
    shown = "失敗: 通信エラー : 20003(タイムアウト) (300 ms以内に応答がありません)"
    if (not table[0].startswith("ゲートウェイ") or "  ノード  機種    コード 拡張" not in table[0]
            or not table[-1].endswith("     3  " + shown)):
        fail(f"a Japanese table: {runs['ja', ()]!r}")
    done = subprocess.run(cli + ["-l", address, "-n", "1", "apply", "--dry-run", "DO1=on:1:2"],
                          capture_output=True, timeout=120, env=japanese)
    lines = done.stdout.decode("utf-8").splitlines()
    if done.returncode != 0 or len(lines) != 2 or "変更予定 DO1=" not in lines[1]:
        fail(f"a Japanese dry run: {done.returncode}, {lines!r}")
    done = subprocess.run(cli + ["-l", address, "-n", "1", "-n", "2", "identify"],
                          capture_output=True, timeout=120, env=japanese)
    refused = ('tickwell-cli: --node が 2 回指定されています ("1", "2")。'
               '一つの LIST で一回だけ指定してください (--help を参照)')
    if done.returncode != 2 or done.stderr.decode("utf-8").splitlines() != [refused]:
        fail(f"a Japanese usage error: {done.returncode}, {done.stderr!r}")


def check_help_in_japanese(cli):
    """--help in the user's language: CLI11's words and the footer's in Japanese, English in C."""
    for locale, words in (("ja_JP.UTF-8", ["\n使用法: tickwell-cli [オプション] サブコマンド\n",
                                           "\n終了ステータス: 0 "]),
                          ("C", ["\nUsage: tickwell-cli [OPTIONS] SUBCOMMAND\n",
                                 "\nExit status: 0 "])):
        done = subprocess.run(cli + ["--help"], capture_output=True, timeout=120,
                              env=dict(os.environ, LC_ALL=locale, LANG=locale))
        text = done.stdout.decode("utf-8").replace("\r\n", "\n")
        if done.returncode != 0 or not all(w in text for w in words):
            fail(f"--help in {locale}: {done.returncode}, {text!r}")


def check_failed_output(cli, address, sim):
    before = len(sim.received())
    with open("/dev/full", "w") as full:
        done = subprocess.run(cli + ["--lan", address, "--node", "1,2", "read"], stdout=full,
                              stderr=subprocess.PIPE, timeout=120)
    err = done.stderr.decode("utf-8", "replace")
    if done.returncode != 1 or "tickwell-cli: cannot write to standard output" not in err:
        fail(f"/dev/full: status {done.returncode}, {err!r}")
    time.sleep(0.2)  # the first frame of a node would have reached the gateway by now
    if len(sim.received()) != before:
        fail(f"/dev/full: sent {sim.received()[before:]!r}")


def check_ctrl_c(cli, address, sim):
    before = len(sim.received())
    # Node 4 answers 5 s late; node 1 is not reached.
    running = subprocess.Popen(cli + ["--lan", address, "--node", "4,1", "read"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    sim.wait_received(["04MD"])
    started = time.monotonic()
    running.send_signal(signal.SIGINT)
    out, err = running.communicate(timeout=60)
    took = time.monotonic() - started
    out = out.decode("utf-8", "replace").splitlines()
    # Wine ends a program that leaves Ctrl-C unhandled with status 0.
    if running.returncode != 130 or took > 4:
        fail(f"Ctrl-C: status {running.returncode} after {took:.1f} s, {err!r}")
    if (len(out) != 3 or not out[1].endswith("4  failed: interrupted")
            or not out[2].endswith("1  not started")):
        fail(f"Ctrl-C: {out!r}")
    time.sleep(0.2)  # a frame sent at the end would have reached the gateway by now
    if sim.received()[before:] != ["04MD"]:
        fail(f"Ctrl-C: sent {sim.received()[before:]!r}")


def check_ctrl_c_while_input_waits(cli, address, sim):
    before = len(sim.received())
    running = subprocess.Popen(cli + ["--lan", address, "apply", "--from", "-"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    try:
        running.stdin.write(b'{"node":1,"ok":true,"settings":[{"output":"DO1","enabled":true,'
                            b'"on_time":7,"off_time":7}]}\r\n')
        running.stdin.flush()
        time.sleep(1)  # the program's start under Wine, and its wait for the end of the input
        if running.poll() is not None:
            fail(f"Ctrl-C while input waits: ended before it, status {running.returncode}")
        started = time.monotonic()
        running.send_signal(signal.SIGINT)
        try:
            running.wait(10)
        except subprocess.TimeoutExpired:
            fail("Ctrl-C while input waits: still running 10 s after it")
        took = time.monotonic() - started
        err = running.stderr.read().decode("utf-8", "replace")
    finally:
        if running.poll() is None:
            running.kill()
            running.wait(10)
        running.stdin.close()
        running.stdout.close()
        running.stderr.close()
    if (running.returncode != 130 or took > 4
            or err.splitlines() != ["tickwell-cli: stopped by Ctrl-C: nothing was sent"]):
        fail(f"Ctrl-C while input waits: status {running.returncode} after {took:.1f} s, {err!r}")
    time.sleep(0.2)  # a frame sent at the end would have reached the gateway by now
    if len(sim.received()) != before:
        fail(f"Ctrl-C while input waits: sent {sim.received()[before:]!r}")


def check_two_names_of_one_gateway(cli, sim, plan_dir):
    before = len(sim.received())
    address = "127.0.0.1:" + sim.port
    plan = os.path.join(plan_dir, "two-names.csv")
    with open(plan, "w", newline="") as rows:
        rows.write(f"gateway,node,settings\n{address},1,DO1=on:7:7\n"
                   f"localhost:{sim.port},1,DO1=on:8:8\n")
    status, out, err = run(cli, "apply", "--plan", plan)
    if status != 2 or out or (f"node 1 of localhost:{sim.port} a second time" not in err
                              or f"are one gateway, at {address}" not in err):
        fail(f"two names of one gateway: status {status}, {out!r}, {err!r}")
    if len(sim.received()) != before:
        fail(f"two names of one gateway: sent {sim.received()[before:]!r}")


def check_progress_and_restore(cli, address):
    status, out, err = run(cli, "--lan", address, "--node", "0:3", "scan")
    if status != 0 or err or out[-1] != "2 of 4 addresses answered":
        fail(f"scan into a pipe: status {status}, {out!r}, {err!r}")
    status, backup, err = run(cli, "--lan", address, "--node", "2", "--json", "read")
    if status != 0:
        fail(f"backup: status {status}, {err!r}")
    done = subprocess.run(cli + ["--lan", address, "--node", "1", "apply", "--from", "-"],
                          input="\r\n".join(backup).encode(), capture_output=True, timeout=120)
    out = done.stdout.decode("utf-8", "replace")
    restored = run(cli, "--lan", address, "--node", "1", "--json", "read")[1]
    first = json.loads(restored[0])["settings"][:2]
    if done.returncode != 0 or first != json.loads(backup[0])["settings"]:
        fail(f"restore from standard input: status {done.returncode}, {out!r}, {first!r}")


def check_plan_from_standard_input(cli, address, sim):
    """Standard input is read as bytes: a ^Z in a plan does not end it early, the plan is
    refused whole for it, and Excel's byte order mark and CR LF are taken."""
    before = len(sim.received())
    ctrl_z = ("gateway,node,settings\r\n%s,1,DO1=on:7:7\r\n\x1a%s,2,DO2=on:7:7\r\n"
              % (address, address))
    done = subprocess.run(cli + ["apply", "--plan", "-"], input=ctrl_z.encode(),
                          capture_output=True, timeout=120)
    err = done.stderr.decode("utf-8", "replace")
    if done.returncode != 2 or done.stdout or err.splitlines() != [
            "tickwell-cli: standard input line 3: holds a control character, \\x1A (see --help)"]:
        fail(f"a plan with a ^Z: status {done.returncode}, {done.stdout!r}, {err!r}")
    time.sleep(0.2)  # a frame sent would have reached the gateway by now
    if len(sim.received()) != before:
        fail(f"a plan with a ^Z sent {sim.received()[before:]!r}")
    excel = "\ufeffgateway,node,settings\r\n%s,1,DO1=on:7:7\r\n,,\r\n" % address
    dry = subprocess.run(cli + ["apply", "--plan", "-", "--dry-run"], input=excel.encode(),
                         capture_output=True, timeout=120)
    out = dry.stdout.decode("utf-8", "replace").splitlines()
    # Node 1 holds what the checks before left on it.
    if (dry.returncode != 0 or len(out) != 2 or not out[1].startswith(address + "     1  ")
            or not out[1].endswith(" -> DO1=on:7:7")):
        fail(f"Excel's plan: status {dry.returncode}, {out!r}, {dry.stderr!r}")


def check_hang_up(cli):
    # Node 1's "MD" and "OJ" are answered, then the gateway closes the connection.
    sim = Gateway("--node", "1,model=8", "--node", "2,model=8", "--node", "3,model=8",
                  "--close-after", "2")
    try:
        status, out, err = run(cli, "--lan", "127.0.0.1:" + sim.port, "--node", "1,2,3",
                               "--timeout", "300", "--verbose", "read")
        if (status != 1 or len(out) != 4 or "1  failed: the link was lost: " not in out[1]
                or "Non-active" not in out[2] or "Non-active" not in out[3]):
            fail(f"a gateway that hangs up: status {status}, {out!r}, {err!r}")
        if err.count("the gateway has hung up; opening the link again") != 1:
            fail(f"a gateway that hangs up: {err!r}")
    finally:
        sim.close()


def check_rounds_over_a_restart(cli):
    """read --every opens the link again in the round after the gateway went away and came
    back on its port."""
    sim = Gateway("--node", "1,model=8")
    address = "127.0.0.1:" + sim.port
    running = subprocess.Popen(cli + ["--lan", address, "--node", "1", "--json", "read",
                                      "--every", "1000", "--count", "3"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    lines = [running.stdout.readline()]
    sim.close()
    back = subprocess.Popen([session_test.PROGRAMS.sim, "--listen", address, "--node",
                             "1,model=8"], stdout=subprocess.PIPE)
    try:
        back.stdout.readline()  # listening
        out, err = running.communicate(timeout=60)
    finally:
        back.terminate()
        back.wait(10)
        back.stdout.close()
    reports = [json.loads(line) for line in lines + out.splitlines()]
    err = err.decode("utf-8", "replace")
    if (running.returncode != 0 or [(r["ok"], r["reopened"]) for r in reports] != [
            (True, False), (True, True), (True, False)]
            or err.splitlines() != ["tickwell-cli: 3 rounds, 0 failed reads",
                                    "tickwell-cli: 0 of 3 rounds failed on " + address]):
        fail(f"rounds over a restart: status {running.returncode}, {reports!r}, {err!r}")


def main():
    # Node 1 with five outputs, node 2 with two, and a silent node 3.
    session_test.PROGRAMS.sim = sys.argv[1]
    sim = Gateway("--node", "1,model=1,do1=on:5:5", "--node", "2,model=8,id=9,do2=on:255:1",
                  "--node", "3,silent", "--node", "4,model=1,delay=5000")
    address = "127.0.0.1:" + sim.port
    cli = sys.argv[2:]
    try:
        status, out, err = run(cli, "--lan", address, "--node", "2", "read")
        if status != 0 or len(out) != 2 or "Non-active  DO1=off:10:10 DO2=on:255:1" not in out[1]:
            fail(f"read: status {status}, {out!r}, {err!r}")
        # The log shows a blank as \x20.
        frames = ["02MD", "02OJ", "02OH", "02OI\\x20", "02OI!"]
        if sim.received() != frames:
            fail(f"read sent {sim.received()!r}")

        status, out, err = run(cli, "--lan", address, "--node", "1,3,2", "--timeout", "300",
                               "--json", "identify")
        if status != 1 or len(out) != 3:
            fail(f"identify with a silent node: status {status}, {out!r}, {err!r}")
        reports = [json.loads(line) for line in out]
        if [r["node"] for r in reports] != [1, 3, 2] or [r["ok"] for r in reports] != [
                True, False, True]:
            fail(f"reports {reports!r}")
        if reports[0]["model"] != "KX-101" or reports[2]["id"] != 9:
            fail(f"identities {reports!r}")
        if reports[1]["error"] != TIMEOUT_TEXT:
            fail(f"silent node {reports[1]!r}")

        before = len(sim.received())
        status, out, err = run(cli, "--lan", address, "--node", "1", "apply", "DO1=on:0:5")
        if status != 2 or out or "1-255の範囲で設定してください。" not in err:
            fail(f"bad time: status {status}, {out!r}, {err!r}")
        status, _, err = run(cli, "--lan", address, "--node", "1:300", "read")
        if status != 2 or "300" not in err:
            fail(f"bad list: status {status}, {err!r}")
        if len(sim.received()) != before:
            fail(f"a usage error sent {sim.received()[before:]!r}")

        status, _, err = run(cli, "-l", address, "-n", "1", "--node", "2", "identify")
        if status != 2 or err.splitlines() != [
                'tickwell-cli: --node is given 2 times ("1", "2"); give it once, with one LIST'
                ' (see --help)']:
            fail(f"--node twice: status {status}, {err!r}")
        if len(sim.received()) != before:
            fail(f"a usage error sent {sim.received()[before:]!r}")
        check_system_words(cli)
        check_system_words_in_japanese(cli)
        check_lines_in_japanese(cli, address)
        check_help_in_japanese(cli)

        status, out, err = run(cli, "--lan", address, "--node", "1", "start")
        if status != 0 or "Non-active -> Active" not in out[1]:
            fail(f"start: status {status}, {out!r}, {err!r}")
        if sim.received()[-1] != "01OL(":
            fail(f"start sent {sim.received()[-6:]!r}")

        status, out, _ = run(cli, "--version")
        if status != 0 or out != ["tickwell-cli 1.0.0.0"]:
            fail(f"--version: status {status}, {out!r}")
        status, out, _ = run(cli, "--json", "ports")
        if status != 0 or any("device" not in json.loads(line) for line in out):
            fail(f"ports: status {status}, {out!r}")

        check_progress_and_restore(cli, address)
        check_plan_from_standard_input(cli, address, sim)
        check_scan_counts_only_answers(cli, address)
        check_failed_output(cli, address, sim)
        check_ctrl_c(cli, address, sim)
        check_ctrl_c_while_input_waits(cli, address, sim)
        with tempfile.TemporaryDirectory() as plan_dir:
            check_two_names_of_one_gateway(cli, sim, plan_dir)
    finally:
        sim.close()
    check_hang_up(cli)
    check_rounds_over_a_restart(cli)
    print("ok")


main()
