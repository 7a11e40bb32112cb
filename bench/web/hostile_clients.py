#!/usr/bin/env python3
"""Hostile HTTP clients for the soak run: for SECONDS, against 127.0.0.1:PORT,
  - slow headers: SLOW connections from 127.0.0.2 that send a header line every 2 s,
  - a chunk flood: FLOOD connections from 127.0.0.3 that send an endless chunk extension,
  - a body trickle: SLOW connections from 127.0.0.4 that send one body byte a second;
each connection is opened again as soon as the server closes it. At the end it prints one
line of counts per kind: connections opened, closed by the server, answers seen, bytes sent.
Usage: hostile_clients.py PORT SECONDS [SLOW [FLOOD]]"""
import socket
import sys
import threading
import time

lock = threading.Lock()
counts = {}


def count(kind, what, n=1):
    with lock:
        counts.setdefault(kind, {"opened": 0, "closed": 0, "answers": 0, "bytes": 0})
        counts[kind][what] += n


def connect(source, port):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(5)
    s.connect(("127.0.0.1", port))
    return s


def run(kind, source, port, end, start, piece, pause):
    while time.time() < end:
        try:
            s = connect(source, port)
        except OSError:
            time.sleep(0.5)
            continue
        count(kind, "opened")
        try:
            s.sendall(start)
            count(kind, "bytes", len(start))
            s.setblocking(False)
            while time.time() < end:
                try:
                    data = s.recv(65536)
                    if not data:
                        break
                    if data.startswith(b"HTTP/1.1 "):
                        count(kind, "answers")
                except BlockingIOError:
                    pass
                s.setblocking(True)
                s.settimeout(5)
                s.sendall(piece)
                count(kind, "bytes", len(piece))
                s.setblocking(False)
                if pause:
                    time.sleep(pause)
            else:
                s.close()
                return
            count(kind, "closed")
        except OSError:
            count(kind, "closed")
        finally:
            s.close()
        time.sleep(0.2)


def main():
    port, seconds = int(sys.argv[1]), float(sys.argv[2])
    slow = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    flood = int(sys.argv[4]) if len(sys.argv) > 4 else 4
    start = time.time()
    end = start + seconds
    chunked = b"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
    kinds = [
        ("slow-header", "127.0.0.2", slow, b"GET / HTTP/1.1\r\n", b"X-a: b\r\n", 2.0),
        ("chunk-flood", "127.0.0.3", flood, chunked + b"1;e=", b"a" * 65536, 0),
        ("body-trickle", "127.0.0.4", slow,
         b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 60000\r\n\r\n", b"b", 1.0),
    ]
    threads = []
    for kind, source, n, first, piece, pause in kinds:
        for _ in range(n):
            t = threading.Thread(target=run, args=(kind, source, port, end, first, piece, pause),
                                 daemon=True)
            t.start()
            threads.append(t)
    for t in threads:
        t.join(timeout=max(0, end - time.time()) + 10)
    for kind, c in sorted(counts.items()):
        print(f"{kind}: opened {c['opened']}, closed by the server {c['closed']}, "
              f"answers {c['answers']}, sent {c['bytes'] / 1e6:.1f} MB", flush=True)


if __name__ == "__main__":
    main()
