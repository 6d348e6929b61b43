#!/usr/bin/env python3
"""The uninstall wizard under Wine and Xvfb, driven from outside as a user
would: xdotool presses keys and clicks at the wizard's controls, and what the
window shows is read back from screenshots of it.

Cases (one per run, --case NAME):

  welcome        before the start: Escape keeps the window, "btnMin"
                 minimises, Alt+F4, the system menu's close, "btnClose" and the
                 welcome page's cancel button (also "btnClose") close it
  running_triggers  the uninstall started with "btnStepInstall": during the
                 run Enter, Escape, Alt+F4 and the system menu's close change
                 nothing, "btnMin" minimises and the uninstall goes on
  run_<close>    a whole uninstall started with Enter from a prepared prefix:
                 the progress bar
                 follows the worker (40 at "正在删除注册表..."); the complete
                 page shows the restart notice (the uninstaller ran from the
                 install folder); Escape keeps it; <close> (enter, altf4,
                 sysmenu, btnclose, finish) closes it; user data stays
  close_running  the user-data box ticked, the start clicked, then "btnClose"
                 during the run: the window goes at once, the uninstall goes on
                 in the background and removes the user data too
  accessibility  the wizard as a screen reader hears it from another process:
                 the tree of each page (roles, names, states, values, places),
                 the box ticked through its default action with the state
                 change heard by a WinEvent hook, the uninstall started and the
                 window closed through the buttons' default actions
  dpi150_run     run_finish with the display at 150 % (LogPixels 144): the
                 window is 900x630, every point clicked and read is scaled
  dpi200_welcome at 200 % (LogPixels 192): the window is 1200x840, the pictures
                 are the skin's 2x drawings pixel for pixel, Windows sees its
                 client area at that size, the box and btnMin answer at their
                 scaled places

The DPI cases set HKCU\Control Panel\Desktop\LogPixels in the prefix for
their run (a new Wine process reads it when it starts) and set it back.

With --screenshots DIR (or WIZARD_SCREENSHOT_DIR) the welcome, progress and complete pages are saved
there (the documentation's pictures; at 150 % with "-150" in their names).

Usage: wizard_gui_test.py --case NAME --build-info FILE [--screenshots DIR]
"""

import argparse
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

INSTALL = "C:\\Program Files\\Pomerix"
TITLE = "卸载向导"

# Where things are in the 600x420 window (client coordinates at 96 DPI), as
# the skin lays them out; the wizard scales them with the display.
BTN_MIN = (541, 23)
BTN_CLOSE = (577, 23)
BTN_CANCEL = (361, 373)        # the welcome page's "取消", also named btnClose
BTN_START = (493, 373)         # btnStepInstall
BTN_FINISH = (493, 373)        # btnInstallComplete
CHECKBOX = (49, 307)           # checkboxDeleteUserData's box
BAR_Y, BAR_LEFT, BAR_WIDTH = 227, 41, 518   # progInstaingPos
DONE_ICON = (77, 91)           # the complete page's green mark
NOTICE = (300, 190)            # the restart notice's amber box

BLUE_FILL = (0x2F, 0x6F, 0xEB)

# MSAA roles and states (oleacc.h) the wizard's tree uses.
CLIENT, TITLEBAR, GRAPHIC, TEXT, BUTTON, CHECKBOX_ROLE, PROGRESSBAR = 0x0A, 0x01, 0x28, 0x29, 0x2B, 0x2C, 0x30
UNAVAILABLE, CHECKED, READONLY, FOCUSABLE = 0x1, 0x10, 0x40, 0x100000
BOX_NAME = "同时删除用户数据（设置与恢复记录）"
TITLE_BAR = [(1, TITLEBAR, "Pomerix 卸载向导"), (2, GRAPHIC, "Pomerix 图标"),
             (2, BUTTON, "最小化"), (2, BUTTON, "关闭")]
NODE = re.compile(r"( *)role=(\d+) state=([0-9a-f]+) name=(.*) value=(.*) action=(.*) "
                  r"rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)$")
TRACK = (0xE3, 0xE9, 0xF2)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Wine:
    """The test prefix and display of tests/wine/wine-env.sh."""

    def __init__(self, root):
        script = ('. "%s/tests/wine/wine-env.sh"; pomerix_ensure_prefix; pomerix_ensure_display;'
                  ' pomerix_ensure_session >/dev/null 2>&1 || true; env -0' % root)
        out = subprocess.run(["bash", "-c", script], capture_output=True, check=True,
                             stdin=subprocess.DEVNULL).stdout
        self.env = dict(item.split("=", 1) for item in out.decode().split("\0") if "=" in item)

    def run(self, *args, timeout=180):
        # Output through a file: a process the program leaves running (the
        # prepared product) would hold a pipe open until it ends.
        with tempfile.TemporaryFile() as out:
            done = subprocess.run(["wine"] + list(args), env=self.env, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=timeout,
                                  stdin=subprocess.DEVNULL)
            out.seek(0)
            return done.returncode, out.read().decode(errors="replace")

    def start(self, *args):
        log = tempfile.TemporaryFile()
        return subprocess.Popen(["wine"] + list(args), env=self.env, stdin=subprocess.DEVNULL,
                                stdout=log, stderr=log)

    def x(self, *args, check_rc=False):
        done = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        if check_rc:
            check(done.returncode == 0, "%s failed: %s" % (args[0], done.stderr.decode()))
        return done.stdout.decode(errors="replace")


class Wizard:
    """One Sweepora.exe process and its window at |dpi|: points given to it
    are at 96 DPI and scaled here."""

    def __init__(self, wine, info, program, dpi=96):
        self.wine = wine
        self.info = info
        self.scale = dpi / 96.0
        self.process = wine.start(program, "unstall")
        self.wid = None
        try:
            deadline = time.time() + 60
            while self.wid is None:
                check(self.process.poll() is None, "the wizard ended before it showed")
                check(time.time() < deadline, "no wizard window within a minute")
                self.wid = self.window()
                time.sleep(0.2)
            # Shown means painted once the start button has its colour.
            self.wait_for(lambda: near(self.pixel(*BTN_START), BLUE_FILL), 20, "the welcome page")
        except BaseException:
            self.stop()
            raise

    def window(self):
        """The wizard's mapped window, or None."""
        out = self.wine.x("xdotool", "search", "--name", "^%s$" % TITLE)
        for wid in out.split():
            state = self.wine.x("xwininfo", "-id", wid)
            if "IsViewable" in state:
                return wid
        return None

    def at(self, x, y):
        """A point at 96 DPI in the window's pixels."""
        return int(round(x * self.scale)), int(round(y * self.scale))

    def probe_fields(self):
        """What Windows knows of the "Trellune" window (see wizard_window_probe.cc)."""
        code, out = self.wine.run(self.info["probe"])
        match = re.search(r"found=(\d) iconic=(\d) dpi=(\d+) client=(\d+)x(\d+) title=(.*)", out)
        check(match is not None, "window probe failed: %s" % out)
        return match

    def probe(self):
        """found, iconic and title of the "Trellune" window, as Windows sees them."""
        match = self.probe_fields()
        return match.group(1) == "1", match.group(2) == "1", match.group(6).strip()

    def accessible(self, *args):
        """Runs the accessibility probe; its output."""
        code, out = self.wine.run(self.info["accessibility_probe"], *args)
        check(code == 0 and out.rstrip().endswith("ok"),
              "accessibility probe %s failed: %s" % (" ".join(args), out))
        return out

    def tree(self):
        """The accessible tree as dicts in walking order."""
        nodes = []
        for line in self.accessible("tree").splitlines():
            match = NODE.match(line.rstrip("\r"))
            if match:
                nodes.append({"depth": len(match.group(1)) // 2, "role": int(match.group(2)),
                              "state": int(match.group(3), 16), "name": match.group(4),
                              "value": match.group(5), "action": match.group(6),
                              "rect": tuple(int(match.group(i)) for i in range(7, 11))})
        check(nodes and nodes[0]["role"] == CLIENT and nodes[0]["name"] == TITLE,
              "no client object named %s: %s" % (TITLE, nodes[:1]))
        return nodes

    def iconic(self):
        return self.probe()[1]

    def mapped(self):
        return "IsViewable" in self.wine.x("xwininfo", "-id", self.wid)

    def grab(self):
        """The window as (width, height, rgb bytes)."""
        data = subprocess.run(["import", "-window", self.wid, "-depth", "8", "ppm:-"], env=self.wine.env,
                              capture_output=True, timeout=30).stdout
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        check(match is not None, "no screenshot of the window")
        return int(match.group(1)), int(match.group(2)), data[match.end():]

    def pixel(self, x, y, frame=None):
        """The colour at |x|,|y| (96 DPI)."""
        return self.raw_pixel(*self.at(x, y), frame=frame)

    def raw_pixel(self, x, y, frame=None):
        """The colour at the window's pixel |x|,|y|."""
        width, height, rgb = frame or self.grab()
        at = (y * width + x) * 3
        return tuple(rgb[at:at + 3])

    def save(self, path):
        # The pointer would show in the picture.
        self.wine.x("xdotool", "mousemove", "0", "0")
        time.sleep(0.3)
        subprocess.run(["import", "-window", self.wid, path], env=self.wine.env, check=True,
                       timeout=30)

    def click(self, point):
        x, y = self.at(*point)
        self.wine.x("xdotool", "mousemove", "--window", self.wid, str(x), str(y),
                    "click", "1", check_rc=True)
        time.sleep(0.6)

    def key(self, *keys):
        self.wine.x("xdotool", "key", "--window", self.wid, *keys, check_rc=True)
        time.sleep(0.6)

    def system_menu_close(self, expect_end=False):
        # The menu must be open before "c" reaches it; with the whole suite
        # running beside it, Wine has been seen to take more than two seconds
        # to open it, and a "c" that comes first goes to the page, which
        # ignores it. Where the close is to end the wizard, a try that leaves
        # it running closes whatever menu is open (Escape) and tries again;
        # the caller still requires that the menu's close ends the wizard.
        for _ in range(3 if expect_end else 1):
            self.wine.x("xdotool", "key", "--window", self.wid, "alt+space", check_rc=True)
            time.sleep(2.0)
            self.wine.x("xdotool", "key", "--window", self.wid, "c", check_rc=True)
            if not expect_end:
                time.sleep(0.8)
                return
            if self.ended(5):
                return
            self.wine.x("xdotool", "key", "--window", self.wid, "Escape", check_rc=True)
            time.sleep(0.6)

    def wait_for(self, condition, seconds, what):
        deadline = time.time() + seconds
        while not condition():
            check(time.time() < deadline, "timed out waiting for %s" % what)
            time.sleep(0.1)

    def ended(self, seconds=15):
        try:
            self.process.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)

    def bar_fill(self, frame=None):
        """How far the progress bar is filled, in percent of its width."""
        frame = frame or self.grab()
        filled = 0
        for dx in range(BAR_WIDTH):
            if near(self.pixel(BAR_LEFT + dx, BAR_Y, frame), BLUE_FILL, 30):
                filled = dx + 1
        return 100.0 * filled / BAR_WIDTH

    def box(self):
        """The pixels of the user-data check box."""
        frame = self.grab()
        return [self.pixel(CHECKBOX[0] + dx, CHECKBOX[1] + dy, frame)
                for dx in range(-7, 8) for dy in range(-7, 8)]

    def on_progress_page(self):
        return near(self.pixel(BAR_LEFT + BAR_WIDTH - 3, BAR_Y), TRACK, 12) or self.bar_fill() > 0

    def on_complete_page(self):
        return near(self.pixel(*DONE_ICON), (0x28, 0xB4, 0x75), 45)


def port_is_free(port):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


class Receiver:
    """The statistics receiver, so that the report step does not wait for its
    time-out; left out when another holds the port."""

    def __init__(self, info, work):
        self.process = None
        with open(info["receiver_config"]) as f:
            port = json.load(f)["port"]
        if not port_is_free(port):
            return
        port_file = os.path.join(work, "port")
        self.log = open(os.path.join(work, "receiver.log"), "w")
        self.process = subprocess.Popen(
            [sys.executable, info["receiver"], "--config", info["receiver_config"], "--port",
             str(port), "--out", os.path.join(work, "reports"), "--port-file", port_file],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while not os.path.exists(port_file) and time.time() < deadline:
            time.sleep(0.05)

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(10)
            self.log.close()


def prepare(wine, info):
    spreader = subprocess.run(
        ["openssl", "enc", "-aes-256-cbc", "-K", info["channel_key"].encode().hex(),
         "-iv", info["channel_iv"].encode().hex(), "-a", "-A"],
        input=b"GUI-CH1", capture_output=True, check=True).stdout.decode().strip()
    code, out = wine.run(info["tool"], "prepare", INSTALL, spreader, info["sweepora"],
                         info["dummy"])
    check(code == 0 and "prepared" in out, "prepare failed (%d): %s" % (code, out))
    # The uninstaller runs from the install folder, as the product starts it.
    return INSTALL + "\\Sweepora.exe"


def verify(wine, info, user_data_removed):
    code, out = wine.run(info["tool"], "check", INSTALL, "1" if user_data_removed else "0",
                         "Sweepora.exe")
    check(code == 0 and "checked" in out, "after the uninstall:\n%s" % out)


def case_welcome(wine, info, shots):
    program = info["sweepora"]
    closers = [
        ("Alt+F4", lambda w: w.key("alt+F4")),
        ("the system menu's close", lambda w: w.system_menu_close(expect_end=True)),
        ("btnClose", lambda w: w.click(BTN_CLOSE)),
        ("the cancel button", lambda w: w.click(BTN_CANCEL)),
    ]
    for name, close in closers:
        wizard = Wizard(wine, info, program)
        try:
            wizard.key("Escape")
            check(wizard.process.poll() is None and wizard.mapped(), "Escape closed the welcome page")
            close(wizard)
            check(wizard.ended(), "%s did not close the welcome page" % name)
            check(wizard.process.returncode == 0, "exit code %d" % wizard.process.returncode)
        finally:
            wizard.stop()
    wizard = Wizard(wine, info, program)
    try:
        wizard.click(BTN_MIN)
        wizard.wait_for(wizard.iconic, 10, "btnMin to minimise the window")
        check(wizard.process.poll() is None, "btnMin ended the wizard")
    finally:
        wizard.stop()


def case_run(wine, info, shots, close_by, dpi=96):
    program = prepare(wine, info)
    wizard = Wizard(wine, info, program, dpi)
    suffix = "" if dpi == 96 else "-%d" % round(100 * dpi / 96)
    try:
        check(not near(wizard.pixel(*CHECKBOX), BLUE_FILL, 30), "the user-data box starts ticked")
        found, _, title = wizard.probe()
        check(found and title == TITLE, "no window of class Trellune titled %s: %r" % (TITLE, title))
        width, height, _ = wizard.grab()
        check((width, height) == wizard.at(600, 420),
              "the window is %dx%d at %d DPI" % (width, height, dpi))
        if shots:
            wizard.save(os.path.join(shots, "wizard-welcome%s.png" % suffix))
        wizard.key("Return")
        wizard.wait_for(wizard.on_progress_page, 10, "Enter to start the uninstall")

        # The bar follows the worker's reports; the fourth step reports 40.
        seen = set()
        saved = False
        deadline = time.time() + 90
        while not wizard.on_complete_page():
            check(time.time() < deadline, "no complete page within 90 seconds")
            frame = wizard.grab()
            fill = round(wizard.bar_fill(frame))
            seen.add(fill)
            if shots and not saved and 38 <= fill <= 42:
                wizard.save(os.path.join(shots, "wizard-progress%s.png" % suffix))
                saved = True
            time.sleep(0.15)
        check(any(38 <= f <= 42 for f in seen), "the bar never showed 40: %s" % sorted(seen))
        check(all(f <= 100 for f in seen), "bar beyond its end: %s" % sorted(seen))

        check(near(wizard.pixel(*NOTICE), (0xFF, 0xF7, 0xE6), 12),
              "no restart notice although the running uninstaller waits for the restart")
        if shots:
            wizard.save(os.path.join(shots, "wizard-complete%s.png" % suffix))
        wizard.key("Escape")
        check(wizard.mapped(), "Escape closed the complete page")
        closers = {"enter": lambda: wizard.key("Return"),
                   "altf4": lambda: wizard.key("alt+F4"),
                   "sysmenu": lambda: wizard.system_menu_close(expect_end=True),
                   "btnclose": lambda: wizard.click(BTN_CLOSE),
                   "finish": lambda: wizard.click(BTN_FINISH)}
        closers[close_by]()
        check(wizard.ended(30), "%s did not close the complete page" % close_by)
        check(wizard.process.returncode == 0, "exit code %d" % wizard.process.returncode)
    finally:
        wizard.stop()
    verify(wine, info, user_data_removed=False)


def case_running_triggers(wine, info):
    program = prepare(wine, info)
    wizard = Wizard(wine, info, program)
    try:
        wizard.click(BTN_START)
        wizard.wait_for(wizard.on_progress_page, 10, "btnStepInstall to start the uninstall")
        # While it runs nothing but btnClose and btnMin acts on the window.
        for name, act in [("Enter", lambda: wizard.key("Return")),
                          ("Escape", lambda: wizard.key("Escape")),
                          ("Alt+F4", lambda: wizard.key("alt+F4")),
                          ("the system menu's close", wizard.system_menu_close)]:
            act()
            check(wizard.mapped() and not wizard.on_complete_page(),
                  "%s acted on the running uninstall" % name)

        wizard.click(BTN_MIN)
        wizard.wait_for(wizard.iconic, 10, "btnMin to minimise the running wizard")
        check(wizard.process.poll() is None, "btnMin ended the wizard")
        # The uninstall goes on behind the minimised window to its end.
        time.sleep(14)
        check(wizard.process.poll() is None, "the minimised wizard ended by itself")
        verify(wine, info, user_data_removed=False)
    finally:
        wizard.stop()


def case_close_running(wine, info):
    program = prepare(wine, info)
    wizard = Wizard(wine, info, program)
    try:
        before = wizard.box()
        wizard.click(CHECKBOX)
        check(wizard.box() != before, "the user-data box did not change when clicked")
        wizard.click(BTN_START)
        wizard.wait_for(wizard.on_progress_page, 10, "btnStepInstall to start the uninstall")
        started = time.time()
        wizard.click(BTN_CLOSE)
        wizard.wait_for(lambda: not wizard.mapped() and wizard.window() is None, 10,
                        "btnClose to close the running wizard")
        check(wizard.process.poll() is None, "the process ended with the window, before the uninstall")
        check(wizard.ended(120), "the background uninstall did not finish")
        check(time.time() - started >= 5, "the uninstall ended too soon to have run its steps")
    finally:
        wizard.stop()
    verify(wine, info, user_data_removed=True)


def outline(nodes):
    return [(n["depth"], n["role"], n["name"]) for n in nodes[1:]]


def node(nodes, name):
    found = [n for n in nodes if n["name"] == name]
    check(found, "no node named %s" % name)
    return found[0]


def case_accessibility(wine, info):
    program = prepare(wine, info)
    wizard = Wizard(wine, info, program)
    try:
        nodes = wizard.tree()
        check(outline(nodes) == TITLE_BAR + [
            (1, GRAPHIC, "Pomerix 图标"), (1, TEXT, "确定要卸载 Pomerix 吗？"),
            (1, TEXT, "卸载后将无法继续使用数据恢复与备份功能。"), (1, TEXT, "以下内容将从您的电脑中移除："),
            (1, TEXT, "程序文件与安装目录"), (1, TEXT, "桌面与开始菜单中的快捷方式"),
            (1, TEXT, "已注册的组件与注册表项"), (1, CHECKBOX_ROLE, BOX_NAME),
            (1, TEXT, "不勾选时将保留这些数据，重新安装后可继续使用。"),
            (1, BUTTON, "取消"), (1, BUTTON, "开始卸载")], "welcome tree: %s" % outline(nodes))
        box, start = node(nodes, BOX_NAME), node(nodes, "开始卸载")
        check(box["state"] & (CHECKED | FOCUSABLE) == FOCUSABLE and box["action"] == "选中",
              "the box as heard: %s" % box)
        check(start["state"] & (FOCUSABLE | UNAVAILABLE) == FOCUSABLE and start["action"] == "按下",
              "the start as heard: %s" % start)
        check(node(nodes, "确定要卸载 Pomerix 吗？")["state"] & READONLY, "a text that is not read-only")
        # Places are on the screen: the client area is the 600x420 window and
        # the start button lies where the skin puts it.
        root = nodes[0]["rect"]
        check(root[2:] == (600, 420), "client area %s" % (root,))
        left, top, width, height = start["rect"]
        check(left <= root[0] + BTN_START[0] < left + width and top <= root[1] + BTN_START[1] < top + height,
              "the start button at %s, the window at %s" % (start["rect"], root))

        before = wizard.box()
        out = wizard.accessible("do", BOX_NAME, "watch")
        match = re.search(r"event=statechange name=(.*) state=([0-9a-f]+)", out)
        check(match is not None and int(match.group(2), 16) & CHECKED,
              "no state change to checked heard: %s" % out)
        box = node(wizard.tree(), BOX_NAME)
        check(box["state"] & CHECKED and box["action"] == "取消选中", "the ticked box: %s" % box)
        check(wizard.box() != before, "the box looks the same after its default action")

        wizard.accessible("do", "开始卸载")
        wizard.wait_for(wizard.on_progress_page, 10, "the start's default action to start the uninstall")
        nodes = wizard.tree()
        bar = node(nodes, "卸载进度")
        percent = [n for n in nodes if re.fullmatch(r"\d+%", n["name"])]
        check(bar["role"] == PROGRESSBAR and re.fullmatch(r"\d+%", bar["value"]), "the bar: %s" % bar)
        check(len(percent) == 1 and percent[0]["name"] == bar["value"],
              "the bar's value %s against the page's %s" % (bar["value"], percent))
        check(outline(nodes)[:len(TITLE_BAR) + 3] == TITLE_BAR + [
            (1, GRAPHIC, "Pomerix 图标"), (1, TEXT, "正在卸载 Pomerix"),
            (1, TEXT, "请稍候，卸载完成前请不要关闭电脑。")], "progress tree: %s" % outline(nodes))
        check(all(n["name"] not in (BOX_NAME, "开始卸载") for n in nodes),
              "the hidden welcome page is in the tree")

        wizard.wait_for(wizard.on_complete_page, 90, "the complete page")
        nodes = wizard.tree()
        check(outline(nodes)[:len(TITLE_BAR) + 2] == TITLE_BAR + [
            (1, GRAPHIC, "已完成"), (1, TEXT, "卸载完成")], "complete tree: %s" % outline(nodes))
        check(any(n["name"].startswith("部分文件正在使用中") for n in nodes), "the restart notice is not heard")
        check(not any(n["role"] == PROGRESSBAR for n in nodes), "the hidden progress page is in the tree")
        wizard.accessible("do", "完成")
        check(wizard.ended(30), "the finish button's default action did not close the wizard")
        check(wizard.process.returncode == 0, "exit code %d" % wizard.process.returncode)
    finally:
        wizard.stop()
    verify(wine, info, user_data_removed=True)
class DisplayScale:
    """The prefix's display DPI (HKCU\\Control Panel\\Desktop\\LogPixels) set
    for the Wine processes started while it lasts, and set back after."""

    KEY = "HKCU\\Control Panel\\Desktop"

    def __init__(self, wine, dpi):
        self.wine = wine
        self.dpi = dpi

    def set(self, dpi):
        code, out = self.wine.run("reg", "add", self.KEY, "/v", "LogPixels", "/t", "REG_DWORD",
                                  "/d", str(dpi), "/f")
        check(code == 0, "reg add LogPixels failed: %s" % out)

    def __enter__(self):
        self.set(self.dpi)
        return self

    def __exit__(self, *exc):
        self.set(96)


def read_png(path):
    """The RGBA rows of a PNG that draw_images.py wrote (8-bit RGBA, no
    filters): (width, height, bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack(">II", data[16:24])
    idat, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    return width, height, b"".join(raw[y * stride + 1:(y + 1) * stride] for y in range(height))


def matching_share(wizard, frame, picture, left, top, step=1):
    """The share of |picture|'s opaque pixels that the window shows at
    |left|,|top| (window pixels), each pixel of the picture taken |step|
    times across and down."""
    width, height, rgba = picture
    opaque = matched = 0
    for y in range(height * step):
        for x in range(width * step):
            at = ((y // step) * width + x // step) * 4
            if rgba[at + 3] != 255:
                continue
            opaque += 1
            shown = wizard.raw_pixel(left + x, top + y, frame)
            matched += near(shown, tuple(rgba[at:at + 3]), 1)
    return matched / float(opaque)


def case_dpi200_welcome(wine, info):
    skin = os.path.join(info["root"], "Installer", "Trellune", "wizard", "skin")
    wizard = Wizard(wine, info, info["sweepora"], 192)
    try:
        # Windows' view of the client area. (Its GetDpiForWindow for another
        # process's window is not asked: Wine answered it with the asking
        # process's DPI in some runs.)
        match = wizard.probe_fields()
        client = (int(match.group(4)), int(match.group(5)))
        check(client == (1200, 840), "Windows sees a client area of %dx%d" % client)
        frame = wizard.grab()
        check(frame[:2] == (1200, 840), "the window is %dx%d at 200 %%" % frame[:2])
        # The welcome page's picture (64x64 at 41,59) is the 2x drawing pixel
        # for pixel, and not the 1x one enlarged: inside its shapes the two
        # agree, at the shapes' edges (7 % of the pixels) the enlarged one
        # is visibly coarser.
        left, top = wizard.at(41, 59)
        sharp = matching_share(wizard, frame, read_png(os.path.join(skin, "app@2x.png")), left, top)
        enlarged = matching_share(wizard, frame, read_png(os.path.join(skin, "app.png")), left, top,
                                  step=2)
        check(sharp > 0.99 and enlarged < 0.96,
              "the picture matches the 2x drawing at %.3f, the 1x one enlarged at %.3f"
              % (sharp, enlarged))
        before = wizard.box()
        wizard.click(CHECKBOX)
        check(wizard.box() != before, "the user-data box did not change when clicked at 200 %")
        wizard.click(BTN_MIN)
        wizard.wait_for(wizard.iconic, 10, "btnMin to minimise the window at 200 %")
    finally:
        wizard.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True)
    parser.add_argument("--build-info", required=True)
    parser.add_argument("--screenshots", default=os.environ.get("WIZARD_SCREENSHOT_DIR") or None)
    args = parser.parse_args()
    with open(args.build_info) as f:
        info = json.load(f)
    wine = Wine(info["root"])
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="wizard-gui-")
    receiver = Receiver(info, work)
    try:
        if args.case == "welcome":
            case_welcome(wine, info, args.screenshots)
        elif args.case.startswith("run_"):
            case_run(wine, info, args.screenshots, args.case[4:])
        elif args.case == "running_triggers":
            case_running_triggers(wine, info)
        elif args.case == "close_running":
            case_close_running(wine, info)
        elif args.case == "accessibility":
            case_accessibility(wine, info)
        elif args.case == "dpi150_run":
            with DisplayScale(wine, 144):
                case_run(wine, info, args.screenshots, "finish", dpi=144)
        elif args.case == "dpi200_welcome":
            with DisplayScale(wine, 192):
                case_dpi200_welcome(wine, info)
        else:
            raise Failure("unknown case " + args.case)
    except Failure as failure:
        print("FAILED %s: %s" % (args.case, failure))
        return 1
    finally:
        receiver.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("passed %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
