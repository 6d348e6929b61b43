#!/usr/bin/env python3
"""End-to-end tests of the uninstall report under Wine, against the statistics
receiver (tools/report_receiver) on a free loopback port.

Each case starts its own receiver (or a deliberately wrong server), runs
report_probe.exe under Wine through the test emulator, and checks what the
server got:

  delivery         one report per process, every field as the program sees it,
                   "qid" deciphered from the settings file's "Spreader"
  default_channel  no usable "Spreader" (empty, missing file): "qid" is "pggf"
  untrusted        a self-signed server and one whose certificate names another
                   host receive nothing
  stalled          a server that never answers: the post returns after the
                   3-second transfer time-out
  trace            with `debug` the client's trace is on standard output;
                   without it standard output stays empty
  receiver         the receiver itself refuses unsigned or malformed bodies
  builtin          the process-wide sender reaches a receiver started the way the
                   demo starts it, on the fixed port of the build's receiver
                   settings (skipped while that port is taken)

Usage: report_e2e_test.py --case NAME --build-info FILE
"""

import argparse
import base64
import http.client
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.parse

# What the 32-bit test prefix reports of itself: Wine makes a win32 prefix a
# Windows 7 SP1 (version 6.1, build 7601, workstation; "CurrentVersion" 6.1 in
# its system.reg) on x86 hardware (GetNativeSystemInfo answers
# PROCESSOR_ARCHITECTURE_INTEL), so the release is "window-7" and the width is
# 32, twice.
EXPECTED_SYSTEMVER = "window-7_32_32"
REPORT_KEYS = ["exe", "num", "operate_date", "platform", "pv_num", "pv_todaynum", "qid",
               "softid", "softver", "systemver", "timestamp", "todaynum"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Receiver:
    """tools/report_receiver on a free port, with the given certificate."""

    def __init__(self, info, work, cert=None, key=None, port=0):
        self.out = os.path.join(work, "reports-%d" % id(self))
        port_file = os.path.join(work, "port-%d" % id(self))
        self.log = open(os.path.join(work, "receiver-%d.log" % id(self)), "w+")
        self.process = subprocess.Popen(
            [sys.executable, info["receiver"], "--config", info["receiver_config"], "--port", str(port),
             "--out", self.out, "--port-file", port_file]
            + (["--cert", cert, "--key", key] if cert else []),
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while not os.path.exists(port_file):
            check(self.process.poll() is None, "receiver ended: " + self.log_text())
            check(time.time() < deadline, "receiver did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())
        self.url = "https://127.0.0.1:%d/Tj/unins_detail" % self.port

    def log_text(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def reports(self):
        """The stored documents, as raw bytes, in arrival order."""
        if not os.path.isdir(self.out):
            return []
        names = sorted((n for n in os.listdir(self.out) if re.match(r"report-\d+\.json$", n)),
                       key=lambda n: int(n[7:-5]))
        result = []
        for name in names:
            with open(os.path.join(self.out, name), "rb") as f:
                result.append(f.read())
        return result

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


def run_probe(info, *args):
    """Runs report_probe.exe under Wine; returns (stdout bytes, findings dict)."""
    run = subprocess.run([info["emulator"], info["probe"]] + list(args),
                         capture_output=True, timeout=120, check=False)
    findings = dict(re.findall(r"^(\w+)=(\S*)\r?$", run.stderr.decode(errors="replace"), re.M))
    check(run.returncode == 0, "probe failed (%d): %s" % (run.returncode, run.stderr[-2000:]))
    return run.stdout, findings


def windows_path(path):
    """The Wine path of a host path (drive Z: is the host's root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def encipher_channel(info, text):
    """The settings file's form of a channel, made by the host's openssl."""
    run = subprocess.run(
        ["openssl", "enc", "-aes-256-cbc", "-K", info["channel_key"].encode().hex(),
         "-iv", info["channel_iv"].encode().hex(), "-a", "-A"],
        input=text.encode(), capture_output=True, check=True)
    return run.stdout.decode().strip()


def write_settings(work, spreader):
    path = os.path.join(work, "PomerixUser.ini")
    with open(path, "w", newline="\r\n") as f:
        f.write("[Globals]\nInstallPath=\nSpreader=%s\n" % spreader)
    return path


def parse_report(raw):
    document = json.loads(raw.decode("latin-1"))
    check(list(document) == REPORT_KEYS, "members out of order: %s" % list(document))
    # The exact text the client writes: compact, in key order.
    compact = "{" + ",".join('"%s":"%s"' % (k, document[k]) for k in REPORT_KEYS) + "}"
    check(raw.decode("latin-1") == compact, "not compact: %r" % raw)
    return document


def case_delivery(info, work):
    receiver = Receiver(info, work)
    try:
        settings = write_settings(work, encipher_channel(info, "Q8TEST"))
        before = int(time.time() * 1000)
        _, found = run_probe(info, "send", "--url=" + receiver.url,
                             "--settings=" + windows_path(settings), "--repeat=3")
        after = int(time.time() * 1000)
        check(found.get("reported") == "1", "sender did not report: %s" % found)
        reports = receiver.reports()
        check(len(reports) == 1, "%d reports for one process (3 sends)" % len(reports))
        doc = parse_report(reports[0])
        expected = {"exe": "report_probe.exe", "num": "", "operate_date": "", "platform": "pc",
                    "pv_num": "", "pv_todaynum": "", "qid": "Q8TEST", "softid": "KTRVZM",
                    "softver": "2.0.7.1651", "systemver": EXPECTED_SYSTEMVER, "todaynum": ""}
        for key, value in expected.items():
            check(doc[key] == value, "%s is %r, not %r" % (key, doc[key], value))
        stamp = int(doc["timestamp"])
        check(before - 60000 <= stamp <= after + 60000,
              "timestamp %d is not the time of sending (%d..%d)" % (stamp, before, after))
    finally:
        receiver.stop()


def case_default_channel(info, work):
    receiver = Receiver(info, work)
    try:
        for settings in (write_settings(work, ""), os.path.join(work, "missing.ini")):
            run_probe(info, "send", "--url=" + receiver.url,
                      "--settings=" + windows_path(settings))
        reports = receiver.reports()
        check(len(reports) == 2, "%d reports from two processes" % len(reports))
        for raw in reports:
            check(parse_report(raw)["qid"] == "pggf", "qid is not the default: %r" % raw)
    finally:
        receiver.stop()


def case_untrusted(info, work):
    pki = info["pki_dir"]
    self_key = os.path.join(work, "self.key")
    self_cert = os.path.join(work, "self.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    self_key, "-out", self_cert, "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, capture_output=True)
    servers = [("self-signed", self_cert, self_key),
               ("another host's", os.path.join(pki, "wronghost.pem"),
                os.path.join(pki, "wronghost.key"))]
    for what, cert, key in servers:
        receiver = Receiver(info, work, cert, key)
        try:
            _, found = run_probe(info, "post", "--url=" + receiver.url)
            # CURLE_PEER_FAILED_VERIFICATION
            check(found.get("result") == "60", "%s certificate: result %s" % (what, found))
            run_probe(info, "send", "--url=" + receiver.url)
            check(receiver.reports() == [], "a server with %s certificate got a report" % what)
            check("connection from" in receiver.log_text(),
                  "the client never reached the %s server:\n%s" % (what, receiver.log_text()))
        finally:
            receiver.stop()


def case_stalled(info, work):
    # Accepts connections (the kernel completes them) but never answers.
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen(8)
        url = "https://127.0.0.1:%d/Tj/unins_detail" % silent.getsockname()[1]
        _, found = run_probe(info, "post", "--url=" + url)
    check(found.get("result") == "28", "stalled server: result %s" % found)  # timed out
    elapsed = int(found["elapsed_ms"])
    # The transfer time-out is 3000 ms; generous head-room for a loaded host.
    check(2500 <= elapsed <= 15000, "stalled post took %d ms" % elapsed)


def case_trace(info, work):
    receiver = Receiver(info, work)
    try:
        out, found = run_probe(info, "post", "--url=" + receiver.url, "--debug")
        check(found.get("result") == "0", "traced post: %s" % found)
        text = out.decode("latin-1")
        for needle in ("[TEXT]", "[HEADER_OUT]POST /Tj/unins_detail HTTP/1.1",
                       "[HEADER_IN]HTTP/1.1 200", "[DATA_OUT]data=", "[DATA_IN]ok"):
            check(needle in text, "trace lacks %r:\n%s" % (needle, text[:3000]))
        check("User-Agent" not in text, "a User-Agent header was sent")
        out, found = run_probe(info, "post", "--url=" + receiver.url)
        check(found.get("result") == "0", "untraced post: %s" % found)
        check(out == b"", "output without debug: %r" % out[:500])
        check(len(receiver.reports()) == 2, "both posts should be stored")
    finally:
        receiver.stop()


def case_receiver(info, work):
    receiver = Receiver(info, work)
    try:
        context = ssl.create_default_context(cafile=os.path.join(info["pki_dir"], "ca.pem"))
        data = base64.b64encode(b"\0" * 32).decode()
        bodies = [
            "",
            "data=%s" % urllib.parse.quote(data, safe=""),
            "data=%s&sign=%s" % (urllib.parse.quote(data, safe=""), "AAAA"),
            "sign=x&data=y",
            "data=a+b&sign=c",
        ]
        for body in bodies:
            conn = http.client.HTTPSConnection("127.0.0.1", receiver.port, context=context)
            conn.request("POST", "/Tj/unins_detail", body,
                         {"Content-Type": "application/x-www-form-urlencoded"})
            status = conn.getresponse().status
            conn.close()
            check(status == 400, "body %r answered %d" % (body, status))
        check(receiver.reports() == [], "a malformed body was stored")
    finally:
        receiver.stop()


SKIPPED = 77


def case_builtin(info, work):
    with open(info["receiver_config"]) as f:
        port = json.load(f)["port"]
    with socket.socket() as probe:
        # As the receiver binds: a closed connection's TIME_WAIT does not make
        # the port busy, a listening socket does.
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            print("port %d is taken (a demo receiver?); skipped" % port)
            return SKIPPED
    receiver = Receiver(info, work, port=port)
    try:
        _, found = run_probe(info, "send", "--repeat=2")
        check(found.get("reported") == "1", "sender did not report: %s" % found)
        reports = receiver.reports()
        check(len(reports) == 1, "%d reports for one process" % len(reports))
        check(parse_report(reports[0])["exe"] == "report_probe.exe", "wrong sender")
    finally:
        receiver.stop()


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--build-info", required=True)
    args = parser.parse_args()
    with open(args.build_info) as f:
        info = json.load(f)
    with tempfile.TemporaryDirectory(prefix="report-e2e-") as work:
        try:
            if CASES[args.case](info, work) == SKIPPED:
                return SKIPPED
        except Failure as failure:
            print("FAILED %s: %s" % (args.case, failure))
            return 1
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
