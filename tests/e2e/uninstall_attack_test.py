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
  vendor_updater    another vendor's Updater.exe, started first from its own
                    folder, and the product's own Updater.exe run side by side

and what the elevated process loads, starts and writes when the user named
or planted it (values in HKCU\\Environment reach a program under Wine as they
reach an elevated one on Windows):

  env_temp_log      TEMP and TMP in HKCU\\Environment name the Windows folder:
                    the log goes to the Windows temporary folder instead
  env_key_log       SSLKEYLOGFILE in HKCU\\Environment names a file in the
                    Windows folder: the TLS library never creates it
  planted_libraries a copy of the uninstaller in a download folder, run from
                    there with the wizard, beside libraries named as those the
                    process loads (WINEDLLOVERRIDES "n,b" gives Windows' order:
                    the program's folder first): none of them is loaded
  planted_companion a copy in a download folder beside an "Ambrisel.exe" that
                    is no copy of it: never started, the uninstall runs in the
                    first process and the log says why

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


def run_windows(info, *args, timeout=180, env=None, cwd=None):
    run = subprocess.run([info["emulator"]] + list(args), capture_output=True, timeout=timeout,
                         check=False, env=env, cwd=cwd)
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


# The libraries planted beside the copy: the two the program once imported
# (not known DLLs, so Windows looked in the program's folder first), those it
# loads at run time, and some that the system's own libraries load later.
# Not version.dll: Wine's own advapi32 imports it, and Wine resolves the
# imports of its system libraries along the program's search path, the
# program's folder first, before the program's first instruction; Windows
# takes a known DLL's dependencies from the system folder.
PLANTED_LIBRARIES = ["dbghelp", "gdiplus", "userenv", "crypt32", "bcrypt", "uxtheme", "dwmapi",
                     "oleacc", "comctl32", "msimg32", "winmm", "propsys", "profapi", "cryptbase",
                     "secur32", "dnsapi", "iphlpapi", "mswsock", "wintrust"]
DEFAULT_DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def log_text(prefix, folder):
    try:
        with open(prefix.unix(folder + "\\Sweepora-uninstall.log"), "rb") as f:
            return f.read().decode("utf-8", errors="replace")
    except OSError:
        return ""


class UserEnvironment:
    """Values set in HKCU\\Environment for one case, put back as they were."""

    KEY = "HKCU\\Environment"

    def __init__(self, info, values):
        self.info = info
        self.values = values
        self.saved = {}

    def __enter__(self):
        for name, value in self.values.items():
            code, out = run_windows(self.info, "reg", "query", self.KEY, "/v", name)
            match = re.search(r"^\s*%s\s+(REG_\w+)\s+(.*?)\s*$" % re.escape(name), out,
                              re.MULTILINE | re.IGNORECASE)
            self.saved[name] = (match.group(1), match.group(2)) if code == 0 and match else None
            code, out = run_windows(self.info, "reg", "add", self.KEY, "/v", name, "/t", "REG_SZ",
                                    "/d", value, "/f")
            check(code == 0, "reg add %s: %s" % (name, out))
        return self

    def __exit__(self, *exc):
        for name, saved in self.saved.items():
            if saved:
                run_windows(self.info, "reg", "add", self.KEY, "/v", name, "/t", saved[0], "/d",
                            saved[1], "/f")
            else:
                run_windows(self.info, "reg", "delete", self.KEY, "/v", name, "/f")
        return False


def case_env_temp_log(case):
    prefix = case.prefix
    planted = prefix.unix("C:\\windows\\Sweepora-uninstall.log")
    check(not os.path.exists(planted), "a log is in the Windows folder already")
    windows_temp = "C:\\windows\\temp"
    try:
        os.remove(prefix.unix(windows_temp + "\\Sweepora-uninstall.log"))
    except OSError:
        pass
    try:
        with UserEnvironment(case.info, {"TEMP": "C:\\windows", "TMP": "C:\\windows"}):
            code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe")
        check(not os.path.exists(planted), "the elevated run wrote its log into the Windows folder")
        check(code == EXIT_RESTART, "exit code %d, not %d: %s" % (code, EXIT_RESTART, out))
        check("Uninstall finished" in log_text(prefix, windows_temp),
              "no log in the Windows temporary folder")
    finally:
        if os.path.exists(planted):
            os.remove(planted)


def case_env_key_log(case):
    prefix = case.prefix
    key_log = "C:\\windows\\sweepora-tls-keys.log"
    check(not os.path.exists(prefix.unix(key_log)), "the key log exists already")
    try:
        with UserEnvironment(case.info, {"SSLKEYLOGFILE": key_log}):
            code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe")
        check(not os.path.exists(prefix.unix(key_log)),
              "the elevated run created the TLS key log the user named")
        check(code == EXIT_RESTART, "exit code %d, not %d: %s" % (code, EXIT_RESTART, out))
    finally:
        if os.path.exists(prefix.unix(key_log)):
            os.remove(prefix.unix(key_log))


def download_copy(case, name):
    """A copy of the installed uninstaller in a download folder of the user's;
    the folder's Windows path."""
    folder = case.prefix.profile + "\\Downloads\\" + name
    unix = case.folder(folder)
    shutil.copy(case.prefix.unix(INSTALL + "\\Sweepora.exe"), os.path.join(unix, "Sweepora.exe"))
    return folder


def case_planted_libraries(case):
    prefix = case.prefix
    folder = download_copy(case, "planted")
    unix = prefix.unix(folder)
    for name in PLANTED_LIBRARIES:
        shutil.copy(case.info["planted_library"], os.path.join(unix, name + ".dll"))
    env = dict(os.environ, WINEDLLOVERRIDES="%s;%s=n,b" % (DEFAULT_DLL_OVERRIDES,
                                                           ",".join(PLANTED_LIBRARIES)))
    # The wizard, run from the download folder as its current folder too: it
    # draws, and the uninstall behind it ends processes, removes, reports.
    wizard = subprocess.Popen([case.info["emulator"], case.info["tool"], "run",
                               folder + "\\Sweepora.exe", "unstall"], env=env, cwd=unix,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        code, out = run_windows(case.info, case.info["tool"], "drive-wizard")
    finally:
        try:
            wizard.wait(120)
        except subprocess.TimeoutExpired:
            wizard.kill()
            wizard.wait()
    loaded = []
    for name in PLANTED_LIBRARIES:
        try:
            with open(os.path.join(unix, name + ".dll.loaded"), "rb") as f:
                loaded.append("%s.dll (by %s)" % (name, f.read().decode("utf-16-le", "replace")))
        except OSError:
            pass
    check(not loaded, "planted libraries were loaded: %s" % ", ".join(loaded))
    check(code == 0 and "driven" in out, "wizard run:\n%s" % out)
    # A copy outside the install folder removes nothing of the product, but
    # its run still went through every step, report included.
    check("Uninstall finished" in read_log(prefix), "the uninstall did not run")


def case_planted_companion(case):
    prefix = case.prefix
    folder = download_copy(case, "companion")
    unix = prefix.unix(folder)
    shutil.copy(case.info["recorder"], os.path.join(unix, "Ambrisel.exe"))
    code, out = uninstall_first(case.info, folder + "\\Sweepora.exe")
    record = os.path.join(unix, "Ambrisel.exe.record")
    time.sleep(3)  # a started companion writes its record after the first process ended
    check(not os.path.exists(record), "the planted companion was started")
    # The first process ran the uninstall itself, from outside the install
    # folder, which the guard refuses.
    log = read_log(prefix)
    expect_refused(case.info, code, out, log, NOT_PROGRAM_FOLDER)
    check("Companion not started" in log and "not a copy of this program" in log,
          "the log does not say why:\n" + log)


def uninstall_first(info, sweepora):
    """Runs the uninstaller unattended without the switch that keeps it from
    handing over to a companion."""
    code, out = run_windows(info, info["tool"], "run", sweepora, "silent")
    match = re.search(r"exit-code (\d+)", out)
    check(code == 0 and match, "the uninstaller did not run: " + out)
    return int(match.group(1)), out


def case_vendor_updater(case):
    """Only the product's own Updater.exe is ended: the process is chosen by
    where its image lies, not by its name."""
    prefix = case.prefix
    vendor = "C:\\Vendor Tools"
    shutil.copy(case.info["dummy"], os.path.join(case.folder(vendor), "Updater.exe"))
    shutil.copy(case.info["dummy"], prefix.unix(INSTALL + "\\Updater.exe"))
    try:
        tool(case.info, "start", vendor + "\\Updater.exe")
        tool(case.info, "start", INSTALL + "\\Updater.exe")
        check("not running" not in tool(case.info, "running", "Updater.exe", INSTALL),
              "the product's Updater.exe did not start")
        code, out = uninstall(case.info, prefix, INSTALL + "\\Sweepora.exe")
        check("not running" not in tool(case.info, "running", "Updater.exe", vendor),
              "the other vendor's Updater.exe was ended")
        check("not running" in tool(case.info, "running", "Updater.exe", INSTALL),
              "the product's Updater.exe still runs")
        check(code == EXIT_RESTART, "exit code %d, not %d: %s" % (code, EXIT_RESTART, out))
    finally:
        tool(case.info, "end-in", vendor)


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
    "env_temp_log": case_env_temp_log,
    "env_key_log": case_env_key_log,
    "planted_libraries": case_planted_libraries,
    "planted_companion": case_planted_companion,
    "vendor_updater": case_vendor_updater,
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
        # Where the guard refused the install folder, the product's programs
        # were rightly left running: they end here.
        run_windows(info, info["tool"], "end-in", INSTALL)
        case.cleanup()
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
