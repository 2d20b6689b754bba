#!/usr/bin/env python3
"""Loopback HTTP and HTTPS server for orbcat's download tests.

Serves the two orbit files given in --content (astorb.txt and astorb_9999.txt) the ways real
servers do and the ways they fail. Listens on 127.0.0.1 only, on free ports, and prints
"ready http=PORT https=PORT" once both listen. It ends when its standard input closes (the test
process ended) or after --lifetime seconds, whichever comes first. The HTTPS side uses a
self-signed certificate for --tls-host (127.0.0.1 unless told) made with openssl into --cert-dir.

A Windows test under Wine starts this with standard input and output on /dev/null: it gives
--ports-file instead, which receives the "ready" line, and whose removal ends the server.
"""

import argparse
import gzip
import http.server
import io
import os
import ssl
import subprocess
import sys
import threading
import zipfile

STOP = threading.Event()
LONGEST_SLEEP = 20  # seconds; every handler that waits gives up after this


def gz(data):
    return gzip.compress(data, compresslevel=6, mtime=0)


def zipped(name, data):
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(name, data)
    return packed.getvalue()


def make_certificate(openssl, folder, host, reuse=False):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    if reuse and os.path.exists(cert) and os.path.exists(key):
        return cert, key
    kind = "IP" if host.replace(".", "").isdigit() else "DNS"
    subprocess.run([openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "2", "-subj", "/CN=" + host, "-addext", "subjectAltName=%s:%s" % (kind, host),
                    "-keyout", key, "-out", cert], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    full = b""
    first = b""
    full_gz = b""
    http_port = 0
    https_port = 0
    tls_host = "127.0.0.1"

    def log_message(self, *args):
        pass

    def setup(self):
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(LONGEST_SLEEP)
            self.request.do_handshake()  # here, in the connection's thread, not in accept()
        super().setup()

    def send(self, body, content_type="text/plain", encoding=None, status=200, length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def chunked(self, body, complete=True):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        pieces = [body[i:i + 65536] for i in range(0, len(body), 65536)]
        for piece in pieces if complete else pieces[:len(pieces) // 2]:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
        if complete:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()
        self.close_connection = not complete

    def partial(self, body, sent, then_wait):
        """Announces all of `body`, sends `sent` bytes, then waits or hangs up."""
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[:sent])
        self.wfile.flush()
        if then_wait:
            STOP.wait(LONGEST_SLEEP)
        self.close_connection = True

    def slow(self, body):
        """The whole body at about 800 kB/s, for tests that act while a transfer runs."""
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for start in range(0, len(body), 16384):
            if STOP.wait(0.02):
                break
            self.wfile.write(body[start:start + 16384])
            self.wfile.flush()

    def throttled(self, body):
        """The first 1.25 MB at once, more than the downloader holds before it writes (1 MiB), so
        astorb.dat.part grows at once; then a trickle of 16 kB every 0.1 s (160 kB/s), so that a
        test acting once the file has grown is sure to act in the middle of the download. The
        rest of the full file takes about 9 s; a client that hangs up ends it sooner."""
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        burst = 1310720
        self.wfile.write(body[:burst])
        self.wfile.flush()
        for start in range(burst, len(body), 16384):
            if STOP.wait(0.1):
                break
            self.wfile.write(body[start:start + 16384])
            self.wfile.flush()
        self.close_connection = True

    def trickle(self, body, slow_bytes=5, pause=2.0):
        """The first `slow_bytes` bytes one at a time, `pause` seconds apart, then the rest at once:
        a slow server that never stops sending for as long as `pause`."""
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for index in range(slow_bytes):
            if index > 0 and STOP.wait(pause):
                return
            self.wfile.write(body[index:index + 1])
            self.wfile.flush()
        self.wfile.write(body[slow_bytes:])
        self.wfile.flush()

    def partial_content(self, body):
        """A 206 answer that no range request asked for."""
        self.send_response(206)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Range", "bytes 0-%d/%d" % (len(body) - 1, len(body) * 2))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        path = self.path
        if path.startswith("http://"):  # a proxy request carries the whole address
            path = "/" + path.split("/", 3)[3] if path.count("/") >= 3 else "/"
        try:
            self.route(path.split("?")[0])
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, TimeoutError):
            self.close_connection = True

    def route(self, path):
        full, first, full_gz = self.full, self.first, self.full_gz
        fixed = {
            "/public/astorb.txt": lambda: self.send(full),
            "/public/astorb_9999.txt": lambda: self.send(first),
            "/pub/astorb.dat.gz": lambda: self.send(full_gz, "application/gzip"),
            "/gzip-encoding": lambda: self.send(full_gz, encoding="gzip"),
            "/gzip-encoding-of-gz": lambda: self.send(gz(full_gz), "application/gzip", encoding="gzip"),
            "/gzip-members": lambda: self.send(gz(full[:100000]) + gz(full[100000:]), "application/gzip"),
            "/gzip-corrupt": lambda: self.send(corrupt(full_gz), "application/gzip"),
            "/gzip-truncated": lambda: self.send(full_gz[:-1000], "application/gzip"),
            "/gzip-trailing-garbage": lambda: self.send(full_gz + b"garbage!", "application/gzip"),
            "/gzip-three-layers": lambda: self.send(gz(gz(full_gz)), "application/gzip", encoding="gzip"),
            "/gzip-encoding-not-gzip": lambda: self.send(full, encoding="gzip"),
            "/encoding-br": lambda: self.send(full, encoding="br"),
            "/chunked": lambda: self.chunked(full),
            "/chunked-dropped": lambda: self.chunked(full, complete=False),
            "/redirect": lambda: self.redirect("/public/astorb.txt"),
            "/redirect-loop": lambda: self.redirect("/redirect-loop"),
            "/redirect-ftp": lambda: self.redirect("ftp://127.0.0.1:21/astorb.dat"),
            "/redirect-file": lambda: self.redirect("file:///etc/hostname"),
            "/html": lambda: self.send(b"<!DOCTYPE html>\n<html><body>Mirror down</body></html>\n", "text/html"),
            "/html-after-blanks": lambda: self.send(b"\r\n \t\n<html><body>Not found</body></html>", "text/html"),
            "/html-gzip": lambda: self.send(gz(b"<html>gone</html>"), "text/html", encoding="gzip"),
            "/html-bom": lambda: self.send(b"\xef\xbb\xbf<!DOCTYPE html>\n<html><body>Moved</body></html>\n",
                                           "text/html"),
            "/zip": lambda: self.send(zipped("astorb.dat", full[:100000]), "application/zip"),
            "/json": lambda: self.send(b'{"error": "not found"}\n', "application/json"),
            "/record-without-line-end": lambda: self.send(full[:full.index(b"\n")]),
            "/partial-206": lambda: self.partial_content(full),
            "/trickle": lambda: self.trickle(full),
            "/empty": lambda: self.send(b""),
            "/blank": lambda: self.send(b" \r\n\t\r\n"),
            "/dropped": lambda: self.partial(full, len(full) // 2, then_wait=False),
            "/stall": lambda: self.partial(full, 65536, then_wait=True),
            "/stall-before-headers": lambda: STOP.wait(LONGEST_SLEEP),
            "/slow": lambda: self.slow(full),
            "/throttled": lambda: self.throttled(full),
        }
        if path in fixed:
            return fixed[path]()
        if path.startswith("/hops/"):  # /hops/N: N redirects, then the full file
            hops = int(path[len("/hops/"):])
            return self.redirect("/hops/%d" % (hops - 1)) if hops > 0 else self.send(full)
        if path.startswith("/to-http/"):  # /to-http/REST: a redirect to REST on the http side
            return self.redirect("http://127.0.0.1:%d/%s" % (self.http_port, path[len("/to-http/"):]))
        if path.startswith("/to-https/"):
            return self.redirect("https://%s:%d/%s" % (self.tls_host, self.https_port, path[len("/to-https/"):]))
        if path.startswith("/status/"):
            return self.send(b"<html>error page</html>", "text/html", status=int(path[len("/status/"):]))
        return self.send(b"<html>no such test path</html>", "text/html", status=404)


def corrupt(data):
    middle = len(data) // 2
    return data[:middle] + bytes(b ^ 0x55 for b in data[middle:middle + 64]) + data[middle + 64:]


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes and hung-up clients are what the tests are about


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def watch_file(path):
    while os.path.exists(path) and not STOP.wait(0.2):
        pass
    STOP.set()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content", required=True)
    parser.add_argument("--cert-dir", required=True)
    parser.add_argument("--openssl", default="openssl")
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--tls-host", default="127.0.0.1")
    parser.add_argument("--ports-file")
    parser.add_argument("--reuse-certificate", action="store_true",
                        help="use cert.pem and key.pem of --cert-dir when they are there (one trusted beforehand)")
    args = parser.parse_args()
    Handler.tls_host = args.tls_host
    with open(os.path.join(args.content, "astorb.txt"), "rb") as f:
        Handler.full = f.read()
    with open(os.path.join(args.content, "astorb_9999.txt"), "rb") as f:
        Handler.first = f.read()
    Handler.full_gz = gz(Handler.full)

    plain = Server(("127.0.0.1", 0), Handler)
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*make_certificate(args.openssl, args.cert_dir, args.tls_host, args.reuse_certificate))
    secure.socket = context.wrap_socket(secure.socket, server_side=True, do_handshake_on_connect=False)
    Handler.http_port, Handler.https_port = plain.server_address[1], secure.server_address[1]
    serve(plain)
    serve(secure)
    ready = "ready http=%d https=%d\n" % (plain.server_address[1], secure.server_address[1])
    if args.ports_file:
        with open(args.ports_file + ".new", "w") as f:
            f.write(ready)
        os.replace(args.ports_file + ".new", args.ports_file)
        threading.Thread(target=lambda: watch_file(args.ports_file), daemon=True).start()
    else:
        print(ready, end="", flush=True)
        threading.Thread(target=lambda: (sys.stdin.read(), STOP.set()), daemon=True).start()
    STOP.wait(args.lifetime)
    STOP.set()


if __name__ == "__main__":
    main()
