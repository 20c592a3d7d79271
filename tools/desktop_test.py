"""The designer on a real display, driven as a user drives it (xdotool),
its screen read back (xwd). Run by tools/desktop-suite.sh, which starts
and stops the X server:
    desktop_test.py BIN_DIR SOURCE_DIR WORK_DIR
Each check prints "ok: ..." or "FAIL: ..."; the exit status is 1 when one
failed."""
import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

BIN, ROOT, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
sys.path.insert(0, os.path.join(ROOT, "tools"))
import xwdimage  # noqa: E402

failures = []


def check(ok, what, detail=""):
    print(("ok: " if ok else "FAIL: ") + what + ((" (" + detail + ")") if detail and not ok else ""))
    if not ok:
        failures.append(what)
    return ok


def environment(name, script=None):
    home = os.path.join(WORK, name)
    env = {k: v for k, v in os.environ.items() if k not in ("GX_HEADLESS", "GX_TRACE", "WAYLAND_DISPLAY")}
    for sub in ("home", "config", "cache", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    # The desktop's setting that the caret does not blink: a screenshot
    # compared with a paint cannot catch a caret between its halves.
    os.makedirs(os.path.join(home, "config", "gtk-3.0"), exist_ok=True)
    with open(os.path.join(home, "config", "gtk-3.0", "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-cursor-blink=false\n")
    env.update(HOME=os.path.join(home, "home"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_RUNTIME_DIR=os.path.join(home, "runtime"),
               GX_PAINT_DUMP=os.path.join(home, "paint.png"),
               # The toolkit's own allocations live as long as the process.
               ASAN_OPTIONS="detect_leaks=0:abort_on_error=0")
    if script is not None:
        path = os.path.join(home, "answers.txt")
        with open(path, "w") as f:
            f.write(script)
        env["GX_SCRIPT"] = path
    return env


def start(name, script=None, settings=None, source=None, trace=False, scale=None):
    doc = os.path.join(WORK, name + ".kvd")
    shutil.copyfile(source or os.path.join(ROOT, "samples", "summer.kvd"), doc)
    env = environment(name, script)
    if scale is not None:
        env["GDK_SCALE"] = str(scale)
    if settings:
        folder = os.path.join(env["XDG_CONFIG_HOME"], "korvaline")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "BCPlumerix.cfg"), "w") as f:
            f.write(settings)
    if trace or os.environ.get("KV_DESKTOP_TRACE") or name == "exposed":
        env["GX_TRACE"] = "1"
    # Standard error goes to a file: a pipe nobody reads while the program
    # runs could fill and stop it.
    proc = subprocess.Popen([os.path.join(BIN, "kvl"), doc], env=env, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(WORK, name + ".err"), "wb"), cwd=WORK)
    proc.errors = os.path.join(WORK, name + ".err")
    return proc, doc, env


def xdo(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30)


def geometry(window, place=False):
    out = xdo("getwindowgeometry", "--shell", window).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    size = int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))
    return size + (int(values.get("X", 0)), int(values.get("Y", 0))) if place else size


def frame_window(proc, limit=60):
    """The largest shown window of the process, once it is up."""
    end = time.time() + limit
    while time.time() < end and proc.poll() is None:
        found = xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split()
        sized = sorted(((geometry(w), w) for w in found), reverse=True)
        if sized and sized[0][0][0] > 100:
            return sized[0][1], sized[0][0]
        time.sleep(0.3)
    return None, (0, 0)


def settled_paint(proc, env, shown=False, limit=30):
    """Asks the program for the headless paint of its frame once nothing
    is left to paint and reads it: SIGUSR1 leaves the screen as the damage
    painted it, SIGUSR2 (shown) puts that paint on the screen."""
    path = env["GX_PAINT_DUMP"]
    if os.path.exists(path):
        os.remove(path)
    proc.send_signal(signal.SIGUSR2 if shown else signal.SIGUSR1)
    end = time.time() + limit
    while time.time() < end and not os.path.exists(path):
        time.sleep(0.1)
    if not os.path.exists(path):
        return None
    return xwdimage.read_png(path)


def screenshot(window, name):
    path = os.path.join(WORK, name + ".xwd")
    subprocess.run(["xwd", "-silent", "-id", str(window), "-out", path], check=True, timeout=30)
    return xwdimage.read_xwd(path)


def screen_over(window, name):
    """What the screen shows over the window's place, the windows above it
    (drop-downs, tips) included: a part of the root window's dump."""
    width, height, x, y = geometry(window, place=True)
    path = os.path.join(WORK, name + ".xwd")
    subprocess.run(["xwd", "-silent", "-root", "-out", path], check=True, timeout=30)
    return xwdimage.crop(xwdimage.read_xwd(path), x, y, width, height)


def same_as_paint(window, proc, env, what, shown=False, over=False):
    # A blinking mark may turn between the paint and the screenshot: a
    # difference counts when it stays over three tries.
    shot, count, first = None, -1, []
    for attempt in range(3):
        paint = settled_paint(proc, env, shown)
        if paint is None:
            continue
        name = what.replace(" ", "_")
        shot = screen_over(window, name) if over else screenshot(window, name)
        count, first = xwdimage.differences(shot, paint)
        if count == 0:
            break
    if not check(shot is not None, what + ": the program paints its frame when asked"):
        return None
    check(count == 0, what + ": the screen shows the headless paint pixel for pixel",
          "%d pixels differ, first %r" % (count, first))
    return shot


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(window):
    """What a window manager's close box sends: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    event = XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def cover(x, y, width, height, seconds):
    """Shows a window of another client over the place for a while and
    takes it away again: what it covered is exposed."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    for name in ("XMapRaised", "XDestroyWindow"):
        getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    other = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), x, y, width, height, 0, 0, 0)
    x11.XMapRaised(display, other)
    x11.XSync(display, 0)
    time.sleep(seconds)
    x11.XDestroyWindow(display, other)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


def drag(window, start, end, steps=6):
    xdo("mousemove", "--window", window, start[0], start[1])
    xdo("mousedown", 1)
    for i in range(1, steps + 1):
        xdo("mousemove", "--window", window, start[0] + (end[0] - start[0]) * i // steps,
            start[1] + (end[1] - start[1]) * i // steps)
        time.sleep(0.05)
    xdo("mouseup", 1)


def wait_exit(proc, limit):
    try:
        return proc.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None


def read(path):
    with open(path, "rb") as f:
        return f.read()


# A session: it shows, the screen is the headless paint, input reaches it,
# the close box ends it through the close query.
proc, doc, env = start("session", "box * -> 6\n")
original = read(doc)
window, size = frame_window(proc)
if check(window is not None, "the designer shows its frame on the display"):
    check(size == (1280, 1024), "the frame has the size it was made with, on a screen large enough", repr(size))
    same_as_paint(window, proc, env, "at start")
    # A click on File opens its drop-down, a window of its own over the
    # frame made while the menu is tracked: the screen shows it as painted
    # (it once showed as a black box). Escape closes it again.
    xdo("mousemove", "--window", window, 17, 9)
    xdo("click", 1)
    time.sleep(0.5)
    dropped = same_as_paint(window, proc, env, "the File drop-down open", over=True)
    if dropped:
        # Its text is black; a box of black is not.
        dark = sum(1 for y in range(40, 200) for x in range(10, 150) if dropped.pixel(x, y) == (0, 0, 0))
        check(dark < 140 * 160 // 2, "the drop-down is not a black box", "%d black pixels" % dark)
    xdo("key", "Escape")  # the drop-down closes, the bar keeps its title marked
    xdo("key", "Escape")  # the bar lets go
    time.sleep(0.3)
    same_as_paint(window, proc, env, "the drop-down closed", over=True)
    # A drag moves the disc's title frame ("Summer Mix"), a double click
    # into it and the keys typed edit it (the input method commits them).
    # The selected frame's dotted outline turns each time it is painted, so
    # the screen is compared with the paint it is then given.
    drag(window, (749, 299), (788, 338))
    xdo("mousemove", "--window", window, 759, 376)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    xdo("type", "--delay", 60, "xyz")
    after = same_as_paint(window, proc, env, "after input", shown=True)
    opened = xwdimage.read_xwd(os.path.join(WORK, "at_start.xwd"))
    if after:
        check(xwdimage.differences(opened, after)[0] > 0, "the drag and the keys changed what the screen shows")
    ask_to_close(int(window))
    code = wait_exit(proc, 60)
    err = open(proc.errors, "rb").read().decode("utf-8", "replace")
    check(code == 0, "the close box ends the designer once the save question is answered", "exit %r: %s" % (code, err[-800:]))
    saved = read(doc)
    check(saved != original and saved[:4] == original[:4], "the answer to the save question saved the edited document")
    kept = read(os.path.join(env["XDG_CONFIG_HOME"], "korvaline", "BCPlumerix.cfg")).decode("utf-8", "replace")
    place = kept[kept.find("[FrameWindow]"):].split("\n[")[0] if "[FrameWindow]" in kept else ""
    check(all(line in place.splitlines() for line in ("Width=1280", "Height=1024", "Maximized=0")),
          "the settings keep the frame's place and size for the next start", place)
else:
    proc.kill()
    print(open(proc.errors, "rb").read().decode("utf-8", "replace")[-2000:])

# The clipboard and drops shared with another program of the display: a
# small X client of the suite's own (tools/desktop_client.c) reads what the
# designer copies, puts what the designer pastes and drags files onto it.
def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1)) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))


def client(*args, timeout=40):
    return subprocess.run([CLIENT] + [str(a) for a in args], capture_output=True, timeout=timeout)


def clipboard_bytes(kind):
    path = os.path.join(WORK, "clipboard.out")
    if os.path.exists(path):
        os.remove(path)
    done = client("get", kind, path)
    return read(path) if done.returncode == 0 else None


class Holder:
    """The client holding the clipboard with the given types' bytes."""

    def __init__(self, offers):
        args = [CLIENT, "put", 60]
        for i, (kind, data) in enumerate(offers):
            path = os.path.join(WORK, "offer%d" % i)
            with open(path, "wb") as f:
                f.write(data)
            args += [kind, path]
        self.proc = subprocess.Popen([str(a) for a in args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.ready = self.proc.stdout.readline().strip() == b"ready"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()


def colour_box(image, rgb):
    """The box (left, top, right, bottom) of the pixels of a colour, or None."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if image.pixel(x, y)[:3] == rgb:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def until(probe, limit=20):
    """Asks again until the probe answers (or the limit passes): its last answer."""
    end = time.time() + limit
    while True:
        answer = probe()
        if answer or time.time() > end:
            return answer
        time.sleep(0.2)


def traced(proc, line):
    return read(proc.errors).decode("utf-8", "replace").count(line)


def after(proc, line, action):
    """Acts, then waits until the program's trace has one more of the line."""
    before = traced(proc, line)
    action()
    return until(lambda: traced(proc, line) > before)


def close_saving(proc, window, what):
    ask_to_close(int(window))
    code = wait_exit(proc, 60)
    check(code == 0, what + ": the designer ends, saving", "exit %r" % code)


CLIENT = os.path.join(WORK, "desktop_client")
built = subprocess.run(["cc", "-O1", "-o", CLIENT, os.path.join(ROOT, "tools", "desktop_client.c"), "-lX11"],
                       capture_output=True, text=True)
if check(built.returncode == 0, "the suite's own X client builds", built.stderr[-800:]):
    RED, BLUE = (255, 0, 0), (0, 0, 255)
    red, blue = png(48, 32, RED), png(40, 24, BLUE)
    folder = os.path.join(WORK, "dropped files")
    os.makedirs(folder, exist_ok=True)
    picture = os.path.join(folder, "red picture.png")
    with open(picture, "wb") as f:
        f.write(red)
    CLAIMED, ASKED = "desktop: clipboard claimed", "desktop: clipboard asked for "
    proc, doc, env = start("share", "box * -> 6\n", trace=True)
    window, size = frame_window(proc)
    if check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
             "a session for the clipboard shows its frame"):
        # Text (the designer as it starts, in its text tool): a word selected
        # in the design is read as UTF-8 by the other program (rendered when
        # asked); the other program's text is pasted in its place.
        xdo("mousemove", "--window", window, 691, 382)
        xdo("click", "--repeat", 2, "--delay", 80, 1)
        check(after(proc, CLAIMED, lambda: xdo("key", "ctrl+c")), "Copy of a word claims the desktop's clipboard")
        word = clipboard_bytes("UTF8_STRING")
        check(word == b"volume", "the other program reads the copied word as UTF-8", repr(word))
        word = clipboard_bytes("text/plain;charset=utf-8")
        check(word == b"volume", "and as text/plain;charset=utf-8", repr(word))
        pasted = "Grüße vom Client ✓"
        with Holder([("UTF8_STRING", pasted.encode())]) as holder:
            check(holder.ready, "the other program holds the clipboard with text")
            check(after(proc, ASKED + "UTF8_STRING", lambda: xdo("key", "ctrl+v")),
                  "Paste takes the other program's text")
        # Items that are no local regular file are refused, each named on
        # standard error; a FIFO does not hold the designer.
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        refused = ["file://" + fifo.replace(" ", "%20"), "http://example.com/a.png", "file://" + folder.replace(" ", "%20"),
                   "file://elsewhere" + picture.replace(" ", "%20"), "file:///no/such/file.png"]
        out = client("drop", window, 420, 450, *refused)
        check(out.stdout.strip() == b"refused", "a drop of no local regular file is refused", out.stderr.decode())
        err = read(proc.errors).decode("utf-8", "replace")
        for uri, why in zip(refused, ("not a regular file", "not a local file", "a folder", "a file of another computer",
                                      "No such file")):
            check("a dropped item is refused: " + uri + ": " + why in err,
                  "standard error says why " + uri + " is refused", err[-600:])
        # A picture dropped on the design (its name written as an address
        # of the file manager's, the blank encoded) becomes a picture object
        # whose corner is at the drop point.
        uri = "file://" + picture.replace(" ", "%20")
        out = client("drop", window, 420, 450, uri)
        check(out.stdout.strip() == b"accepted", "a picture dropped on the design is taken", out.stderr.decode())
        box = until(lambda: colour_box(screenshot(window, "dropped"), RED))
        check(box is not None and box[:2] == (420, 450), "the dropped picture stands at the drop point", repr(box))
        # The dropped picture is selected: Copy gives the other program its
        # PNG, the designer's private format beside it.
        xdo("mousemove", "--window", window, 430, 458)
        xdo("click", 1)
        check(after(proc, CLAIMED, lambda: xdo("key", "ctrl+c")), "Copy of the picture claims the clipboard")
        kinds = client("targets").stdout.decode().split()
        check("image/png" in kinds and "application/x-korvaline-format-bcdxldoc" in kinds,
              "a copied picture is offered as PNG and in the designer's private format", repr(kinds))
        check(clipboard_bytes("image/png") == red, "the other program reads the copied picture's PNG bytes")
        # A picture the other program put: Paste makes a picture object of
        # it, selected, and Copy gives the same PNG back.
        with Holder([("image/png", blue)]) as holder:
            check(holder.ready, "the other program holds the clipboard")
            xdo("mousemove", "--window", window, 290, 180)
            xdo("click", 1)
            check(after(proc, ASKED + "image/png", lambda: xdo("key", "ctrl+v")),
                  "Paste takes the other program's picture")
        after(proc, CLAIMED, lambda: xdo("key", "ctrl+c"))
        check(clipboard_bytes("image/png") == blue, "the designer pasted the other program's picture")
        # A document dropped on the frame opens beside the first.
        other = os.path.join(folder, "mailing copy.kvd")
        shutil.copyfile(os.path.join(ROOT, "samples", "mailing.kvd"), other)
        out = client("drop", window, 100, 500, "file://" + other.replace(" ", "%20"))
        check(out.stdout.strip() == b"accepted", "a document dropped on the frame is taken", out.stderr.decode())
        check(until(lambda: traced(proc, "frame: open " + other + " -> window")),
              "the dropped document opens in a window of its own")
        # Between two designers: the first still holds the picture it copied
        # last; the second (which sees the first's private format and knows
        # it is not its own content) pastes it in its pointer tool (a drop
        # leaves it there) and copies it on; when the second ends, the
        # desktop's clipboard manager keeps what it copied.
        second, _, _ = start("second", "box * -> 7\n", trace=True)
        window2, _ = frame_window(second)
        if check(window2 is not None and until(lambda: traced(second, "slot appAfterStart")),
                 "a second designer shows its frame"):
            check(traced(second, "driver: the caret does not blink"), "the desktop's caret setting reaches the caret")
            client("drop", window2, 420, 450, uri)
            xdo("mousemove", "--window", window2, 290, 180)
            xdo("click", 1)
            check(after(second, ASKED + "image/png", lambda: xdo("key", "ctrl+v")),
                  "the second designer's Paste takes the first's picture")
            after(second, CLAIMED, lambda: xdo("key", "ctrl+c"))
            check(clipboard_bytes("image/png") == blue, "the second designer pasted and copied the first's picture")
            kept = os.path.join(WORK, "kept")
            os.makedirs(kept, exist_ok=True)
            keeper = subprocess.Popen([CLIENT, "manager", "60", kept], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            check(keeper.stdout.readline().strip() == b"ready", "a clipboard manager runs")
            ask_to_close(int(window2))
            code = wait_exit(second, 60)
            check(code == 0, "the second designer ends", "exit %r" % code)
            try:
                said = keeper.communicate(timeout=20)
            except subprocess.TimeoutExpired:
                keeper.kill()
                said = keeper.communicate()
            check(said[0].strip() == b"kept", "the ending designer gave its clipboard to the manager",
                  said[1].decode())
            png_kept = os.path.join(kept, "image_png")
            check(os.path.exists(png_kept) and read(png_kept) == blue, "the manager keeps the picture's PNG")
            check(os.path.exists(os.path.join(kept, "application_x-korvaline-format-bcdxldoc")),
                  "and the designer's private format")
        else:
            second.kill()
            second.wait()
        close_saving(proc, window, "the clipboard session")
        saved = read(doc)
        check(pasted.encode("utf-16-le") in saved, "the saved document holds the pasted text")
        # The saved document shows the dropped picture where it was dropped.
        proc, _, env = start("reopened", source=doc)
        window, size = frame_window(proc)
        if check(window is not None, "the saved document opens again"):
            box = until(lambda: colour_box(screenshot(window, "reopened"), RED))
            check(box is not None and box[:2] == (420, 450), "the saved picture object stands at the drop point",
                  repr(box))
        proc.kill()
        proc.wait()
    else:
        proc.kill()
        print(read(proc.errors).decode("utf-8", "replace")[-2000:])


# A data-driven dialog that no script answers is a window its user fills by
# keys: Set Grid through the View menu (Alt+V, G), the spacing across typed
# over, Enter for OK; the document saved then holds what the same answers
# given by a script make.
def grid_session(name, script, typed):
    proc, doc, env = start(name, script, trace=True)
    window, size = frame_window(proc)
    if not check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
                 name + ": a session for the grid shows its frame"):
        proc.kill()
        return None, None
    original = read(doc)
    xdo("mousemove", "--window", window, 8, 8)
    xdo("key", "alt+v")
    time.sleep(0.3)
    ended = "dialog 2032 -> 1 (by its user)" if typed else "dialog 2032 -> OK (scripted)"
    if typed:
        shown = after(proc, "dialog 2032: a window for its user", lambda: xdo("key", "g"))
        box, end = None, time.time() + 20
        while shown and box is None and time.time() < end:
            for w in xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split():
                width, height = geometry(w)
                if w != window and 100 < width < 900 and 40 < height < 700:
                    box = w
            time.sleep(0.3)
        check(box is not None, "Set Grid opens as a window of its own")
        if box is not None:
            # The pointer gives the window the keyboard (the display runs
            # no window manager to do so).
            xdo("mousemove", "--window", box, 3, 3)
            xdo("click", 1)
            time.sleep(0.3)
        xdo("key", "End")
        xdo("key", "--repeat", 8, "BackSpace")
        xdo("type", "--delay", 60, typed)
        check(after(proc, ended, lambda: xdo("key", "Return")), "Enter presses OK of the grid's window")
    else:
        check(after(proc, ended, lambda: xdo("key", "g")), "the scripted run answers Set Grid")
    close_saving(proc, window, name)
    return original, read(doc)


# Both runs save the same document name (a document keeps its own name).
original, by_keys = grid_session("grid", "box * -> 6\n", "300")
shutil.rmtree(os.path.join(WORK, "grid"), ignore_errors=True)
_, by_script = grid_session("grid", "dialog 2032: set 0 300; ok\nbox * -> 6\n", None)
if by_keys is not None and by_script is not None:
    check(by_keys != original, "the grid typed in its window reaches the document")
    check(by_keys == by_script, "the document is the scripted run's byte for byte")

# Save As through the file dialog's window: File, Save As (Alt+F, A), the
# name typed over the one the box starts with, Enter; the file saved is the
# one the same name given by a script saves, byte for byte.
def save_as_session(name, target, typed):
    script = "box * -> 6\n" if typed else "dialog 1305: text 0 %s; ok\nbox * -> 6\n" % target
    proc, doc, env = start(name, script, trace=True)
    window, size = frame_window(proc)
    if not check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
                 name + ": a session for Save As shows its frame"):
        proc.kill()
        return None
    xdo("mousemove", "--window", window, 8, 8)
    xdo("key", "alt+f")
    time.sleep(0.3)
    if typed:
        shown = after(proc, "file dialog 1305 opens on the desktop", lambda: xdo("key", "a"))
        box, end = None, time.time() + 20
        while shown and box is None and time.time() < end:
            for w in xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split():
                width, height = geometry(w)
                if w != window and 200 < width < 900 and 100 < height < 700:
                    box = w
            time.sleep(0.3)
        check(box is not None, "Save As opens the file dialog as a window of its own")
        if box is not None:
            # The pointer gives the window the keyboard, Alt+N the name box
            # ("File name:").
            xdo("mousemove", "--window", box, 3, 3)
            xdo("click", 1)
            time.sleep(0.3)
        xdo("key", "alt+n")
        xdo("key", "End")
        xdo("key", "shift+Home")
        xdo("key", "BackSpace")
        xdo("type", "--delay", 40, target)
        check(after(proc, "dialog 1305 -> 1 (by its user, as a file dialog)", lambda: xdo("key", "Return")),
              "Enter takes the typed name in the file dialog")
    else:
        check(after(proc, "dialog 1305 -> OK (scripted)", lambda: xdo("key", "a")), "the scripted run answers Save As")
    check(until(lambda: os.path.exists(target)), name + ": the document is saved under the name given")
    time.sleep(0.5)
    ask_to_close(int(window))
    code = wait_exit(proc, 60)
    check(code == 0, name + ": the designer ends", "exit %r" % code)
    return read(target) if os.path.exists(target) else None


# Both runs save under the same name (a document keeps its own name).
saved_as = os.path.join(WORK, "saved as.kvd")
by_keys = save_as_session("saveas", saved_as, True)
if os.path.exists(saved_as):
    os.remove(saved_as)
shutil.rmtree(os.path.join(WORK, "saveas"), ignore_errors=True)
by_script = save_as_session("saveas", saved_as, False)
if by_keys is not None and by_script is not None:
    check(by_keys == by_script, "the file saved through the typed name is the scripted run's byte for byte")

# An unscripted message box is a window of its own: closing an edited
# document asks the save question over the frame, the keyboard answers it
# (Alt+Y: Yes) and the designer ends, the document saved.
proc, doc, env = start("question")
original = read(doc)
window, size = frame_window(proc)
if check(window is not None, "a session without answers shows its frame"):
    drag(window, (749, 299), (788, 338))
    xdo("mousemove", "--window", window, 759, 376)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    xdo("type", "--delay", 60, "xyz")
    time.sleep(0.5)
    ask_to_close(int(window))
    box, end = None, time.time() + 30
    while box is None and time.time() < end and proc.poll() is None:
        for w in xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split():
            width, height = geometry(w)
            if w != window and 100 < width < 600 and 40 < height < 400:
                box = w
        time.sleep(0.3)
    if check(box is not None, "the save question shows as a window of its own"):
        xdo("mousemove", "--window", box, 8, 8)
        xdo("click", 1)
        time.sleep(0.3)
        xdo("key", "alt+y")
    code = wait_exit(proc, 60)
    err = open(proc.errors, "rb").read().decode("utf-8", "replace")
    check(code == 0, "answered by the keyboard, the designer ends", "exit %r: %s" % (code, err[-800:]))
    saved = read(doc)
    check(saved != original and saved[:4] == original[:4], "answered Yes, the edited document is saved")
else:
    proc.kill()

# What another window covered and then uncovered is painted anew by the
# windows there, not only copied from what was kept; the pointer resting
# over a window tells it so (WM_MOUSEHOVER) once.
proc, doc, env = start("exposed")
window, size = frame_window(proc)
if check(window is not None, "a traced session shows its frame"):
    time.sleep(1)
    cover(100, 100, 300, 200, 0.5)
    time.sleep(0.5)
    same_as_paint(window, proc, env, "after an expose")
    rested = open(proc.errors, "rb").read().decode("utf-8", "replace").count("desktop: hover")
    xdo("mousemove", "--window", window, 700, 500)
    time.sleep(1.5)
    err = open(proc.errors, "rb").read().decode("utf-8", "replace")
    # The windows paint the uncovered part again through the paint pass
    # (the trace names each part it paints).
    check("desktop: paints 100,100,400,300" in err.split("desktop: exposed 100,100,400,300", 1)[-1],
          "the uncovered part is painted anew by the windows there",
          repr([l for l in err.splitlines() if "exposed" in l or "paints" in l][:6]))
    rests = [l for l in err.splitlines() if "desktop: hover" in l][rested:]
    check(len(rests) == 1, "the pointer at rest tells the window under it once", repr(rests))
proc.kill()
proc.wait()

# Zoomed in by the keyboard (Ctrl and the keypad's plus, Zoom In), the
# design is larger than the view: the wheel over it scrolls it (three notches
# down, then three up again), and the screen stays the headless paint of
# what is shown. The wheel does not zoom the design view (its turn is a
# vertical scroll).
proc, doc, env = start("scrolled")
window, size = frame_window(proc)
if check(window is not None, "a session to zoom and scroll shows its frame"):
    time.sleep(1)
    shown = screenshot(window, "unzoomed")
    xdo("mousemove", "--window", window, 700, 500)
    for _ in range(2):
        xdo("key", "ctrl+KP_Add")
        time.sleep(0.5)
    zoomed = same_as_paint(window, proc, env, "zoomed in")
    if zoomed:
        check(xwdimage.differences(shown, zoomed)[0] > 0, "Zoom In by the keyboard changes what the screen shows")
    for _ in range(3):
        xdo("click", 5)
        time.sleep(0.2)
    down = same_as_paint(window, proc, env, "scrolled down by the wheel")
    if zoomed and down:
        check(xwdimage.differences(zoomed, down)[0] > 0, "the wheel turned down scrolls the zoomed design")
    for _ in range(3):
        xdo("click", 4)
        time.sleep(0.2)
    back = same_as_paint(window, proc, env, "scrolled back by the wheel")
    if zoomed and back:
        count, first = xwdimage.differences(zoomed, back)
        check(count == 0, "turned up as far again, the wheel scrolls back to where the view was",
              "%d pixels differ, first %r" % (count, first))
proc.kill()
proc.wait()


# The same steps twice: by the mouse and the keyboard on the display, and
# as a kvedit script headless on another copy of the sample, each press
# and release at the pixels of the design view the display gave them (the
# trace names each button message the view got): a click into the disc's
# title ("Summer Mix", the sample's text frame 9, where kvedit starts its
# caret) and three letters typed there. The two saved documents are the
# same bytes.
def view_presses(proc):
    """The design view's left presses and releases: (message, x, y)."""
    found = []
    for line in read(proc.errors).decode("utf-8", "replace").splitlines():
        if "desktop: message" in line and " to BCPXCHILD" in line:
            message = int(line.split("desktop: message ", 1)[1].split(" ", 1)[0])
            at = line.split(" at ", 1)[1].split(" ", 1)[0].split(",")
            if message in (513, 514):
                found.append((message, int(at[0]), int(at[1])))
    return found


proc, doc, env = start("compared", "box * -> 6\n", trace=True)
window, size = frame_window(proc)
if check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
         "a session to compare with kvedit shows its frame"):
    time.sleep(0.5)
    xdo("mousemove", "--window", window, 759, 307)
    xdo("click", 1)
    time.sleep(0.5)
    xdo("type", "--delay", 60, "xyz")
    time.sleep(0.5)
    presses = view_presses(proc)
    close_saving(proc, window, "the session to compare")
    if check([m for m, _, _ in presses] == [513, 514], "the design view got the click's press and release",
             repr(presses)):
        script = os.path.join(WORK, "compared.script")
        with open(script, "w") as f:
            f.write("view-pixel-drag %d %d %d %d\ntype xyz\n" % (presses[0][1], presses[0][2], presses[1][1],
                                                                presses[1][2]))
        # The document records its own path: kvedit opens a fresh copy of
        # the sample where the display's session had its document.
        shown = os.path.join(WORK, "compared-display.kvd")
        os.replace(doc, shown)
        headless = doc
        shutil.copyfile(os.path.join(ROOT, "samples", "summer.kvd"), headless)
        saved = os.path.join(WORK, "compared-kvedit.kvd")
        edit_env = environment("compared-kvedit")
        edit_env["GX_HEADLESS"] = "1"
        ran = subprocess.run([os.path.join(BIN, "kvedit"), headless, script, saved, "--frame", "9"], env=edit_env,
                             cwd=WORK, capture_output=True, timeout=120)
        if check(ran.returncode == 0 and os.path.exists(saved), "kvedit runs the same steps headless and saves",
                 "exit %r: %s" % (ran.returncode, ran.stderr.decode("utf-8", "replace")[-600:])):
            a, b = read(shown), read(saved)
            first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            check(a == b, "the document saved on the display is byte for byte the one kvedit saved",
                  "%d and %d bytes, first difference at %d" % (len(a), len(b), first))
else:
    proc.kill()
    proc.wait()

# A resize by a handle with the mouse, twice: on the display with the
# pointer tool (its strip button), a click in the disc's title that selects
# a frame there and a drag of the selection's top right handle up and out; and as
# kvedit lines headless on another copy of the sample (the pointer tool's
# command, then the two presses and releases at the view's pixels the
# display gave them). The frame grows on the display, and the two saved
# documents are the same bytes.
def handle_resize_compared():
    proc, doc, env = start("resized", "box * -> 6\n", trace=True)
    window, size = frame_window(proc)
    if not check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
                 "a session to resize by a handle shows its frame"):
        proc.kill()
        proc.wait()
        return
    time.sleep(0.5)
    original = read(doc)
    xdo("mousemove", "--window", window, 1267, 165)  # the pointer tool's button
    xdo("click", 1)
    time.sleep(0.5)
    before = screenshot(window, "resize_unselected")
    xdo("mousemove", "--window", window, 738, 285)  # in the disc's title
    xdo("click", 1)
    time.sleep(0.8)
    selected = screenshot(window, "resize_selected")
    # The selection's outline and handles are what the click changed: the
    # top right handle (9 pixels square) ends the topmost changed row (the
    # rotation knob stands lower, beside the right edge).
    # Only the design view's part of the frame counts (the strips change
    # with a selection too).
    changed = [(x, y) for y in range(95, min(before.height, selected.height, 700))
               if before.rows[y] != selected.rows[y]
               for x in range(265, min(before.width, 1240)) if before.pixel(x, y) != selected.pixel(x, y)]
    if not check(bool(changed), "the click selects the frame (its handles show)"):
        close_saving(proc, window, "the session to resize")
        return
    top = min(y for _, y in changed)
    right = max(x for x, y in changed if y == top)
    handle = (right - 4, top + 4)
    drag(window, handle, (handle[0] + 36, handle[1] - 24))
    time.sleep(0.5)
    presses = view_presses(proc)
    close_saving(proc, window, "the session to resize")
    if not check([m for m, _, _ in presses] == [513, 514, 513, 514],
                 "the design view got the click's and the drag's presses and releases", repr(presses)):
        return
    shown = os.path.join(WORK, "resized-display.kvd")
    os.replace(doc, shown)
    check(read(shown) != original, "the drag of the handle changed the document")
    script = os.path.join(WORK, "resized.script")
    with open(script, "w") as f:
        f.write("view-command 497\n")
        for i in (0, 2):
            f.write("view-pixel-drag %d %d %d %d\n" % (presses[i][1], presses[i][2], presses[i + 1][1],
                                                       presses[i + 1][2]))
        f.write("view-state\n")
    shutil.copyfile(os.path.join(ROOT, "samples", "summer.kvd"), doc)
    saved = os.path.join(WORK, "resized-kvedit.kvd")
    edit_env = environment("resized-kvedit")
    edit_env["GX_HEADLESS"] = "1"
    # kvedit starts where the designer starts: its current frame the
    # sample's text frame 10, which lies under the click with the title
    # (frame 9) and is the one the pointer tool takes of the two.
    ran = subprocess.run([os.path.join(BIN, "kvedit"), doc, script, saved, "--frame", "10"], env=edit_env,
                         cwd=WORK, capture_output=True, timeout=120)
    if check(ran.returncode == 0 and os.path.exists(saved), "kvedit runs the handle's drag headless and saves",
             "exit %r: %s" % (ran.returncode, ran.stderr.decode("utf-8", "replace")[-600:])):
        # The rectangles of the objects before (kvedit on the sample, no
        # steps) and after: one frame grew both ways, nothing else changed.
        with open(script, "w") as f:
            f.write("view-state\n")
        shutil.copyfile(os.path.join(ROOT, "samples", "summer.kvd"), doc)
        plain = subprocess.run([os.path.join(BIN, "kvedit"), doc, script, "--frame", "10"], env=edit_env, cwd=WORK,
                               capture_output=True, timeout=120)

        def rects(out):
            return {line.split()[1]: [int(v) for v in line.split()[-4:]]
                    for line in out.decode("utf-8", "replace").splitlines() if line.startswith("object ")}
        was, now = rects(plain.stdout), rects(ran.stdout)
        grown = [k for k in was if now.get(k) != was[k]]
        check(len(grown) == 1 and now[grown[0]][2] > was[grown[0]][2] and now[grown[0]][3] > was[grown[0]][3],
              "the drag of the corner handle grew the frame both ways and changed nothing else",
              "%r" % [(k, was[k], now.get(k)) for k in grown])
        a, b = read(shown), read(saved)
        first = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
        check(a == b, "the document resized on the display is byte for byte the one kvedit saved",
              "%d and %d bytes, first difference at %d; kvedit: %s" % (
                  len(a), len(b), first, ran.stdout.decode("utf-8", "replace")[:400]))


handle_resize_compared()

# Answered No by the keyboard, the save question is asked once for the
# document (not again for each of its windows) and the designer ends with
# the document as it was on disc.
proc, doc, env = start("declined")
original = read(doc)
window, size = frame_window(proc)
if check(window is not None, "a session to decline saving shows its frame"):
    drag(window, (749, 299), (788, 338))
    xdo("mousemove", "--window", window, 759, 376)
    xdo("click", "--repeat", 2, "--delay", 80, 1)
    xdo("type", "--delay", 60, "xyz")
    time.sleep(0.5)
    ask_to_close(int(window))
    asked, box, end = 0, None, time.time() + 40
    while time.time() < end and proc.poll() is None:
        box = None
        for w in xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split():
            width, height = geometry(w)
            if w != window and 100 < width < 600 and 40 < height < 400:
                box = w
        if box is not None:
            asked += 1
            xdo("mousemove", "--window", box, 8, 8)
            xdo("click", 1)
            time.sleep(0.3)
            xdo("key", "alt+n")
            # The box goes before another question could show.
            until(lambda: box not in xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split(), 10)
        time.sleep(0.3)
    code = wait_exit(proc, 30)
    err = open(proc.errors, "rb").read().decode("utf-8", "replace")
    check(asked == 1, "the save question is asked once for the document", "asked %d times" % asked)
    check(code == 0, "answered No by the keyboard, the designer ends", "exit %r: %s" % (code, err[-800:]))
    check(read(doc) == original, "answered No, the document on disc is as it was")
else:
    proc.kill()

# The print manager on the desktop, on a session bus of its own: its window
# starts hidden with its icon (a status notifier item) on the bus, the icon
# restores it, the window shows the job list as --render draws it, its
# button cancels a waiting job, and closing the window only hides it again.
def busctl(env, *args):
    return subprocess.run(["busctl", "--user", "--timeout=10"] + [str(a) for a in args], env=env,
                          capture_output=True, text=True, timeout=30)


def shown_windows(proc):
    return xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split()


bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL)
# The daemon prints its address once it listens, or ends, closing the pipe.
address = bus.stdout.readline().decode().strip()
env = environment("printmanager")
env["DBUS_SESSION_BUS_ADDRESS"] = address
manager = subprocess.Popen([os.path.join(BIN, "kvprnsvr"), "--idle", "120"], env=env, stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(WORK, "printmanager.err"), "wb"), cwd=WORK)
program = os.path.join(BIN, "kvprnsvr")


def jobs():
    run = subprocess.run([program, "--jobs"], env=env, capture_output=True, text=True, timeout=30)
    return run.stdout if run.returncode == 0 else None


item = "org.kde.StatusNotifierItem-%d-1" % manager.pid


def status():
    return busctl(env, "get-property", item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Status").stdout.strip()


if check(address != "" and until(lambda: jobs() is not None), "the print manager serves a bus of its own"):
    check(not shown_windows(manager), "before a job the print manager shows no window")
    queued = busctl(env, "call", "kvprnsvr.KVPrintSvr", "/kvprnsvr/KVPrintSvr", "kvprnsvr.IKVPrintSvr2",
                    "StartPrintJob", "sssssvvi", "--", "Korvaline", "Summer", "Lab", program, "--jobs",
                    "ay", 1, 100, "as", 0, 1)
    check(queued.stdout.strip() == "i 0", "a job is queued", queued.stdout + queued.stderr)
    check(until(lambda: status() == 's "Active"'), "the queue's icon is shown", status())
    time.sleep(0.5)
    check(not shown_windows(manager), "the window starts hidden")
    busctl(env, "call", item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", "ii", 0, 0)
    found = until(lambda: shown_windows(manager))
    if check(len(found) == 1, "a click on the icon shows the window", repr(found)):
        window = found[0]
        check(xdo("getwindowname", window).stdout.strip() == "Korvaline Print Manager", "the window has its title")
        check(until(lambda: status() == 's "Passive"'), "the shown window takes the icon away", status())

        def same_as_render(what):
            # The window as the print manager draws it into a file of the
            # window's width, compared with the screen's top part.
            path = os.path.join(WORK, what.replace(" ", "_") + ".png")
            width, height = geometry(window)
            subprocess.run([program, "--render", path, "--width", str(width)], env=env, timeout=30)
            count, first = -1, []
            for attempt in range(10):
                drawn = xwdimage.read_png(path)
                shot = xwdimage.crop(screenshot(window, what.replace(" ", "_")), 0, 0, drawn.width, drawn.height)
                count, first = xwdimage.differences(shot, drawn)
                if count == 0:
                    break
                time.sleep(0.3)
            check(count == 0, what + ": the window shows the job list as --render draws it",
                  "%d pixels differ, first %r" % (count, first))

        same_as_render("print manager with a job")
        # The job button (its line below the one entry) cancels the waiting
        # job at once.
        xdo("mousemove", "--window", window, 40, 54 + 14)
        xdo("click", 1)
        check(until(lambda: jobs() == ""), "the window's button removes a waiting job", repr(jobs()))
        same_as_render("print manager emptied")
        ask_to_close(int(window))
        check(until(lambda: not shown_windows(manager)), "closing the window hides it")
        check(manager.poll() is None, "closing the window leaves the print manager running")
        check(until(lambda: status() == 's "Active"'), "the hidden window's icon shows again", status())
manager.kill()
manager.wait()
bus.kill()
bus.wait()

# The strips on the screen are the contact sheet of the frame that the
# test command makes headless (docs/content/strips.png, StripSheetJourney):
# kvedit opens the same sample and says where each strip lies; the strips
# that draw no text show on the screen pixel for pixel as the sheet keeps
# them, their buttons' pictures included.
proc, doc, env = start("stripsheet")
window, size = frame_window(proc)
if check(window is not None, "the frame shows for the strips' contact sheet"):
    settled_paint(proc, env)  # nothing left to paint
    sheet_dir = os.path.join(WORK, "stripsheet-headless")
    os.makedirs(sheet_dir, exist_ok=True)
    shutil.copyfile(os.path.join(ROOT, "samples", "summer.kvd"), os.path.join(sheet_dir, "summer.kvd"))
    with open(os.path.join(sheet_dir, "script.txt"), "w") as f:
        f.write("strips-state\n")
    headless = dict(env, GX_HEADLESS="1")
    said = subprocess.run([os.path.join(BIN, "kvedit"), "summer.kvd", "script.txt"], cwd=sheet_dir, env=headless,
                          capture_output=True, text=True, timeout=120)
    places = {}
    for line in said.stdout.splitlines():
        words = line.split()
        if len(words) == 7 and words[0] == "strip" and words[2] == "shown":
            places[int(words[1])] = tuple(int(w) for w in words[3:7])
    if check(said.returncode == 0 and len(places) == 7, "the test command says where the seven strips lie",
             said.stderr[-400:]):
        kept = xwdimage.read_png(os.path.join(ROOT, "docs", "content", "strips.png"))
        shot = screenshot(window, "stripsheet")
        # The object strip's boxes follow the selection, which the test
        # command sets otherwise (the caret in a text frame): it is left out.
        for strip in (1002, 1003, 1004, 1005, 1006):
            left, top, right, bottom = places[strip]
            count, first = xwdimage.differences(xwdimage.crop(shot, left, top, right - left, bottom - top),
                                                xwdimage.crop(kept, left, top, right - left, bottom - top))
            check(count == 0, "strip %d on the screen is the contact sheet's" % strip,
                  "%d pixels differ, first %r" % (count, first))
    ask_to_close(int(window))
    wait_exit(proc, 60)
else:
    proc.kill()

# Captions drawn whole on the screen: the selected layout tab above the
# sheet (the highlight's box) carries its caption's ink across it, not a
# letter or two at its left; the font box of the font strip shows the face
# name its owner draws and nothing under it (the mark column before the
# name is blank for the sample's face).
def font_box_marks(shot, strip):
    left, top, right, bottom = strip
    white = lambda x, y: shot.pixel(x, y)[:3] == (255, 255, 255)
    runs, x = [], left
    while x < right:
        end = x
        while end < right and white(end, top + 3):
            end += 1
        if end - x >= 40:
            runs.append((x, end))
        x = end + 1
    if len(runs) < 2:
        return None, 0
    box = runs[1][0]
    return box, sum(0 if white(x, y) else 1 for y in range(top + 2, bottom - 2) for x in range(box, box + 8))


HIGHLIGHT = (0, 120, 215)  # the selection's colour of the system palette
proc, doc, env = start("captions")
window, size = frame_window(proc)
if check(window is not None, "the frame shows for its captions"):
    settled_paint(proc, env)  # nothing left to paint
    shot = screenshot(window, "captions")
    width, height = geometry(window)
    above = xwdimage.crop(shot, 220, 42, min(1250, width) - 220, 100)
    tab = colour_box(above, HIGHLIGHT)
    if check(tab is not None and tab[2] - tab[0] > 40, "the selected layout tab shows on the highlight", repr(tab)):
        # The caption is in the highlight's text colour (white): its ink,
        # on the rows where the cell's left edge is the highlight, runs
        # from 8 pixels in at the left to 8 pixels in at the right.
        left, top, right, bottom = tab
        rows = [y for y in range(top, bottom + 1) if above.pixel(left + 1, y)[:3] == HIGHLIGHT]
        inked = [x for x in range(left, right + 1) for y in rows if min(above.pixel(x, y)[:3]) >= 224]
        check(inked and min(inked) <= left + 12 and max(inked) >= right - 14,
              "the selected layout tab's caption is drawn across its whole cell",
              "tab %r, ink %r" % (tab, (min(inked), max(inked)) if inked else None))
    box, marks = font_box_marks(shot, (0, 20, 848, 42))
    check(box is not None and marks == 0, "the font box shows only the owner-drawn face name",
          "box at %r, %d pixels of ink in its mark column" % (box, marks))
    proc.kill()
    proc.wait()
else:
    proc.kill()

# Every menu of the bar on the screen, opened by the keyboard (Alt+F, then
# Right over each title) and by the mouse (a click on each title): each
# drop-down shows as the headless paint of the same menu state draws it
# (its items' greyed and checked marks among it), with the sample open
# (the main menu's ten titles) and with no document (the short menu's
# four). The states against the command-state rules are the journey
# MenuStateJourney's.
def bar_titles(shot, count):
    """The x of the middle of each title of the menu bar, from its ink."""
    dark = [any(sum(shot.pixel(x, y)[:3]) < 200 for y in range(3, 16)) for x in range(shot.width)]
    runs, start, gap = [], None, 0
    for x, ink in enumerate(dark + [False] * 12):
        if ink:
            if start is None:
                start = x
            end, gap = x, 0
        elif start is not None:
            gap += 1
            if gap > 8:
                runs.append((start + end) // 2)
                start = None
    return runs[:count]


def walk_menus(name, document, titles):
    if document:
        proc, doc, env = start(name)
    else:
        env = environment(name)
        proc = subprocess.Popen([os.path.join(BIN, "kvl")], env=env, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(WORK, name + ".err"), "wb"), cwd=WORK)
        proc.errors = os.path.join(WORK, name + ".err")
    window, size = frame_window(proc)
    if not check(window is not None, name + ": the frame shows"):
        proc.kill()
        return
    settled_paint(proc, env)
    xdo("mousemove", "--window", window, 600, 600)
    xdo("key", "alt+f")
    time.sleep(0.4)
    for i in range(titles):
        if i:
            xdo("key", "Right")
            time.sleep(0.4)
        same_as_paint(window, proc, env, "%s menu %d by the keyboard" % (name, i), over=True)
    xdo("key", "Escape")
    xdo("key", "Escape")
    time.sleep(0.3)
    xs = bar_titles(screenshot(window, name + "_bar"), titles)
    if check(len(xs) == titles, name + ": the bar shows its %d titles" % titles, repr(xs)):
        for i, x in enumerate(xs):
            xdo("mousemove", "--window", window, x, 9)
            xdo("click", 1)
            time.sleep(0.4)
            same_as_paint(window, proc, env, "%s menu %d by the mouse" % (name, i), over=True)
            xdo("key", "Escape")
            xdo("key", "Escape")
            time.sleep(0.3)
    proc.kill()
    proc.wait()


walk_menus("menus", True, 10)
walk_menus("shortmenus", False, 4)

# One command, three ways: from its menu (by the keyboard), from its strip
# button and by its shortcut, each in a session of its own on the sample:
# Zoom In (View, its item by the arrows; the zoom strip's top button;
# Ctrl and the keypad's plus) shows the same design view each way, and not
# the one it started with (the zoom is the view's, not the document's).
def one_way(name, steps, box):
    proc, doc, env = start(name, "box * -> 6\n", trace=True)
    window, size = frame_window(proc)
    if not check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
                 name + ": the frame shows"):
        proc.kill()
        return None
    settled_paint(proc, env)
    steps(window)
    time.sleep(1)
    shot = settled_paint(proc, env) and screenshot(window, name)
    proc.kill()
    proc.wait()
    return xwdimage.crop(shot, *box) if shot else None


def zoom_by_menu(window):
    xdo("mousemove", "--window", window, 600, 600)
    xdo("key", "alt+v")
    time.sleep(0.4)
    xdo("key", "Down", "Down", "Down")  # Show Status Strip, Fit to Window, Zoom In
    time.sleep(0.3)
    xdo("key", "Return")


def zoom_by_strip(window):
    xdo("mousemove", "--window", window, 1268, 56)
    time.sleep(0.3)
    xdo("click", 1)


def zoom_by_keys(window):
    xdo("mousemove", "--window", window, 700, 500)
    xdo("key", "ctrl+KP_Add")


VIEW_BOX = (262, 110, 950, 790)  # inside the sheet frame, below the tabs
unzoomed = one_way("zoom-none", lambda window: None, VIEW_BOX)
zoomed = [one_way("zoom-" + how, steps, VIEW_BOX)
          for how, steps in (("menu", zoom_by_menu), ("strip", zoom_by_strip), ("keys", zoom_by_keys))]
if unzoomed and all(zoomed):
    check(xwdimage.differences(unzoomed, zoomed[0])[0] > 0, "Zoom In from the View menu zooms the design view")
    for how, view in (("strip button", zoomed[1]), ("shortcut", zoomed[2])):
        count, first = xwdimage.differences(zoomed[0], view)
        check(count == 0, "Zoom In by its %s shows the design view its menu item shows" % how,
              "%d pixels differ, first %r" % (count, first))


# Tips and help on the screen: the mouse resting on the font strip's text
# colour box shows its tip in a window of its own over the frame, and the
# screen shows it as the headless paint does; a menu item highlighted by
# the keys puts its help into the status strip, as painted. (The texts
# themselves are checked headless: FrameStrips, StatusStripJourney.)
proc, doc, env = start("tips", trace=True)
window, size = frame_window(proc)
if check(window is not None and until(lambda: traced(proc, "slot appAfterStart")), "a session for tips shows"):
    settled_paint(proc, env)
    before = set(xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split())
    xdo("mousemove", "--window", window, 520, 40)
    xdo("mousemove", "--window", window, 528, 31)
    tip = until(lambda: set(xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split()) - before, 10)
    check(bool(tip), "resting on the colour box shows a tip window", repr(tip))
    same_as_paint(window, proc, env, "the colour box's tip", over=True)
    xdo("mousemove", "--window", window, 600, 600)
    xdo("key", "alt+f")
    time.sleep(0.3)
    xdo("key", "Down")
    time.sleep(0.3)
    same_as_paint(window, proc, env, "Open highlighted with its help in the status strip", over=True)
    xdo("key", "Escape")
    xdo("key", "Escape")
proc.kill()
proc.wait()

# A screen the desktop scales by 2 (GDK_SCALE=2): the designer works in the
# screen's own pixels. The frame takes the place and size the settings keep
# (device pixels) on the screen as they stand, a click at a pixel of the
# screen reaches the menu bar at that pixel, and the drop-down it opens
# shows the headless paint of that scale pixel for pixel (no pixel of the
# backing surface stretched or smoothed on its way).
proc, doc, env = start("scaled", settings="[FrameWindow]\nLeft=40\nTop=30\nWidth=1000\nHeight=760\n", trace=True,
                       scale=2)
window, size = frame_window(proc)
if check(window is not None and until(lambda: traced(proc, "slot appAfterStart")),
         "a session on a screen scaled by 2 shows its frame"):
    check(traced(proc, "desktop: the desktop scales by 2"), "the desktop's scale reaches the window library")
    check(geometry(window, place=True) == (1000, 760, 40, 30),
          "the frame stands where the settings keep it in the screen's pixels", repr(geometry(window, place=True)))
    # The second entry of the menu bar ("Edit", right of "File", which
    # takes the bar's first 70 pixels): the press reaches the bar at the
    # screen pixel clicked, not at the toolkit's logical point, and the
    # entry's drop-down opens, a window of its own.
    xdo("mousemove", "--window", window, 100, 20)
    xdo("click", 1)
    dropped = until(lambda: [w for w in xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split()
                             if w != window] or None, 10)
    check(traced(proc, "desktop: message 513 at 100,20 to GXMENUBAR"), "the press reaches the bar at the pixel clicked",
          read(proc.errors).decode("utf-8", "replace")[-400:])
    check(dropped is not None, "a click on the scaled menu bar opens its drop-down")
    if dropped:
        # The drop-down on the screen is its headless paint laid over the
        # frame's: the part of the screen it covers, pixel for pixel.
        width, height, x, y = geometry(dropped[0], place=True)
        count = -1
        for attempt in range(3):
            paint = settled_paint(proc, env)
            if paint is None:
                continue
            shot = screen_over(window, "scaled_drop-down")
            count, first = xwdimage.differences(xwdimage.crop(shot, x - 40, y - 30, width, height),
                                                xwdimage.crop(paint, x - 40, y - 30, width, height))
            if count == 0:
                break
        check(width > 100 and count == 0, "the scaled drop-down shows its headless paint pixel for pixel",
              "%dx%d, %d pixels differ" % (width, height, count))
        xdo("key", "Escape")
        check(until(lambda: xdo("search", "--onlyvisible", "--pid", proc.pid).stdout.split() == [window] or None, 10),
              "Escape closes the scaled drop-down")
proc.kill()
proc.wait()

# The frame stands where the settings keep it. The display going away
# mid-session ends the designer at once, saying so, and leaves the document
# as it was.
proc, doc, env = start("lost", settings="[FrameWindow]\nLeft=40\nTop=30\nWidth=900\nHeight=700\n")
original = read(doc)
window, size = frame_window(proc)
if check(window is not None, "a second session shows its frame"):
    check(geometry(window, place=True) == (900, 700, 40, 30), "the frame takes the place and size the settings keep",
          repr(geometry(window, place=True)))
    os.kill(int(os.environ["XVFB_PID"]), signal.SIGKILL)
    code = wait_exit(proc, 30)
    err = open(proc.errors, "rb").read().decode("utf-8", "replace")
    check(code == 5, "a lost display ends the designer with status 5", "exit %r" % code)
    check("the display went away" in err, "standard error says the display went away", err[-400:])
    check(read(doc) == original, "the document is left as it was")
else:
    proc.kill()

sys.exit(1 if failures else 0)
