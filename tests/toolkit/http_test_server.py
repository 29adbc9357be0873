#!/usr/bin/env python3
"""Runs a test program beside scripted web servers on loopback.

usage: http_test_server.py CERT_DIR COMMAND...

Serves plain HTTP on 127.0.0.1, HTTPS on "localhost" with a certificate of a
test CA made here with openssl, and HTTPS with a self-signed certificate that
nobody trusts. The program learns the ports and the CA's file from its
environment (VX_HTTP_PORT, VX_HTTPS_PORT, VX_HTTPS_UNTRUSTED_PORT,
VX_HTTP_TEST_CA). The servers stop when the program ends, or after five
minutes at most.

Routes:
  /echo...            200, text: "PATH <request target>" and the request's headers
  /bytes/N            N bytes (i % 251), with Content-Length
  /text, /text-bom    UTF-8 text, without and with a byte-order mark
  /status/N           status N with an HTML page
  /redirect?to=URL    302 to URL (percent-decoded)
  /cookie-redirect    302 to /echo, setting a cookie
  /silent/S           waits S seconds (10 at most) before answering
  /trickle/N/MS       announces N bytes and sends one every MS milliseconds
  /big/N              announces N bytes and sends them
  /unsized/N          N bytes without Content-Length, then closes
  /drop               closes the connection without an answer
  /files/NAME         the file NAME of the files folder (VX_HTTP_FILES), which
                      the program fills; every request is logged to its
                      "requests.log"
"""
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

TEXT = "Привет, мир\n".encode("utf-8")
FILES = ""  # set by main


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 30

    def reply(self, status, body, content_type="text/plain", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(os.path.join(FILES, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        parts = self.path.split("?", 1)[0].split("/")
        route = parts[1] if len(parts) > 1 else ""
        arg = lambda i: int(parts[i]) if len(parts) > i and parts[i] else 0
        try:
            if route.startswith("echo"):
                lines = ["PATH " + self.path] + [f"{k}: {v}" for k, v in self.headers.items()]
                self.reply(200, ("\n".join(lines) + "\n").encode("utf-8"))
            elif route == "bytes":
                self.reply(200, bytes(i % 251 for i in range(arg(2))), "application/octet-stream")
            elif route == "text":
                self.reply(200, TEXT)
            elif route == "text-bom":
                self.reply(200, b"\xef\xbb\xbf" + TEXT)
            elif route == "status":
                self.reply(arg(2), b"<html><body><h1>Error</h1></body></html>", "text/html")
            elif route == "redirect":
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                self.reply(302, b"", headers=[("Location", query["to"][0])])
            elif route == "cookie-redirect":
                self.reply(302, b"", headers=[("Set-Cookie", "vxsession=1; Path=/"), ("Location", "/echo")])
            elif route == "silent":
                time.sleep(min(arg(2), 10))
                self.reply(200, b"late")
            elif route in ("trickle", "big"):
                count = arg(2)
                pause = arg(3) / 1000 if route == "trickle" else 0
                self.send_response(200)
                self.send_header("Content-Length", str(count))
                self.end_headers()
                self.wfile.flush()
                started = time.monotonic()
                chunk = 1 if pause else 65536
                sent = 0
                while sent < count and time.monotonic() - started < 30:
                    piece = min(chunk, count - sent)
                    self.wfile.write(b"x" * piece)
                    self.wfile.flush()
                    sent += piece
                    time.sleep(pause)
            elif route == "unsized":
                self.send_response(200)
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(b"u" * arg(2))
                self.close_connection = True
            elif route == "files":
                path = os.path.join(FILES, os.path.basename(urllib.parse.unquote(parts[2] if len(parts) > 2 else "")))
                if os.path.isfile(path):
                    with open(path, "rb") as served:
                        self.reply(200, served.read(), "application/octet-stream")
                else:
                    self.reply(404, b"<html><body>Not found</body></html>", "text/html")
            elif route == "drop":
                self.close_connection = True
            else:
                self.reply(404, b"no such route")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that leave early are part of the tests


def make_certificates(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    run = lambda *args: subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Vantrelix HTTP Client Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("x509", "-in", "ca.pem", "-outform", "der", "-out", "ca.der")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem", "-days", "2",
        "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1")


def start(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def secure(folder, cert, key):
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, cert), os.path.join(folder, key))
    # The handshake happens on the handler's thread, not in the accept loop.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    return start(server)


def main():
    global FILES
    folder, command = os.path.abspath(sys.argv[1]), sys.argv[2:]
    make_certificates(folder)
    FILES = os.path.join(folder, "files")
    os.makedirs(FILES, exist_ok=True)
    plain = start(Server(("127.0.0.1", 0), Handler))
    trusted = secure(folder, "server.pem", "server.key")
    untrusted = secure(folder, "self.pem", "self.key")

    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}  # loopback only, never a proxy
    env["VX_HTTP_PORT"] = str(plain.server_address[1])
    env["VX_HTTPS_PORT"] = str(trusted.server_address[1])
    env["VX_HTTPS_UNTRUSTED_PORT"] = str(untrusted.server_address[1])
    env["VX_HTTP_TEST_CA"] = "Z:" + os.path.join(folder, "ca.der").replace("/", "\\")
    env["VX_HTTP_FILES"] = "Z:" + FILES.replace("/", "\\")
    try:
        code = subprocess.run(command, env=env, timeout=300).returncode
    except subprocess.TimeoutExpired:
        print("http_test_server: the program ran too long", file=sys.stderr)
        code = 1
    for server in (plain, trusted, untrusted):
        server.shutdown()
        server.server_close()
    return code


if __name__ == "__main__":
    sys.exit(main())
