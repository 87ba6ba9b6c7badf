#!/usr/bin/python3
"""A headless browser on pipes, for the tests of the host's live view.

Debian's Chromium, driven by its chromium-driver through Selenium (the
system's Python, which has python3-selenium). Commands come one a line on
standard input; each is answered with one line on standard output, "ok"
or "error: ...":

  open URL               opens the page (and, for a live view, waits until
                         it shows a picture of the screen)
  navigate URL           opens any address and waits for nothing
  click X Y              a mouse click at a point of the phone's screen
                         (window points)
  drag X1 Y1 X2 Y2       a mouse press, a move across in steps, a release
  press X Y              the mouse pressed at a point, and held
  moveto X Y             the pressed mouse moved there in steps
  release                the mouse let go where it is
  hold X Y SECONDS       a press held that long, then released
  wheel X Y DY           the wheel turned over a point (DY points down)
  keys TEXT              keys typed, as a keyboard sends them
  key NAME               one key: Backspace or Enter
  paste TEXT             a paste of TEXT into the page
  picture FILE           the phone's screen as the page draws it, as PNG
  screenshot FILE        the whole page, as PNG
  body FILE              the page's text, as it stands
  state FILE             what the page did (its window.liveView), as JSON
  wait JS                until the expression is true (60 s at most)
  run JS                 runs a statement
  value FILE JS          the expression's value, as JSON
  viewport W H ZOOM      the window's inside made W x H pixels at a zoom
                         of ZOOM (1.5 for 150 %: the page has W/ZOOM x
                         H/ZOOM CSS pixels, ZOOM device pixels each)
  fakeclock              pages opened from now on in this tab run their
                         timers (setTimeout) on a clock the test moves:
                         window.testClock.fire() runs the next one due
                         and moves the clock to its time (.now, .pending)
  newtab                 opens a new tab and goes to it (its number is
                         the count of tabs before it, from 0)
  tab N                  goes to tab N; the commands act on it
  quit                   ends the browser

Options: --media WAV gives the page fake media devices: a camera's moving
test picture and a microphone that plays WAV, allowed without asking.
"""

import argparse
import base64
import os
import shutil
import signal
import sys
import tempfile
import time
import traceback

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

WAIT_SECONDS = 60

# The page's timers on a clock the test moves: each setTimeout waits until
# the test fires it, the earliest first, and the clock jumps to its time.
FAKE_CLOCK = """
(() => {
  const timers = [];
  let now = 0;
  let last = 0;
  window.setTimeout = (fn, ms, ...args) => {
    const id = ++last;
    timers.push({ id, at: now + Math.max(0, Number(ms) || 0), run: () => fn(...args) });
    return id;
  };
  window.clearTimeout = (id) => {
    const at = timers.findIndex((t) => t.id === id);
    if (at >= 0) timers.splice(at, 1);
  };
  window.testClock = {
    get now() { return now; },
    get pending() { return timers.length; },
    fire() {
      if (!timers.length) return false;
      timers.sort((a, b) => a.at - b.at || a.id - b.id);
      const next = timers.shift();
      now = Math.max(now, next.at);
      next.run();
      return true;
    },
  };
})();
"""


def chromium(media):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="live-view-browser-")
    for argument in [
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + profile,
        "--window-size=700,1000",
        # The page's sound plays without a gesture first.
        "--autoplay-policy=no-user-gesture-required",
    ]:
        options.add_argument(argument)
    # The sandbox needs a user other than root; the project's users are not.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if media:
        options.add_argument("--use-fake-device-for-media-stream")
        options.add_argument("--use-fake-ui-for-media-stream")
        options.add_argument("--use-file-for-fake-audio-capture=" + media)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    return driver, profile


def until(driver, script):
    end = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < end:
        if driver.execute_script("return !!(" + script + ");"):
            return True
        time.sleep(0.05)
    return False


class Page:
    def __init__(self, driver):
        self.driver = driver
        self.at = (0, 0)

    def screen(self):
        return self.driver.find_element(By.ID, "screen")

    def offset(self, x, y):
        """A window point as an offset from the screen element's middle,
        in CSS pixels (the box maps to the window by one ratio)."""
        box = self.driver.execute_script(
            "const b = document.getElementById('screen').getBoundingClientRect();"
            "return [b.width, b.height, window.liveView.points.width, window.liveView.points.height];")
        width, height, points_w, points_h = box
        return (x * width / points_w - width / 2, y * height / points_h - height / 2)

    def pointer(self, steps, move_ms=30):
        # Each move takes move_ms, as a hand's does.
        builder = ActionBuilder(self.driver, duration=move_ms)
        mouse = builder.pointer_action
        for step in steps:
            step(mouse)
        builder.perform()

    def run(self, command, argument):
        d = self.driver
        if command == "open":
            d.get(argument)
            if not until(d, "window.liveView && window.liveView.connected && window.liveView.pictures > 0"):
                return "error: the page shows no picture"
            return "ok"
        if command == "navigate":
            d.get(argument)
            return "ok"
        if command == "click":
            x, y = (float(v) for v in argument.split())
            dx, dy = self.offset(x, y)
            ActionChains(d).move_to_element_with_offset(self.screen(), dx, dy).click().perform()
            return "ok"
        if command == "drag":
            x1, y1, x2, y2 = (float(v) for v in argument.split())
            ax, ay = self.offset(x1, y1)
            bx, by = self.offset(x2, y2)
            screen = self.screen()
            steps = [lambda m: m.move_to(screen, int(ax), int(ay)), lambda m: m.pointer_down()]
            for i in range(1, 11):
                f = i / 10
                steps.append(lambda m, f=f: m.move_to(screen, int(ax + (bx - ax) * f), int(ay + (by - ay) * f)))
            steps.append(lambda m: m.pointer_up())
            self.pointer(steps)
            return "ok"
        if command == "press":
            x, y = (float(v) for v in argument.split())
            self.at = self.offset(x, y)
            screen = self.screen()
            self.pointer([lambda m: m.move_to(screen, int(self.at[0]), int(self.at[1])), lambda m: m.pointer_down()])
            return "ok"
        if command == "moveto":
            x, y = (float(v) for v in argument.split())
            bx, by = self.offset(x, y)
            ax, ay = self.at
            screen = self.screen()
            steps = []
            for i in range(1, 11):
                f = i / 10
                steps.append(lambda m, f=f: m.move_to(screen, int(ax + (bx - ax) * f), int(ay + (by - ay) * f)))
            self.pointer(steps)
            self.at = (bx, by)
            return "ok"
        if command == "release":
            self.pointer([lambda m: m.pointer_up()])
            return "ok"
        if command == "hold":
            x, y, seconds = (float(v) for v in argument.split())
            dx, dy = self.offset(x, y)
            screen = self.screen()
            self.pointer([lambda m: m.move_to(screen, int(dx), int(dy)), lambda m: m.pointer_down(),
                          lambda m: m.pause(seconds), lambda m: m.pointer_up()])
            return "ok"
        if command == "wheel":
            x, y, dy_points = (float(v) for v in argument.split())
            dx, dy = self.offset(x, y)
            ratio = self.offset(0, 1)[1] - self.offset(0, 0)[1]
            origin = ScrollOrigin.from_element(self.screen(), int(dx), int(dy))
            ActionChains(d).scroll_from_origin(origin, 0, int(dy_points * ratio)).perform()
            return "ok"
        if command == "keys":
            ActionChains(d).send_keys(argument).perform()
            return "ok"
        if command == "key":
            key = {"Backspace": Keys.BACKSPACE, "Enter": Keys.ENTER}.get(argument)
            if key is None:
                return "error: no key " + argument
            ActionChains(d).send_keys(key).perform()
            return "ok"
        if command == "paste":
            d.execute_script(
                "const data = new DataTransfer(); data.setData('text/plain', arguments[0]);"
                "document.getElementById('keys').dispatchEvent("
                "new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));",
                argument)
            return "ok"
        if command == "picture":
            data = d.execute_script("return document.getElementById('screen').toDataURL('image/png');")
            with open(argument, "wb") as out:
                out.write(base64.b64decode(data.split(",", 1)[1]))
            return "ok"
        if command == "screenshot":
            d.save_screenshot(argument)
            return "ok"
        if command == "body":
            with open(argument, "w") as out:
                out.write(d.find_element(By.TAG_NAME, "body").text)
            return "ok"
        if command == "state":
            with open(argument, "w") as out:
                out.write(d.execute_script("return JSON.stringify(window.liveView || null);"))
            return "ok"
        if command == "wait":
            return "ok" if until(d, argument) else "error: not within %d s: %s" % (WAIT_SECONDS, argument)
        if command == "run":
            d.execute_script(argument)
            return "ok"
        if command == "value":
            path, _, script = argument.partition(" ")
            with open(path, "w") as out:
                out.write(d.execute_script("return JSON.stringify(" + script + ");"))
            return "ok"
        if command == "viewport":
            width, height, zoom = (float(v) for v in argument.split())
            d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": int(round(width / zoom)), "height": int(round(height / zoom)),
                "deviceScaleFactor": zoom, "mobile": False})
            return "ok"
        if command == "newtab":
            d.switch_to.new_window("tab")
            return "ok"
        if command == "tab":
            d.switch_to.window(d.window_handles[int(argument)])
            return "ok"
        if command == "fakeclock":
            d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_CLOCK})
            return "ok"
        return "error: unknown command " + command


def reap_at_the_end():
    """The browser goes with the driver, however the driver ends (a test
    that kills it included): the driver leads a process group that the
    driver's helpers and the browser join, and a reaper of its own ends
    the group once the driver's end of a pipe closes."""
    os.setpgrp()
    readable, writable = os.pipe()
    if os.fork() == 0:
        os.close(writable)
        os.read(readable, 1)
        os.killpg(os.getpgrp(), signal.SIGKILL)
        os._exit(0)
    os.close(readable)
    return writable


def main():
    keep = reap_at_the_end()  # open as long as the driver lives
    parser = argparse.ArgumentParser()
    parser.add_argument("--media", help="a WAV file the fake microphone plays")
    args = parser.parse_args()
    driver, profile = chromium(args.media)
    page = Page(driver)
    try:
        for line in sys.stdin:
            line = line.rstrip("\n")
            command, _, argument = line.partition(" ")
            if command == "quit":
                print("ok", flush=True)
                break
            try:
                answer = page.run(command, argument)
            except Exception as failure:  # each command answers, whatever broke
                answer = "error: " + "".join(traceback.format_exception_only(type(failure), failure)).strip()
            print(answer.replace("\n", " "), flush=True)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
