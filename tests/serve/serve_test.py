#!/usr/bin/env python3
"""tools/serve.py: compressed where accepted, the right types, nothing outside the site."""
import gzip
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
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


if __name__ == "__main__":
    unittest.main()
