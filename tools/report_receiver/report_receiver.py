#!/usr/bin/env python3
"""Statistics receiver for the uninstall report, for tests and the demo.

An HTTPS server on the loopback address that accepts POST /Tj/unins_detail with
the body "data=...&sign=..." (application/x-www-form-urlencoded), checks the
signature (HMAC-SHA256 keyed with the MD5 hex digest of "data"), deciphers
"data" (Base64 of AES-256-CBC under the report key pair; the host's openssl
does the AES, Python's standard library has none), decodes the Base64 JSON
inside and stores the document, byte for byte as the client wrote it, as
report-<n>.json in the output folder. It answers 200 to a stored report and
400 (storing nothing) to anything else on that path.

The build writes the settings it needs (certificate, key pair, port) into
<build>/report_receiver.json:

    report_receiver.py --config build/report_receiver.json --out /tmp/reports

Every option of that file can also be given on the command line, which wins.
"""

import argparse
import base64
import binascii
import hashlib
import hmac
import http.server
import json
import os
import re
import shutil
import socketserver
import ssl
import subprocess
import sys
import threading

REPORT_PATH = "/Tj/unins_detail"
# Each value: unreserved characters and lower-case %xx escapes only, which is
# all the client's encoder writes.
_VALUE = r"(?:[A-Za-z0-9\-_.~]|%[0-9a-f]{2})*"
BODY_PATTERN = re.compile(r"^data=(" + _VALUE + r")&sign=(" + _VALUE + r")$")
MAX_BODY = 64 * 1024


class Rejected(Exception):
    """A request that is not a well-formed, correctly signed report."""


def percent_decode(text):
    return re.sub(r"%([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), text)


def make_sign(data):
    """The signature the client computes over the "data" text."""
    key = hashlib.md5(data).hexdigest().encode("ascii")
    return base64.b64encode(hmac.new(key, data, hashlib.sha256).digest())


def decipher(data, key, iv, openssl):
    """Base64 AES-256-CBC text -> plaintext bytes, through `openssl enc -d`."""
    try:
        cipher = base64.b64decode(data, validate=True)
    except binascii.Error as error:
        raise Rejected("data is not Base64: %s" % error)
    if not cipher or len(cipher) % 16:
        raise Rejected("ciphertext of %d bytes is not whole blocks" % len(cipher))
    run = subprocess.run(
        [openssl, "enc", "-d", "-aes-256-cbc", "-K", key.encode("ascii").hex(),
         "-iv", iv.encode("ascii").hex()],
        input=cipher, capture_output=True, check=False)
    if run.returncode != 0:
        raise Rejected("data does not decipher: %s" % run.stderr.decode(errors="replace").strip())
    return run.stdout


def read_report(body, content_type, key, iv, openssl):
    """Checks one request body; returns the report's JSON text as bytes."""
    if content_type != "application/x-www-form-urlencoded":
        raise Rejected("content type %r" % content_type)
    match = BODY_PATTERN.match(body.decode("latin-1"))
    if not match:
        raise Rejected("body is not exactly data=...&sign=... form-encoded")
    data = percent_decode(match.group(1)).encode("latin-1")
    sign = percent_decode(match.group(2)).encode("latin-1")
    if not hmac.compare_digest(make_sign(data), sign):
        raise Rejected("signature does not match")
    inner = decipher(data, key, iv, openssl)
    try:
        document = base64.b64decode(inner, validate=True)
    except binascii.Error as error:
        raise Rejected("deciphered payload is not Base64: %s" % error)
    # The texts are in the client's ANSI code page, not necessarily UTF-8;
    # latin-1 maps every byte to one character, so structure is checked
    # without guessing the code page.
    try:
        parsed = json.loads(document.decode("latin-1"))
    except ValueError as error:
        raise Rejected("payload is not JSON: %s" % error)
    if not isinstance(parsed, dict) or not all(isinstance(v, str) for v in parsed.values()):
        raise Rejected("payload is not an object of strings")
    return document


class ReportHandler(http.server.BaseHTTPRequestHandler):
    server_version = "ReportReceiver"
    protocol_version = "HTTP/1.1"

    def _answer(self, status, text):
        payload = (text + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def do_GET(self):
        self._answer(405, "POST only")

    def do_POST(self):
        if self.path != REPORT_PATH:
            self._answer(404, "no such path")
            return
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            self._answer(400, "bad length")
            return
        body = self.rfile.read(length)
        cfg = self.server.settings
        try:
            document = read_report(body, self.headers.get("Content-Type"), cfg.report_key,
                                   cfg.report_iv, cfg.openssl)
        except Rejected as reason:
            self.log_message("rejected: %s", reason)
            self._answer(400, "rejected")
            return
        name = self.server.store(document)
        self.log_message("stored %s", name)
        self._answer(200, "ok")

    def log_message(self, fmt, *args):
        sys.stderr.write("report_receiver: %s %s\n" % (self.address_string(), fmt % args))


class ReportServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self, settings):
        self.settings = settings
        self._lock = threading.Lock()
        self._count = 0
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(settings.cert, settings.key)
        super().__init__(("127.0.0.1", settings.port), ReportHandler)

    def finish_request(self, request, client_address):
        # The handshake runs on the request's own thread, so a stalled or
        # refusing client cannot hold up the others.
        sys.stderr.write("report_receiver: connection from %s\n" % client_address[0])
        request.settimeout(30)
        try:
            request = self._tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            sys.stderr.write("report_receiver: TLS handshake with %s failed: %s\n"
                             % (client_address[0], error))
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        sys.stderr.write("report_receiver: connection from %s ended: %s\n"
                         % (client_address[0], sys.exc_info()[1]))

    def store(self, document):
        with self._lock:
            self._count += 1
            name = "report-%d.json" % self._count
            while os.path.exists(os.path.join(self.settings.out, name)):
                self._count += 1
                name = "report-%d.json" % self._count
            # Written aside and renamed, so a reader never sees half a file.
            path = os.path.join(self.settings.out, name)
            with open(path + ".part", "wb") as f:
                f.write(document)
            os.replace(path + ".part", path)
            return name


def parse_settings(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--config", help="JSON file with the options below (made by the build)")
    parser.add_argument("--port", type=int, help="loopback port; 0 picks a free one")
    parser.add_argument("--cert", help="server certificate chain (PEM)")
    parser.add_argument("--key", help="server private key (PEM)")
    parser.add_argument("--report-key", help="AES-256 key string of the report (32 characters)")
    parser.add_argument("--report-iv", help="CBC IV string of the report (16 characters)")
    parser.add_argument("--out", required=True, help="folder the reports are stored in")
    parser.add_argument("--port-file", help="write the port here once listening")
    parser.add_argument("--openssl", help="openssl program (default: from PATH)")
    args = parser.parse_args(argv)
    if args.config:
        with open(args.config, encoding="utf-8") as f:
            config = json.load(f)
        for name in ("port", "cert", "key", "report_key", "report_iv", "openssl"):
            if getattr(args, name) is None and name in config:
                setattr(args, name, config[name])
    if args.port is None:
        args.port = 0
    args.openssl = args.openssl or shutil.which("openssl")
    missing = [n for n in ("cert", "key", "report_key", "report_iv", "openssl")
               if not getattr(args, n)]
    if missing:
        parser.error("missing settings: " + ", ".join(missing))
    if len(args.report_key) != 32 or len(args.report_iv) != 16:
        parser.error("the report key has 32 characters and the IV 16")
    return args


def main(argv):
    settings = parse_settings(argv)
    os.makedirs(settings.out, exist_ok=True)
    server = ReportServer(settings)
    port = server.server_address[1]
    if settings.port_file:
        with open(settings.port_file + ".part", "w") as f:
            f.write("%d\n" % port)
        os.replace(settings.port_file + ".part", settings.port_file)
    sys.stderr.write("report_receiver: listening on https://127.0.0.1:%d%s, storing in %s\n"
                     % (port, REPORT_PATH, settings.out))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
