#!/usr/bin/env python3
"""Runs the Windows twin (the win64 KorvelHTTP.exe) as a whole under Wine, with a stand-in
telemetry computer on 127.0.0.1: it starts, adds its tray icon, serves the big-digit page, the
toolface document with the sender's data and the information page with its settings; a second
copy gives way at once; "/stop" ends it with status 0, and so does WM_CLOSE from another
process.

usage: wine_program_test.py KorvelHTTP.exe korvel_window_probe.exe korvel_telemetry_sender
Wine comes from KORVEL_WINE (default wine64 on PATH, else /usr/lib/wine/wine64); WINEPREFIX
and DISPLAY must be set."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_run import free_port, http_get, read_port_file, wait_until  # noqa: E402

PROGRAM = PROBE = SENDER = None
WINE = os.environ.get("KORVEL_WINE") or shutil.which("wine64") or "/usr/lib/wine/wine64"
START = 90  # seconds for a start under Wine (the first one may set up the prefix's desktop)
STOP = 60   # seconds for "/stop" or WM_CLOSE to end the program, on a loaded machine too
DATA = 60   # seconds for the sender's data to show
CFG = "KorvelHTTP.config.xml"


def probe(what):
    return subprocess.run([WINE, PROBE, what], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60).returncode


class WineProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="korvel-wine-")
        port_file = os.path.join(cls.work, "sender-port")
        cls.sender = subprocess.Popen([SENDER, "--port", "0", "--port-file", port_file,
                                       "--repeat-ms", "300", "--max-seconds", "600"],
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        cls.sender_port = read_port_file(port_file, 60)

    @classmethod
    def tearDownClass(cls):
        cls.sender.kill()
        cls.sender.wait()
        shutil.rmtree(cls.work, ignore_errors=True)

    def start(self):
        self.port = free_port()
        self.folder = tempfile.mkdtemp(dir=self.work)
        with open(os.path.join(self.folder, CFG), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?>\r\n<KorvelHTTP HTTP_port="%d" KorvelHost="127.0.0.1" '
                    'KorvelPort="%d"/>\r\n' % (self.port, self.sender_port))
        # Without "--NoHideConsole": the program hides a console it may not have.
        proc = subprocess.Popen([WINE, PROGRAM], cwd=self.folder, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(self.kill, proc)
        wait_until(lambda: http_get(self.port, "/")[0] == 200, START,
                   "the big-digit page answers", 0.3)
        return proc

    def kill(self, proc):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stderr.close()

    def ended(self, proc):
        try:
            return proc.wait(timeout=STOP)
        except subprocess.TimeoutExpired:
            return "still running after %d s" % STOP

    def test_runs_serves_gives_way_and_stops(self):
        proc = self.start()
        self.assertEqual(probe("find"), 0, "the hidden window exists")
        self.assertEqual(probe("icon"), 0, "the tray icon was added")

        status, ctype, body = http_get(self.port, "/")
        self.assertEqual((status, ctype.split(";")[0]), (200, "text/html"))
        page = wait_until(lambda: (lambda b: b if b"12.5" in b and b"187.3" in b else None)(
            http_get(self.port, "/")[2]), DATA,
            "the big-digit page shows the sender's zenith and azimuth", 0.3)
        self.assertIn(b"</html>", page.lower())

        doc = wait_until(lambda: (
            lambda d: d if d.get("KorvelOnline") is True and d.get("tfs") else None)(
                json.loads(http_get(self.port, "/toolface.json")[2])), DATA,
            "the toolface document has the sender's data", 0.3)
        self.assertEqual(doc["otkl0"], 45)
        self.assertEqual(doc["otklDelta"], 30)
        status, ctype, _ = http_get(self.port, "/toolface.json")
        self.assertEqual((status, ctype.split(";")[0]), (200, "application/json"))

        status, _, info = http_get(self.port, "/info")
        self.assertEqual(status, 200)
        for setting in (str(self.port), "127.0.0.1", str(self.sender_port), CFG):
            self.assertIn(setting.encode(), info, "the information page shows " + setting)

        second_folder = tempfile.mkdtemp(dir=self.work)
        second = subprocess.run([WINE, PROGRAM], cwd=second_folder, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=START)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertEqual(os.listdir(second_folder), [], "the second copy wrote nothing")
        self.assertIsNone(proc.poll(), "the running copy is not touched")
        self.assertEqual(http_get(self.port, "/")[0], 200)

        # The termination starts before the stopping page is written, and the program ends
        # only once the page is out: it is read whole, with its length.
        status, ctype, body = http_get(self.port, "/stop")
        self.assertEqual((status, ctype.split(";")[0]), (200, "text/html"))
        self.assertIn("Сервер останавливается ...", body.decode("utf-8"))
        self.assertEqual(self.ended(proc), 0)
        self.assertNotEqual(probe("find"), 0, "the window is gone")

    def test_close_from_another_process_ends_with_status_0(self):
        proc = self.start()
        self.assertEqual(probe("close"), 0)
        self.assertEqual(self.ended(proc), 0)
        self.assertNotEqual(probe("find"), 0)


if __name__ == "__main__":
    PROGRAM, PROBE, SENDER = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main(verbosity=2)
