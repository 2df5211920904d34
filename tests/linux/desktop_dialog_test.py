#!/usr/bin/python3
"""The desktop dialog, the real program under a headless X server, worked from outside: read
through the accessibility tree, driven with real key presses and mouse clicks, against a printer
faked with umockdev.

    desktop_dialog_test.py GROUP FAKE_PRINTER PROGRAM TERMINAL_PROGRAM COMPILED_RES SHOTS_DIR
                           DIALOG_FACTS

GROUP is one of: layout, keys, browse, outcomes, sending. The dialog speaks the language that
TAVI_TEST_LANGUAGE names (zh_CN, the texts' own, or a catalogue's in TAVI_TEST_CATALOGUES); its
texts are read from that catalogue. Exit status 0 when every check held.
"""
import base64
import functools
import gettext
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DEFAULT_PATH = "tavi_fw_all.acl"
APP_TITLE = "tavi_marlo"
CHUNK = 64 * 1024
LANGUAGE = os.environ.get("TAVI_TEST_LANGUAGE") or "zh_CN"
CHINESE = LANGUAGE == "zh_CN"
# The locale the dialog runs in: the language's own, or none at all for English.
LOCALE = "zh_CN.UTF-8" if CHINESE else "C.UTF-8"
CATALOGUE = None if CHINESE else gettext.GNUTranslations(open(os.path.join(
    os.environ["TAVI_TEST_CATALOGUES"], LANGUAGE, "LC_MESSAGES", "tavi_marlo.mo"), "rb"))


def tr(text):
    """A text as written in the code, in the language the dialog speaks."""
    return text if CATALOGUE is None else CATALOGUE.gettext(text)


# The oracle's own spelling of what the dialog says.
SENT = tr("固件文件发送成功,设备正在升级，请耐心等待至自动关机")
NO_FILE = tr("固件文件不存在，请重新打开")
FILE_NOT_OPENED = tr("固件文件打开失败")
NO_DEVICE = tr("设备未连接，或PID/VID不正确")
OK = tr("确定")
EXIT = tr("退出")
BROWSE = tr("浏览文件")
CAPTION = tr("欢迎使用")
OPEN = tr("打开")
# A button's accessible name is its label without the mnemonic's underscore.
CANCEL = tr("取消(_C)").replace("_", "").split("(")[0]
SENDING = tr("正在发送 %u%%（%.1f / %.1f MiB）").split(" ")[0]
# GTK's own name of the warning icon, in its own catalogue.
WARNING = gettext.translation("gtk30", languages=[LANGUAGE], fallback=True).gettext("Warning")
FILTERS = ["Firmware Files (*.acl)", "All Files (*.*)"]
TAB_ORDER = [OK, EXIT, "text", BROWSE]
WAIT = 15.0

failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


# --- the template, as the dialog program's own readers find it in the compiled resources -------

def dialog_facts(*arguments):
    """What the facts tool prints for the compiled resources: the template, or with --pixels BASEX
    BASEY its client area and controls in pixels as the dialog program converts them."""
    output = subprocess.run([Fixture.dialog_facts, Fixture.res_path] + [str(a) for a in arguments],
                            stdout=subprocess.PIPE, check=True).stdout
    return json.loads(output)


@functools.lru_cache(maxsize=None)
def pixels(base_x, base_y):
    return dialog_facts("--pixels", base_x, base_y)


def argb_of_png(png):
    """Width, height and the pixels as _NET_WM_ICON holds them (one ARGB number each)."""
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=png,
                          stdout=subprocess.PIPE, check=True).stdout.split()
    rgba = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=png,
                          stdout=subprocess.PIPE, check=True).stdout
    pixels = [(rgba[i + 3] << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]
              for i in range(0, len(rgba), 4)]
    return [int(size[0]), int(size[1])] + pixels


def window_icon(title):
    xid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                         stdout=subprocess.PIPE, text=True, check=False).stdout.split()
    if len(xid) != 1:
        return []
    text = subprocess.run(["xprop", "-id", xid[0], "-len", str(1 << 24), "-notype", "32c",
                           "_NET_WM_ICON"],
                          stdout=subprocess.PIPE, text=True, check=False).stdout
    if "=" not in text:
        return []
    return [int(value) for value in text.split("=", 1)[1].split(",")]


def window_class(title):
    """The WM_CLASS of the window of this title: its instance and its class."""
    xid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                         stdout=subprocess.PIPE, text=True, check=False).stdout.split()
    if len(xid) != 1:
        return []
    text = subprocess.run(["xprop", "-id", xid[0], "WM_CLASS"], stdout=subprocess.PIPE, text=True,
                          check=False).stdout
    return [part.strip().strip('"') for part in text.split("=", 1)[-1].split(",")]


def press_close_box(pattern):
    """What a window manager does when the close box is clicked: WM_DELETE_WINDOW to the window."""
    import ctypes
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    xid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                         stdout=subprocess.PIPE, text=True, check=False).stdout.split()
    if len(xid) != 1:
        return False
    display = xlib.XOpenDisplay(None)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(xid[0])
    event.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)
    return True


# --- the session: X server, session bus, the program -------------------------------------------

class Session:
    def __init__(self, shots):
        self.shots = shots
        self.processes = []
        # A display number of its own, away from the low ones that other servers pick.
        for offset in range(50):
            number = self.start_server(300 + (os.getpid() + offset) % 600)
            if number:
                break
        os.environ["DISPLAY"] = ":" + number
        until(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL).returncode == 0, 10)
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, text=True)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()
        os.environ.pop("NO_AT_BRIDGE", None)
        os.environ["LC_ALL"] = LOCALE
        for variable in ("LANGUAGE", "LC_MESSAGES", "LANG"):
            os.environ.pop(variable, None)
        os.environ["GTK_A11Y"] = "atspi"

    def start_server(self, wanted):
        """The display's number once the server is ready there, or None when it would not start."""
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", ":%d" % wanted, "-displayfd", str(write), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=[write], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):  # it may come in parts
            part = os.read(read, 64)
            if not part:
                break
            number += part
        os.close(read)
        if not number.endswith(b"\n"):
            self.xvfb.wait()
            return None
        return number.decode().strip()

    def start(self, command, cwd):
        process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def close(self):
        for process in self.processes + [self.bus, self.xvfb]:
            if process.poll() is None:
                process.kill()
            process.wait()

    def screenshot(self, name, box):
        x, y, w, h = box
        path = os.path.join(self.shots, name + ("" if CHINESE else "_" + LANGUAGE) + ".png")
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                        "+repage", path], check=False)
        print("screenshot " + path, flush=True)


def xdotool(*arguments):
    subprocess.run(["xdotool"] + [str(a) for a in arguments], check=True)


def until(predicate, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return None


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def lineage(pid):
    """The process and its parents."""
    chain = []
    while pid > 1:
        chain.append(pid)
        try:
            with open("/proc/%d/stat" % pid) as stat:
                pid = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            break
    return chain


def application(pyatspi, process):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                # The program may run as the fake printer's child.
                if app is not None and process.pid in lineage(app.get_process_id()):
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        return None
    return until(find)


def window_named(app, name, role=None, seconds=WAIT):
    def find():
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            if window is not None and window.name == name and (role is None or
                                                               window.getRole() == role):
                return window
        return None
    return until(find, seconds)


def extents(pyatspi, accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def click(pyatspi, accessible):
    x, y, w, h = extents(pyatspi, accessible)
    xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
    xdotool("click", 1)


def focused(pyatspi, app):
    for accessible in descendants(app):
        if accessible.getState().contains(pyatspi.STATE_FOCUSED):
            return accessible
    return None


def label_of(pyatspi, accessible):
    return "text" if accessible.getRole() == pyatspi.ROLE_TEXT else accessible.name


def press(*keys):
    for key in keys:
        xdotool("key", "--clearmodifiers", key)
        time.sleep(0.15)


def exited(process, seconds=WAIT):
    try:
        process.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


class Fixture:
    """One start of the program in a scratch folder with a firmware image at the default path."""

    def __init__(self, session, pyatspi, fake_printer, program, printer=True, slow_ms=0,
                 image_chunks=3):
        self.session = session
        self.pyatspi = pyatspi
        self.folder = tempfile.mkdtemp(prefix="tavi_desktop_")
        self.image = bytes((i * 7 + 3) & 0xFF for i in range(image_chunks * CHUNK + 123))
        with open(os.path.join(self.folder, DEFAULT_PATH), "wb") as image:
            image.write(self.image)
        self.capture = os.path.join(self.folder, "received.bin")
        if printer:
            command = [fake_printer, "--capture", self.capture, "--program", program]
            if slow_ms:
                command += ["--slow", str(slow_ms)]
            command += ["--"]
        else:
            command = [program]
        self.process = session.start(command, self.folder)
        self.app = application(pyatspi, self.process)
        if self.app is None and self.process.poll() not in (None, 0):
            # Seen once on a heavily loaded machine: the program found no display on a server
            # that had just answered. One more start tells such a hiccup from a fault.
            print("note: the program found no display; starting it once more", flush=True)
            self.process = session.start(command, self.folder)
            self.app = application(pyatspi, self.process)
        self.frame = self.app and window_named(self.app, CAPTION)
        if not check(self.frame is not None, "the dialog appears"):
            raise SystemExit(self.finish())
        xdotool("search", "--sync", "--name", "^%s$" % CAPTION, "windowfocus", "--sync")
        until(lambda: self.control(OK).getState().contains(pyatspi.STATE_FOCUSED), 5)

    def controls(self):
        wanted = (self.pyatspi.ROLE_PUSH_BUTTON, self.pyatspi.ROLE_TEXT, self.pyatspi.ROLE_LABEL)
        return [a for a in descendants(self.frame) if a.getRole() in wanted]

    def control(self, name):
        for accessible in self.controls():
            if label_of(self.pyatspi, accessible) == name:
                return accessible
        return None

    def path_text(self):
        text = self.control("text").queryText()
        return text.getText(0, -1)

    def type_path(self, value):
        click(self.pyatspi, self.control("text"))
        press("ctrl+a", "BackSpace")
        xdotool("type", "--delay", 30, value)

    def box(self, seconds=WAIT):
        def find():
            for index in range(self.app.childCount):
                window = self.app.getChildAtIndex(index)
                if window is not None and window.getRole() == self.pyatspi.ROLE_ALERT:
                    return window
            return None
        return until(find, seconds)

    def finish(self):
        if self.process.poll() is None:
            press("Escape")  # as a person would; the fake printer then ends with the program
            if not exited(self.process, 5):
                self.process.kill()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        return 1


def check_box(fx, text, shot=None):
    pyatspi = fx.pyatspi
    box = fx.box()
    if not check(box is not None, "a message box appears"):
        return
    titled = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % APP_TITLE],
                            stdout=subprocess.PIPE, text=True, check=False).stdout.split()
    check(len(titled) == 1, "one window titled %s (%s)" % (APP_TITLE, titled))
    parts = list(descendants(box))
    buttons = [a for a in parts if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    labels = [a.name for a in parts if a.getRole() == pyatspi.ROLE_LABEL and a.name]
    icons = [a for a in parts if a.getRole() == pyatspi.ROLE_ICON]
    check(text in labels, "the box says %s (it says %s)" % (text, labels))
    check([b.name for b in buttons] == [OK], "the box has one button, %s" % OK)
    check(len(icons) == 1 and icons[0].name == WARNING, "the box shows the warning icon (%s)" %
          [icon.name for icon in icons])
    check(box.getState().contains(pyatspi.STATE_MODAL), "the box is modal")
    check(not any(a.getState().contains(pyatspi.STATE_SENSITIVE) for a in fx.controls()),
          "the dialog takes no input meanwhile")
    if shot:
        fx.session.screenshot(shot, extents(pyatspi, box))
    click(pyatspi, buttons[0])
    check(until(lambda: fx.box(0.1) is None, 5) is not None, "OK closes the box")
    check(fx.process.poll() is None, "the dialog stays after the box")


# --- the groups ---------------------------------------------------------------------------------

def group_layout(session, pyatspi, fake_printer, program, template):
    fx = Fixture(session, pyatspi, fake_printer, program)
    fx_x, fx_y, width, height = extents(pyatspi, fx.frame)
    cx, cy = template["size"]
    # The base units are the ones for which the dialog's conversion gives the window's size.
    base_x = next((b for b in range(1, 40) if pixels(b, 1)["size"][0] == width), None)
    base_y = next((b for b in range(1, 60) if pixels(1, b)["size"][1] == height), None)
    check(base_x is not None and base_y is not None,
          "the client area %dx%d is %dx%d dialog units (base units %s, %s)" %
          (width, height, cx, cy, base_x, base_y))
    check(fx_x == (1280 - width) // 2 and fx_y == (1024 - height) // 2,
          "the dialog is centred on the screen's work area (at %d,%d)" % (fx_x, fx_y))
    check(fx.frame.name == tr(template["caption"]), "the caption is %s" % tr(template["caption"]))
    check(not fx.frame.getState().contains(pyatspi.STATE_RESIZABLE), "the dialog is not resizable")
    want = argb_of_png(base64.b64decode(template["icon_png"]))
    got = window_icon(tr(template["caption"]))
    check(got[:len(want)] == want, "the window icon is icon 128's PNG art, %dx%d (got %s)" %
          (want[0], want[1], got[:2]))
    # The desktop ties the window to its menu entry by the entry's desktop id.
    desktop_id = os.environ.get("TAVI_TEST_DESKTOP_ID")
    got_class = window_class(tr(template["caption"]))
    check(got_class == [desktop_id, desktop_id],
          "the window's class and instance are the menu entry's id %s (got %s)" %
          (desktop_id, got_class))
    roles = {"Button": pyatspi.ROLE_PUSH_BUTTON, "Edit": pyatspi.ROLE_TEXT,
             "Static": pyatspi.ROLE_LABEL}
    controls = fx.controls()
    check(len(controls) == len(template["items"]), "one control per template item")
    # The dialog's own conversion at those base units says where each item belongs.
    places = pixels(base_x, base_y)["controls"] if base_x and base_y else []
    check([place["id"] for place in places] == [item["id"] for item in template["items"]],
          "the conversion places every template item")
    for index, item in enumerate(template["items"]):
        role = roles[item["class"]]
        text = DEFAULT_PATH if role == pyatspi.ROLE_TEXT else tr(item["text"])
        found = [a for a in controls if a.getRole() == role and
                 (a.name == text if role != pyatspi.ROLE_TEXT else True)]
        if not check(len(found) == 1, "control %d: one %s %s" % (item["id"], role, text)):
            continue
        accessible = found[0]
        if role == pyatspi.ROLE_TEXT:
            check(fx.path_text() == DEFAULT_PATH, "the path box holds %s" % DEFAULT_PATH)
        x, y, w, h = extents(pyatspi, accessible)
        want = tuple(places[index]["rect"]) if index < len(places) else None
        check((x - fx_x, y - fx_y, w, h) == want,
              "control %d (%s) at %s, as its dialog units %s" % (item["id"], text,
                                                                (x - fx_x, y - fx_y, w, h),
                                                                item["rect"]))
    # Each text in the font it is drawn in, against the room its control leaves it: the window
    # as the dialog program builds it, on the same display.
    fits = json.loads(subprocess.run(
        [Fixture.dialog_facts, Fixture.res_path, "--fit", LANGUAGE,
         os.environ.get("TAVI_TEST_CATALOGUES", "")], stdout=subprocess.PIPE, check=True).stdout)
    check(len(fits["controls"]) == len([i for i in template["items"] if i["text"]]),
          "every control with a text is measured")
    by_id = {place["id"]: place["rect"] for place in places}
    for fit in fits["controls"]:
        (need_w, need_h), (room_w, room_h) = fit["needed"], fit["room"]
        check(need_w <= room_w and need_h <= room_h and fit["rect"] == by_id.get(fit["id"]),
              "control %d: \"%s\" needs %dx%d pixels and has %dx%d, in its template's place %s" %
              (fit["id"], fit["text"], need_w, need_h, room_w, room_h, fit["rect"]))
    ok = fx.control(OK)
    check(ok.getState().contains(pyatspi.STATE_FOCUSED), "%s has the focus at first" % OK)
    check(ok.getState().contains(pyatspi.STATE_IS_DEFAULT), "%s is the default button" % OK)
    session.screenshot("dialog", (fx_x, fx_y, width, height))
    fx.finish()


def group_keys(session, pyatspi, fake_printer, program, template):
    fx = Fixture(session, pyatspi, fake_printer, program)
    seen = [label_of(pyatspi, focused(pyatspi, fx.app))]
    for _ in TAB_ORDER:
        press("Tab")
        seen.append(label_of(pyatspi, focused(pyatspi, fx.app)))
    check(seen == TAB_ORDER + TAB_ORDER[:1], "Tab goes %s" % " -> ".join(seen))
    press("shift+Tab")
    check(label_of(pyatspi, focused(pyatspi, fx.app)) == TAB_ORDER[-1], "Shift+Tab goes back")
    # Enter in the path box runs the upgrade: the default button's.
    press("Tab", "Tab", "Tab")
    check(label_of(pyatspi, focused(pyatspi, fx.app)) == "text", "on to the path box")
    press("Return")
    check_box(fx, SENT, shot="box")
    press("Escape")
    check(exited(fx.process), "Esc ends the program")
    check(fx.process.returncode == 0, "with status 0")
    received = open(fx.capture, "rb").read() if os.path.exists(fx.capture) else b""
    check(received == fx.image, "the printer received the image unchanged (%d bytes)" %
          len(received))
    fx.finish()

    fx = Fixture(session, pyatspi, fake_printer, program)
    click(pyatspi, fx.control(EXIT))
    check(exited(fx.process), "%s ends the program" % EXIT)
    check(fx.process.returncode == 0, "with status 0")
    fx.finish()

    fx = Fixture(session, pyatspi, fake_printer, program)
    check(press_close_box("^%s$" % CAPTION), "the close box is pressed")
    check(exited(fx.process), "the close box ends the program")
    check(fx.process.returncode == 0, "with status 0")
    fx.finish()

    # The terminal program without a file, on a desktop, hands over to the dialog program.
    fx = Fixture(session, pyatspi, fake_printer, Fixture.terminal_program, printer=False)
    press("Escape")
    check(exited(fx.process), "Esc ends the dialog that the terminal program opened")
    check(fx.process.returncode == 0, "with status 0")
    fx.finish()


def chooser_of(fx, seconds=WAIT):
    return window_named(fx.app, OPEN, fx.pyatspi.ROLE_FILE_CHOOSER, seconds)


def group_browse(session, pyatspi, fake_printer, program, template):
    fx = Fixture(session, pyatspi, fake_printer, program)
    fx.type_path("typed name.acl")
    click(pyatspi, fx.control(BROWSE))
    chooser = chooser_of(fx)
    if check(chooser is not None, "%s opens the file chooser" % BROWSE):
        check(chooser.getState().contains(pyatspi.STATE_MODAL), "the chooser is modal")
        combos = [a for a in descendants(chooser) if a.getRole() == pyatspi.ROLE_COMBO_BOX]
        names = []
        selected = None
        for combo in combos:
            items = [a.name for a in descendants(combo) if a.getRole() == pyatspi.ROLE_MENU_ITEM]
            if FILTERS[0] in items:
                names = items
                selected = combo.name
        check(names == FILTERS, "the filters, in order: %s" % names)
        check(selected == FILTERS[0], "%s is preselected (%s)" % (FILTERS[0], selected))
        session.screenshot("chooser", extents(pyatspi, chooser))
        cancel = [a for a in descendants(chooser)
                  if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name.startswith(CANCEL)]
        click(pyatspi, cancel[0])
        check(until(lambda: chooser_of(fx, 0.1) is None, 5) is not None,
              "%s closes the chooser" % CANCEL)
        check(fx.path_text() == "typed name.acl", "%s keeps the typed text" % CANCEL)

    click(pyatspi, fx.control(BROWSE))
    chooser = chooser_of(fx)
    if check(chooser is not None, "%s opens the chooser again" % BROWSE):
        time.sleep(0.5)
        press("ctrl+l")
        xdotool("type", "--delay", 30, "new image.acl")
        press("Return")
        check(until(lambda: chooser_of(fx, 0.1) is None, 5) is not None,
              "a new name is accepted")
        want = os.path.join(os.path.realpath(fx.folder), "new image.acl")
        check(fx.path_text() == want, "and given as its full path (%s)" % fx.path_text())
    fx.finish()


def group_outcomes(session, pyatspi, fake_printer, program, template):
    fx = Fixture(session, pyatspi, fake_printer, program)
    press("Return")  # the focus is on the confirm button at first
    check_box(fx, SENT)
    fx.type_path("")
    click(pyatspi, fx.control(OK))
    check_box(fx, NO_FILE)
    fx.type_path("missing.acl")
    click(pyatspi, fx.control(OK))
    check_box(fx, FILE_NOT_OPENED)
    fx.type_path(DEFAULT_PATH)
    click(pyatspi, fx.control(OK))
    check_box(fx, SENT)
    fx.finish()

    # This machine has no printer of its own: the program outside the fake sees none.
    fx = Fixture(session, pyatspi, fake_printer, program, printer=False)
    click(pyatspi, fx.control(OK))
    check_box(fx, NO_DEVICE)
    fx.finish()


def group_sending(session, pyatspi, fake_printer, program, template):
    fx = Fixture(session, pyatspi, fake_printer, program, slow_ms=250, image_chunks=24)
    click(pyatspi, fx.control(OK))
    title = until(lambda: "%" in fx.frame.name and fx.frame.name, 10)
    check(title is not None, "the title shows the progress (%s)" % title)
    controls = fx.controls()
    check(all(not a.getState().contains(pyatspi.STATE_SENSITIVE) for a in controls),
          "every control is insensitive while sending")
    click(pyatspi, fx.control(EXIT))
    press("Escape")
    check(press_close_box("^%s" % CAPTION), "the close box is pressed")
    time.sleep(0.3)
    check(fx.process.poll() is None,
          "a click on %s, Esc and the close box do nothing while sending" % EXIT)
    # The title and the status line are read one after the other while the send goes on: they
    # show the same progress once both were read between two of its steps.
    first = fx.frame.name
    status = []

    def same_progress():
        title = fx.frame.name
        status[:] = [a for a in descendants(fx.frame)
                     if a.getRole() == pyatspi.ROLE_LABEL and a.name.startswith(SENDING)]
        return len(status) == 1 and status[0].name in title and title == fx.frame.name

    check(until(same_progress, 5), "a status line shows the same progress (%s)" %
          [a.name for a in status])
    place = [extents(pyatspi, a) for a in controls]
    x, y, w, h = extents(pyatspi, fx.frame)
    session.screenshot("sending", (x, y, w, h))
    check(until(lambda: fx.frame.name != first and fx.frame.name, 5) is not None,
          "the progress moves on (%s)" % fx.frame.name)
    check(place == [extents(pyatspi, a) for a in controls], "no control moved during the send")
    check_box(fx, SENT)
    check(fx.frame.name == CAPTION, "the caption is back after the send")
    check(not any(a.name.startswith(SENDING) for a in descendants(fx.frame)),
          "the status line is gone after the send")
    check(fx.control(OK).getState().contains(pyatspi.STATE_SENSITIVE),
          "the controls take input again")
    fx.finish()


GROUPS = {"layout": group_layout, "keys": group_keys, "browse": group_browse,
          "outcomes": group_outcomes, "sending": group_sending}


def main():
    group = sys.argv[1]
    fake_printer, program, terminal_program, res_path, shots, facts = (os.path.abspath(a)
                                                                        for a in sys.argv[2:8])
    Fixture.terminal_program = terminal_program
    os.makedirs(shots, exist_ok=True)
    Fixture.res_path = res_path
    Fixture.dialog_facts = facts
    template = dialog_facts()
    session = Session(shots)
    try:
        import pyatspi  # after the session bus exists: it connects on import
        GROUPS[group](session, pyatspi, fake_printer, program, template)
    finally:
        session.close()
    print("%d failed" % len(failures) if failures else "all checks held", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
