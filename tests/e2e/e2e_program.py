"""End-to-end test of the real GPS Kelvane program.

The built program runs in a temporary program directory on a private Xvfb
display with a private D-Bus session, and is driven with real pointer and
keyboard events (xdotool, through the XTEST extension). What it shows is read
back through the accessibility tree (AT-SPI), as a screen reader would.

    e2e_program.py PROGRAM KELVANE_CALC SOURCE_DIR

Two runs of the program:
  1. a whole calculation on a small straight course (positions known by hand
     and from kelvane-calc), then a second one on a bundled course after
     switching courses (positions from kelvane-calc);
  2. a program directory without "Setup.dat": the missing-file message is
     read and closed with OK, and the program must end with status 0.

Every wait is for a condition with a deadline; Xvfb, the buses and the
program are ended on every way out, a watchdog included.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# A sanitizer build of the program starts several times slower.
WAIT_SECONDS = 60 if os.environ.get("ASAN_OPTIONS") else 30   # for any one condition
WATCHDOG_SECONDS = 400     # for the whole test; ctest's timeout is above it
POLL_SECONDS = 0.05
SCREENSHOT_FILE = "e2e-failure.png"   # in the working directory, at a failure

SETUP_HEADER = "[SetupFile. DO NOT EDIT]"
STRAIGHT_COURSE = "E2E straight course"
BUNDLED_COURSE_FILE = "olympic-triangle.crs"

# The straight course: buoys 100 plane units (one course length) north, south
# and east of "Ref". With wind 0 and 1852 m (one nautical mile) the north and
# south buoys lie one minute of latitude away at the same longitude; the east
# buoy lies at the same latitude, 1/cos(55.668717 deg) = 1.773122 minutes of
# longitude east.
STRAIGHT_EXPECTED = [
    ["Name of Buoy", "Lattitude", "Longtitude"],
    ["Ref", "55.40,123 N", "12.05,000 E"],
    ["North", "55.41,123 N", "12.05,000 E"],
    ["South", "55.39,123 N", "12.05,000 E"],
    ["East", "55.40,123 N", "12.06,773 E"],
]

STRAIGHT_INPUTS = dict(wind="0", reference="Ref", length="1852", lat="55.40,123 N", lon="12.05,000 E")
BUNDLED_INPUTS = dict(wind="225", reference="3 Leeward", length="2400", lat="50.10,500 S", lon="01.30,250 W")


class Failure(Exception):
    pass


# ---------------------------------------------------------------------------
# Processes

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36


def _die_with_parent():
    # A child killed by ctest's own timeout must not outlive this script.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class Children:
    """The processes this test starts, each in its own process group."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.procs = []
        # Daemons started on our behalf (the accessibility bus launcher and
        # registry) become our children when their parent ends, so that
        # nothing is left behind.
        _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    def start(self, name, args, **kwargs):
        log = open(os.path.join(self.log_dir, name + ".log"), "ab")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", log)
        proc = subprocess.Popen(args, start_new_session=True, preexec_fn=_die_with_parent,
                                stdin=subprocess.DEVNULL, **kwargs)
        log.close()
        proc.log_name = name
        self.procs.append(proc)
        return proc

    @staticmethod
    def _signal_group(proc, sig):
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def stop(self, proc):
        if proc.poll() is None:
            self._signal_group(proc, signal.SIGTERM)
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._signal_group(proc, signal.SIGKILL)
                proc.wait()
        else:
            self._signal_group(proc, signal.SIGKILL)  # what is left of its group

    def stop_all(self):
        for proc in reversed(self.procs):
            self.stop(proc)
        self._stop_adopted()

    def _stop_adopted(self):
        me = str(os.getpid())
        for sig in (signal.SIGTERM, signal.SIGKILL):
            adopted = []
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if fields[1] == me:  # the parent pid
                    adopted.append(int(entry))
            for pid in adopted:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 3
            while adopted and time.monotonic() < deadline:
                adopted = [pid for pid in adopted if not _reaped(pid)]
                time.sleep(POLL_SECONDS)
            if not adopted:
                break

    def log_tails(self):
        text = []
        for name in sorted({p.log_name for p in self.procs}):
            path = os.path.join(self.log_dir, name + ".log")
            with open(path, "rb") as log:
                tail = log.read()[-2000:].decode(errors="replace").strip()
            if tail:
                text.append(f"--- {name} (end of its output)\n{tail}")
        return "\n".join(text)


def _reaped(pid):
    try:
        done, _ = os.waitpid(pid, os.WNOHANG)
        return done == pid
    except ChildProcessError:
        return True


def read_line(stream_fd, what):
    """One line from a pipe, within the deadline."""
    data = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream_fd], [], [], left)[0]:
            raise Failure(f"timed out waiting for {what}")
        chunk = os.read(stream_fd, 256)
        if not chunk:
            raise Failure(f"{what}: the process ended without saying it")
        data += chunk
    return data.decode().strip()


# The program under test: a wait ends at once when it has died, or (when
# its accessible application is known) when it shows a message box.
watched = None
watched_app = None
BOX_ROLES = ()


def check_alive():
    if watched is not None and watched.poll() is not None:
        status = watched.returncode
        how = f"signal {-status}" if status < 0 else f"status {status}"
        raise Failure(f"the program ended unexpectedly ({how})")


def check_no_message():
    if watched_app is None:
        return
    for i in range(watched_app.childCount):
        window = watched_app.getChildAtIndex(i)
        if window is not None and window.getRole() in BOX_ROLES:
            texts = [window.getChildAtIndex(k).name for k in range(window.childCount)]
            raise Failure(f"unexpected message box {window.name!r}: {[t for t in texts if t]}")


def wait_for(condition, what, seconds=WAIT_SECONDS):
    """Polls condition() until it returns a true value, which is returned."""
    deadline = time.monotonic() + seconds
    last_error = None
    while True:
        check_alive()
        check_no_message()
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the tree changes under our feet meanwhile
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out after {seconds} s waiting for {what}{detail}")
        time.sleep(POLL_SECONDS)


def start_display(children, size="1024x768x24"):
    read_end, write_end = os.pipe()
    try:
        children.start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                "-nolisten", "tcp", "-noreset"], pass_fds=[write_end])
    finally:
        os.close(write_end)
    try:
        number = read_line(read_end, "Xvfb to choose a display")
    finally:
        os.close(read_end)
    return ":" + number


def start_session_bus(children, env):
    # The services it starts (the accessibility bus launcher) get this
    # environment: our display and a runtime directory of our own for the
    # accessibility bus's socket, which is otherwise shared by every session.
    bus = children.start("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, env=env)
    return read_line(bus.stdout.fileno(), "the D-Bus session address")


def start_accessibility_bus():
    """Has the session bus start the accessibility bus; returns its address."""
    from gi.repository import Gio, GLib
    session = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    try:
        reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, WAIT_SECONDS * 1000, None)
    except GLib.Error as error:
        raise Failure(f"the accessibility bus did not start: {error.message}")
    finally:
        session.close_sync(None)
    return reply.unpack()[0]


# ---------------------------------------------------------------------------
# Pointer and keyboard (real X input events through XTEST)

def xdotool(*args):
    try:
        result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure(f"xdotool {' '.join(args)} did not finish within {WAIT_SECONDS} s")
    if result.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


def click_at(x, y):
    xdotool("mousemove", "--sync", str(int(x)), str(int(y)), "click", "1")


def type_text(text):
    xdotool("type", "--delay", "15", text)


def press(*keys):
    xdotool("key", "--delay", "15", *keys)


# ---------------------------------------------------------------------------
# The accessibility tree

class Screen:
    """What the program shows, read through AT-SPI."""

    def __init__(self, pyatspi, atspi):
        self.pyatspi = pyatspi
        self.atspi = atspi

    def application(self, pid):
        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            # The list of programs comes from the registry each time: a cached
            # one is only brought up to date by events, which nothing here waits for.
            desktop.set_cache_mask(self.atspi.Cache.NONE)
            desktop.clear_cache()
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == pid:
                    # Every question goes to the program, never to a cache.
                    app.set_cache_mask(self.atspi.Cache.NONE)
                    return app
            return None
        return wait_for(find, f"the program (pid {pid}) in the accessibility tree")

    @staticmethod
    def children(acc):
        return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]

    def descendants(self, acc):
        for child in self.children(acc):
            yield child
            yield from self.descendants(child)

    def find(self, root, role, name=None):
        for acc in self.descendants(root):
            if acc.getRole() == role and (name is None or acc.name == name):
                return acc
        return None

    def top_windows(self, app, role):
        return [w for w in self.children(app) if w.getRole() == role]

    def extents(self, acc):
        e = acc.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def has_state(self, acc, state):
        return acc.getState().contains(state)

    def centre(self, acc):
        x, y, w, h = self.extents(acc)
        return x + w // 2, y + h // 2


class MainWindow:
    """The main window's controls, found as a user finds them: by the label
    to their left."""

    def __init__(self, screen, frame):
        self.s = screen
        self.p = screen.pyatspi
        self.frame = frame

    def control_beside(self, label_text):
        """The field to the right of the label whose text starts with label_text."""
        label = next((a for a in self.s.descendants(self.frame)
                      if a.getRole() == self.p.ROLE_LABEL and a.name.startswith(label_text)), None)
        if label is None:
            raise Failure(f"no label {label_text!r} in the main window")
        lx, ly, _, lh = self.s.extents(label)
        mid = ly + lh / 2
        best = None
        for acc in self.s.descendants(self.frame):
            if acc.getRole() not in (self.p.ROLE_TEXT, self.p.ROLE_COMBO_BOX):
                continue
            if acc.parent is not None and acc.parent.getRole() == self.p.ROLE_COMBO_BOX:
                continue  # the edit inside a combo box
            x, y, _, h = self.s.extents(acc)
            if x > lx and y <= mid <= y + h and (best is None or x < best[0]):
                best = (x, acc)
        if best is None:
            raise Failure(f"no input field beside {label_text!r}")
        return best[1]

    def wind(self): return self.control_beside("Wind Direction:")
    def course(self): return self.control_beside("Course Type:")
    def reference(self): return self.control_beside("Reference-buoy:")
    def length(self): return self.control_beside("Length (")  # "(M)" or "(NM)"
    def latitude(self): return self.control_beside("Lattitude:")
    def longitude(self): return self.control_beside("Longtitude:")

    def button(self, caption):
        button = self.s.find(self.frame, self.p.ROLE_PUSH_BUTTON, caption)
        if button is None:
            raise Failure(f"no button {caption!r}")
        return button

    def grid(self):
        table = self.s.find(self.frame, self.p.ROLE_TABLE)
        if table is None:
            raise Failure("no result grid")
        return table

    def text_of(self, field):
        if field.getRole() == self.p.ROLE_COMBO_BOX:
            field = self.s.find(field, self.p.ROLE_TEXT)
        return field.queryText().getText(0, -1)

    def grid_rows(self):
        """The grid as shown: the title row, then every data row."""
        table = self.grid().queryTable()
        rows = [[table.getColumnHeader(c).name for c in range(table.nColumns)]]
        for r in range(table.nRows):
            rows.append([table.getAccessibleAt(r, c).name for c in range(table.nColumns)])
        return rows

    def course_title(self):
        """The caption above the diagram (the right half of the window)."""
        fx, _, fw, _ = self.s.extents(self.frame)
        for label in self.s.descendants(self.frame):
            if label.getRole() == self.p.ROLE_LABEL and self.s.extents(label)[0] > fx + fw // 2:
                return label.name
        return None

    # Input, with real events.

    def editable(self, field):
        """The part of a field that takes the keyboard focus."""
        return self.s.find(field, self.p.ROLE_TEXT) if field.getRole() == self.p.ROLE_COMBO_BOX else field

    def focus(self, field):
        x, y, w, h = self.s.extents(field)
        click_at(x + min(w // 2, 40), y + h // 2)
        editable = self.editable(field)
        wait_for(lambda: self.s.has_state(editable, self.p.STATE_FOCUSED), "the keyboard focus in the clicked field")

    def enter(self, field, text):
        """Clicks into the field, replaces its text by typing, and leaves it
        with Tab so that its leave check runs."""
        self.focus(field)
        press("ctrl+a", "BackSpace")
        wait_for(lambda: self.text_of(field) == "", "the field to be emptied")
        type_text(text)
        wait_for(lambda: self.text_of(field) == text, f"the field to show {text!r}")
        press("Tab")
        editable = self.editable(field)
        wait_for(lambda: not self.s.has_state(editable, self.p.STATE_FOCUSED), "the focus to leave the field")

    def choose(self, combo, item_text):
        """Opens the drop-down list with the mouse and clicks the item."""
        x, y, w, h = self.s.extents(combo)
        click_at(x + w - 8, y + h // 2)  # the arrow
        listbox = self.s.find(combo, self.p.ROLE_LIST)

        def shown_item():
            for item in self.s.children(listbox):
                if item.name == item_text and self.s.has_state(item, self.p.STATE_SHOWING):
                    ix, iy, iw, ih = self.s.extents(item)
                    if iw > 0 and ih > 0 and iy > 0:
                        return item
            return None
        item = wait_for(shown_item, f"the drop-down list to show {item_text!r}")
        click_at(*self.s.centre(item))
        wait_for(lambda: self.text_of(combo) == item_text, f"the choice to show {item_text!r}")


# ---------------------------------------------------------------------------
# The test

def write_crlf(path, lines):
    with open(path, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode())


def first_line(path):
    with open(path, "rb") as course:
        return course.readline().decode().rstrip("\r\n")


def expected_from_tool(kelvane_calc, course_file, inputs):
    result = subprocess.run(
        [kelvane_calc, course_file, "--wind", inputs["wind"], "--reference", inputs["reference"],
         "--length", inputs["length"], "--lat", inputs["lat"], "--lon", inputs["lon"]],
        capture_output=True, text=True, timeout=WAIT_SECONDS, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if result.returncode != 0:
        raise Failure(f"kelvane-calc refused the inputs: {result.stderr.strip()}")
    return [line.split("\t") for line in result.stdout.splitlines()]


def compare_grid(shown, expected, what):
    if shown == expected:
        return
    lines = [f"{what}: the grid differs from what was expected"]
    for r in range(max(len(shown), len(expected))):
        got = shown[r] if r < len(shown) else "(no row)"
        want = expected[r] if r < len(expected) else "(no row)"
        mark = "  " if got == want else "!!"
        lines.append(f"{mark} row {r}: shown {got}  expected {want}")
    raise Failure("\n".join(lines))


def program_env(base):
    env = dict(base)
    env.pop("QT_QPA_PLATFORM", None)
    env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
    return env


def fill_in_and_calculate(screen, win, course_name, inputs, expected_rows):
    win.choose(win.course(), course_name)
    wait_for(lambda: win.course_title() == course_name, f"the diagram title {course_name!r}")
    wait_for(lambda: win.s.has_state(win.reference(), win.p.STATE_ENABLED), "the reference choice to be enabled")
    win.enter(win.wind(), inputs["wind"])
    win.choose(win.reference(), inputs["reference"])
    win.enter(win.length(), inputs["length"])
    win.enter(win.latitude(), inputs["lat"])
    win.enter(win.longitude(), inputs["lon"])
    # A change of any input clears the grid to one empty row.
    rows = win.grid_rows()
    if rows[1:] != [["", "", ""]]:
        raise Failure(f"the grid was not cleared by the input changes: {rows}")
    click_at(*screen.centre(win.button("Calculate")))
    wait_for(lambda: len(win.grid_rows()) == expected_rows and win.grid_rows()[-1][2] != "",
             f"the grid to fill with {expected_rows - 1} buoys")
    return win.grid_rows()


def run_calculation(screen, children, env, work, program, kelvane_calc, source_dir):
    prog_dir = os.path.join(work, "calc-program")
    os.makedirs(os.path.join(prog_dir, "courses"))
    shutil.copy2(program, prog_dir)
    straight = os.path.join(prog_dir, "courses", "straight.crs")
    shutil.copy2(os.path.join(source_dir, "tests", "e2e", "straight.crs"), straight)
    bundled = os.path.join(prog_dir, "courses", BUNDLED_COURSE_FILE)
    shutil.copy2(os.path.join(source_dir, "courses", BUNDLED_COURSE_FILE), bundled)
    write_crlf(os.path.join(prog_dir, "Setup.dat"),
               [SETUP_HEADER, first_line(straight), straight, first_line(bundled), bundled])

    tool_straight = expected_from_tool(kelvane_calc, straight, STRAIGHT_INPUTS)
    compare_grid(tool_straight, STRAIGHT_EXPECTED, "kelvane-calc on the straight course")
    tool_bundled = expected_from_tool(kelvane_calc, bundled, BUNDLED_INPUTS)

    global watched, watched_app
    proc = children.start("gps-kelvane", [os.path.join(prog_dir, os.path.basename(program))],
                          cwd=prog_dir, env=program_env(env))
    watched = proc
    app = screen.application(proc.pid)
    p = screen.pyatspi
    frame = wait_for(lambda: next((f for f in screen.top_windows(app, p.ROLE_FRAME) if f.name == "GPS Kelvane"), None),
                     "the main window titled 'GPS Kelvane'")
    watched_app = app
    win = MainWindow(screen, frame)
    course_items = lambda: [i.name for i in screen.children(screen.find(win.course(), p.ROLE_LIST))]
    wait_for(lambda: course_items() == [STRAIGHT_COURSE, first_line(bundled)], "the installed courses in the course choice")
    xdotool("search", "--sync", "--onlyvisible", "--pid", str(proc.pid), "--name", "GPS Kelvane")

    shown = fill_in_and_calculate(screen, win, STRAIGHT_COURSE, STRAIGHT_INPUTS, len(STRAIGHT_EXPECTED))
    compare_grid(shown, STRAIGHT_EXPECTED, "straight course")
    compare_grid(shown, tool_straight, "straight course against kelvane-calc")
    if not screen.has_state(win.button("Undo"), p.STATE_ENABLED):
        raise Failure("Undo is not enabled after a calculation")

    shown = fill_in_and_calculate(screen, win, first_line(bundled), BUNDLED_INPUTS, len(tool_bundled))
    compare_grid(shown, tool_bundled, f"{first_line(bundled)} against kelvane-calc")
    check_steering_texts_are_read(screen, app)

    check_alive()
    check_no_message()
    watched, watched_app = None, None
    children.stop(proc)
    print("calculation: both grids as expected")


def check_steering_texts_are_read(screen, app):
    """The steering window's state line and large label are read by what they
    show: without a receiver here, the reason there is no fix."""
    p = screen.pyatspi
    press("alt+n", "s")
    steer = wait_for(lambda: next((w for w in screen.children(app) if w.name == "Steer to buoys"), None),
                     "the steering window")

    def label(description):
        return next((a for a in screen.descendants(steer) if a.getRole() == p.ROLE_LABEL and a.description == description), None)

    chosen = wait_for(lambda: label("Chosen buoy"), "the steering window's chosen-buoy label")
    state = label("GPS state")
    if state is None or not state.name:
        raise Failure("the steering window's GPS state line has no accessible text")
    wait_for(lambda: chosen.name.startswith("No GPS"),
             f"the chosen-buoy label to be read as the reason for no fix (it is read as {chosen.name!r})")
    print(f"steering window: read as {chosen.name!r}, state {state.name!r}")


def run_missing_setup(screen, children, env, work, program):
    prog_dir = os.path.join(work, "bare-program")
    os.makedirs(prog_dir)
    shutil.copy2(program, prog_dir)
    global watched
    proc = children.start("gps-kelvane-bare", [os.path.join(prog_dir, os.path.basename(program))],
                          cwd=prog_dir, env=program_env(env))
    watched = proc
    app = screen.application(proc.pid)
    p = screen.pyatspi

    def message_box():
        for window in screen.children(app):
            if window.getRole() in (p.ROLE_ALERT, p.ROLE_DIALOG):
                return window
        return None
    box = wait_for(message_box, "the missing-file message box")
    expected = "File:" + os.path.join(os.path.realpath(prog_dir), "Setup.dat") + " does not exist"
    texts = wait_for(lambda: [l.name for l in screen.descendants(box) if l.getRole() == p.ROLE_LABEL and l.name],
                     "the message text")
    if expected not in texts:
        raise Failure(f"message box shows {texts}, expected {expected!r}")
    if box.name != "Error":
        raise Failure(f"message box titled {box.name!r}, expected 'Error'")
    ok = screen.find(box, p.ROLE_PUSH_BUTTON, "OK")
    if ok is None:
        raise Failure("the message box has no OK button")
    watched = None  # it is to end now
    click_at(*screen.centre(ok))
    try:
        status = proc.wait(timeout=WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after the missing-file message was closed")
    if status != 0:
        raise Failure(f"the program ended with status {status}, expected 0")
    print("missing Setup.dat: message shown, program ended with status 0")


class Watchdog(Exception):
    pass


def _on_terminate(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


def run_session(body, watchdog_seconds=WATCHDOG_SECONDS, screen_size="1024x768x24"):
    """Runs body(screen, children, env, work) on a private display (of
    screen_size) and D-Bus session, with a watchdog; ends everything started
    on every way out.
    Returns the exit status: 0 passed, 1 failed."""
    def on_alarm(signum, frame):
        raise Watchdog(f"the whole test took longer than {watchdog_seconds} s")
    signal.signal(signal.SIGALRM, on_alarm)
    signal.signal(signal.SIGTERM, _on_terminate)
    signal.signal(signal.SIGHUP, _on_terminate)
    signal.alarm(watchdog_seconds)

    work = tempfile.mkdtemp(prefix="kelvane-e2e-")
    children = Children(work)
    failed = True
    try:
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ)
        for name in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            env.pop(name, None)
        env["XDG_RUNTIME_DIR"] = runtime
        env["DISPLAY"] = start_display(children, screen_size)
        env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(children, env)
        os.environ.clear()
        os.environ.update(env)
        import gi
        gi.require_version("Atspi", "2.0")
        # This script goes straight to the accessibility bus of our session
        # bus. The program finds it through the session bus (Qt 6.4 does not
        # register itself on a bus named by AT_SPI_BUS_ADDRESS).
        os.environ["AT_SPI_BUS_ADDRESS"] = start_accessibility_bus()
        from gi.repository import Atspi
        import pyatspi
        screen = Screen(pyatspi, Atspi)
        global BOX_ROLES
        BOX_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)

        body(screen, children, env, work)
        failed = False
    except (Failure, Watchdog) as error:
        print(f"FAILED: {error}", file=sys.stderr)
    except Exception as error:  # an accessibility call failed: say why if the program died
        try:
            check_alive()
            raise
        except Failure as died:
            print(f"FAILED: {died} ({error})", file=sys.stderr)
    finally:
        signal.alarm(0)
        if failed:
            save_screenshot(env_display=os.environ.get("DISPLAY"))
            tails = children.log_tails()
            if tails:
                print(tails, file=sys.stderr)
        children.stop_all()
        if os.environ.get("KELVANE_E2E_KEEP"):
            print(f"kept the test directory {work}", file=sys.stderr)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


def save_screenshot(env_display):
    """Keeps a picture of the screen at the failure, where ImageMagick is."""
    if not env_display or not shutil.which("import"):
        return
    path = os.path.abspath(SCREENSHOT_FILE)
    try:
        subprocess.run(["import", "-display", env_display, "-window", "root", path],
                       timeout=WAIT_SECONDS, capture_output=True)
        print(f"screen at the failure: {path}", file=sys.stderr)
    except (OSError, subprocess.TimeoutExpired):
        pass


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    program, kelvane_calc, source_dir = (os.path.abspath(a) for a in argv[1:])

    def body(screen, children, env, work):
        run_calculation(screen, children, env, work, program, kelvane_calc, source_dir)
        run_missing_setup(screen, children, env, work, program)
    return run_session(body)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
