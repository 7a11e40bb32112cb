#!/usr/bin/env python3
"""The command-line telemetry sender as the whole-program tests use it: it writes the port it
listens on to a file, sends each frame with {n} counting from 1, and closes after --count.

usage: telemetry_sender_cli_test.py korvel_telemetry_sender"""
import os
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_run import read_port_file  # noqa: E402

SENDER = None


class SenderCliTest(unittest.TestCase):
    def test_counted_frames_then_close(self):
        with tempfile.TemporaryDirectory() as work:
            port_file = os.path.join(work, "port")
            sender = subprocess.Popen(
                [SENDER, "--port", "0", "--port-file", port_file, "--frame",
                 "&&\\r\\n0110{n}\\r\\n!!\\r\\n", "--vary", "--repeat-ms", "50", "--count", "3",
                 "--then", "close", "--max-seconds", "300"], stdin=subprocess.DEVNULL)
            try:
                port = read_port_file(port_file, 60)
                data = b""
                with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
                    while True:
                        b = s.recv(4096)
                        if not b:
                            break
                        data += b
                want = b"".join(b"&&\r\n0110%d\r\n!!\r\n" % n for n in (1, 2, 3))
                self.assertEqual(data, want)
            finally:
                sender.kill()
                sender.wait()


if __name__ == "__main__":
    SENDER = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
