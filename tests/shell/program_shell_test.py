#!/usr/bin/env python3
"""Runs the real KorvelHTTP executable (POSIX build) and checks what its window side does as a
whole: the tray balloon line at start, a second copy that gives way at once while another
user's copy does not count, and the ends through the hidden window (SIGTERM and SIGINT)."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_run import free_port, http_get, wait_until  # noqa: E402

PROGRAM = None
CFG = "KorvelHTTP.config.xml"
WAIT = 60  # seconds for anything that must happen "at once", on a loaded machine too


def world_enterable_tmp():
    """The temporary folder when every user can pass through each folder on its path, else /tmp."""
    path = os.path.abspath(tempfile.gettempdir())
    while True:
        if not os.stat(path).st_mode & 0o001:
            return "/tmp"
        parent = os.path.dirname(path)
        if parent == path:
            return tempfile.gettempdir()
        path = parent


class Program:
    """One run of the program in a folder, with its standard error collected line by line."""

    def __init__(self, folder, *args, user=None, program=None):
        self.proc = subprocess.Popen([program or PROGRAM, *args], cwd=folder,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, user=user)
        self.lines = []
        self.cond = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stderr:
            with self.cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self.cond.notify_all()

    def wait_line(self, text, timeout=WAIT):
        with self.cond:
            return self.cond.wait_for(lambda: text in self.lines, timeout)

    def wait(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_lines(self):
        self.reader.join(timeout=WAIT)
        with self.cond:
            return list(self.lines)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(timeout=WAIT)
        self.proc.stderr.close()


class ProgramShellTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.port = free_port()
        self.folder = os.path.join(self.dir.name, "first")
        os.mkdir(self.folder)
        with open(os.path.join(self.folder, CFG), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0"?>\n<KorvelHTTP HTTP_port="%d" KorvelHost="127.0.0.1" '
                    'KorvelPort="%d"/>\n' % (self.port, free_port()))
        self.balloon = "Вызывайте в браузере: http://127.0.0.1:%d/info" % self.port

    def start_first(self):
        first = Program(self.folder, "--NoHideConsole")
        self.addCleanup(first.kill)
        self.assertTrue(first.wait_line(self.balloon), "the tray icon was not added")
        return first

    def test_signals_close_the_window_and_end_with_status_0(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                first = self.start_first()
                first.proc.send_signal(sig)
                self.assertEqual(first.wait(), 0)
                self.assertEqual(first.stderr_lines(), [self.balloon],
                                 "the balloon once, and no failure report")

    def test_second_copy_gives_way_at_once(self):
        first = self.start_first()
        for args in ((), ("--NoHideConsole",)):
            with self.subTest(args=args):
                folder = tempfile.mkdtemp(dir=self.dir.name)
                second = Program(folder, *args)
                self.addCleanup(second.kill)
                self.assertEqual(second.wait(), 0)
                # It ends before reading its configuration: no file is written in its folder,
                # so no port is opened either, and no tray icon is added.
                self.assertEqual(os.listdir(folder), [])
                self.assertEqual(second.stderr_lines(), [])
                self.assertIsNone(first.proc.poll(), "the running copy is not touched")
        first.proc.send_signal(signal.SIGTERM)
        self.assertEqual(first.wait(), 0)

    def test_stop_from_the_local_computer_ends_with_status_0(self):
        first = self.start_first()
        # the server thread starts after the window
        wait_until(lambda: http_get(self.port, "/", WAIT)[0] == 200, WAIT, "the server answers")
        # The termination starts before the stopping page is written, and the program ends
        # only once the page is out: it is read whole, with its length.
        status, _, page = http_get(self.port, "/stop", WAIT)
        self.assertEqual(status, 200)
        self.assertIn("Сервер останавливается ...", page.decode("utf-8"))
        self.assertEqual(first.wait(), 0)
        self.assertEqual(first.stderr_lines(), [self.balloon])

    @unittest.skipUnless(os.geteuid() == 0, "starting a copy as another user needs root")
    def test_copy_of_another_user_does_not_stop_ours(self):
        # The other user's copy runs in a folder of its own, on a port of its own, from a copy
        # of the executable there: that user may not be able to reach the build tree (a
        # checkout in a private folder) nor the temporary folder, so the folder lies where
        # every user can enter.
        other_dir = tempfile.mkdtemp(prefix="korvel-other-user-", dir=world_enterable_tmp())
        self.addCleanup(shutil.rmtree, other_dir, ignore_errors=True)
        os.chmod(other_dir, 0o755)
        other_program = os.path.join(other_dir, os.path.basename(PROGRAM))
        shutil.copy2(PROGRAM, other_program)
        os.chmod(other_program, 0o755)
        other_folder = os.path.join(other_dir, "cwd")
        os.mkdir(other_folder)
        other_port = free_port()
        with open(os.path.join(other_folder, CFG), "w", encoding="utf-8") as f:
            f.write('<KorvelHTTP HTTP_port="%d" KorvelHost="127.0.0.1" KorvelPort="%d"/>'
                    % (other_port, free_port()))
        os.chmod(other_folder, 0o777)
        os.chmod(os.path.join(other_folder, CFG), 0o666)
        other = Program(other_folder, "--NoHideConsole", user=65534, program=other_program)
        self.addCleanup(other.kill)
        self.assertTrue(other.wait_line("Вызывайте в браузере: http://127.0.0.1:%d/info"
                                        % other_port), "the other user's copy did not start")
        first = self.start_first()
        wait_until(lambda: http_get(self.port, "/", WAIT)[0] == 200, WAIT, "ours answers")
        self.assertIsNone(other.proc.poll(), "the other user's copy runs on")
        for proc in (first, other):
            proc.proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(), 0)

    def test_mark_vanishes_with_the_program(self):
        first = self.start_first()
        first.proc.kill()  # not even a chance to clean up
        first.wait()
        again = self.start_first()
        again.proc.send_signal(signal.SIGTERM)
        self.assertEqual(again.wait(), 0)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
