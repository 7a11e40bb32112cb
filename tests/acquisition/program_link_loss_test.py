#!/usr/bin/env python3
"""Runs the real KorvelHTTP executable (Linux build) in a network namespace of its own, fed by
the tests' telemetry sender in a second one, over a veth pair between the two with addresses
that exist only there. Once a frame has come, the sender stays silent: the program stays
online, since the sender's TCP answers the keep-alive probes. Then the link is deleted, as a
cable pulled, with no FIN and no RST: "KorvelOnline" turns false once the probes go unanswered,
16 s after the cut at the latest (10 s idle, three probes 2 s apart), which the test reports.

Needs root to make the namespaces; exits with status 77 (skipped) where that is not allowed.

Usage: program_link_loss_test.py KORVELHTTP TELEMETRY_SENDER"""
import ctypes
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_run import end_process, free_port, http_get, read_port_file, wait_until  # noqa: E402

PROGRAM = None
SENDER = None
SKIPPED = 77
PREFIX = "korvel-link-"
SENDER_ADDRESS = "10.231.0.1"
READER_ADDRESS = "10.231.0.2"
SILENCE = 14  # s: past the first keep-alive probe (10 s) and the answer to it
LOSS_BOUND = 60  # s from the link's end to "KorvelOnline":false, with room for a loaded machine
CLONE_NEWNET = 0x40000000

libc = ctypes.CDLL(None, use_errno=True)


def ip(*args, check=True):
    return subprocess.run(["ip", *args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=30, check=check)


def remove_stale_namespaces():
    """Namespaces of earlier runs of this test whose process has gone (a run killed on its
    time-out cannot clean up after itself)."""
    for line in ip("netns", "list").stdout.splitlines():
        name = line.split()[0] if line.split() else ""
        if not name.startswith(PREFIX):
            continue
        pid = name[len(PREFIX):].split("-")[0]
        if pid.isdigit() and not os.path.exists(f"/proc/{pid}"):
            ip("netns", "del", name, check=False)


class Inside:
    """Moves the calling thread into a named network namespace for the with-block."""

    def __init__(self, name):
        self.name = name

    def _enter(self, path):
        fd = os.open(path, os.O_RDONLY)
        try:
            if libc.setns(fd, CLONE_NEWNET) != 0:
                raise OSError(ctypes.get_errno(), f"setns {path}")
        finally:
            os.close(fd)

    def __enter__(self):
        self.home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
        self._enter(f"/run/netns/{self.name}")
        return self

    def __exit__(self, *exc):
        try:
            if libc.setns(self.home, CLONE_NEWNET) != 0:
                raise OSError(ctypes.get_errno(), "setns back")
        finally:
            os.close(self.home)


class LinkLossTest(unittest.TestCase):
    def setUp(self):
        base = f"{PREFIX}{os.getpid()}"
        self.sender_ns, self.reader_ns = base + "-s", base + "-r"
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        for ns in (self.sender_ns, self.reader_ns):
            ip("netns", "add", ns)
            self.addCleanup(ip, "netns", "del", ns, check=False)
        # One pair of interfaces, one end in each namespace; nothing reaches the machine's own
        # network.
        ip("-n", self.sender_ns, "link", "add", "kvs", "type", "veth", "peer", "name", "kvr",
           "netns", self.reader_ns)
        for ns, dev, addr in ((self.sender_ns, "kvs", SENDER_ADDRESS),
                              (self.reader_ns, "kvr", READER_ADDRESS)):
            ip("-n", ns, "addr", "add", addr + "/30", "dev", dev)
            ip("-n", ns, "link", "set", dev, "up")
            ip("-n", ns, "link", "set", "lo", "up")

        port_file = os.path.join(self.dir.name, "sender.port")
        # The built-in frame once, then silence on an open connection.
        self.sender = subprocess.Popen(
            ["ip", "netns", "exec", self.sender_ns, SENDER, "--host", SENDER_ADDRESS, "--port",
             "0", "--port-file", port_file, "--max-seconds", "110"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, self.sender)
        src_port = read_port_file(port_file)
        with Inside(self.reader_ns):
            self.http_port = free_port()
        with open(os.path.join(self.dir.name, "KorvelHTTP.config.xml"), "w") as f:
            f.write(f'<KorvelHTTP HTTP_port="{self.http_port}" KorvelHost="{SENDER_ADDRESS}" '
                    f'KorvelPort="{src_port}"/>\n')
        self.program = subprocess.Popen(
            ["ip", "netns", "exec", self.reader_ns, PROGRAM, "--NoHideConsole"],
            cwd=self.dir.name, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, self.program)

    def document(self):
        with Inside(self.reader_ns):
            status, _, body = http_get(self.http_port, "/toolface.json")
        self.assertEqual(status, 200)
        return json.loads(body)

    def test_a_vanished_link_shows_as_lost(self):
        wait_until(lambda: (lambda d: d["KorvelOnline"] and d["otkl0"] == 45)(self.document()),
                   60, "the frame arrives")

        # A live sender that says nothing more stays online: its TCP answers the probes.
        quiet_until = time.monotonic() + SILENCE
        while time.monotonic() < quiet_until:
            self.assertTrue(self.document()["KorvelOnline"], "a silent live link went offline")
            time.sleep(0.5)

        ip("-n", self.reader_ns, "link", "del", "kvr")  # both ends go, without a word
        cut = time.monotonic()
        wait_until(lambda: not self.document()["KorvelOnline"], LOSS_BOUND,
                   "the lost link shows")
        print(f"offline {time.monotonic() - cut:.1f} s after the link was cut", file=sys.stderr)
        self.assertIsNone(self.program.poll(), "the program runs on")


def namespaces_allowed():
    probe = f"{PREFIX}{os.getpid()}-probe"
    try:
        if ip("netns", "add", probe, check=False).returncode != 0:
            return False
    except (OSError, subprocess.TimeoutExpired):
        return False
    ip("netns", "del", probe, check=False)
    return True


if __name__ == "__main__":
    PROGRAM, SENDER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not sys.platform.startswith("linux") or not namespaces_allowed():
        print("skipped: network namespaces cannot be made here", file=sys.stderr)
        sys.exit(SKIPPED)
    remove_stale_namespaces()
    unittest.main(argv=sys.argv[:1], verbosity=2)
