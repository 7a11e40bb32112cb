#!/usr/bin/env python3
"""Runs the real KorvelHTTP executable (Linux build) in a temporary folder with a
configuration on free loopback ports, fed by the tests' telemetry sender: the big-digit page,
the parameter table and the toolface document show the frames sent; once the sender has gone,
the pages show the offline banner and the document "KorvelOnline":false.

Usage: end_to_end_test.py KORVELHTTP TELEMETRY_SENDER"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_run import end_process, free_port, http_get, read_port_file, wait_until  # noqa: E402

PROGRAM = None
SENDER = None
BANNER = "Корвела недоступна"


class EndToEndTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        port_file = os.path.join(self.dir.name, "sender.port")
        self.sender = subprocess.Popen(
            [SENDER, "--port", "0", "--port-file", port_file, "--vary", "--repeat-ms", "200",
             "--max-seconds", "600"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, self.sender)
        src_port = read_port_file(port_file)
        self.http_port = free_port()
        with open(os.path.join(self.dir.name, "KorvelHTTP.config.xml"), "w") as f:
            f.write(f'<KorvelHTTP HTTP_port="{self.http_port}" KorvelHost="127.0.0.1" '
                    f'KorvelPort="{src_port}"/>\n')
        self.program = subprocess.Popen([PROGRAM, "--NoHideConsole"], cwd=self.dir.name,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.addCleanup(end_process, self.program)

    def document(self):
        status, ctype, body = http_get(self.http_port, "/toolface.json")
        self.assertEqual(status, 200)
        self.assertEqual(ctype, "application/json")
        return json.loads(body)

    def test_pages_show_the_frames_and_then_the_lost_link(self):
        # The program is online as soon as it has connected, before the first frame has come;
        # the document holds the frame's data only once the frame has been read.
        doc = wait_until(
            lambda: (lambda d: d if d["KorvelOnline"] and d["tfs"] else None)(self.document()),
            60, "the document has the first frame's data")
        self.assertTrue(doc["Magn"])  # the toolface values begin with a plus sign
        self.assertEqual(doc["otkl0"], 45)
        self.assertEqual(doc["otklDelta"], 30)
        self.assertGreaterEqual(len(doc["tfs"]), 1)
        self.assertTrue(all(isinstance(v, (int, float)) for v in doc["tfs"]))

        status, ctype, page = http_get(self.http_port, "/")
        self.assertEqual((status, ctype), (200, "text/html; charset=UTF-8"))
        text = page.decode("utf-8")
        self.assertIn("12.5", text)   # zenith
        self.assertIn("187.3", text)  # azimuth
        self.assertNotIn(BANNER, text)

        status, ctype, table = http_get(self.http_port, "/priem?s=20")
        self.assertEqual((status, ctype), (200, "text/html; charset=UTF-8"))
        text = table.decode("utf-8")
        self.assertIn("41.2", text)  # temperature, a row of its own
        self.assertIn("inclin-4", text)
        self.assertNotIn(BANNER, text)

        # newer frames replace the toolface readings
        first = doc["tfs"][0]
        wait_until(lambda: self.document()["tfs"][0] != first, 30, "a newer toolface reading")

        end_process(self.sender)
        wait_until(lambda: not self.document()["KorvelOnline"], 30, "the document goes offline")
        self.assertIn(BANNER, http_get(self.http_port, "/")[2].decode("utf-8"))
        self.assertIn(BANNER, http_get(self.http_port, "/priem")[2].decode("utf-8"))
        self.assertIn("187.3", http_get(self.http_port, "/")[2].decode("utf-8"))  # last values stay

    def test_stop_from_the_loopback_address(self):
        wait_until(lambda: http_get(self.http_port, "/toolface.json")[0] == 200, 60,
                   "the server answers")
        # The termination starts before the stopping page is written, and the program ends
        # only once the page is out: the browser reads it whole, with its length.
        status, _, page = http_get(self.http_port, "/stop")
        self.assertEqual(status, 200)
        text = page.decode("utf-8")
        self.assertIn("/server_was_shutdown", text)
        self.assertTrue(text.rstrip().endswith("</html>"), text)
        # the window message loop returns and the program ends by itself, with status 0
        self.assertEqual(self.program.wait(timeout=60), 0)


if __name__ == "__main__":
    PROGRAM, SENDER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
