"""KD20 on an X server of a test's own, as a user meets it.

The desktop tests (desktop_*_test.py) run inside their own dbus-run-session
(ctest starts them so) and start their own X server (Xvfb, no window manager):
KD20 runs on the xcb platform, the keys and the mouse are the user's (xdotool
types into the focused window and clicks through the X server), boxes and
menus are real, and the circuit is read over KD20's automation bus.
"""
import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import time
import zlib

import dbus

PREFIX = "com.korvane.KorvaneDesigner2."
SCREEN = (1920, 1200)


def start_x_server():
    """An Xvfb on the first free display; (process, display name)."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN,
         "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def session_environment(work, display):
    """The environment of the programs a test starts: the X server, the xcb
    platform, and a home, data, configuration and temporary folder of their
    own under the work folder (made afresh)."""
    shutil.rmtree(work, ignore_errors=True)
    env = dict(os.environ)
    for sub in ("home", "data", "config", "tmp"):
        os.makedirs(os.path.join(work, sub), mode=0o700)
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=os.path.join(work, "home"),
               XDG_DATA_HOME=os.path.join(work, "data"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), TMPDIR=os.path.join(work, "tmp"))
    env.pop("XDG_RUNTIME_DIR", None)
    return env


def xdotool(env, *args):
    done = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=30)
    return done.stdout


def settle(seconds=0.4):
    """Time for the programs and the X server to handle what was sent."""
    time.sleep(seconds)


def wait_for(test, seconds=20.0, step=0.1):
    """Polls test() until it gives a true value (returned) or the time is up
    (None): the machine may be busy."""
    end = time.monotonic() + seconds
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(step)


class Kd20:
    """One KD20 with its window shown at a place of the screen."""

    # The time left to the programs and the X server after each key, move and
    # click (a test that waits for what it expects may shorten it).
    pause = 0.4

    def __init__(self, bus, env, window, program, arguments=(), **popen):
        """window None: a KD20 -Automation whose window stays hidden (nobody
        answers its boxes). popen: more arguments of the program's
        subprocess.Popen."""
        self.bus = bus
        self.env = env
        self.process = subprocess.Popen([program, "-Automation", *arguments], env=env, **popen)
        self.name = PREFIX + "Pid%d" % self.process.pid
        for _ in range(400):
            try:
                self.obj("/Application").Introspect(
                    dbus_interface="org.freedesktop.DBus.Introspectable")
                break
            except dbus.DBusException:
                time.sleep(0.05)
        else:
            raise RuntimeError("KD20 did not come onto the bus")
        if window is None:
            return
        self.set("/Application", "IApplication", "Visible", True)
        for key, value in zip(("Left", "Top", "Width", "Height"), window):
            self.set("/Application", "IApplication", key, dbus.Int32(value))
        self.window = window
        self.window_id = self.find_window()

    def obj(self, path):
        return self.bus.get_object(self.name, path)

    def get(self, path, iface, name, timeout=25):
        return self.obj(path).Get(PREFIX + iface, name,
                                  dbus_interface="org.freedesktop.DBus.Properties",
                                  timeout=timeout)

    def set(self, path, iface, name, value):
        self.obj(path).Set(PREFIX + iface, name, value,
                           dbus_interface="org.freedesktop.DBus.Properties")

    def call(self, path, iface, member, *args, timeout=25):
        return getattr(self.obj(path), member)(*args, dbus_interface=PREFIX + iface,
                                               timeout=timeout)

    def items(self, path, iface):
        return [str(p) for p in self.call(path, iface, "Items")]

    def status(self):
        return str(self.get("/Application", "IApplication", "StatusBar"))

    def chips(self):
        workspace = self.get("/Application", "IApplication", "Workspace")
        return self.items(self.get(workspace, "IWorkspace", "Chips"), "IChips")

    def find_window(self):
        for _ in range(100):
            found = self.windows()
            if found:
                return found[0]
            time.sleep(0.05)
        raise RuntimeError("KD20 shows no window")

    def windows(self, name=None):
        """The program's shown top-level windows (X ids), with that exact
        caption when a name is given."""
        args = ["search", "--all", "--onlyvisible", "--pid", str(self.process.pid)]
        if name is not None:
            args += ["--name", "^%s$" % name]
        return xdotool(self.env, *args).split()

    def wait_window(self, name, seconds=20.0):
        """The X id of the program's shown window with that caption (None when
        it does not show within the time)."""
        found = wait_for(lambda: self.windows(name), seconds)
        return found[0] if found else None

    def wait_window_gone(self, name, seconds=20.0):
        return wait_for(lambda: not self.windows(name), seconds) is not None

    def menu_window(self, menu, items, index, caption, seconds=20.0):
        """A command of the menu bar as a user chooses it: a click on the menu's title at a
        point of the main window, then on the item of that index in the menu that opens
        (one of that many items); the X id of the window with that caption that it shows.
        The test fails when the menu or the window does not show."""
        before = set(self.windows())
        self.click(*menu)
        opened = self.wait_menu(before, items)
        if opened is None:
            raise AssertionError("the menu at %s opens with %d items" % (menu, items))
        self.choose(opened, index)
        window = self.wait_window(caption, seconds)
        if window is None:
            raise AssertionError('"%s" shows' % caption)
        return window

    def geometry(self, window_id):
        """(left, top, width, height) of a window on the screen."""
        out = xdotool(self.env, "getwindowgeometry", "--shell", window_id)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                int(values["HEIGHT"]))

    def clear_status(self):
        self.set("/Application", "IApplication", "StatusBar", "")

    def focus(self, window_id=None):
        xdotool(self.env, "windowfocus", "--sync", window_id or self.window_id)
        settle(self.pause)

    def keys(self, *keys, window_id=None, clear=True):
        """The keys typed into a window of this program (the main window
        unless named), as the user does (the status bar cleared first)."""
        if clear:
            self.clear_status()
        self.focus(window_id)
        for key in keys:
            xdotool(self.env, "key", "--clearmodifiers", key)
            settle(self.pause)

    def type_text(self, text):
        """Text typed into the focused window, as the user types it."""
        xdotool(self.env, "type", "--delay", "30", text)
        settle(self.pause)

    def move_to_screen(self, sx, sy):
        xdotool(self.env, "mousemove", str(sx - 6), str(sy - 6))
        settle(self.pause / 2)
        xdotool(self.env, "mousemove", str(sx), str(sy))
        settle(self.pause)

    def click_screen(self, sx, sy, button=1):
        """A move of the mouse to a point of the screen, then a click."""
        self.move_to_screen(sx, sy)
        xdotool(self.env, "click", str(button))
        settle(self.pause)

    def click(self, x, y, button=1, clear=True):
        """A move of the mouse to the point of the main window, then a click."""
        if clear:
            self.clear_status()
        self.click_screen(self.window[0] + x, self.window[1] + y, button)

    def click_in(self, window_id, x, y, button=1):
        """A click at a point of one of the program's windows; a negative
        coordinate counts from the right or bottom edge."""
        left, top, width, height = self.geometry(window_id)
        self.click_screen(left + (x if x >= 0 else width + x),
                          top + (y if y >= 0 else height + y), button)

    def drag(self, start, end):
        """A drag with the left button from one point of this window to another."""
        self.clear_status()
        points = [(self.window[0] + start[0] + (end[0] - start[0]) * i // 4,
                   self.window[1] + start[1] + (end[1] - start[1]) * i // 4) for i in range(5)]
        xdotool(self.env, "mousemove", str(points[0][0]), str(points[0][1]))
        settle(self.pause)
        xdotool(self.env, "mousedown", "1")
        for x, y in points[1:]:
            xdotool(self.env, "mousemove", str(x), str(y))
            settle(self.pause)
        xdotool(self.env, "mouseup", "1")
        settle(self.pause)

    def context_menu(self, point, items, button=3):
        """A click of the right button at a point of the screen; the menu that
        opens as (its box on the screen, the rows of its items), None when no
        menu with that many items shows."""
        before = set(self.windows())
        self.click_screen(point[0], point[1], button)
        return self.wait_menu(before, items)

    def wait_menu(self, before, items):
        """The menu that opened since the windows of before showed, with that
        many items: (box, rows), or None."""
        found = wait_for(lambda: [w for w in self.windows() if w not in before], 10)
        if not found:
            return None
        box = self.geometry(found[-1])
        rows = wait_for(lambda: (lambda r: r if len(r) == items else None)(
            menu_rows(self.env["DISPLAY"], box)), 5, 0.2)
        return (box, rows) if rows else None

    def choose(self, menu, index, items_of_submenu=None):
        """A click on the item of that index (from 0, separators not counted)
        of a menu from context_menu; with items_of_submenu the item opens a
        submenu, which is returned as context_menu returns it."""
        box, rows = menu
        before = set(self.windows())
        self.click_screen(box[0] + min(60, box[2] // 3), rows[index])
        if items_of_submenu is not None:
            return self.wait_menu(before, items_of_submenu)
        return None

    def answers(self):
        """Whether the program answers a call on its bus at once."""
        try:
            self.get("/Application", "IApplication", "StatusBar", timeout=5)
            return True
        except dbus.DBusException:
            return False

    def quit(self):
        try:
            self.call("/Application", "IApplication", "Quit", {"saveChanges": dbus.Int32(0)})
        except dbus.DBusException:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def open_session(work, window, program, pause=None, kd20_ini=None):
    """An X server of the test's own and one KD20 shown on it at the window's
    place: (server, kd20). kd20_ini, when given, is the text of its KD20.ini
    before it starts; pause replaces the time left after each step. The server
    goes again when KD20 cannot be started."""
    server, display = start_x_server()
    try:
        env = session_environment(work, display)
        if kd20_ini is not None:
            settings = os.path.join(env["XDG_CONFIG_HOME"], "Korvane")
            os.makedirs(settings, exist_ok=True)
            with open(os.path.join(settings, "KD20.ini"), "w") as ini:
                ini.write(kd20_ini)
        kd20 = Kd20(dbus.SessionBus(), env, window, program)
    except BaseException:
        server.terminate()
        server.wait()
        raise
    if pause is not None:
        kd20.pause = pause
    return server, kd20


def open_copy(kd20, example, circuit):
    """Copies the example circuit to the path circuit (so that saving leaves the source tree
    alone) and opens the copy in KD20 through its document; the copy's path."""
    shutil.copyfile(example, circuit)
    kd20.call("/Application/Document", "IDocument", "Open", circuit, {})
    return circuit


def close_session(server, kd20):
    """Quits the KD20 of open_session (when it started) and ends its server."""
    if kd20:
        kd20.quit()
    stop_x_server(server)


def open_x_server(work):
    """An X server of the test's own for a test that starts its KD20s itself, and the
    environment of the programs it starts there (session_environment): (server, env)."""
    server, display = start_x_server()
    try:
        return server, session_environment(work, display)
    except BaseException:
        stop_x_server(server)
        raise


def stop_x_server(server):
    server.terminate()
    server.wait()


def simulation_start_error(kd20, seconds=10):
    """The error text with which the KD20's ISimulator.Start fails, None when it starts.
    The call must be answered within the seconds (no box may wait for a user)."""
    start = time.monotonic()
    try:
        kd20.call("/Application/Simulator", "ISimulator", "Start", timeout=seconds)
    except dbus.DBusException as e:
        if time.monotonic() - start >= seconds:
            raise AssertionError("ISimulator.Start is not answered: " + str(e))
        return e.get_dbus_message()
    return None


# ---- circuits made by kd2 -------------------------------------------------------------------

def unpacked(kd2, path):
    """The text of a circuit file as kd2 unpacks it."""
    return subprocess.run([kd2, "unpack", path], check=True, capture_output=True,
                          text=True).stdout


def saved_block_checksum(lines):
    """A saved-variable block's checksum: CRC-32 of its variable lines, each trimmed and
    ended by \\n."""
    crc = 0
    for line in lines:
        t = line.strip()
        if t:
            crc = zlib.crc32((t + "\n").encode(), crc)
    return "%08X" % crc


def saved_text(text):
    """A text as a saved-variable block stores it (blank-free, percent-encoded)."""
    out = ""
    for i, c in enumerate(text):
        if c in '% "' or ord(c) < 0x20 or ord(c) == 0x7F or \
                (c == "/" and text[i + 1:i + 2] == "/"):
            out += "%%%02X" % ord(c)
        else:
            out += c
    return out


def with_saved_variables(lines, heading, changed):
    """The lines of an unpacked circuit with the first block of that heading's variables
    changed ({'"name"': 'TYPE: value'}), its checksum made again."""
    begin = lines.index(heading)
    end = lines.index("ENDSAVED_VARIABLES:\n", begin)
    body = [line for line in lines[begin + 1:end] if "VARIABLES_CHECKSUM:" not in line]
    body = [(line.split(" ", 1)[0] + " " + changed[line.split(" ", 1)[0]] + "\n")
            if line.split(" ", 1)[0] in changed else line for line in body]
    block = [heading] + body + [
        '"checksum" VARIABLES_CHECKSUM: %s\n' % saved_block_checksum(body),
        "ENDSAVED_VARIABLES:\n"]
    return lines[:begin] + block + lines[end + 1:]


def changed_example(kd2, example, path, blocks):
    """kd2's example circuit written to path with saved-variable blocks changed
    ({heading: changed}, as with_saved_variables takes them): unpacked, changed and packed
    again by kd2."""
    subprocess.run([kd2, "example", example, path], check=True, stdout=subprocess.DEVNULL)
    lines = unpacked(kd2, path).splitlines(keepends=True)
    for heading, changed in blocks.items():
        lines = with_saved_variables(lines, heading, changed)
    with open(path + ".txt", "w") as f:
        f.writelines(lines)
    subprocess.run([kd2, "pack", path + ".txt", path], check=True, stdout=subprocess.DEVNULL)
    os.remove(path + ".txt")


# ---- what the screen shows ------------------------------------------------------------------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Picture:
    """A part of the screen: width, height and 24-bit RGB rows."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def count(self, colour):
        """How many pixels have exactly that colour."""
        wanted = bytes(colour)
        return sum(1 for i in range(0, len(self.rgb), 3) if self.rgb[i:i + 3] == wanted)

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[3 * self.width * y:3 * self.width * (y + 1)]
                        for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(
                ">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2,
                                                 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(rows, 6)))
            out.write(chunk(b"IEND", b""))


def grab(display, box=None):
    """What the X server shows in a rectangle (left, top, width, height) of
    the screen, the whole screen when none is given (libX11's XGetImage)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open the display " + display)
    try:
        left, top, width, height = box or (0, 0) + SCREEN
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = x11.XGetImage(connection, x11.XDefaultRootWindow(connection), left, top,
                              width, height, all_planes, z_pixmap)
        if not image:
            raise RuntimeError("XGetImage failed")
        im = image.contents
        if im.bits_per_pixel != 32:
            raise RuntimeError("a 24-bit screen with 32-bit pixels is expected")
        raw = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        rgb = bytearray(3 * width * height)
        for y in range(height):
            row = raw[y * im.bytes_per_line:y * im.bytes_per_line + 4 * width]
            rgb[3 * width * y + 0:3 * width * (y + 1):3] = row[2::4]
            rgb[3 * width * y + 1:3 * width * (y + 1):3] = row[1::4]
            rgb[3 * width * y + 2:3 * width * (y + 1):3] = row[0::4]
        # (XDestroyImage is a macro: the pixels and the image are freed one by one)
        x11.XFree(im.data)
        x11.XFree(ctypes.cast(image, ctypes.c_void_p))
        return Picture(width, height, bytes(rgb))
    finally:
        x11.XCloseDisplay(connection)


def selection_text(display, selection="CLIPBOARD", seconds=5.0):
    """The text that a program of the X server holds in the selection
    ("CLIPBOARD" after ctrl+c, "PRIMARY" for selected text), asked for as
    UTF8_STRING by a window of the test's own (libX11); None when nobody
    answers within the seconds."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    vp, ul = ctypes.c_void_p, ctypes.c_ulong
    x11.XOpenDisplay.restype = vp
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ul
    x11.XDefaultRootWindow.argtypes = [vp]
    x11.XCreateSimpleWindow.restype = ul
    x11.XCreateSimpleWindow.argtypes = [vp, ul, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_uint, ul, ul]
    x11.XInternAtom.restype = ul
    x11.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    x11.XConvertSelection.argtypes = [vp, ul, ul, ul, ul, ul]
    x11.XFlush.argtypes = [vp]
    x11.XCheckTypedWindowEvent.argtypes = [vp, ul, ctypes.c_int, vp]
    x11.XGetWindowProperty.argtypes = [vp, ul, ul, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                       ul, ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ul), ctypes.POINTER(ul),
                                       ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [vp]
    x11.XDestroyWindow.argtypes = [vp, ul]
    x11.XCloseDisplay.argtypes = [vp]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open the display " + display)
    try:
        window = x11.XCreateSimpleWindow(connection, x11.XDefaultRootWindow(connection),
                                         0, 0, 1, 1, 0, 0, 0)
        target = x11.XInternAtom(connection, b"UTF8_STRING", 0)
        into = x11.XInternAtom(connection, b"KV_TEST_SELECTION", 0)
        x11.XConvertSelection(connection, x11.XInternAtom(connection, selection.encode(), 0),
                              target, into, window, 0)
        x11.XFlush(connection)
        # An XEvent: 24 longs; a SelectionNotify (31) holds its property in the eighth.
        event = (ctypes.c_long * 24)()
        end = time.monotonic() + seconds
        while not x11.XCheckTypedWindowEvent(connection, window, 31, ctypes.byref(event)):
            if time.monotonic() > end:
                return None
            time.sleep(0.05)
        if event[7] == 0:
            return None  # the owner refused the conversion
        kind, size, items, left = ul(), ctypes.c_int(), ul(), ul()
        data = ctypes.c_void_p()
        x11.XGetWindowProperty(connection, window, into, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                               ctypes.byref(size), ctypes.byref(items), ctypes.byref(left),
                               ctypes.byref(data))
        if not data.value:
            return ""
        text = ctypes.string_at(data.value, items.value).decode("utf-8", "replace")
        x11.XFree(data)
        x11.XDestroyWindow(connection, window)
        return text
    finally:
        x11.XCloseDisplay(connection)


def menu_rows(display, box):
    """The screen rows (y) of the items of a menu shown in the box (left,
    top, width, height), top down: the middles of its lines of text, greyed
    ones too. A mnemonic's underline belongs to its line; a separator (a line
    of at most two pixels) is no item."""
    picture = grab(display, box)
    left, right = picture.width // 10, picture.width * 9 // 10
    runs = []  # [first, last] rows with text
    for y in range(picture.height):
        # The menu's (or the highlighted item's) background at the row's start.
        base = picture.pixel(4, y)
        row = picture.rgb[3 * (y * picture.width + left):3 * (y * picture.width + right)]
        if any(abs(row[i] - base[0]) + abs(row[i + 1] - base[1]) + abs(row[i + 2] - base[2]) > 60
               for i in range(0, len(row), 3)):
            if runs and y - runs[-1][1] <= 4:
                runs[-1][1] = y
            else:
                runs.append([y, y])
    return [box[1] + (first + last) // 2 for first, last in runs if last - first >= 3]


def changed_box(before, after, box):
    """The screen rectangle (left, top, width, height) of the pixels that
    differ between two pictures of the same box, or None."""
    width = before.width
    rows = [y for y in range(before.height)
            if before.rgb[3 * width * y:3 * width * (y + 1)] !=
            after.rgb[3 * width * y:3 * width * (y + 1)]]
    if not rows:
        return None
    columns = [x for x in range(width)
               if any(before.rgb[3 * (y * width + x):3 * (y * width + x) + 3] !=
                      after.rgb[3 * (y * width + x):3 * (y * width + x) + 3] for y in rows)]
    return (box[0] + columns[0], box[1] + rows[0], columns[-1] - columns[0] + 1,
            rows[-1] - rows[0] + 1)


class SheetMap:
    """Where a point of the sheet (sheet units) shows on the screen, from two
    pairs of a sheet point and the screen point where it shows."""

    def __init__(self, pairs):
        (s0, w0), (s1, w1) = pairs
        self.scale = [(w1[i] - w0[i]) / (s1[i] - s0[i]) for i in (0, 1)]
        self.origin = [w0[i] - s0[i] * self.scale[i] for i in (0, 1)]

    def point(self, p):
        return tuple(int(round(self.origin[i] + p[i] * self.scale[i])) for i in (0, 1))

    def box(self, left, top, width, height):
        """The screen rectangle (left, top, width, height) of a sheet rectangle."""
        x0, y0 = self.point((left, top))
        x1, y1 = self.point((left + width, top + height))
        return (x0, y0, x1 - x0, y1 - y0)


def pasted_copies(kd20, example, points):
    """The example opened, copied and pasted into a new circuit once at each of two points of
    the main window (each copy lands with its chip's centre under the click): the SheetMap
    that those two chips give."""
    kd20.call("/Application/Document", "IDocument", "Open", example,
              {"saveChanges": dbus.Int32(0)})
    kd20.keys("ctrl+a", "ctrl+c")
    if not wait_for(lambda: kd20.status() == "Copy successful.", 20):
        raise RuntimeError("the example was not copied: " + kd20.status())
    kd20.call("/Application/Document", "IDocument", "OpenNew", {"saveChanges": dbus.Int32(0)})
    pairs = []
    for point in points:
        before = set(kd20.chips())
        kd20.keys("ctrl+v")
        if not wait_for(lambda: kd20.status().startswith("Paste successful - "), 20):
            raise RuntimeError("nothing to paste: " + kd20.status())
        kd20.click(*point)
        if not wait_for(lambda: kd20.status() == "Paste successful.", 20):
            raise RuntimeError("the paste was not placed: " + kd20.status())
        chip = [c for c in kd20.chips() if c not in before][0]
        left, top, width, height = (float(kd20.get(chip, "IChip", p))
                                    for p in ("Left", "Top", "Width", "Height"))
        pairs.append(((left + width / 2, top + height / 2),
                      (kd20.window[0] + point[0], kd20.window[1] + point[1])))
    return SheetMap(pairs)


def middle(box):
    return (box[0] + box[2] // 2, box[1] + box[3] // 2)


class Circuit:
    """The circuit of a KD20: its objects over the bus and, once the sheet is
    mapped onto the screen (pasted), where they show."""

    def __init__(self, kd20):
        self.kd20 = kd20
        self.map = None

    @classmethod
    def pasted(cls, kd20, example, points):
        """The example opened, copied whole and pasted into a new circuit once at
        each point of the window, each copy landing with its chip's centre
        under the click, which maps the sheet onto the screen."""
        circuit = cls(kd20)
        circuit.paste(example, points)
        return circuit

    def paste(self, example, points):
        self.map = pasted_copies(self.kd20, example, points)
        self.park_mouse()

    def park_mouse(self):
        """The mouse to the window's lower right corner, over nothing."""
        w = self.kd20.window
        self.kd20.move_to_screen(w[0] + w[2] - 20, w[1] + w[3] - 5)

    def box_of(self, obj, iface):
        """An object's Left, Top, Width and Height (sheet units)."""
        return tuple(float(self.kd20.get(obj, iface, p)) for p in ("Left", "Top", "Width", "Height"))

    def named(self, collection, iface, name):
        for item in self.kd20.items(collection, iface):
            if str(self.kd20.get(item, iface[:-1], "Name")) == name:
                return item
        raise KeyError(name)

    def cam(self, chip, name):
        return self.named(self.kd20.get(chip, "IChip", "Cams"), "ICams", name)

    def contact(self, obj, iface, name):
        return self.named(self.kd20.get(obj, iface, "Contacts"), "IContacts", name)

    def part_box(self, chip, obj, iface):
        """The screen rectangle of a CAM or IO cell (placed relative to its chip)."""
        chip_left, chip_top = self.box_of(chip, "IChip")[:2]
        left, top, width, height = self.box_of(obj, iface)
        return self.map.box(chip_left + left, chip_top + top, width, height)

    def hover_finds(self, points, hints):
        """The first of the screen points where the hover says one of the hints."""
        for point in points:
            self.kd20.move_to_screen(*point)
            if wait_for(lambda: self.kd20.status() in hints, 1.0, 0.05):
                return point
        return None

    def picture(self, chip):
        """The screen around the chip (where its objects and probes lie): (box, picture)."""
        left, top, width, height = self.map.box(*self.box_of(chip, "IChip"))
        margin = int(15 * self.map.scale[0])
        box = (max(0, left - margin), max(0, top - margin), width + 2 * margin,
               height + 2 * margin)
        return box, grab(self.kd20.env["DISPLAY"], box)

    def changed_by(self, chip, change):
        """The screen rectangle that a change of the circuit repaints."""
        self.park_mouse()
        box, before = self.picture(chip)
        change()
        found = wait_for(lambda: changed_box(before, self.picture(chip)[1], box), 5, 0.2)
        if not found:
            raise AssertionError("the change shows nowhere")
        time.sleep(0.3)  # whatever else it repaints
        return changed_box(before, self.picture(chip)[1], box)

    def wire_between(self, chip, source, target, hints):
        """A point of the wire from one CAM's output to the next CAM's input,
        which run side by side: the column between them, where the hover says
        one of the hints (that the pointer is on a wire); None when none does."""
        left = self.part_box(chip, source, "ICam")
        right = self.part_box(chip, target, "ICam")
        x = (left[0] + left[2] + right[0]) // 2
        column = grab(self.kd20.env["DISPLAY"], (x, left[1], 1, left[3]))
        colours = [column.pixel(0, y) for y in range(column.height)]
        background = max(set(colours), key=colours.count)
        drawn = [(x, left[1] + y) for y, c in enumerate(colours) if c != background]
        return self.hover_finds(drawn, hints)


def bottom_row(display, box, picture=None):
    """The widgets of a window's lowest row (a box's buttons, the
    oscilloscope's buttons), left to right: the screen point of each one's
    middle. A widget is a run of columns that differ from the window's
    background, found from the lowest row of pixels that is not all
    background up to the next row that is. picture: the window's picture
    when it is grabbed already."""
    if picture is None:
        picture = grab(display, box)
    width, height = picture.width, picture.height

    def differs(p, q):
        return abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 60

    background = picture.pixel(width // 2, height - 2)
    rows = []
    for y in range(height - 2, 0, -1):
        marked = [x for x in range(2, width - 2) if differs(picture.pixel(x, y), background)]
        if marked:
            rows.append((y, marked))
        elif rows:
            break
    if not rows:
        return []
    columns = sorted({x for _, marked in rows for x in marked})
    runs = [[columns[0], columns[0]]]
    for x in columns[1:]:
        if x - runs[-1][1] <= 5:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    top, bottom = rows[-1][0], rows[0][0]
    return [(box[0] + (a + b) // 2, box[1] + (top + bottom) // 2) for a, b in runs]


def settled_buttons(kd20, window, count, seconds=10.0):
    """The buttons of a box's lowest row (as bottom_row finds them) once the
    box takes the user's clicks: it has the keyboard focus, stands still and
    is drawn (two grabs a moment apart agree) with that many buttons; None
    when it is not within the time. A box that has just been mapped may not
    have drawn itself yet: its picture then shows what lay there before, and a
    click where that picture put a button misses it."""
    display = kd20.env["DISPLAY"]

    def ready():
        if xdotool(kd20.env, "getwindowfocus").strip() != str(window):
            return None
        box = kd20.geometry(window)
        first = grab(display, box)
        settle(0.15)
        if kd20.geometry(window) != box or grab(display, box).rgb != first.rgb:
            return None
        found = bottom_row(display, box, first)
        return found if len(found) == count else None

    return wait_for(ready, seconds, 0.1)


ACTIVE_BORDER = (255, 0, 0)  # the active chip's border and top band


def band(picture):
    """The longest run of the active border's red on the first row of the
    screen that has one of at least 100 pixels: (left, right, top)."""
    for y in range(picture.height):
        best, run, start = None, 0, 0
        for x in range(picture.width):
            if picture.pixel(x, y) == ACTIVE_BORDER:
                if run == 0:
                    start = x
                run += 1
                if run >= 100 and (best is None or run > best[1] - best[0]):
                    best = (start, x + 1)
            else:
                run = 0
        if best:
            return best[0], best[1], y
    raise AssertionError("no active chip's band on the screen")


def stable(display, box):
    """The picture of the box once two grabs in a row agree."""
    return wait_for(lambda: (lambda a, b: a.rgb == b.rgb and a)(grab(display, box),
                                                               grab(display, box)))


def scope_probes(kd20):
    """The oscilloscope probes on the bus: {probe: "owner\\contact"}."""
    listed = {}
    for probe in kd20.items(kd20.get("/Application/Simulator", "ISimulator", "Probes"),
                            "IProbes"):
        contact = kd20.get(probe, "IProbe", "Contact")
        owner = kd20.get(contact, "IContact", "Parent")
        name = kd20.get(owner, "IIOCell" if "IOCell" in str(owner) else "ICam", "Name")
        listed[probe] = "%s\\%s" % (name, kd20.get(contact, "IContact", "Name"))
    return listed
