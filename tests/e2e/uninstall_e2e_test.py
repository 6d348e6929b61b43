#!/usr/bin/env python3
"""End-to-end tests of the whole uninstall under Wine.

Each case prepares the test prefix as the product's installer leaves it
(uninstall_prefix_tool.exe prepare), runs the built Sweepora.exe from the
install folder without a window, and checks what is left
(uninstall_prefix_tool.exe check) and what the statistics receiver got:

  silent_keep_user_data    `Sweepora.exe unstall silent`: user data stays
  silent_delete_user_data  `Sweepora.exe unstall silent deleteuserdata`: it goes
  companion                `Sweepora.exe silent deleteuserdata` beside
                           "Ambrisel.exe": the companion runs the same uninstall
  wizard_closed            `Sweepora.exe unstall` with its window: Enter starts
                           the uninstall, the window is closed during it, and
                           the process still finishes the uninstall

and, in a 64-bit Windows 10 prefix where the 32-bit programs run under WOW64,
installed as a 32-bit installer does there (the x86 Program Files folder, the
uninstall entry in the 32-bit registry view beside a key of the same name in
the 64-bit view, which must stay):

  win64_silent             `Sweepora.exe unstall silent deleteuserdata`, with
                           no InstallPath in the settings: the uninstaller
                           finds the x86 Program Files folder itself
  win64_wizard_closed      wizard_closed there

The report must arrive once, with the channel deciphered from the settings
file's "Spreader" and the system's name and width ("window-10_64_64" on 64-bit
Windows 10). The receiver listens on the build's fixed port; when that port is
taken (a demo receiver, another test) the case is skipped.

Usage: uninstall_e2e_test.py --case NAME --build-info FILE
"""

import argparse
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
CHANNEL = "E2E-CH7"

# The prefixes: where the 32-bit installer puts the product, and the system the
# report names ("systemver": the release, its native width, the width again).
PREFIXES = {
    "win32": {"install": "C:\\Program Files\\Pomerix", "systemver": "window-7_32_32"},
    "win64": {"install": "C:\\Program Files (x86)\\Pomerix", "systemver": "window-10_64_64"},
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def port_is_free(port):
    """True when nothing listens on the port. Connections of an earlier
    receiver that linger in TIME_WAIT do not count (the receiver reuses the
    address, too)."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def wait_for_port(port, seconds):
    deadline = time.time() + seconds
    while not port_is_free(port):
        if time.time() > deadline:
            return False
        time.sleep(1)
    return True


class Receiver:
    """tools/report_receiver on the build's fixed port."""

    def __init__(self, info, work, port):
        self.out = os.path.join(work, "reports")
        port_file = os.path.join(work, "port")
        self.log = open(os.path.join(work, "receiver.log"), "w+")
        self.process = subprocess.Popen(
            [sys.executable, info["receiver"], "--config", info["receiver_config"],
             "--port", str(port), "--out", self.out, "--port-file", port_file],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while not os.path.exists(port_file):
            check(self.process.poll() is None, "receiver ended: " + self.log_text())
            check(time.time() < deadline, "receiver did not start")
            time.sleep(0.05)

    def log_text(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def reports(self):
        if not os.path.isdir(self.out):
            return []
        names = [n for n in os.listdir(self.out) if re.match(r"report-\d+\.json$", n)]
        result = []
        for name in sorted(names, key=lambda n: int(n[7:-5])):
            with open(os.path.join(self.out, name), "rb") as f:
                result.append(json.loads(f.read().decode("latin-1")))
        return result

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


def prefix_of(case):
    return "win64" if case.startswith("win64_") else "win32"


def use_prefix(info, case):
    """Points the test emulator, for this process and what it starts, at the
    case's prefix: the suite's 32-bit one as given, or the 64-bit one."""
    if prefix_of(case) == "win64":
        os.environ["POMERIX_WINEARCH"] = "win64"
        os.environ["POMERIX_WINEPREFIX"] = info["win64_prefix"]


def run_windows(info, *args, timeout=180):
    """Runs a Windows program under Wine through the test emulator."""
    run = subprocess.run([info["emulator"]] + list(args), capture_output=True,
                         timeout=timeout, check=False)
    return run.returncode, run.stdout.decode(errors="replace") + run.stderr.decode(
        errors="replace")[-3000:]


def encipher_channel(info, text):
    """The settings file's form of a channel, made by the host's openssl."""
    run = subprocess.run(
        ["openssl", "enc", "-aes-256-cbc", "-K", info["channel_key"].encode().hex(),
         "-iv", info["channel_iv"].encode().hex(), "-a", "-A"],
        input=text.encode(), capture_output=True, check=True)
    return run.stdout.decode().strip()


def uninstall(info, work, case):
    companion = case == "companion"
    win64 = prefix_of(case) == "win64"
    install = PREFIXES[prefix_of(case)]["install"]
    options = (["companion"] if companion else []) + (["win64"] if win64 else []) + (
        ["no-install-path"] if case == "win64_silent" else [])
    code, out = run_windows(info, info["tool"], "prepare", install, encipher_channel(info, CHANNEL),
                            info["sweepora"], info["dummy"], *options)
    check(code == 0 and "prepared" in out, "prepare failed (%d): %s" % (code, out))
    check_options = ["win64"] if win64 else []

    sweepora = install + "\\Sweepora.exe"
    if case == "silent_keep_user_data":
        args, running, removed = ["unstall", "silent"], "Sweepora.exe", "0"
    elif case in ("silent_delete_user_data", "win64_silent"):
        args, running, removed = ["unstall", "SILENT", "deleteuserdata"], "Sweepora.exe", "1"
    else:
        args, running, removed = ["silent", "deleteuserdata"], "Ambrisel.exe", "1"
    started = time.time()
    if case in ("wizard_closed", "win64_wizard_closed"):
        args, running, removed = ["unstall"], "Sweepora.exe", "0"
        wizard = subprocess.Popen([info["emulator"], sweepora] + args,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            code, out = run_windows(info, info["tool"], "drive-wizard")
            check(code == 0 and "driven" in out, "wizard run:\n%s" % out)
        finally:
            try:
                wizard.wait(60)
            except subprocess.TimeoutExpired:
                wizard.kill()
                wizard.wait()
        code, out = run_windows(info, info["tool"], "check", install, removed, running,
                                *check_options)
        check(code == 0 and "checked" in out, "after the uninstall:\n%s" % out)
        return
    # Run through the tool, which reads the whole exit code: the running
    # uninstaller and its folder wait for the restart, 3010. The first process
    # of the companion case only hands over: 0.
    code, out = run_windows(info, info["tool"], "run", sweepora, *args)
    match = re.search(r"exit-code (\d+)", out)
    expected = 0 if companion else 3010
    check(code == 0 and match and int(match.group(1)) == expected,
          "Sweepora.exe %s did not end with %d: %s" % (" ".join(args), expected, out))
    if companion:
        # The first process only starts the companion and ends at once.
        check(time.time() - started < 30, "the first process ran the uninstall itself")
        code, out = run_windows(info, info["tool"], "wait-gone", "Ambrisel.exe", "120000")
        check(code == 0, "the companion did not finish: %s" % out)
    else:
        # Eight one-second pauses: the run really went through its steps.
        check(time.time() - started >= 8, "the uninstall ended too soon")

    code, out = run_windows(info, info["tool"], "check", install, removed, running, *check_options)
    check(code == 0 and "checked" in out, "after the uninstall:\n%s" % out)


def run_case(info, work, case):
    with open(info["receiver_config"]) as f:
        port = json.load(f)["port"]
    # Another user of the port (a demo receiver, the report tests) may be
    # about to finish.
    if not wait_for_port(port, 60):
        print("port %d is taken (a demo receiver or another test); skipped" % port)
        return SKIPPED
    receiver = Receiver(info, work, port)
    try:
        uninstall(info, work, case)
        # The report is sent before the last step, so it has arrived by now.
        reports = receiver.reports()
        check(len(reports) == 1, "%d reports for one uninstall" % len(reports))
        report = reports[0]
        check(report.get("qid") == CHANNEL, "qid is %r, not the deciphered channel" %
              report.get("qid"))
        expected_exe = "Ambrisel.exe" if case == "companion" else "Sweepora.exe"
        check(report.get("exe") == expected_exe, "exe is %r" % report.get("exe"))
        expected_system = PREFIXES[prefix_of(case)]["systemver"]
        check(report.get("systemver") == expected_system, "systemver is %r, not %r" %
              (report.get("systemver"), expected_system))
    finally:
        receiver.stop()
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True,
                        choices=["silent_keep_user_data", "silent_delete_user_data", "companion",
                                 "wizard_closed", "win64_silent", "win64_wizard_closed"])
    parser.add_argument("--build-info", required=True)
    args = parser.parse_args()
    with open(args.build_info) as f:
        info = json.load(f)
    use_prefix(info, args.case)
    with tempfile.TemporaryDirectory(prefix="uninstall-e2e-") as work:
        try:
            if run_case(info, work, args.case) == SKIPPED:
                return SKIPPED
        except Failure as failure:
            print("FAILED %s: %s" % (args.case, failure))
            return 1
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
