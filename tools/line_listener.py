#!/usr/bin/env python3
"""Listens on 127.0.0.1:PORT for one connection and writes everything it
sends to FILE, for scripts/test-windows.sh to compare what the LiveSplit
client of two builds says.
    python3 tools/line_listener.py PORT FILE"""
import socket
import sys


def main(port, out):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    server.settimeout(120)
    data = b""
    try:
        conn, _ = server.accept()
        conn.settimeout(60)
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(int(sys.argv[1]), sys.argv[2])
