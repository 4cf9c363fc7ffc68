"""End-to-end test of sharing with the mark boats: the real program on a
private display, driven with real keystrokes and clicks (see e2e_program.py),
and its page in a real browser (Debian's chromium, headless, through
chromium-driver).

    share_e2e.py PROGRAM SHARE_MODULE KELVANE_CALC SOURCE_DIR

The course is calculated in the window and sharing started from the share
window on the loopback and a free port; the address to open is read from the
window through the accessibility tree. The page must show the grid's buoys;
a new wind and Calculate in the window must reach the page without a reload,
with the moves; Stop must turn the page to "not connected since"; a new
Start must give a new address, refuse the old one with 403, and the page
opened at the new one must follow the program again.

Exits 77 (skipped) with one line when the browser, its driver or selenium is
missing; run-e2e.sh skips likewise without Xvfb, xdotool or AT-SPI.
"""

import os
import re
import shutil
import socket
import sys
import time
import urllib.error
import urllib.request

import e2e_program as e2e
from e2e_program import Failure, press, type_text, wait_for

SKIP = 77
WATCHDOG_SECONDS = 220     # ctest's timeout is above it
PAGE_SECONDS = 5           # for the page to follow the program
SHARE_WINDOW = "Share with mark boats"
SCREEN_SIZE = "1600x900x24"  # room for the share window beside the main one

INPUTS = dict(e2e.STRAIGHT_INPUTS)
NEW_WIND = "90"


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    skip("the share end-to-end test needs python3-selenium")
CHROMIUM = shutil.which("chromium")
CHROMEDRIVER = shutil.which("chromedriver")
if not CHROMIUM or not CHROMEDRIVER:
    skip("the share end-to-end test needs chromium and chromium-driver")


def open_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--disable-background-networking",
                "--disable-extensions", "--no-first-run", "--window-size=360,800", "--user-data-dir=" + profile):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def http_status(url):
    try:
        with urllib.request.urlopen(url, timeout=5) as answer:
            return answer.status
    except urllib.error.HTTPError as error:
        return error.code


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class ShareWindow:
    """The share window, found by its title and read through AT-SPI."""

    def __init__(self, screen, app):
        self.s = screen
        self.p = screen.pyatspi
        self.window = wait_for(lambda: next((w for w in screen.children(app) if w.name == SHARE_WINDOW), None),
                               f"the window {SHARE_WINDOW!r}")

    def find(self, role, name=None):
        acc = self.s.find(self.window, role, name)
        if acc is None:
            raise Failure(f"the share window has no {role} {name or ''}".rstrip())
        return acc

    def move_beside(self, frame, pid):
        """Puts the window to the right of the main window, as a user drags
        it off the fields (there is no window manager to place it)."""
        fx, fy, fw, _ = self.s.extents(frame)
        e2e.xdotool("search", "--all", "--sync", "--onlyvisible", "--pid", str(pid), "--name", f"^{SHARE_WINDOW}$",
                    "windowmove", "--sync", str(fx + fw + 20), str(fy))
        wait_for(lambda: self.s.extents(self.window)[0] > fx + fw, "the share window beside the main window")

    def url(self):
        return self.find(self.p.ROLE_LABEL, "Address to open").description

    def label_starting(self, text):
        return next((a.name for a in self.s.descendants(self.window)
                     if a.getRole() == self.p.ROLE_LABEL and a.name.startswith(text)), None)

    def choose_address_by_keys(self, prefix):
        """Alt+A to the address choice, then the arrow keys to the item."""
        address = self.find(self.p.ROLE_COMBO_BOX)
        press("alt+a")
        wait_for(lambda: self.s.has_state(address, self.p.STATE_FOCUSED), "the focus in the address choice")
        press("Home")
        for _ in self.s.children(self.find(self.p.ROLE_LIST)):
            if address.name.startswith(prefix):
                return
            press("Down")
        wait_for(lambda: address.name.startswith(prefix), f"an address {prefix!r} in the choice")

    def type_port(self, port):
        spin = self.find(self.p.ROLE_SPIN_BUTTON, "Port")
        press("alt+p", "ctrl+a", "BackSpace")
        type_text(str(port))
        wait_for(lambda: spin.queryText().getText(0, -1) == str(port), f"the port to show {port}")
        press("Tab")

    def start(self, keys):
        """Starts sharing (with Alt+S, or a click on the button); returns the address to open."""
        if keys:
            press("alt+s")
        else:
            e2e.click_at(*self.s.centre(self.find(self.p.ROLE_PUSH_BUTTON, "Start sharing")))
        wait_for(lambda: self.s.find(self.window, self.p.ROLE_PUSH_BUTTON, "Stop sharing"), "the button 'Stop sharing'")
        status = self.label_starting("Sharing")
        if status != "Sharing: open this address on the phones.":
            raise Failure(f"sharing did not start: {status!r}")
        return wait_for(self.url, "the address to open")

    def stop(self):
        e2e.click_at(*self.s.centre(self.find(self.p.ROLE_PUSH_BUTTON, "Stop sharing")))
        wait_for(lambda: self.label_starting("Sharing stopped."), "the line 'Sharing stopped.'")
        if self.url():
            raise Failure(f"the stopped share still shows the address {self.url()!r}")


class Page:
    """The page in the browser."""

    def __init__(self, browser):
        self.b = browser

    def open(self, url):
        self.b.get(url)
        # Gone at a reload: its presence later shows the page updated itself.
        self.b.execute_script("window.kelvaneTestMark = 1;")

    def not_reloaded(self):
        return self.b.execute_script("return window.kelvaneTestMark === 1;")

    def link(self):
        return self.b.find_element(By.ID, "link").text

    def main_text(self):
        return self.b.find_element(By.ID, "main").text

    def rows(self):
        """[name, latitude, longitude] of every buoy listed."""
        rows = []
        for li in self.b.find_elements(By.CSS_SELECTOR, "#buoys li"):
            name = li.find_element(By.CSS_SELECTOR, ".name").text
            # The text as written, not as laid out (which joins the spaces).
            position = li.find_element(By.CSS_SELECTOR, ".position").get_attribute("textContent")
            lat, lon = position.split("  ")
            rows.append([name, lat, lon])
        return rows

    def inputs(self):
        dts = [e.text for e in self.b.find_elements(By.CSS_SELECTOR, "dl.inputs dt")]
        dds = [e.get_attribute("textContent") for e in self.b.find_elements(By.CSS_SELECTOR, "dl.inputs dd")]
        return dict(zip(dts, dds))

    def moves(self):
        return {li.find_element(By.CSS_SELECTOR, ".name").text: li.find_element(By.CSS_SELECTOR, ".move").text
                for li in self.b.find_elements(By.CSS_SELECTOR, "#buoys li")
                if li.find_elements(By.CSS_SELECTOR, ".move")}


def wait_page(condition, what, seconds=PAGE_SECONDS):
    return wait_for(condition, "the page to show " + what, seconds)


def check_moves(moves):
    """North, East and South turn 90 degrees about Ref with the wind, one
    nautical mile out: each moves about 1.41 NM, a quarter turn on."""
    want = {"North": 135, "East": 225, "South": 315}
    for name, bearing in want.items():
        text = moves.get(name)
        match = re.fullmatch(r"move (\d+\.\d\d) NM at (\d{3})\u00b0", text or "")
        if not match or not 1.39 <= float(match[1]) <= 1.43 or abs(int(match[2]) - bearing) > 2:
            raise Failure(f"{name}: the page shows the move {text!r}, expected about 1.41 NM at {bearing:03d}\u00b0")


def test(screen, children, env, work, program, module, kelvane_calc, source_dir):
    prog_dir = os.path.join(work, "program")
    os.makedirs(os.path.join(prog_dir, "courses"))
    shutil.copy2(program, prog_dir)
    shutil.copy2(module, prog_dir)
    straight = os.path.join(prog_dir, "courses", "straight.crs")
    shutil.copy2(os.path.join(source_dir, "tests", "e2e", "straight.crs"), straight)
    e2e.write_crlf(os.path.join(prog_dir, "Setup.dat"), [e2e.SETUP_HEADER, e2e.first_line(straight), straight])
    # The share window keeps its choices in the settings: a home of our own.
    home = os.path.join(work, "home")
    os.mkdir(home)
    prog_env = e2e.program_env(env)
    prog_env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    turned = dict(INPUTS, wind=NEW_WIND)
    expected_turned = e2e.expected_from_tool(kelvane_calc, straight, turned)

    proc = children.start("gps-kelvane", [os.path.join(prog_dir, os.path.basename(program))],
                          cwd=prog_dir, env=prog_env)
    e2e.watched = proc
    app = screen.application(proc.pid)
    p = screen.pyatspi
    frame = wait_for(lambda: next((f for f in screen.top_windows(app, p.ROLE_FRAME) if f.name == "GPS Kelvane"), None),
                     "the main window titled 'GPS Kelvane'")
    e2e.watched_app = app
    win = e2e.MainWindow(screen, frame)
    e2e.xdotool("search", "--sync", "--onlyvisible", "--pid", str(proc.pid), "--name", "GPS Kelvane")
    shown = e2e.fill_in_and_calculate(screen, win, e2e.STRAIGHT_COURSE, INPUTS, len(e2e.STRAIGHT_EXPECTED))
    e2e.compare_grid(shown, e2e.STRAIGHT_EXPECTED, "straight course")

    # Navigation > Share with mark boats..., by its keys.
    press("alt+n", "m")
    share = ShareWindow(screen, app)
    share.move_beside(frame, proc.pid)
    share.choose_address_by_keys("127.0.0.1 ")
    port = free_port()
    share.type_port(port)
    url = share.start(keys=True)
    if not re.fullmatch(rf"http://127\.0\.0\.1:{port}/[0-9a-f]{{32}}/", url):
        raise Failure(f"the address to open is {url!r}, expected http://127.0.0.1:{port}/ and a token")
    print(f"sharing at {url}")

    profile = os.path.join(work, "browser")
    browser = open_browser(profile)
    try:
        page = Page(browser)
        page.open(url)
        wait_page(lambda: page.rows() == shown[1:], "the grid's buoys")
        wait_page(lambda: page.link().startswith("connected:"), "the live link connected")
        inputs = page.inputs()
        want = {"Course": e2e.STRAIGHT_COURSE, "Wind": INPUTS["wind"], "Reference": INPUTS["reference"],
                "Position": INPUTS["lat"] + "  " + INPUTS["lon"]}
        if any(inputs.get(k) != v for k, v in want.items()):
            raise Failure(f"the page shows the inputs {inputs}, expected {want}")
        if page.moves():
            raise Failure(f"the first result shows moves: {page.moves()}")
        wait_for(lambda: share.label_starting("Devices connected: 1"), "the share window to count the browser")
        print("page: the grid's buoys, connected")

        # A new wind typed in the window clears the page; Calculate brings
        # the new positions and the moves, without a reload.
        win.enter(win.wind(), NEW_WIND)
        wait_page(lambda: page.main_text() == "no positions: the committee boat is calculating", "the cleared result")
        e2e.click_at(*screen.centre(win.button("Calculate")))
        shown = wait_for(lambda: (lambda rows: rows if rows[-1][2] != "" and len(rows) == len(expected_turned) else None)(
            win.grid_rows()), "the grid to fill again")
        e2e.compare_grid(shown, expected_turned, f"wind {NEW_WIND} against kelvane-calc")
        wait_page(lambda: page.rows() == shown[1:], f"the buoys of wind {NEW_WIND}")
        if page.inputs().get("Wind") != NEW_WIND:
            raise Failure(f"the page shows the wind {page.inputs().get('Wind')!r}, expected {NEW_WIND}")
        check_moves(page.moves())
        if not page.not_reloaded():
            raise Failure("the page was reloaded to show the new result")
        print("page: the new result and its moves without a reload")

        # Stop: the page says since when it is not connected.
        share.stop()
        link = wait_page(lambda: (lambda t: t if t.startswith("not connected since") else None)(page.link()),
                         "'not connected since'")
        if not re.fullmatch(r"not connected since \d\d:\d\d:\d\d", link):
            raise Failure(f"the page says {link!r}")
        if page.rows() != shown[1:]:
            raise Failure("the page lost the last positions when the link dropped")
        print(f"page: {link!r}")

        # A new start: a new token; the old address is refused, also to the
        # page still trying it; the page opened at the new one follows again.
        new_url = share.start(keys=False)
        if new_url == url or not new_url.startswith(f"http://127.0.0.1:{port}/"):
            raise Failure(f"the new start gives the address {new_url!r} (the first was {url!r})")
        for path in ("", "positions.json", "events"):
            if http_status(url + path) != 403:
                raise Failure(f"the old address {url + path} is not refused with 403")
        if http_status(new_url + "positions.json") != 200:
            raise Failure(f"the new address {new_url}positions.json does not answer")
        time.sleep(4)  # the page retries its link every 3 s
        if not page.link().startswith("not connected since"):
            raise Failure(f"the page at the old address says {page.link()!r}")
        page.open(new_url)
        wait_page(lambda: page.link().startswith("connected:"), "the live link connected at the new address")
        wait_page(lambda: page.rows() == shown[1:], "the buoys at the new address")
        wait_for(lambda: share.label_starting("Devices connected: 1"), "the share window to count the browser again")
        print("page: the old address refused, the new one followed")
    finally:
        browser.quit()

    e2e.check_alive()
    e2e.check_no_message()
    e2e.watched, e2e.watched_app = None, None
    children.stop(proc)


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    program, module, kelvane_calc, source_dir = (os.path.abspath(a) for a in argv[1:])
    e2e.SCREENSHOT_FILE = "share-e2e-failure.png"
    return e2e.run_session(lambda screen, children, env, work:
                           test(screen, children, env, work, program, module, kelvane_calc, source_dir),
                           WATCHDOG_SECONDS, SCREEN_SIZE)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
