#!/usr/bin/env python3
"""Runs the real KorvelHTTP executable in a temporary folder and checks what it does with its
configuration file: the default file when there is none, exit status 1 with one line on
standard error for each kind of bad file (the file left byte for byte as it was), and the
defaults when a directory has the file's name."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_run import end_process, free_port, wait_until  # noqa: E402

PROGRAM = None
CFG = "KorvelHTTP.config.xml"
START_WAIT = 10  # seconds for a start-up that must go on running


class ProgramConfigTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def start(self):
        return subprocess.Popen([PROGRAM, "--NoHideConsole"], cwd=self.dir.name,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def test_missing_file_is_written_with_the_defaults(self):
        proc = self.start()
        self.addCleanup(end_process, proc)
        path = os.path.join(self.dir.name, CFG)
        wait_until(lambda: os.path.exists(path), START_WAIT, "the default file is written", 0.05)
        time.sleep(0.3)
        self.assertIsNone(proc.poll(), "the program must keep running with the defaults")
        text = open(path, encoding="utf-8").read()
        self.assertIn('<KorvelHTTP HTTP_port="80" KorvelHost="127.0.0.1" KorvelPort="5021"', text)

    def test_directory_with_the_file_name_counts_as_missing(self):
        os.mkdir(os.path.join(self.dir.name, CFG))
        marker = os.path.join(self.dir.name, CFG, "inside")
        open(marker, "w").close()
        proc = self.start()
        self.addCleanup(end_process, proc)
        time.sleep(1.0)
        self.assertIsNone(proc.poll(), "the program must run on with the defaults")
        self.assertEqual(os.listdir(os.path.join(self.dir.name, CFG)), ["inside"])

    def test_bad_files_end_the_program_with_status_1(self):
        good = 'HTTP_port="%d" KorvelHost="127.0.0.1" KorvelPort="5021"' % free_port()
        cases = {
            "port missing": '<KorvelHTTP HTTP_port="80" KorvelHost="h"/>',
            "empty host": '<KorvelHTTP HTTP_port="80" KorvelHost="" KorvelPort="1"/>',
            "fourth attribute": '<KorvelHTTP %s Extra="1"/>' % good,
            "child element": "<KorvelHTTP %s><x/></KorvelHTTP>" % good,
            "text inside": "<KorvelHTTP %s>text</KorvelHTTP>" % good,
            "other letter case": "<korvelhttp %s/>" % good,
            "space in port": '<KorvelHTTP HTTP_port=" 80" KorvelHost="h" KorvelPort="1"/>',
            "fraction": '<KorvelHTTP HTTP_port="80.0" KorvelHost="h" KorvelPort="1"/>',
            "hexadecimal": '<KorvelHTTP HTTP_port="0x50" KorvelHost="h" KorvelPort="1"/>',
            "not xml": "HTTP_port=80\n",
            "mismatched end tag": "<KorvelHTTP %s></Korvel>" % good,
        }
        for what, content in cases.items():
            with self.subTest(what):
                path = os.path.join(self.dir.name, CFG)
                data = ('<?xml version="1.0"?>\r\n' + content).encode("utf-8")
                with open(path, "wb") as f:
                    f.write(data)
                result = subprocess.run([PROGRAM, "--NoHideConsole"], cwd=self.dir.name,
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
                self.assertEqual(result.returncode, 1)
                lines = result.stderr.decode("utf-8").splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(CFG, lines[0])
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), data, "the file must stay untouched")

    def test_file_with_a_line_break_inside_the_element_is_read(self):
        path = os.path.join(self.dir.name, CFG)
        content = ('<KorvelHTTP KorvelPort="5021" KorvelHost="127.0.0.1" HTTP_port="%d">\r\n'
                   '    \r\n</KorvelHTTP>\r\n' % free_port())
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(content)
        proc = self.start()
        self.addCleanup(end_process, proc)
        time.sleep(1.0)
        self.assertIsNone(proc.poll(), proc.poll() is not None and proc.stderr.read())
        self.assertEqual(open(path, encoding="utf-8", newline="").read(), content)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
