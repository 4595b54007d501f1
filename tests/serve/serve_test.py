#!/usr/bin/env python3
"""tools/serve.py: compressed where accepted, the right types, nothing outside the site; every
request answered, and idle or endless ones unable to hold the server."""
import gzip
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "tools", "serve.py")


class Serve(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.site = os.path.join(cls.folder.name, "site")
        os.mkdir(cls.site)
        cls.wasm = bytes(range(256)) * 64
        with open(os.path.join(cls.site, "zepha.wasm"), "wb") as out:
            out.write(cls.wasm)
        with open(os.path.join(cls.site, "index.html"), "w") as out:
            out.write("<!doctype html><title>x</title>")
        for name in ["sw.js", "page.js", "manifest.webmanifest"]:
            with open(os.path.join(cls.site, name), "w") as out:
                out.write("{}")
        with open(os.path.join(cls.folder.name, "secret.txt"), "w") as out:
            out.write("outside")
        cls.server = subprocess.Popen(
            [sys.executable, SERVE, cls.site, "0"], stdout=subprocess.PIPE, text=True
        )
        line = cls.server.stdout.readline()
        cls.address = line.strip().split(" at ")[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.folder.cleanup()

    def get(self, path, encoding=None):
        request = urllib.request.Request(self.address + path.lstrip("/"))
        if encoding:
            request.add_header("Accept-Encoding", encoding)
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.status, dict(response.headers), response.read()

    def connect(self):
        address = urllib.parse.urlsplit(self.address)
        return socket.create_connection((address.hostname, address.port), timeout=10)

    def raw(self, request):
        """The whole answer to REQUEST, sent as it stands, until the server closes."""
        with self.connect() as connection:
            connection.sendall(request)
            answer = b""
            while True:
                data = connection.recv(65536)
                if not data:
                    return answer
                answer += data

    def threads(self):
        with open(f"/proc/{self.server.pid}/status") as status:
            for line in status:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
        return 0

    def test_a_nul_in_the_path_is_answered(self):
        for request in [
            b"GET /index.html%00 HTTP/1.0\r\n\r\n",
            b"GET /%00/../index.html HTTP/1.0\r\n\r\n",
            b"GET /index.html\x00 HTTP/1.0\r\n\r\n",
            b"HEAD /zepha.wasm%00.png HTTP/1.0\r\n\r\n",
        ]:
            with self.subTest(request=request):
                status_line = self.raw(request).split(b"\r\n", 1)[0]
                self.assertRegex(status_line, rb"^HTTP/1\.[01] 40[04] ")

    def test_gzip_only_where_its_quality_is_above_zero(self):
        cases = [
            ("gzip;q=0", False),
            ("gzip; q=0.000", False),
            ("deflate, gzip;q=0, br", False),
            ("identity", False),
            ("gzip;q=0.5", True),
            ("br;q=0, gzip", True),
            ("gzip;q=1, deflate", True),
        ]
        for encoding, gzipped in cases:
            with self.subTest(encoding=encoding):
                status, headers, body = self.get("/zepha.wasm", encoding)
                self.assertEqual(status, 200)
                self.assertEqual(headers.get("Content-Encoding") == "gzip", gzipped)
                self.assertEqual(gzip.decompress(body) if gzipped else body, self.wasm)

    def test_a_request_that_never_ends_is_closed(self):
        # Nothing at all; half a request; a head that goes on a byte at a time.
        silent, half, dribbling = self.connect(), self.connect(), self.connect()
        half.sendall(b"GET /index.html HTTP/1.0\r\n")
        dribbling.sendall(b"GET /index.html HTTP/1.0\r\nX-Slow: ")
        open_ones = {silent, half, dribbling}
        deadline = time.monotonic() + 60
        while open_ones and time.monotonic() < deadline:
            if dribbling in open_ones:
                try:
                    dribbling.send(b"a")
                except OSError:
                    open_ones.discard(dribbling)
            readable, _, _ = select.select(list(open_ones), [], [], 0.5)
            for connection in readable:
                try:
                    # An answer (408) or the end; either way the server is done with it.
                    while connection.recv(65536):
                        pass
                except OSError:
                    pass
                open_ones.discard(connection)
        for connection in (silent, half, dribbling):
            connection.close()
        self.assertFalse(open_ones, "connections the server never closed")

    def test_idle_connections_hold_no_thread_and_block_no_request(self):
        idle = [self.connect() for _ in range(200)]
        half = [self.connect() for _ in range(200)]
        try:
            for connection in half:
                connection.sendall(b"GET /index.html HTTP/1.0\r\nHost: x\r\n")
            # Every one of them at the server before anything is asked of it.
            self.assertEqual(self.get("/index.html")[0], 200)
            self.assertLess(self.threads(), 50)
            started = time.monotonic()
            status, _, body = self.get("/index.html")
            self.assertEqual(status, 200)
            self.assertIn(b"<title>", body)
            self.assertLess(time.monotonic() - started, 1.0)
        finally:
            for connection in idle + half:
                connection.close()

    def test_connections_wait_in_the_queue_while_the_server_is_held_up(self):
        address = urllib.parse.urlsplit(self.address)
        connections = []
        os.kill(self.server.pid, signal.SIGSTOP)
        try:
            for _ in range(64):
                connection = socket.socket()
                connection.setblocking(False)
                connection.connect_ex((address.hostname, address.port))
                connections.append(connection)
            made = set()
            deadline = time.monotonic() + 5
            while len(made) < len(connections) and time.monotonic() < deadline:
                _, writable, _ = select.select([], [c for c in connections if c not in made], [], 0.5)
                for connection in writable:
                    if connection.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                        made.add(connection)
            self.assertEqual(len(made), len(connections))
        finally:
            os.kill(self.server.pid, signal.SIGCONT)
            for connection in connections:
                connection.close()
        self.assertEqual(self.get("/index.html")[0], 200)

    def test_wasm_is_compressed_when_accepted_and_keeps_its_type(self):
        status, headers, body = self.get("/zepha.wasm", "gzip, deflate, br")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "application/wasm")
        self.assertEqual(headers["Content-Encoding"], "gzip")
        self.assertLess(len(body), len(self.wasm))
        self.assertEqual(gzip.decompress(body), self.wasm)

    def test_plain_without_gzip(self):
        status, headers, body = self.get("/zepha.wasm")
        self.assertNotIn("Content-Encoding", headers)
        self.assertEqual(body, self.wasm)

    def test_index_at_the_root(self):
        status, headers, body = self.get("/?seed=1", "gzip")
        self.assertEqual(headers["Content-Type"], "text/html; charset=utf-8")
        self.assertIn(b"<title>", gzip.decompress(body))

    def test_nothing_outside_the_site(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/missing.js"]:
            with self.subTest(path=path):
                with self.assertRaises(urllib.error.HTTPError) as caught:
                    self.get(path)
                self.assertEqual(caught.exception.code, 404)

    def test_what_the_service_worker_needs(self):
        # The worker and the page asked again at every load; each file of the type it needs.
        for path, kind in [
            ("/sw.js", "text/javascript"),
            ("/page.js", "text/javascript"),
            ("/", "text/html; charset=utf-8"),
            ("/index.html", "text/html; charset=utf-8"),
            ("/manifest.webmanifest", "application/manifest+json"),
            ("/zepha.wasm", "application/wasm"),
        ]:
            with self.subTest(path=path):
                status, headers, _ = self.get(path, "gzip")
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], kind)
                self.assertEqual(headers["Cache-Control"], "no-cache")


def other_address():
    """An IPv4 address of this machine other than loopback, or None."""
    sys.path.insert(0, os.path.dirname(SERVE))
    import serve

    found = serve.machine_addresses()
    return found[0] if found else None


class Reach(unittest.TestCase):
    """Loopback only unless told; told 0.0.0.0, the server says who can reach it, and they can."""

    def start(self, *host):
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "index.html"), "w") as out:
            out.write("<!doctype html><title>x</title>")
        server = subprocess.Popen(
            [sys.executable, SERVE, self.folder.name, "0", *host], stdout=subprocess.PIPE, text=True
        )
        self.addCleanup(self.folder.cleanup)
        self.addCleanup(server.stdout.close)
        self.addCleanup(server.wait, 10)
        self.addCleanup(server.terminate)
        first = server.stdout.readline()
        port = int(first.strip().rsplit(":", 1)[1].rstrip("/"))
        return port, first, server

    def reachable(self, address, port):
        try:
            with urllib.request.urlopen(f"http://{address}:{port}/", timeout=10) as response:
                return response.status == 200
        except (urllib.error.URLError, ConnectionError):
            return False

    def test_loopback_by_default(self):
        port, first, _ = self.start()
        self.assertIn("http://127.0.0.1:", first)
        self.assertTrue(self.reachable("127.0.0.1", port))
        address = other_address()
        if address is not None:
            self.assertFalse(self.reachable(address, port), f"{address} reached the server")

    def test_every_machine_on_purpose_and_said(self):
        port, _, server = self.start("0.0.0.0")
        said = server.stdout.readline()
        self.assertIn("EVERY machine", said)
        address = other_address()
        if address is None:
            self.assertIn("no address but loopback", said)
        else:
            self.assertIn(f"http://{address}:{port}/", said)
            self.assertTrue(self.reachable(address, port))
        self.assertTrue(self.reachable("127.0.0.1", port))

    def test_an_address_it_cannot_listen_on_is_a_clear_refusal(self):
        result = subprocess.run(
            [sys.executable, SERVE, ".", "0", "192.0.2.254.1"], capture_output=True, text=True
        )
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("cannot listen on 192.0.2.254.1", result.stderr)
        self.assertNotIn("Traceback", result.stderr)


if __name__ == "__main__":
    unittest.main()
