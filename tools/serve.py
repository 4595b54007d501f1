#!/usr/bin/env python3
"""Serves the built web page, on this machine only unless told, compressed where the browser
accepts it.

    tools/serve.py SITE [PORT [HOST]]

Files go out gzip-compressed (Content-Encoding: gzip) to a browser that accepts it, compressed
once per version of the file and kept in memory; zepha.wasm is served as application/wasm, so
that the browser compiles it while it streams in, and the web app manifest as
application/manifest+json. Every answer says Cache-Control: no-cache, so that the browser asks
again for the service worker (sw.js) and index.html at each load and sees a new build at once.
Nothing outside SITE is served. The server listens on 127.0.0.1 only, unless HOST names another
address: 0.0.0.0 serves every machine that can reach this one (a classroom from a laptop), and
says so with this machine's addresses. A service worker runs only on a secure origin, which
127.0.0.1 is and a plain http:// address on the network is not: there the page works, online.
"""
# Connections cost no thread while their requests arrive: one loop gathers every request head,
# and a few workers answer the complete ones. A request must arrive whole within HEAD_SECONDS and
# take its answer within ANSWER_SECONDS; connections still sending their heads are held to
# MOST_WAITING, the oldest closed first, so that idle or half-sent requests, however many, never
# stop a new one from being answered.
import gzip
import http.server
import io
import os
import selectors
import socket
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".wasm": "application/wasm",
    ".css": "text/css",
    ".png": "image/png",
    ".gz": "application/gzip",
    ".md": "text/markdown; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".svg": "image/svg+xml",
}
# Already compressed: gzip would only cost time.
STORED = {".png", ".gz"}

HEAD_SECONDS = 5  # from the connection to the blank line that ends the request head
ANSWER_SECONDS = 30  # from the whole head to the last byte of the answer
MOST_HEAD_BYTES = 16 * 1024
MOST_WAITING = 512  # connections whose heads are still arriving
WORKERS = 8
MOST_QUEUED = 64  # complete requests waiting for a worker; beyond them, 503
BACKLOG = 128  # connections the system holds for the loop to accept


def accepts_gzip(header):
    """Whether an Accept-Encoding value takes gzip: listed, and not with q=0."""
    for part in header.split(","):
        coding, *parameters = [piece.strip() for piece in part.split(";")]
        if coding != "gzip":
            continue
        quality = 1.0
        for parameter in parameters:
            name, _, value = parameter.partition("=")
            if name.strip().lower() == "q":
                try:
                    quality = float(value.strip())
                except ValueError:
                    pass
        if quality > 0:
            return True
    return False


class DeadlineWriter:
    """The answer's bytes into the socket, all of them by the request's deadline."""

    def __init__(self, connection, deadline):
        self.connection = connection
        self.deadline = deadline

    def write(self, data):
        remaining = self.deadline - time.monotonic()
        if remaining <= 0:
            raise TimeoutError("the answer took too long")
        self.connection.settimeout(remaining)
        self.connection.sendall(data)
        return len(data)

    def flush(self):
        pass


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = "."
    cache = {}  # path -> (mtime_ns, size, gzip bytes)
    cache_lock = threading.Lock()

    # The request is (connection, the whole head, the deadline of the answer).
    def setup(self):
        self.connection, head, deadline = self.request
        self.rfile = io.BytesIO(head)
        self.wfile = DeadlineWriter(self.connection, deadline)

    def finish(self):
        pass

    def log_message(self, format, *args):  # quiet, like a test server
        pass

    def file_for(self, request_path):
        name = request_path.split("?", 1)[0].split("#", 1)[0]
        if name.endswith("/"):
            name += "index.html"
        # A NUL names no file (the system would refuse it), nor does anything else it cannot
        # look up.
        if "\0" in name:
            return None
        try:
            root = os.path.realpath(self.site)
            path = os.path.realpath(os.path.join(root, name.lstrip("/")))
        except (OSError, ValueError):
            return None
        if path != root and not path.startswith(root + os.sep):
            return None
        return path if os.path.isfile(path) else None

    def compressed(self, path, data):
        stat = os.stat(path)
        key = (stat.st_mtime_ns, stat.st_size)
        with self.cache_lock:
            cached = self.cache.get(path)
        if cached is None or cached[0] != key:
            cached = (key, gzip.compress(data, compresslevel=9, mtime=0))
            with self.cache_lock:
                self.cache[path] = cached
        return cached[1]

    def respond(self, with_body):
        from urllib.parse import unquote

        path = self.file_for(unquote(self.path))
        data = None
        if path is not None:
            try:
                with open(path, "rb") as file:
                    data = file.read()
            except OSError:
                pass
        if data is None:
            self.send_error(404)
            return
        extension = os.path.splitext(path)[1]
        gzip_ok = accepts_gzip(self.headers.get("Accept-Encoding", ""))
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        if gzip_ok and extension not in STORED:
            data = self.compressed(path, data)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if with_body:
            self.wfile.write(data)

    def do_GET(self):
        self.respond(True)

    def do_HEAD(self):
        self.respond(False)


def close(connection):
    try:
        connection.close()
    except OSError:
        pass


def refuse(connection, status, reason):
    """A short answer the loop can give without a worker, then the connection closed."""
    try:
        connection.setblocking(False)
        connection.send(f"HTTP/1.0 {status} {reason}\r\nContent-Length: 0\r\n\r\n".encode())
    except OSError:
        pass
    close(connection)


class Server:
    def __init__(self, port, host="127.0.0.1"):
        self.listener = socket.create_server((host, port), backlog=BACKLOG)
        self.listener.setblocking(False)
        self.port = self.listener.getsockname()[1]
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.listener, selectors.EVENT_READ)
        self.waiting = {}  # connection -> [head so far, deadline], oldest first
        self.workers = ThreadPoolExecutor(WORKERS)
        self.queued = 0
        self.queued_lock = threading.Lock()

    def drop(self, connection):
        self.selector.unregister(connection)
        del self.waiting[connection]

    def drop_oldest(self):
        oldest = next(iter(self.waiting))
        self.drop(oldest)
        close(oldest)

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except BlockingIOError:
                return
            except OSError:
                # Out of descriptors: the oldest head still arriving makes room.
                if not self.waiting:
                    return
                self.drop_oldest()
                continue
            if len(self.waiting) >= MOST_WAITING:
                self.drop_oldest()
            connection.setblocking(False)
            self.waiting[connection] = [bytearray(), time.monotonic() + HEAD_SECONDS]
            self.selector.register(connection, selectors.EVENT_READ)

    def receive(self, connection):
        try:
            data = connection.recv(4096)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if not data:
            self.drop(connection)
            close(connection)
            return
        head = self.waiting[connection][0]
        head += data
        ends = b"\r\n\r\n" in head or b"\n\n" in head
        if not ends and len(head) <= MOST_HEAD_BYTES:
            return
        self.drop(connection)
        if not ends:
            refuse(connection, 431, "Request Header Fields Too Large")
            return
        with self.queued_lock:
            busy = self.queued >= MOST_QUEUED
            if not busy:
                self.queued += 1
        if busy:
            refuse(connection, 503, "Service Unavailable")
            return
        connection.setblocking(True)
        self.workers.submit(self.answer, connection, bytes(head))

    def answer(self, connection, head):
        try:
            SiteHandler((connection, head, time.monotonic() + ANSWER_SECONDS), None, None)
        except Exception:  # a reader gone or too slow: its connection alone ends
            pass
        finally:
            # The answer's end goes out before the close, as a server's own shutdown sends it.
            try:
                connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            close(connection)
            with self.queued_lock:
                self.queued -= 1

    def expire(self):
        now = time.monotonic()
        late = [connection for connection, (_, deadline) in self.waiting.items() if deadline <= now]
        for connection in late:
            self.drop(connection)
            refuse(connection, 408, "Request Timeout")

    def serve_forever(self):
        while True:
            timeout = None
            if self.waiting:
                # The oldest has the nearest deadline.
                first = next(iter(self.waiting.values()))
                timeout = max(0.0, first[1] - time.monotonic())
            for key, _ in self.selector.select(timeout):
                if key.fileobj is self.listener:
                    self.accept()
                elif key.fileobj in self.waiting:
                    self.receive(key.fileobj)
            self.expire()


def machine_addresses():
    """This machine's IPv4 addresses other than loopback, by its network interfaces."""
    import fcntl
    import struct

    SIOCGIFADDR = 0x8915
    found = []
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        for _, name in socket.if_nameindex():
            request = struct.pack("256s", name.encode()[:15])
            try:
                answer = fcntl.ioctl(probe.fileno(), SIOCGIFADDR, request)
            except OSError:
                continue  # no IPv4 address
            address = socket.inet_ntoa(answer[20:24])
            if not address.startswith("127.") and address not in found:
                found.append(address)
    return found


def reach(host, port):
    """Who can open the page at HOST:PORT, in a line."""
    if host.startswith("127.") or host in ("localhost", "::1"):
        return None
    if host in ("0.0.0.0", "", "::"):
        addresses = machine_addresses()
        where = ", ".join(f"http://{address}:{port}/" for address in addresses)
        return (
            "EVERY machine that can reach this one can now open the page"
            + (f", at {where}" if where else " (this machine has no address but loopback)")
            + "; stop with Ctrl-C"
        )
    return f"every machine that can reach {host} can now open the page at http://{host}:{port}/"


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__.strip())
    SiteHandler.site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) >= 3 else 8000
    host = sys.argv[3] if len(sys.argv) == 4 else "127.0.0.1"
    try:
        server = Server(port, host)
    except (OSError, ValueError) as error:
        sys.exit(f"serve: cannot listen on {host} port {port}: {error}")
    print(f"serving {sys.argv[1]} at http://{host}:{server.port}/", flush=True)
    line = reach(host, server.port)
    if line is not None:
        print(line, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
