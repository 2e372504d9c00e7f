#!/usr/bin/python3
"""Drives the Gyvar window with real key presses and reads it through the AT-SPI bus.

Usage: a11y_bus.py WINDOW_ID   (run by a11y_bus.sh, on its private buses and display)
"""
import subprocess
import sys
import time

import pyatspi

WID = sys.argv[1]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text, flush=True)


def key(*keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", WID], check=False)
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
    time.sleep(0.25)


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and (a.name or "").lower().startswith("gyvar"):
            return a
    return None


def walk(node, out, depth=0):
    if node is None or depth > 30:
        return out
    out.append(node)
    try:
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), out, depth + 1)
    except Exception:  # a node that went away while walked
        pass
    return out


def nodes():
    a = app()
    return walk(a, []) if a is not None else []


def has(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def focused():
    # The deepest focused node that is shown: a container whose focus proxy has the focus says
    # focused too, and Qt calls the chosen tab of a tab bar focused whether or not the bar is.
    found = None
    for n in nodes():
        if (has(n, pyatspi.STATE_FOCUSED) and has(n, pyatspi.STATE_SHOWING)
                and n.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_PAGE_TAB)):
            found = n
    return found


def all_focused():
    return [describe(n) + ("" if has(n, pyatspi.STATE_SHOWING) else " (not showing)")
            for n in nodes() if has(n, pyatspi.STATE_FOCUSED)]


def wait_for(what, test, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        r = test()
        if r:
            return r
        time.sleep(0.3)
    fail("timed out waiting for " + what)
    return None


def describe(n):
    return "%s '%s'" % (n.getRoleName(), n.name) if n is not None else "nothing"


# The program on the bus, linked to the virtual unit (the status bar says so).
wait_for("the program on the accessibility bus", app)
wait_for("the status bar to say Connected",
         lambda: any(n.getRole() == pyatspi.ROLE_STATUS_BAR and n.name == "Connected" for n in nodes()))

# Load with the keyboard: Tab to "Load, Device", Space.
load = None
for _ in range(12):
    key("Tab")
    f = focused()
    if f is not None and f.name == "Load, Device":
        load = f
        break
if load is None:
    fail("Tab never reached 'Load, Device' (focused: %s)" % all_focused())
    print("\n".join(failures))
    sys.exit(1)
key("space")
wait_for("the pages after Load",
         lambda: any(n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST and has(n, pyatspi.STATE_SHOWING) for n in nodes()))
time.sleep(1.5)  # the pages slide in

# Every page: Tab from the bar reaches its radio buttons and sliders.
pages = ["Mounting", "Servo", "Control", "Tail Gyro", "Advance", "RAZO"]
for index, page in enumerate(pages):
    if index > 0:
        key("ctrl+Tab")
    reached = []
    for _ in range(40):
        key("Tab")
        f = focused()
        if f is None:
            continue
        reached.append((f.getRole(), f.name))
        if f.name == "Close":
            break
    kinds = {r for r, _ in reached}
    wanted = pyatspi.ROLE_RADIO_BUTTON if page in ("Mounting", "RAZO") else pyatspi.ROLE_SLIDER
    if wanted not in kinds:
        fail("page %s: Tab reached no %s (reached %s)" % (page, wanted, [n for _, n in reached]))
    if page == "RAZO" and pyatspi.ROLE_SLIDER not in kinds:
        fail("page RAZO: Tab reached no slider")
    if (pyatspi.ROLE_PAGE_TAB_LIST, page) not in reached:
        fail("page %s: the tabs did not name it (reached %s)" % (page, [n for _, n in reached]))
    unnamed = [describe(n) for n in nodes()
               if has(n, pyatspi.STATE_FOCUSABLE) and has(n, pyatspi.STATE_SHOWING) and not (n.name or "").strip()]
    if unnamed:
        fail("page %s: focusable controls without a name: %s" % (page, unnamed))
    print("page %s: %d stops, e.g. %s" % (page, len(reached), [n for _, n in reached[6:9]]), flush=True)

# Every focusable control named; no two sliders share a name; Close and Minimise are buttons.
all_nodes = nodes()
focusable = [n for n in all_nodes if has(n, pyatspi.STATE_FOCUSABLE) and has(n, pyatspi.STATE_SHOWING)]
unnamed = [describe(n) for n in focusable if not (n.name or "").strip()]
if unnamed:
    fail("focusable controls without a name: %s" % unnamed)
sliders = [n.name for n in all_nodes if n.getRole() == pyatspi.ROLE_SLIDER]
shared = sorted({s for s in sliders if sliders.count(s) > 1})
if shared:
    fail("sliders sharing a name: %s" % shared)
if len(sliders) < 41:
    fail("only %d sliders on the bus" % len(sliders))
for name in ("Close", "Minimize"):
    b = [n for n in all_nodes if n.name == name]
    if not b or b[0].getRole() != pyatspi.ROLE_PUSH_BUTTON or not has(b[0], pyatspi.STATE_FOCUSABLE):
        fail("%s is not a focusable push button (%s)" % (name, describe(b[0]) if b else "absent"))
fillers = [describe(n) for n in all_nodes if n.getRole() in (pyatspi.ROLE_IMAGE,) and not n.name]
if fillers:
    fail("unnamed pictures in the tree: %s" % fillers)
print("%d focusable controls, all named; %d sliders, each its own name" % (len(focusable), len(sliders)), flush=True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("a11y bus: all checks passed")
