#!/usr/bin/env python3
"""Serves the web build's page: a static server that sends .wasm as application/wasm (browsers
compile it while it downloads only then) and tells browsers to check for a newer build on every
load. Usage: web-serve.py [--directory DIR] [--bind ADDRESS] [PORT]"""
import argparse
import functools
import http.server
import socketserver


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--directory", default=".")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("port", type=int, nargs="?", default=8080)
    args = parser.parse_args()
    handler = functools.partial(PageHandler, directory=args.directory)
    with Server((args.bind, args.port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
