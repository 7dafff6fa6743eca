#!/usr/bin/python3
# Walks the app as a screen reader meets it on the AT-SPI bus and prints the role and name of
# every control that takes the focus: the login screen, an alert (a wrong captcha), the lists
# and the catalogue after signing in, a title's details, and the calendar with today and a day
# of releases; then a series' episodes, the Audio sheet and the player (in full screen after
# the bars' idle time, when they stay for the reader, and in a window), with the role, name and value of each focusable control. It
# signs in and opens a title through the accessibility interfaces themselves (typing into the
# fields with xdotool, pressing buttons, tabs and posters by their press action); the sheet and
# the player are driven by keys, as a blind user does. Run by scripts/screen-reader-tree.sh.
import subprocess
import sys
import time

import pyatspi

USER, PASSWORD, CAPTCHA = sys.argv[1], sys.argv[2], sys.argv[3]


def screen_reader_on():
    # What a desktop's screen-reader switch does: the accessibility bus says a reader runs (the
    # app keeps the player's bars up in full screen for one only).
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)


def app():
    for _ in range(300):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "trevanto":
                return a
        time.sleep(0.1)
    sys.exit("the app did not register on the accessibility bus")


def states(obj):
    return obj.getState()


def shown(obj):
    s = states(obj)
    return s.contains(pyatspi.STATE_SHOWING) or s.contains(pyatspi.STATE_VISIBLE)


def walk(obj, visit, depth=0):
    visit(obj, depth)
    count = obj.childCount
    for i in range(min(count, 400)):
        child = obj.getChildAtIndex(i)
        if child is not None:
            walk(child, visit, depth + 1)


def stamp(title):
    # On stderr, when each section was taken: to line it up with a screen reader's speech log.
    sys.stderr.write("%.3f == %s\n" % (time.time(), title))


def print_screen(title):
    stamp(title)
    print("== " + title)
    lines = []

    def visit(obj, depth):
        s = states(obj)
        role = obj.getRoleName()
        if role in ("list", "page tab list"):
            shown_items = [obj.getChildAtIndex(i) for i in range(obj.childCount)]
            named = [c for c in shown_items if c is not None and c.name and not c.getState().contains(pyatspi.STATE_INVALID)]
            first = named[0].name if named else ""
            lines.append("  %-14s %s (%d items; first: %s)" % (role, repr(obj.name), obj.childCount, first))
            return
        if s.contains(pyatspi.STATE_FOCUSABLE) and role not in ("list item", "page tab"):
            lines.append("  %-14s %s" % (role, repr(obj.name)))
        elif role in ("alert", "dialog", "panel") and obj.name:
            lines.append("  %-14s %s%s" % (role, repr(obj.name), (" - " + obj.description) if obj.description else ""))

    walk(app(), visit)
    for line in lines:
        print(line)
    sys.stdout.flush()


def print_controls(title):
    """Role, name and value of every focusable control that shows, the focused one marked."""
    stamp(title)
    print("== " + title)

    def visit(obj, depth):
        s = states(obj)
        role = obj.getRoleName()
        if role in ("alert", "dialog") and obj.name:
            print("  %-14s %s%s" % (role, repr(obj.name), (" - " + obj.description) if obj.description else ""))
        if not s.contains(pyatspi.STATE_FOCUSABLE) or not s.contains(pyatspi.STATE_SHOWING):
            return
        value = ""
        try:
            value = "%g" % obj.queryValue().currentValue
        except Exception:
            pass
        print("  %-14s %-28s value=%-10s%s" % (role, repr(obj.name), repr(value),
                                               "  (focused)" if s.contains(pyatspi.STATE_FOCUSED) else ""))

    walk(app(), visit)
    sys.stdout.flush()


def key(*names):
    stamp("keys " + " ".join(names))
    subprocess.run(["xdotool", "key", "--delay", "150"] + list(names), check=True)


def find(predicate, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = []

        def visit(obj, depth):
            if not found and predicate(obj):
                found.append(obj)

        walk(app(), visit)
        if found:
            return found[0]
        time.sleep(0.2)
    return None


def press(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def type_into(field, text):
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def role_named(role, name):
    return lambda o: o.getRoleName() == role and o.name == name


def fields():
    return [find(lambda o: o.getRoleName() == "text" and "correo" in o.name.lower() or
                 o.getRoleName() == "text" and "usuario" in o.name.lower()),
            find(lambda o: o.getRoleName() == "password text"),
            find(lambda o: o.getRoleName() == "text" and "captcha" in o.name.lower())]


screen_reader_on()
time.sleep(1)
# The start-up notice (an alert over the login screen) comes first: read it, then press OK.
notice = find(lambda o: o.getRoleName() in ("alert", "dialog") and shown(o), timeout=15)
if notice is not None:
    time.sleep(1)
    print_screen("Alert (start-up notice)")
    press(find(lambda o: o.getRoleName() == "push button" and o.name == "OK" and shown(o)))
find(role_named("push button", "Iniciar Sesión"))
time.sleep(1.5)
print_screen("Login screen")

user, password, captcha = fields()
if user is not None:
    type_into(user, USER)
if password is not None:
    type_into(password, PASSWORD)
if captcha is not None:
    type_into(captcha, "zzzzz")
press(find(role_named("push button", "Iniciar Sesión")))
alert = find(lambda o: o.getRoleName() in ("alert", "dialog") and shown(o))
time.sleep(1)
print_screen("Alert (wrong captcha)")
if alert is not None:
    button = find(lambda o: o.getRoleName() == "push button" and o.name != "Iniciar Sesión" and shown(o))
    if button is not None:
        press(button)
time.sleep(1.5)
user, password, captcha = fields()
if captcha is not None:
    type_into(captcha, CAPTCHA)
press(find(role_named("push button", "Iniciar Sesión")))
find(lambda o: o.getRoleName() == "page tab list", timeout=30)
time.sleep(3)
print_screen("Lists (after signing in)")
tab = find(lambda o: o.getRoleName() == "page tab" and o.name == "Catálogo")
if tab is not None:
    press(tab)
time.sleep(3)
print_screen("Catalogue")
poster = find(lambda o: o.getRoleName() == "list item" and o.name and shown(o))
if poster is not None:
    print("-- opening %r" % poster.name)
    press(poster)
    find(lambda o: o.getRoleName() == "panel" and o.name and o.name != "Catálogo", timeout=30)
    time.sleep(3)
    print_screen("Title details")

tab = find(lambda o: o.getRoleName() == "page tab" and o.name == "Calendario")
if tab is not None:
    press(tab)
    find(lambda o: o.getRoleName() == "list item" and o.name.startswith("hoy"), timeout=30)
    time.sleep(3)
    print_screen("Calendar")
    today = find(lambda o: o.getRoleName() == "list item" and o.name.startswith("hoy"))
    busy = find(lambda o: o.getRoleName() == "list item" and "estreno" in o.name and not o.name.startswith("hoy"))
    for day in (today, busy):
        if day is not None:
            print("  %-14s %s" % ("list item", repr(day.name)))

# A series: its episodes, the Audio sheet of an episode and the player it opens.
tab = find(lambda o: o.getRoleName() == "page tab" and o.name == "Catálogo")
if tab is not None:
    press(tab)
    time.sleep(2)
series = find(lambda o: o.getRoleName() == "page tab" and o.name == "Series")
if series is not None:
    press(series)
    time.sleep(3)
poster = find(lambda o: o.getRoleName() == "list item" and o.name and shown(o))
if poster is not None:
    print("-- opening %r" % poster.name)
    press(poster)
    ver = find(lambda o: o.getRoleName() == "push button" and o.name == "Ver" and shown(o), timeout=30)
    if ver is not None:
        press(ver)
        time.sleep(3)
        print_screen("Episodes")
        episode_play = find(lambda o: o.getRoleName() == "push button" and o.name == "Ver" and shown(o)
                            and o.parent is not None and o.parent.getRoleName() == "list item", timeout=30)
        if episode_play is not None:
            print("-- episode %r" % episode_play.parent.name)
            # The sheet's languages in turn until one has a link that plays (the demo world
            # has no link in some): a language without one answers with an alert, closed by Return.
            close = None
            for tabs in range(3):
                episode_play.queryComponent().grabFocus()
                time.sleep(0.5)
                key("Return")
                find(lambda o: o.getRoleName() == "dialog" and o.name == "Audio" and shown(o), timeout=20)
                time.sleep(1)
                if tabs == 0:
                    print_controls("Audio sheet")
                    key("Tab")
                    time.sleep(0.5)
                    print_controls("Audio sheet (after Tab)")
                    key("shift+Tab")
                    time.sleep(0.5)
                for _ in range(tabs):
                    key("Tab")
                key("Return")
                outcome = find(lambda o: shown(o) and (o.getRoleName() == "alert" or
                               (o.getRoleName() == "push button" and o.name == "Pantalla completa")), timeout=60)
                if outcome is not None and outcome.getRoleName() == "push button":
                    close = outcome
                    break
                if outcome is not None:
                    print("-- %r: %s" % (outcome.name, outcome.description))
                    key("Return")
                    time.sleep(2)
            if close is not None:
                time.sleep(5)
                print_controls("Player (full screen)")
                key("Escape")
                time.sleep(2)
                print_controls("Player (window)")
                key("Right")
                time.sleep(1)
                print_controls("Player (window, after a seek by key)")
            else:
                print("-- the player did not open")
