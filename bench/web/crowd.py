#!/usr/bin/env python3
"""Figures of a crowded KorvelHTTP on 127.0.0.1:PORT (the server holds 64 connections from one
address and 1024 in all, 16 more from 127.0.0.1):
  silent  - 1024 silent connections from 16 addresses, each reopened when the server closes
            it; the time a new LAN client and the local /info from 127.0.0.1 wait;
  nat     - 100 phones behind one address: a request each, all idle, then a request each
            again on the same connection (a closed one is reopened, as a browser does);
  refused - 64 connections of one address busy in the middle of a request, then 200 more
            from it that send a request at once: how many read the 503 answer.
Usage: crowd.py PORT [silent|nat|refused]..."""
import selectors
import socket
import sys
import threading
import time

REQUEST = b"GET /toolface.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"


def read_answer(s, timeout=10):
    """The status of one answer on s, or None when the connection ends first."""
    s.settimeout(timeout)
    data = b""
    try:
        while True:
            head, sep, body = data.partition(b"\r\n\r\n")
            if sep:
                length = 0
                for line in head.split(b"\r\n")[1:]:
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":", 1)[1])
                if len(body) >= length:
                    return int(head.split(b" ", 2)[1])
            chunk = s.recv(65536)
            if not chunk:
                return None
            data += chunk
    except OSError:
        return None


def request(port, source, path="/toolface.json"):
    """One request on a new connection from source: (status, seconds)."""
    start = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
    s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
    status = read_answer(s)
    s.close()
    return status, time.monotonic() - start


def silent(port):
    sources = [f"127.0.0.{101 + i}" for i in range(16)]
    sel = selectors.DefaultSelector()
    reopened = [0]

    def open_one(source):
        s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ, source)

    for source in sources:
        for _ in range(64):
            open_one(source)
    stop = threading.Event()

    def keep_them():
        # every connection the server closes (eviction, or its 5-s idle time-out) comes back
        while not stop.is_set():
            for key, _ in sel.select(0.1):
                try:
                    gone = key.fileobj.recv(4096) == b""
                except OSError:
                    gone = True
                if gone:
                    sel.unregister(key.fileobj)
                    key.fileobj.close()
                    open_one(key.data)
                    reopened[0] += 1

    t = threading.Thread(target=keep_them)
    t.start()
    time.sleep(1)
    for name, source, path in (("LAN client 127.0.0.200", "127.0.0.200", "/toolface.json"),
                               ("local /info", "127.0.0.1", "/info")):
        times, codes = [], {}
        for _ in range(20):
            status, secs = request(port, source, path)
            codes[status] = codes.get(status, 0) + 1
            times.append(secs)
            time.sleep(0.05)
        times.sort()
        print(f"silent crowd of 1024: {name}: answers {codes}, median {times[10] * 1000:.1f} ms,"
              f" slowest {times[-1] * 1000:.1f} ms")
    stop.set()
    t.join()
    print(f"silent crowd of 1024: connections reopened after the server closed them: {reopened[0]}")
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def nat(port):
    source = "127.0.0.150"
    phones = []
    first = {}
    for _ in range(100):
        s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
        s.sendall(REQUEST)
        status = read_answer(s)
        first[status] = first.get(status, 0) + 1
        phones.append(s)
    time.sleep(1)  # all idle
    second, reopened, start = {}, 0, time.monotonic()
    for i, s in enumerate(phones):
        status = None
        try:
            s.sendall(REQUEST)
            status = read_answer(s)
        except OSError:
            pass
        if status is None:  # closed while idle: a browser sends the request again
            s.close()
            reopened += 1
            s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
            phones[i] = s
            s.sendall(REQUEST)
            status = read_answer(s)
        second[status] = second.get(status, 0) + 1
    secs = time.monotonic() - start
    print(f"NAT of 100 phones: first requests {first}; again after idling {second}"
          f" ({reopened} reopened, {secs * 1000:.0f} ms for all 100)")
    for s in phones:
        s.close()


def refused(port):
    source = "127.0.0.160"
    busy = []
    for _ in range(64):
        s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
        s.sendall(REQUEST + b"GET /toolface.json HTTP/1.1\r\nHo")  # answered, then half a header
        read_answer(s)
        busy.append(s)
    outcomes = {}
    for _ in range(200):
        s = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
        try:
            s.sendall(REQUEST)
        except OSError:
            pass
        status = read_answer(s, 3)
        key = status if status is not None else "closed without an answer"
        outcomes[key] = outcomes.get(key, 0) + 1
        s.close()
    print(f"refused: 200 attempts beside 64 busy connections of one address: {outcomes}")
    for s in busy:
        s.close()


def main():
    port = int(sys.argv[1])
    for scenario in sys.argv[2:] or ["silent", "nat", "refused"]:
        {"silent": silent, "nat": nat, "refused": refused}[scenario](port)
        time.sleep(6)  # what is left falls silent and is closed


if __name__ == "__main__":
    main()
