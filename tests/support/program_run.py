"""What the whole-program tests share: a free loopback port, one GET from the server, waiting
for a condition or a port file, and ending a child process. The bounds are far beyond what an
idle machine needs, so that a loaded one (sanitizers, a shared runner) meets them too; a wait
for a condition ends as soon as it holds."""
import http.client
import os
import signal
import socket
import subprocess
import time

DESKTOP_AGENT = "Mozilla/5.0 (X11; Linux x86_64)"


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on at the moment of the call."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http_get(port, path, timeout=30):
    """GET path from 127.0.0.1:port as a desktop browser: (status, content type, body).
    A connection the server closes without an answer raises RemoteDisconnected."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.request("GET", path, headers={"User-Agent": DESKTOP_AGENT})
        res = conn.getresponse()
        return res.status, res.getheader("Content-Type", ""), res.read()
    finally:
        conn.close()


def wait_until(check, seconds, what, interval=0.1):
    """Calls check until it gives a true value, which is returned; a check that raises
    OSError or ValueError (no server yet, a half-written document) counts as not yet."""
    deadline = time.monotonic() + seconds
    last = None
    while time.monotonic() < deadline:
        try:
            last = check()
            if last:
                return last
        except (OSError, ValueError) as e:
            last = e
        time.sleep(interval)
    raise AssertionError(f"{what}: not within {seconds} s (last: {last!r})")


def read_port_file(path, seconds=30):
    """Waits until a program (the telemetry sender's --port-file) has written its port number,
    followed by a newline, to path; gives the number."""
    def read():
        if not os.path.exists(path):
            return None
        with open(path) as f:
            text = f.read()
        return int(text) if text.endswith("\n") else None

    return wait_until(read, seconds, f"the port number in {path}", 0.05)


def end_process(proc, grace=15):
    """Asks a child to end with SIGTERM, kills it when it has not within grace seconds, and
    closes its pipes."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    for pipe in (proc.stdin, proc.stdout, proc.stderr):
        if pipe:
            pipe.close()
