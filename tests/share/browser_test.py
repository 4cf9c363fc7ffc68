#!/usr/bin/env python3
"""The mark boats' page in a real browser (Debian's chromium, headless, through
chromium-driver): the table as published, a new result without a reload, the
cleared result, "not connected since" after sharing stops, and 403 for the old
address after a new start. With --https: the secure page, the browser told to
accept its certificate and given the phone's position, where a buoy's page
must show the bearing (true and magnetic) and distance that GeodSolve gives.
Exits 77 (skipped) when the browser or GeodSolve is missing."""
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.error
import urllib.request

SKIP = 77
MARKUP_NAME = "<img src=x onerror=\"document.title='owned'\"> & 'B'"


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError:
    skip("python3-selenium is not installed")
chromium = shutil.which("chromium")
driver_path = shutil.which("chromedriver")
if not chromium or not driver_path:
    skip("chromium or chromium-driver is not installed")


class Demo:
    def __init__(self, program):
        self.p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()
        return self.p.stdout.readline().strip()

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=10)


def wait(what, condition, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def status(url):
    try:
        return urllib.request.urlopen(url, timeout=5).status
    except urllib.error.HTTPError as e:
        return e.code


def open_browser(*extra):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for arg in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--disable-background-networking",
                "--disable-extensions", "--no-first-run", "--window-size=360,800") + extra:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(driver_path), options=options)


def main():
    demo = Demo(sys.argv[1])
    line = demo.send("start")
    if not line.startswith("url "):
        skip("the loopback port cannot be had: " + line)
    url = line[4:]
    browser = open_browser()
    try:
        # Notes when the first buoy appears, in the page's own clock (from the
        # start of the navigation): the figure is printed, not judged.
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            new MutationObserver((_, observer) => {
                if (document.querySelector('#buoys li')) {
                    window.firstPositionsMs = performance.now();
                    observer.disconnect();
                }
            }).observe(document, {childList: true, subtree: true});"""})
        browser.get(url)
        rows = wait("the table", lambda: browser.find_elements(By.CSS_SELECTOR, "#buoys li"))
        first = browser.execute_script("return window.firstPositionsMs")
        if first is not None:
            print("first positions shown %.0f ms after the navigation started (loopback)" % first)
        names = [r.find_element(By.CSS_SELECTOR, ".name").text for r in rows]
        assert names == ["1 Windward", "2 Reach", MARKUP_NAME], names
        assert browser.title != "owned", "a buoy name ran as markup"
        assert not browser.find_elements(By.CSS_SELECTOR, "#buoys img"), "a buoy name became an element"
        assert "55.40,218 N" in rows[1].text, rows[1].text
        assert not browser.find_elements(By.CSS_SELECTOR, ".move")
        wait("connected", lambda: "connected:" in browser.find_element(By.ID, "link").text)

        # A new result comes without a reload, with the moves.
        demo.send("publish")
        moves = wait("the moves", lambda: browser.find_elements(By.CSS_SELECTOR, "#buoys .move"), 1.5)
        assert re.fullmatch(r"move \d+\.\d\d NM at \d{3}\u00b0", moves[-1].text), moves[-1].text
        assert "55.40,300 N" in browser.find_elements(By.CSS_SELECTOR, "#buoys li")[1].text

        # The buoy's own page: big position, geo: link, GPX of this buoy.
        browser.get(url + "#buoy=2")
        wait("the buoy page", lambda: browser.find_elements(By.CSS_SELECTOR, ".big"))
        geo = [a.get_attribute("href") for a in browser.find_elements(By.CSS_SELECTOR, ".buttons a")]
        assert geo[0].startswith("geo:55.67"), geo
        assert any(h.endswith("buoy/2.gpx") for h in geo), geo
        steer = browser.find_element(By.ID, "steer").text
        assert "secure pages" in steer or "position" in steer, steer
        browser.get(url)
        wait("the table again", lambda: browser.find_elements(By.CSS_SELECTOR, "#buoys li"))

        demo.send("clear")
        wait("the cleared result", lambda: browser.find_element(By.ID, "main").text ==
             "no positions: the committee boat is calculating", 1.5)

        # Sharing stops: the page says since when it is not connected.
        demo.send("stop")
        text = wait("not connected", lambda: (lambda t: t if t.startswith("not connected since") else None)(
            browser.find_element(By.ID, "link").text))
        assert re.fullmatch(r"not connected since \d\d:\d\d:\d\d", text), text

        # A new start: a new token, the old address is refused.
        line = demo.send("start")
        assert line.startswith("url "), line
        new_url = line[4:]
        assert new_url != url
        assert status(url + "positions.json") == 403
        assert status(new_url + "positions.json") == 200
        time.sleep(4)
        assert browser.find_element(By.ID, "link").text.startswith("not connected since")
        browser.get(new_url)
        wait("the table at the new address", lambda: browser.find_elements(By.CSS_SELECTOR, "#buoys li"))
        wait("connected again", lambda: "connected:" in browser.find_element(By.ID, "link").text)
    finally:
        browser.quit()
        demo.close()
    print("browser test passed")


def degrees(text):
    """Decimal degrees of a shown position, "55.40,218 N" or "09.04,504 E"."""
    match = re.fullmatch(r"(\d+)\.(\d\d),(\d+) ([NSEW])", text.strip())
    assert match, text
    value = int(match[1]) + float(match[2] + "." + match[3]) / 60
    return -value if match[4] in "SW" else value


def geodsolve_inverse(lat1, lon1, lat2, lon2):
    out = subprocess.run(["GeodSolve", "-i", "-p", "9"], input=f"{lat1!r} {lon1!r} {lat2!r} {lon2!r}\n",
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[0]) % 360, float(out[2])


def angle_apart(a, b):
    return abs((a - b + 180) % 360 - 180)


def https_main():
    if not shutil.which("GeodSolve"):
        skip("GeodSolve (geographiclib-tools) is not installed")
    demo = Demo(sys.argv[1])
    line = demo.send("start https")
    if not line.startswith("url "):
        skip("the secure share cannot be started on the loopback: " + line)
    url = line[4:]
    assert url.startswith("https://"), url
    origin = "/".join(url.split("/")[:3])
    demo.send("variation -3.5")
    browser = open_browser("--ignore-certificate-errors")
    try:
        browser.execute_cdp_cmd("Browser.grantPermissions", {"origin": origin, "permissions": ["geolocation"]})
        # Phones around buoys 1 and 2: a few hundred metres off, two nautical
        # miles off, and 4 m off (within the 10 m of arrival).
        for buoy, dlat, dlon in ((2, -0.004, -0.006), (2, 0.03, 0.02), (1, 0.00003, -0.00002), (1, -0.02, 0.03)):
            browser.get(url + "#buoy=%d" % buoy)
            browser.refresh()
            big = wait("the buoy page", lambda: browser.find_elements(By.CSS_SELECTOR, ".big"))
            lat, lon = degrees(big[0].text), degrees(big[1].text)
            phone = (lat + dlat, lon + dlon)
            browser.execute_cdp_cmd("Emulation.setGeolocationOverride",
                                    {"latitude": phone[0], "longitude": phone[1], "accuracy": 1})
            browser.refresh()
            figures = wait("the way to buoy %d" % buoy,
                           lambda: browser.find_elements(By.CSS_SELECTOR, "#steer .figures"), 10)[0].text
            match = re.fullmatch(r"([\d.]+)\u00b0 T\s+([\d.]+)\u00b0 Mag\.\s+([\d.]+) m", figures)
            assert match, figures
            azimuth, metres = geodsolve_inverse(phone[0], phone[1], lat, lon)
            case = "buoy %d from %r: page %r, GeodSolve %.6f deg %.4f m" % (buoy, phone, figures, azimuth, metres)
            assert angle_apart(float(match[1]), azimuth) <= 0.05 + 1e-6, case
            assert angle_apart(float(match[2]), azimuth + 3.5) <= 0.05 + 1e-6, case
            assert abs(float(match[3]) - metres) <= 0.05 + 1e-3, case
            arrived = "arrived" in browser.find_element(By.ID, "steer").get_attribute("class").split()
            assert arrived == (metres <= 10), case
    finally:
        browser.quit()
        demo.close()
    print("secure page test passed")


if "--https" in sys.argv[2:]:
    https_main()
else:
    main()
