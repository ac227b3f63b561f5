#!/usr/bin/env python3
"""Loopback HTTP server for the downloader tests.

Prints its port on the first line of standard output, then serves until standard input
closes (the test process ends) or the lifetime runs out, whichever comes first.

Bodies are a fixed pattern: the byte at offset i is i % 251, so any slice can be checked.

  /file/<name>?size=N[&nolength=1][&norange=1]   body of N bytes; honours "Range: bytes=a-"
  /slow/<name>?size=N&first=K                    sends K bytes, then stalls (bounded)
  /status/<code>                                 that status with a small error page
  /redirect?to=<path>                            302 to <path>
  /hold/<group>/<name>?size=N                    waits for a release of <group>, then the body
  /release/<group>?n=K                           lets K held requests of <group> go
  /stats/<group>                                 "arrived=A in_flight=I max=M"
  /log                                           one line per request: "<path> <range>"
  /body/<hex>/<anything>                         the bytes the hex digits spell
  /puzzles/<missing>/<path>/<name>               "board <name>", or 404 when <name> is one of the
                                                 comma-separated <missing> names
"""
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

LIFETIME_SECONDS = 180
STALL_SECONDS = 20
HOLD_SECONDS = 30

lock = threading.Lock()
requests = []
groups = {}


def pattern(start, end):
    return bytes(i % 251 for i in range(start, end))


def group(name):
    with lock:
        if name not in groups:
            groups[name] = {"sem": threading.Semaphore(0), "arrived": 0, "in_flight": 0, "max": 0}
        return groups[name]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        parts = url.path.strip("/").split("/")
        with lock:
            requests.append("%s %s" % (url.path, self.headers.get("Range", "-")))
        route = getattr(self, "route_" + parts[0], None)
        if route is None:
            self.send_text(404, "no such route\n")
            return
        try:
            route(parts[1:], query)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_text(self, status, text):
        body = text.encode()
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def range_start(self):
        value = self.headers.get("Range", "")
        if value.startswith("bytes=") and value.endswith("-"):
            try:
                return int(value[6:-1])
            except ValueError:
                return None
        return None

    def send_pattern_headers(self, size, query):
        start = None if query.get("norange") else self.range_start()
        if start is not None and start >= size:
            self.send_text(416, "range not satisfiable\n")
            return None
        if start is None:
            start = 0
            self.send_response(200)
        else:
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        if not query.get("nolength"):
            self.send_header("Content-Length", str(size - start))
        self.end_headers()
        return start

    def route_file(self, parts, query):
        size = int(query.get("size", "0"))
        start = self.send_pattern_headers(size, query)
        if start is not None:
            self.wfile.write(pattern(start, size))

    def route_slow(self, parts, query):
        size = int(query.get("size", "0"))
        first = int(query.get("first", "0"))
        start = self.send_pattern_headers(size, query)
        if start is None:
            return
        self.wfile.write(pattern(start, start + first))
        self.wfile.flush()
        time.sleep(STALL_SECONDS)
        self.wfile.write(pattern(start + first, size))

    def route_status(self, parts, query):
        self.send_text(int(parts[0]), "error page\n")

    def route_redirect(self, parts, query):
        self.send_response(302)
        self.send_header("Location", query["to"])
        self.send_header("Content-Length", "0")
        self.end_headers()

    def route_hold(self, parts, query):
        state = group(parts[0])
        with lock:
            state["arrived"] += 1
            state["in_flight"] += 1
            state["max"] = max(state["max"], state["in_flight"])
        state["sem"].acquire(timeout=HOLD_SECONDS)
        with lock:
            state["in_flight"] -= 1
        self.route_file(parts, query)

    def route_release(self, parts, query):
        state = group(parts[0])
        for _ in range(int(query.get("n", "1"))):
            state["sem"].release()
        self.send_text(200, "ok\n")

    def route_stats(self, parts, query):
        state = group(parts[0])
        with lock:
            text = "arrived=%d in_flight=%d max=%d\n" % (
                state["arrived"], state["in_flight"], state["max"])
        self.send_text(200, text)

    def route_puzzles(self, parts, query):
        missing = parts[0].split(",") if parts else []
        name = parts[-1] if len(parts) > 1 else ""
        if not name or name in missing:
            self.send_text(404, "no such puzzle\n")
        else:
            self.send_text(200, "board %s\n" % name)

    def route_body(self, parts, query):
        body = bytes.fromhex(parts[0]) if parts else b""
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def route_log(self, parts, query):
        with lock:
            text = "".join(line + "\n" for line in requests)
        self.send_text(200, text)


def exit_when_parent_goes():
    sys.stdin.read()
    os._exit(0)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=exit_when_parent_goes, daemon=True).start()
    threading.Timer(LIFETIME_SECONDS, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
