#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 with what the game needs: WebAssembly
and manifest types, and the service worker and page always checked afresh
(so a new version is seen on the next start)."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        path = self.path.split("?")[0]
        if path.endswith(("/", ".html", "sw.js", ".webmanifest")):
            self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, fmt, *args):
        if "-q" not in sys.argv:
            super().log_message(fmt, *args)


def main():
    args = [a for a in sys.argv[1:] if a != "-q"]
    root = args[0] if args else "build-web/site"
    port = int(args[1]) if len(args) > 1 else 8631
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=root))
    print(f"Zantrel on http://127.0.0.1:{port}/ (serving {root}; Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
