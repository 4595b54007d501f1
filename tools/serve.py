#!/usr/bin/env python3
"""Serves the built web page on this machine only, compressed where the browser accepts it.

    tools/serve.py SITE [PORT]

Files go out gzip-compressed (Content-Encoding: gzip) to a browser that accepts it, compressed
once per version of the file and kept in memory; zepha.wasm is served as application/wasm, so
that the browser compiles it while it streams in. Nothing outside SITE is served, and the server
listens on 127.0.0.1 only.
"""
import gzip
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".wasm": "application/wasm",
    ".css": "text/css",
    ".png": "image/png",
    ".gz": "application/gzip",
    ".md": "text/markdown; charset=utf-8",
}
# Already compressed: gzip would only cost time.
STORED = {".png", ".gz"}


class SiteHandler(http.server.BaseHTTPRequestHandler):
    site = "."
    cache = {}  # path -> (mtime_ns, size, gzip bytes)

    def log_message(self, format, *args):  # quiet, like a test server
        pass

    def file_for(self, request_path):
        name = request_path.split("?", 1)[0].split("#", 1)[0]
        if name.endswith("/"):
            name += "index.html"
        root = os.path.realpath(self.site)
        path = os.path.realpath(os.path.join(root, name.lstrip("/")))
        if path != root and not path.startswith(root + os.sep):
            return None
        return path if os.path.isfile(path) else None

    def compressed(self, path, data):
        stat = os.stat(path)
        key = (stat.st_mtime_ns, stat.st_size)
        cached = self.cache.get(path)
        if cached is None or cached[0] != key:
            cached = (key, gzip.compress(data, compresslevel=9, mtime=0))
            self.cache[path] = cached
        return cached[1]

    def respond(self, with_body):
        from urllib.parse import unquote

        path = self.file_for(unquote(self.path))
        if path is None:
            self.send_error(404)
            return
        with open(path, "rb") as file:
            data = file.read()
        extension = os.path.splitext(path)[1]
        accepts = self.headers.get("Accept-Encoding", "")
        gzip_ok = any(part.split(";")[0].strip() == "gzip" for part in accepts.split(","))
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


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    SiteHandler.site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), SiteHandler)
    print(f"serving {sys.argv[1]} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
