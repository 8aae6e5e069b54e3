#!/usr/bin/python3
"""A test-only update server on 127.0.0.1 that misbehaves in the ways a stock server cannot.

usage: misbehaving_server.py MODE FOLDER
Serves FOLDER/<name>.ver and FOLDER/<name>.new for any request whose URL ends in that name,
answering GET and HEAD like an HTTP/1.0 server, except as MODE says. Prints "port N" once it
listens on a free port; runs until it is killed.
"""
import os
import socket
import socketserver
import sys
import threading
import time

MODE = sys.argv[1]
FOLDER = sys.argv[2]


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
    method, url = data.split(None, 2)[:2]
    return method.decode(), url.decode()


def hold(conn):
    # Keeps the connection open until the client goes away.
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        conn = self.request
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        request = read_request(conn)
        if request is None:
            return
        method, url = request
        name = os.path.basename(url)
        path = os.path.join(FOLDER, name)
        body = open(path, "rb").read() if os.path.isfile(path) else None
        try:
            self.answer(conn, method, name, body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def answer(self, conn, method, name, body):
        download = method == "GET" and name.endswith(".new")
        if MODE == "silent" or (MODE == "silent-download" and download):
            hold(conn)
            return
        if body is None:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\n\r\n")
            return
        headers = b"HTTP/1.0 200 OK\r\n"
        if MODE == "huge-length":
            # One byte above the program's ceiling for downloads.
            headers += b"Content-Length: %d\r\n" % ((128 << 20) + 1)
        elif MODE != "no-length":
            headers += b"Content-Length: %d\r\n" % len(body)
        if MODE == "long-headers":
            headers += b"X-Padding: " + b"p" * 300 + b"\r\n"
        head = headers + b"\r\n"
        if download and MODE == "empty-download":
            return
        if download and MODE == "no-empty-line":
            conn.sendall(headers + body)
            return
        if download and MODE == "endless-header":
            while True:
                conn.sendall(b"X-More: " + b"h" * 4000 + b"\r\n")
        answer = head + (body if method == "GET" else b"")
        if MODE == "trickle":
            for i in range(len(answer)):
                conn.sendall(answer[i:i + 1])
                if not download:
                    time.sleep(0.002)
            return
        conn.sendall(answer)
        if download and MODE == "excess":
            conn.sendall(b"\0junk" * 200000)
        elif download and MODE == "endless":
            while True:
                conn.sendall(b"x" * 65536)
        if MODE == "hold":
            hold(conn)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Ends with its parent: stdin closes when the test goes away.
    sys.stdin.read()
    server.shutdown()


main()
