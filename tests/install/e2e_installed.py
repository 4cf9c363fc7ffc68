"""The installed program, started by a new user from the desktop.

    e2e_installed.py PROGRAM SECOND

PROGRAM is gps-kelvane in the bin folder of an install (a DESTDIR will do);
SECOND is a staged install of the same build for the prefix $HOME/.local.
HOME is an empty folder of the user running this script, and the working
directory holds no "Setup.dat", as when the program starts from the menu.
The program runs on a private Xvfb display and D-Bus session and is read
through the accessibility tree, as in the end-to-end test of tests/e2e.

The starts of the program:
  1. the first start: the course choice lists the installed courses, the
     user's program directory is created with "Setup.dat" and the help texts,
     F1 hands "help.txt" to the viewer in that directory, and the GPS source
     an earlier version stored is carried over to the present settings file;
  2. after the user added a course of their own and removed a bundled one:
     the list is the user's, and their course loads;
  3. after another version was installed before: the same list, and the
     help text is that of the installed version again;
  4. the second installation in ~/.local, then the first again: the same
     list, the removed course neither back nor anything listed twice;
  5. the second installation once the first one's course library is gone:
     the same list, its bundled entries now pointing at the second's;
  6. with a data folder that cannot be made: a box says why, and the
     program ends with status 1.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import e2e_program as e2e  # noqa: E402
from e2e_program import Failure, wait_for  # noqa: E402

SETUP_HEADER = "[SetupFile. DO NOT EDIT]"
OWN_COURSE = "E2E straight course"


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().decode().splitlines()


def write_crlf(path, lines):
    with open(path, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode())


def start_session(children, work):
    """Xvfb, a session bus and the accessibility bus of our own; returns the
    environment for the program and the accessibility reader."""
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ)
    for name in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
        env.pop(name, None)
    env["XDG_RUNTIME_DIR"] = runtime
    env["DISPLAY"] = e2e.start_display(children)
    env["DBUS_SESSION_BUS_ADDRESS"] = e2e.start_session_bus(children, env)
    os.environ.clear()
    os.environ.update(env)
    import gi
    gi.require_version("Atspi", "2.0")
    os.environ["AT_SPI_BUS_ADDRESS"] = e2e.start_accessibility_bus()
    from gi.repository import Atspi
    import pyatspi
    e2e.BOX_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
    return env, e2e.Screen(pyatspi, Atspi)


class Program:
    """One start of the installed program from the user's home folder."""

    def __init__(self, screen, children, env, program, name):
        self.screen = screen
        self.children = children
        self.proc = children.start(name, [program], cwd=os.environ["HOME"], env=e2e.program_env(env))
        e2e.watched = self.proc
        p = screen.pyatspi
        app = self.app = screen.application(self.proc.pid)
        frame = wait_for(lambda: next((f for f in screen.top_windows(app, p.ROLE_FRAME) if f.name == "GPS Kelvane"),
                                      None), "the main window titled 'GPS Kelvane'")
        e2e.watched_app = app
        self.win = e2e.MainWindow(screen, frame)
        e2e.xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "GPS Kelvane")

    def course_items(self):
        p = self.screen.pyatspi
        return [i.name for i in self.screen.children(self.screen.find(self.win.course(), p.ROLE_LIST))]

    def wait_for_courses(self, expected, what):
        wait_for(lambda: self.course_items() == expected, what)

    def stop(self):
        e2e.check_alive()
        e2e.check_no_message()
        e2e.watched, e2e.watched_app = None, None
        self.children.stop(self.proc)


def start_and_close_box(screen, children, env, program, name):
    """Starts the program where it cannot work; returns the box's texts and the exit status."""
    proc = children.start(name, [program], cwd=os.environ["HOME"], env=e2e.program_env(env))
    p = screen.pyatspi
    app = screen.application(proc.pid)
    box = wait_for(lambda: next((w for w in screen.children(app) if w.getRole() in e2e.BOX_ROLES), None),
                   "the box saying why the program cannot start")
    texts = wait_for(lambda: [l.name for l in screen.descendants(box) if l.getRole() == p.ROLE_LABEL and l.name],
                     "the text of the box")
    e2e.click_at(*screen.centre(screen.find(box, p.ROLE_PUSH_BUTTON, "OK")))
    try:
        status = proc.wait(timeout=e2e.WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end after the box {texts}") from None
    return texts, status


def run(program, second_stage, work):
    home = os.environ["HOME"]
    if os.listdir(home):
        raise Failure(f"HOME {home} is not empty")
    data_dir = os.path.join(os.path.dirname(os.path.dirname(program)), "share", "gps-kelvane")
    bundled = sorted(os.path.join(data_dir, "courses", f) for f in os.listdir(os.path.join(data_dir, "courses")))
    names = [read_lines(path)[0] for path in bundled]
    user_dir = os.path.join(home, ".local", "share", "gps-kelvane")
    setup = os.path.join(user_dir, "Setup.dat")

    # The help viewer is replaced by one that notes where it was started and with what.
    viewer_log = os.path.join(work, "viewer.log")
    viewer_dir = os.path.join(work, "viewer")
    os.mkdir(viewer_dir)
    with open(os.path.join(viewer_dir, "xdg-open"), "w") as viewer:
        viewer.write(f'#!/bin/sh\nprintf "%s|%s\\n" "$(pwd)" "$*" >> "{viewer_log}"\n')
    os.chmod(os.path.join(viewer_dir, "xdg-open"), 0o755)
    os.environ["PATH"] = viewer_dir + os.pathsep + os.environ["PATH"]

    # A gpsd source on a port where none listens, stored as the GPS dialog stores it.
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        gps_port = probe.getsockname()[1]
    os.makedirs(os.path.join(home, ".config", "Kelvane"))
    with open(os.path.join(home, ".config", "Kelvane", "GPS Kelvane.conf"), "w") as conf:
        conf.write(f"[GPS]\nsource=gpsd\nhost=127.0.0.1\nport={gps_port}\n")
    settings = os.path.join(home, ".config", "gps-kelvane", "gps-kelvane.conf")

    children = e2e.Children(work)
    try:
        env, screen = start_session(children, work)

        first = Program(screen, children, env, program, "first-start")
        first.wait_for_courses(names, "the installed courses in the course choice")
        expected_setup = [SETUP_HEADER] + [line for n, path in zip(names, bundled) for line in (n, path)]
        if read_lines(setup) != expected_setup:
            raise Failure(f"the user's Setup.dat is {read_lines(setup)}, expected {expected_setup}")
        for text in ("help.txt", "readme.txt"):
            if read_lines(os.path.join(user_dir, text)) != read_lines(os.path.join(data_dir, text)):
                raise Failure(f"{text} of the user's program directory differs from the installed one")
        first.win.focus(first.win.wind())
        e2e.press("F1")
        wait_for(lambda: os.path.exists(viewer_log) and read_lines(viewer_log), "the viewer to be started by F1")
        started = read_lines(viewer_log)
        # The viewer gets help.txt of that directory, as the bare name or as
        # the file URL the desktop services hand over.
        help_url = "file://" + os.path.join(os.path.realpath(user_dir), "help.txt")
        if started not in ([f"{os.path.realpath(user_dir)}|help.txt"], [f"{os.path.realpath(user_dir)}|{help_url}"]):
            raise Failure(f"F1 started the viewer as {started}, expected help.txt in {user_dir}")
        # The GPS links come from the installed module: a gpsd that is not
        # there "does not answer" (the module not found would say so). The
        # client connects a second after the first paint; two seconds on, the
        # first attempt has been made.
        time.sleep(2)
        e2e.press("ctrl+g")
        e2e.watched_app = None  # this box is expected
        box = wait_for(lambda: next((w for w in screen.children(first.app) if w.getRole() in e2e.BOX_ROLES), None),
                       "the box saying why there is no GPS fix")
        p = screen.pyatspi
        texts = wait_for(lambda: [l.name for l in screen.descendants(box) if l.getRole() == p.ROLE_LABEL and l.name],
                         "the text of the box")
        expected = f"No GPS fix: gpsd at 127.0.0.1:{gps_port} does not answer"
        if expected not in texts:
            raise Failure(f"Ctrl+G shows {texts}, expected {expected!r}")
        e2e.click_at(*screen.centre(screen.find(box, p.ROLE_PUSH_BUTTON, "OK")))
        wait_for(lambda: not any(w.getRole() in e2e.BOX_ROLES for w in screen.children(first.app)), "the box to close")
        e2e.watched_app = first.app
        first.stop()
        if not os.path.isfile(settings) or f"port={gps_port}" not in read_lines(settings):
            raise Failure(f"the stored GPS source was not carried over to {settings}")
        print(f"first start: {len(names)} installed courses listed, {user_dir} prepared, F1 opens help.txt there, "
              "the GPS module loaded, the earlier settings carried over")

        # The user installs a course of their own and removes the first bundled one.
        own = os.path.join(home, "straight.crs")
        shutil.copy2(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "straight.crs"), own)
        lines = read_lines(setup)
        lines = lines[:1] + lines[3:] + [OWN_COURSE, own]
        write_crlf(setup, lines)
        expected_names = names[1:] + [OWN_COURSE]

        second = Program(screen, children, env, program, "second-start")
        second.wait_for_courses(expected_names, "the user's own course list")
        second.win.choose(second.win.course(), OWN_COURSE)
        wait_for(lambda: second.win.course_title() == OWN_COURSE, "the user's course to load")
        second.stop()
        if read_lines(setup) != lines:
            raise Failure("the second start changed the user's Setup.dat")
        print("second start: the user's list as they left it, their course loads")

        # Another version prepared the folder before this one.
        stamp = os.path.join(user_dir, "Bundled.dat")
        stamp_lines = read_lines(stamp)
        # The version is the first line, after a header line when there is one.
        version_line = 1 if stamp_lines[0].startswith("[") else 0
        stamp_lines[version_line] = "0.9"
        write_crlf(stamp, stamp_lines)
        write_crlf(os.path.join(user_dir, "help.txt"), ["help of version 0.9"])

        third = Program(screen, children, env, program, "third-start")
        third.wait_for_courses(expected_names, "the user's list after an update")
        third.stop()
        if read_lines(setup) != lines:
            raise Failure(f"the update changed the user's Setup.dat to {read_lines(setup)}")
        if read_lines(os.path.join(user_dir, "help.txt")) != read_lines(os.path.join(data_dir, "help.txt")):
            raise Failure("the update did not bring the installed help.txt")
        print("after an update: the user's list kept, the removed course not back, the help text renewed")

        # The same version installed again in ~/.local: its shared data lands
        # in the user's program directory itself.
        local = os.path.join(home, ".local")
        shutil.copytree(second_stage, local, symlinks=True, dirs_exist_ok=True)
        second_program = os.path.join(local, "bin", "gps-kelvane")
        for name, path in (("second-install", second_program), ("first-install-again", program)):
            started = Program(screen, children, env, path, name)
            started.wait_for_courses(expected_names, f"the user's list from {path}")
            started.stop()
            if read_lines(setup) != lines:
                raise Failure(f"starting {path} changed the user's Setup.dat to {read_lines(setup)}")
        print("second installation, then the first again: the user's list kept, nothing back, nothing twice")

        # The first installation's course library goes.
        shutil.rmtree(data_dir)
        gone = Program(screen, children, env, second_program, "first-install-gone")
        gone.wait_for_courses(expected_names, "the user's list once the first installation is gone")
        gone.win.choose(gone.win.course(), names[1])
        wait_for(lambda: gone.win.course_title() == names[1], "a bundled course to load from the second installation")
        gone.stop()
        repointed = [line.replace(data_dir, user_dir) for line in lines]
        if read_lines(setup) != repointed:
            raise Failure(f"with the first installation gone Setup.dat is {read_lines(setup)}, expected {repointed}")
        print("first installation gone: the bundled entries point at the second one, the user's own course kept")

        # A data folder that cannot be made: a file where it should be.
        blocker = os.path.join(work, "not-a-folder")
        with open(blocker, "w") as f:
            f.write("x\n")
        texts, status = start_and_close_box(screen, children, dict(env, XDG_DATA_HOME=blocker), second_program,
                                            "no-data-folder")
        if status != 1 or not any("Cannot create directory" in t and "Not a directory" in t for t in texts):
            raise Failure(f"with XDG_DATA_HOME a file: box {texts}, exit status {status}")
        print("data folder that cannot be made: the box says why, exit status 1")
    except BaseException:
        tails = children.log_tails()
        if tails:
            print(tails, file=sys.stderr)
        raise
    finally:
        children.stop_all()


def _on_alarm(signum, frame):
    raise Failure(f"the whole test took longer than {e2e.WATCHDOG_SECONDS} s")


def _on_terminate(signum, frame):
    raise SystemExit(f"stopped by signal {signum}")


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    program = os.path.abspath(argv[1])
    second_stage = os.path.abspath(argv[2])
    signal.signal(signal.SIGALRM, _on_alarm)
    signal.signal(signal.SIGTERM, _on_terminate)
    signal.alarm(e2e.WATCHDOG_SECONDS)
    work = tempfile.mkdtemp(prefix="kelvane-installed-")
    try:
        run(program, second_stage, work)
        return 0
    except Failure as error:
        print(f"FAILED: {error}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
