#!/usr/bin/env python3
"""Opens N keep-alive connections to 127.0.0.1:PORT, sends one GET on each and reads its
answer, prints "ready" and then keeps them open and silent until standard input closes.
The connections come from 50 each of 127.0.0.1, 127.0.0.2, ..., as the server holds at most
64 from one address."""
import socket
import sys


def read_answer(s):
    data = b""
    while b"\r\n0\r\n\r\n" not in data and not (b"Content-Length" in data and answer_done(data)):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def answer_done(data):
    head, sep, body = data.partition(b"\r\n\r\n")
    if not sep:
        return False
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            return len(body) >= int(line.split(b":", 1)[1])
    return False


def main():
    count, port, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    conns = []
    for i in range(count):
        source = (f"127.0.0.{1 + i // 50}", 0)
        s = socket.create_connection(("127.0.0.1", port), source_address=source)
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n".encode())
        conns.append(s)
    for s in conns:
        read_answer(s)
    print("ready", flush=True)
    sys.stdin.read()
    for s in conns:
        s.close()


if __name__ == "__main__":
    main()
