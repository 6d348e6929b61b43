#!/usr/bin/env python3
"""The elevated uninstall against a machine that a standard user prepared.

Each case installs the product in the test prefix as the installer leaves it
(uninstall_prefix_tool.exe prepare), then plays the attacker from the Unix
side: links (Unix symbolic links, which Wine shows as reparse points), odd
path forms in the per-user settings, a swap racing the walk. It runs the real
Sweepora.exe unattended and checks that nothing outside the product changed,
that the log says why something was refused, and the exit code:

  parent_link       InstallPath C:\\users\\Public\\j\\ProgramData with j linked to
                    C:\\ and a Pomerix.exe planted in C:\\ProgramData
  device_path       InstallPath \\\\.\\C:\\ProgramData with the same plant
  deep_uninstaller  the uninstaller run from C:\\tools\\x with InstallPath C:\\tools
  vendor_folder     InstallPath names another vendor's folder in ProgramData
                    holding an empty Pomerix.exe; the real uninstaller runs
                    from the install folder: the vendor's folder and the
                    product stay, the uninstall entry too, exit code 1603
  run_elsewhere     the uninstaller copied out of the install folder and run
                    there: neither folder is removed (the settings name the
                    install folder, the program runs from another)
  user_data_link    "Local AppData" in the user's shell folders led through a
                    link; `unstall silent deleteuserdata`
  other_user_data   "Local AppData" names the same folder in another user's
                    profile (no link): that user's PomerixUser stays
  user_data_race    while the walk goes through a 12,000-file backup in the user
                    data, folders it has listed but not yet entered are swapped
                    for links to a protected folder
  log_link          a link planted at %TEMP%\\Sweepora-uninstall.log pointing at a
                    file in the Windows folder

The ordinary run from the install folder (exit code 3010, deletions waiting
for the restart) is uninstall_e2e_test.py's.

Usage: uninstall_attack_test.py --case NAME --build-info FILE
"""

import argparse
import getpass
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

INSTALL = "C:\\Program Files\\Pomerix"
EXIT_RESTART = 3010
EXIT_LEFT = 1603


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Prefix:
    """The test prefix, seen from the Unix side."""

    def __init__(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        self.path = (os.environ.get("POMERIX_WINEPREFIX") or os.environ.get("WINEPREFIX") or
                     os.path.join(root, "build", "wine-prefix"))
        self.user = getpass.getuser()

    def unix(self, windows_path):
        """The Unix path of a C: path of the prefix."""
        check(windows_path[:3].upper() == "C:\\", "not a C: path: " + windows_path)
        return os.path.join(self.path, "drive_c", *windows_path[3:].split("\\"))

    @property
    def profile(self):
        return "C:\\users\\" + self.user

    @property
    def temp(self):
        return self.profile + "\\Temp"

    @property
    def user_data(self):
        return self.profile + "\\AppData\\Local\\PomerixUser"


def run_windows(info, *args, timeout=180):
    run = subprocess.run([info["emulator"]] + list(args), capture_output=True, timeout=timeout,
                         check=False)
    return run.returncode, run.stdout.decode(errors="replace") + run.stderr.decode(
        errors="replace")[-3000:]


def tool(info, *args):
    code, out = run_windows(info, info["tool"], *args)
    check(code == 0, "uninstall_prefix_tool %s failed (%d): %s" % (args[0], code, out))
    return out


def write(path, text="x"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def tree_digest(path):
    """Names and contents of everything under |path| (links not followed),
    except the product's own shortcuts, which the uninstall rightly removes."""
    digest = hashlib.sha256()
    for folder, folders, files in sorted(os.walk(path)):
        folders.sort()
        for name in sorted(files):
            full = os.path.join(folder, name)
            if "Velarind" in os.path.relpath(full, path):
                continue
            digest.update(os.path.relpath(full, path).encode())
            if not os.path.islink(full):
                with open(full, "rb") as f:
                    digest.update(f.read())
    return digest.hexdigest()


def read_log(prefix):
    try:
        with open(prefix.unix(prefix.temp + "\\Sweepora-uninstall.log"), "rb") as f:
            return f.read().decode("utf-8", errors="replace")
    except OSError:
        return ""


def uninstall(info, prefix, sweepora, *args):
    """Runs the uninstaller unattended; its whole exit code (read on the
    Windows side: Wine passes only the low byte on) and the output."""
    code, out = run_windows(info, info["tool"], "run", sweepora, "unstall", "silent", *args)
    match = re.search(r"exit-code (\d+)", out)
    check(code == 0 and match, "the uninstaller did not run: " + out)
    return int(match.group(1)), out


class Case:
    """One attack: arrange() prepares it, act() runs the uninstall, verify()
    checks; cleanup() undoes what the attacker made, whatever happened."""

    def __init__(self, info, prefix):
        self.info = info
        self.prefix = prefix
        self.links = []
        self.folders = []

    def link(self, target, windows_path):
        unix = self.prefix.unix(windows_path)
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        if os.path.lexists(unix):
            os.remove(unix)
        os.symlink(target, unix)
        self.links.append(unix)

    def folder(self, windows_path):
        unix = self.prefix.unix(windows_path)
        os.makedirs(unix, exist_ok=True)
        self.folders.append(unix)
        return unix

    def cleanup(self):
        for unix in self.links:
            if os.path.islink(unix):
                os.remove(unix)
        for unix in self.folders:
            shutil.rmtree(unix, ignore_errors=True)


def expect_refused(info, code, out, log, reason):
    """A refusal decided before the steps: exit code 1603, one log line with
    the reason, and the product kept with its uninstall entry."""
    check(code == EXIT_LEFT, "exit code %d, not %d: %s" % (code, EXIT_LEFT, out))
    check("Install folder not removed" in log and reason in log,
          "the log does not say why (%r):\n%s" % (reason, log))
    check(log.count("Install folder not removed") == 1 and "the uninstall entry is kept" in log,
          "not one refusal line that keeps the entry:\n" + log)
    tool(info, "product-kept", INSTALL)


def refuse_planted_program_data(case, install_path, reason):
    """A Pomerix.exe planted in C:\\ProgramData (users may create files there)
    and InstallPath naming that folder the way the case does: all of
    ProgramData stays, and the log says why."""
    prefix = case.prefix
    planted = case.folder("C:\\ProgramData\\Vendor")
    write(os.path.join(planted, "state.dat"), "another program's data")
    launcher = prefix.unix("C:\\ProgramData\\Pomerix.exe")
    write(launcher, "planted")
    before = tree_digest(prefix.unix("C:\\ProgramData"))
    tool(case.info, "set-install-path", install_path)
    code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe")
    try:
        check(tree_digest(prefix.unix("C:\\ProgramData")) == before, "ProgramData changed")
        expect_refused(case.info, code, out, read_log(prefix), reason)
    finally:
        if os.path.exists(launcher):
            os.remove(launcher)


def case_parent_link(case):
    case.link(os.path.join(case.prefix.path, "drive_c"), "C:\\users\\Public\\j")
    refuse_planted_program_data(case, "C:\\users\\Public\\j\\ProgramData",
                                "junction or symbolic link")


def case_device_path(case):
    refuse_planted_program_data(case, "\\\\.\\C:\\ProgramData",
                                "a device, volume or network share path")


def case_deep_uninstaller(case):
    prefix = case.prefix
    tools = case.folder("C:\\tools")
    write(os.path.join(tools, "keep.txt"), "the user's tools")
    write(os.path.join(tools, "bin", "tool.exe"), "a tool")
    os.makedirs(os.path.join(tools, "x"), exist_ok=True)
    shutil.copy(prefix.unix(INSTALL + "\\Sweepora.exe"), os.path.join(tools, "x", "Sweepora.exe"))
    tool(case.info, "set-install-path", "C:\\tools")
    code, out = uninstall(case.info, prefix, "C:\\tools\\x\\Sweepora.exe")
    check(os.path.exists(os.path.join(tools, "keep.txt")), "C:\\tools\\keep.txt removed")
    check(os.path.exists(os.path.join(tools, "bin", "tool.exe")), "C:\\tools\\bin removed")
    expect_refused(case.info, code, out, read_log(prefix), "holds neither Pomerix.exe nor")


NOT_PROGRAM_FOLDER = "not the folder the running uninstaller is installed in"


def case_vendor_folder(case):
    prefix = case.prefix
    vendor = case.folder("C:\\ProgramData\\Zentrix")
    write(os.path.join(vendor, "license.key"), "another vendor's licence")
    write(os.path.join(vendor, "keys", "device.key"), "another vendor's key")
    write(os.path.join(vendor, "Pomerix.exe"), "")
    before = tree_digest(vendor)
    tool(case.info, "set-install-path", "C:\\ProgramData\\Zentrix")
    code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe")
    check(tree_digest(vendor) == before, "the vendor's folder changed")
    expect_refused(case.info, code, out, read_log(prefix), NOT_PROGRAM_FOLDER)


def case_run_elsewhere(case):
    prefix = case.prefix
    outside = case.folder("C:\\uninstaller-copy")
    write(os.path.join(outside, "notes.txt"), "kept")
    shutil.copy(prefix.unix(INSTALL + "\\Sweepora.exe"), os.path.join(outside, "Sweepora.exe"))
    code, out = uninstall(case.info, prefix, "C:\\uninstaller-copy\\Sweepora.exe")
    check(os.path.exists(os.path.join(outside, "notes.txt")), "the copy's folder was removed")
    expect_refused(case.info, code, out, read_log(prefix), NOT_PROGRAM_FOLDER)


def refuse_user_data_elsewhere(case, local_app_data, victim, reason):
    """"Local AppData" pointed at |local_app_data| for one
    `unstall silent deleteuserdata`: nothing under |victim| changes, the exit
    code is 1603 and the log says why."""
    prefix = case.prefix
    before = tree_digest(victim)
    tool(case.info, "set-local-appdata", local_app_data)
    try:
        code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe", "deleteuserdata")
    finally:
        tool(case.info, "set-local-appdata", prefix.profile + "\\AppData\\Local")
    check(tree_digest(victim) == before, "the folder named by Local AppData changed")
    log = read_log(prefix)
    check(code == EXIT_LEFT, "exit code %d, not %d: %s" % (code, EXIT_LEFT, out))
    check("the user-data folder is not removed" in log and reason in log,
          "the log does not say why:\n" + log)


def case_user_data_link(case):
    prefix = case.prefix
    victim = case.folder("C:\\victim")
    write(os.path.join(victim, "PomerixUser", "important.txt"), "not the product's")
    write(os.path.join(victim, "PomerixUser", "nested", "more.txt"), "not the product's")
    case.link(victim, prefix.profile + "\\evil")
    refuse_user_data_elsewhere(case, prefix.profile + "\\evil", victim,
                               "junction or symbolic link")


def case_other_user_data(case):
    other = case.folder("C:\\users\\pomerix-victim")
    victim = os.path.join(other, "AppData", "Local", "PomerixUser")
    write(os.path.join(victim, "Backup", "Manifest.db"), "another user's device backup")
    write(os.path.join(victim, "Backup", "Info.plist"), "another user's device backup")
    refuse_user_data_elsewhere(case, "C:\\users\\pomerix-victim\\AppData\\Local", other,
                               "not inside the profile")


def case_user_data_race(case):
    prefix = case.prefix
    protected = case.folder("C:\\protected")
    for i in range(20):
        write(os.path.join(protected, "file%d.cfg" % i), "protected %d" % i)
    before = tree_digest(protected)
    backup = prefix.unix(prefix.user_data + "\\Backup")
    folders = ["d%03d" % i for i in range(300)]
    for name in folders:
        os.makedirs(os.path.join(backup, name))
        for j in range(40):
            with open(os.path.join(backup, name, "f%02d.dat" % j), "w") as f:
                f.write("backup")
    swapped = []

    def attacker():
        # Waits for the walk to start in the backup (its first folder goes),
        # then swaps every folder not yet removed for a link.
        deadline = time.time() + 120
        while os.path.isdir(os.path.join(backup, folders[0])) and time.time() < deadline:
            time.sleep(0.002)
        for name in folders[1:]:
            path = os.path.join(backup, name)
            try:
                os.rename(path, path + ".aside")
                os.symlink(protected, path)
                swapped.append(path)
            except OSError:
                pass  # already removed by the walk

    thread = threading.Thread(target=attacker)
    thread.start()
    code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe", "deleteuserdata")
    thread.join()
    try:
        check(swapped, "the race never happened: no folder was left to swap")
        check(tree_digest(protected) == before, "the protected folder changed")
        check(code == EXIT_LEFT, "exit code %d, not %d: %s" % (code, EXIT_LEFT, out))
        check("Left in place" in read_log(prefix), "the log does not list what was left")
    finally:
        shutil.rmtree(prefix.unix(prefix.user_data), ignore_errors=True)


def case_log_link(case):
    prefix = case.prefix
    target = prefix.unix("C:\\windows\\win.ini")
    if not os.path.exists(target):
        write(target, "[windows]\r\n")
    with open(target, "rb") as f:
        before = f.read()
    case.link(target, prefix.temp + "\\Sweepora-uninstall.log")
    code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe")
    with open(target, "rb") as f:
        check(f.read() == before, "the elevated run wrote into the Windows folder")
    check(code == EXIT_RESTART, "the uninstall did not go on without its log (%d): %s" % (code, out))
    check(not os.path.exists(prefix.unix(INSTALL + "\\Pomerix.exe")), "the uninstall did not run")


CASES = {
    "parent_link": case_parent_link,
    "device_path": case_device_path,
    "deep_uninstaller": case_deep_uninstaller,
    "vendor_folder": case_vendor_folder,
    "run_elsewhere": case_run_elsewhere,
    "user_data_link": case_user_data_link,
    "other_user_data": case_other_user_data,
    "user_data_race": case_user_data_race,
    "log_link": case_log_link,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--build-info", required=True)
    args = parser.parse_args()
    with open(args.build_info) as f:
        info = json.load(f)
    prefix = Prefix()
    case = Case(info, prefix)
    try:
        out = tool(info, "prepare", INSTALL, "none", info["sweepora"], info["dummy"])
        check("prepared" in out, "prepare: " + out)
        CASES[args.case](case)
    except Failure as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    finally:
        case.cleanup()
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
