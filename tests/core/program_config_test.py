#!/usr/bin/env python3
"""Runs the real KorvelHTTP executable in a temporary folder and checks what it does with its
configuration file: the default file when there is none, exit status 1 with one line on
standard error for each kind of bad file (the file left byte for byte as it was), files in
UTF-16 or with a UTF-8 byte-order mark read as usual, and the defaults when a directory has
the file's name."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_run import end_process, free_port, http_get, wait_until  # noqa: E402

PROGRAM = None
CFG = "KorvelHTTP.config.xml"
START_WAIT = 60  # seconds for a start-up that must go on running, on a loaded machine too
END_WAIT = 60  # seconds for a start on a bad file to end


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
        element = '<KorvelHTTP HTTP_port="80" KorvelHost="127.0.0.1" KorvelPort="5021"'
        # the file may be seen before it is written whole
        wait_until(lambda: os.path.exists(path) and element in open(path, encoding="utf-8").read(),
                   START_WAIT, "the default file is written", 0.05)
        time.sleep(0.3)
        self.assertIsNone(proc.poll(), "the program must keep running with the defaults")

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
        decl = '<?xml version="1.0"?>\r\n'
        wide = (decl + "<KorvelHTTP %s/>\r\n" % good).encode("utf-16-le")
        # each case: the file's bytes (a text is the element after a declaration, in UTF-8)
        # and a piece that the one line of the report must hold
        cases = {
            "port missing": ('<KorvelHTTP HTTP_port="80" KorvelHost="h"/>', "KorvelPort"),
            "empty host": ('<KorvelHTTP HTTP_port="80" KorvelHost="" KorvelPort="1"/>', ""),
            "fourth attribute": ('<KorvelHTTP %s Extra="1"/>' % good, "Extra"),
            "child element": ("<KorvelHTTP %s><x/></KorvelHTTP>" % good, ""),
            "text inside": ("<KorvelHTTP %s>text</KorvelHTTP>" % good, ""),
            "comment inside": ("<KorvelHTTP %s>\r\n<!-- rig 7 -->\r\n</KorvelHTTP>" % good,
                               "comment"),
            "processing instruction inside": ("<KorvelHTTP %s><?rig 7?></KorvelHTTP>" % good,
                                              "processing instruction"),
            "other letter case": ("<korvelhttp %s/>" % good, ""),
            "space in port": ('<KorvelHTTP HTTP_port=" 80" KorvelHost="h" KorvelPort="1"/>', ""),
            "fraction": ('<KorvelHTTP HTTP_port="80.0" KorvelHost="h" KorvelPort="1"/>', ""),
            "hexadecimal": ('<KorvelHTTP HTTP_port="0x50" KorvelHost="h" KorvelPort="1"/>', ""),
            "line break in a port": (
                '<KorvelHTTP HTTP_port="1&#10;2" KorvelHost="h" KorvelPort="1"/>', '"1\\n2"'),
            "control characters in a port": (
                '<KorvelHTTP HTTP_port="80" KorvelHost="h" KorvelPort="&#13;1&#x85;&#x2028;"/>',
                '"\\r1\\u0085\\u2028"'),
            "not xml": ("HTTP_port=80\n", ""),
            "mismatched end tag": ("<KorvelHTTP %s></Korvel>" % good, ""),
            "nul byte in utf-8": ((decl + "<KorvelHTTP %s/>\0" % good).encode("utf-8"), "NUL"),
            "utf-16 without a mark": (wide, "NUL"),
            "utf-16, odd length": (b"\xff\xfe" + wide + b"\n", "odd"),
            "utf-16, lone surrogate": (b"\xfe\xff" + b"\xd8\x3d" +
                                       (decl + "<KorvelHTTP %s/>" % good).encode("utf-16-be"),
                                       "surrogate"),
        }
        for what, (content, piece) in cases.items():
            with self.subTest(what):
                path = os.path.join(self.dir.name, CFG)
                data = content if isinstance(content, bytes) else (decl + content).encode()
                with open(path, "wb") as f:
                    f.write(data)
                result = subprocess.run([PROGRAM, "--NoHideConsole"], cwd=self.dir.name,
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=END_WAIT)
                self.assertEqual(result.returncode, 1)
                lines = result.stderr.decode("utf-8").splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(CFG, lines[0])
                self.assertIn(piece, lines[0])
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), data, "the file must stay untouched")

    def test_files_in_each_unicode_form_are_read(self):
        host = "Корвела-ПК"  # shown on the information page for a local browser
        for what, encode in {
            "utf-16 le with its mark": lambda t: b"\xff\xfe" + t.encode("utf-16-le"),
            "utf-16 be with its mark": lambda t: b"\xfe\xff" + t.encode("utf-16-be"),
            "utf-8 with its mark": lambda t: b"\xef\xbb\xbf" + t.encode("utf-8"),
        }.items():
            with self.subTest(what):
                port = free_port()
                data = encode('<?xml version="1.0" encoding="UTF-16"?>\r\n'
                              '<KorvelHTTP HTTP_port="%d" KorvelHost="%s" KorvelPort="5021"/>\r\n'
                              % (port, host))
                path = os.path.join(self.dir.name, CFG)
                with open(path, "wb") as f:
                    f.write(data)
                proc = self.start()
                try:
                    status, _, body = wait_until(lambda: http_get(port, "/info"), START_WAIT,
                                                 "the information page on the file's port")
                    self.assertEqual(status, 200)
                    self.assertIn("<td>%s</td>" % host, body.decode("utf-8"))
                finally:
                    end_process(proc)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), data, "the file must stay untouched")

    def test_file_with_a_line_break_inside_the_element_is_read(self):
        path = os.path.join(self.dir.name, CFG)
        port = free_port()
        content = ('<KorvelHTTP KorvelPort="5021" KorvelHost="127.0.0.1" HTTP_port="%d">\r\n'
                   '    \r\n</KorvelHTTP>\r\n' % port)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(content)
        proc = self.start()
        self.addCleanup(end_process, proc)

        # read: the server answers on the file's port
        def answers():
            if proc.poll() is not None:
                raise AssertionError("the program ended: %r" % proc.stderr.read())
            return http_get(port, "/info")[0] == 200
        wait_until(answers, START_WAIT, "the information page on the file's port")
        self.assertIsNone(proc.poll())
        self.assertEqual(open(path, encoding="utf-8", newline="").read(), content)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
