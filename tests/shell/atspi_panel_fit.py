"""Checks over AT-SPI that every control of the running Lexaro window's options
panel is shown whole inside the panel's scroll area, and that the area has
nothing to scroll. Prints the extents it compared; exits 1 on a problem.
Used by test_xserver.py."""
import sys
import time

import pyatspi

CONTROLS = ("Apply to All", "Output format", "Text recognition", "All Pages", "Custom", "Page range",
            "Output folder", "Browse", "Reveal", "Embed fonts")


def find_application():
    for _ in range(120):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and (app.name or "").lower().startswith("lexaro"):
                return app
        time.sleep(0.5)
    return None


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def find_panel(app):
    """The options panel: the parent of the combo box named "Output format"."""
    def walk(node, depth):
        if node is None or depth > 30:
            return None
        if node.name == "Output format" and node.getRoleName() == "combo box":
            return node.parent
        for child in node:
            found = walk(child, depth + 1)
            if found is not None:
                return found
        return None

    for window in app:
        panel = walk(window, 0)
        if panel is not None:
            return panel
    return None


def scroll_bars(node, skip, depth=0):
    """The scroll bars under the scroll area (in their containers), not those inside the panel."""
    for child in node:
        if child is None or child == skip or depth > 2:
            continue
        if child.getRoleName() == "scroll bar":
            yield child
        else:
            yield from scroll_bars(child, skip, depth + 1)


def main():
    app = find_application()
    if app is None:
        print("no Lexaro application on the accessibility bus")
        return 1
    panel = find_panel(app)
    if panel is None or panel.parent is None or panel.parent.parent is None:
        print("the options panel was not found")
        return 1
    controls = {child.name: child for child in panel if child is not None and child.name in CONTROLS}
    problems = ["no control named %r in the panel" % name for name in CONTROLS if name not in controls]
    viewport, area = panel.parent, panel.parent.parent
    shown = extents(viewport)
    print("visible area of the panel:", shown, "panel:", extents(panel))
    for name, node in sorted(controls.items()):
        box = extents(node)
        print("%-18s %s" % (name, box))
        if not inside(box, shown):
            problems.append("%s at %s lies outside the visible area %s" % (name, box, shown))
    for bar in scroll_bars(area, viewport):
        showing = bar.getState().contains(pyatspi.STATE_SHOWING)
        value = bar.queryValue()
        print("scroll bar: showing=%s range %s..%s" % (showing, value.minimumValue, value.maximumValue))
        if showing and value.maximumValue > value.minimumValue:
            problems.append("the panel scrolls (range %s..%s)" % (value.minimumValue, value.maximumValue))
    for problem in problems:
        print("PROBLEM:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
