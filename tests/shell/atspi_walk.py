"""Walks the running Lexaro window's accessibility tree over AT-SPI and prints
it (role: name, indented). Exits 1 when a focusable control has no name, the
page-range choices are not radio buttons, the format and recognition boxes
are not combo boxes named after what they set, the window is not a frame or
window, or a password field exposes its text. Used by test_xserver.py."""
import sys
import time

import pyatspi

SKIPPED_ROLES = {"table cell", "table column header", "table row header", "scroll bar", "filler", "panel",
                 "viewport", "scroll pane", "label", "unknown", "separator"}


def find_application():
    for _ in range(120):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and (app.name or "").lower().startswith("lexaro"):
                return app
        time.sleep(0.5)
    return None


def main():
    app = find_application()
    if app is None:
        print("no Lexaro application on the accessibility bus")
        return 1
    problems = []
    roles = {}

    def walk(node, depth):
        if node is None or depth > 30:
            return
        role = node.getRoleName()
        name = node.name or ""
        states = node.getState()
        print("%s%s: %r" % ("  " * depth, role, name))
        roles.setdefault(name, set()).add(role)
        focusable = states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING)
        if focusable and not name.strip() and role not in SKIPPED_ROLES:
            problems.append("unnamed %s at depth %d" % (role, depth))
        if role == "password text":
            try:
                text = node.queryText().getText(0, -1)
            except NotImplementedError:
                text = ""
            if text.strip("\u2022*\u25cf "):
                problems.append("a password field shows its text")
        for child in node:
            walk(child, depth + 1)

    for window in app:
        walk(window, 0)
        if window.getRoleName() not in ("frame", "window", "dialog"):
            problems.append("top-level %r has role %s" % (window.name, window.getRoleName()))
    for choice in ("All Pages", "Custom"):
        if "radio button" not in roles.get(choice, set()):
            problems.append("%s is %s, not a radio button" % (choice, sorted(roles.get(choice, {"missing"}))))
    # The format box is named after what it sets, not after its current entry.
    for box in ("Output format", "Text recognition"):
        if "combo box" not in roles.get(box, set()):
            problems.append("no combo box named %r (%s)" % (box, sorted(roles.get(box, {"missing"}))))
    for problem in problems:
        print("PROBLEM:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
