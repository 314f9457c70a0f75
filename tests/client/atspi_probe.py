#!/usr/bin/python3
"""What a screen reader sees of a running program, through AT-SPI.

    atspi_probe.py tree PID          one line per window and per push button in it:
                                     frame<TAB>name<TAB>states
                                     push button<TAB>name<TAB>states<TAB>actions
    atspi_probe.py click PID NAME    does the action "click" of the showing push button
                                     named NAME; exit status 1 when there is none
    atspi_probe.py focus PID NAME    gives that button the keyboard focus, as a screen
                                     reader's "move to" does

Only the program's own widgets are walked: the web page inside a browser view lives in
another process and is left out. Exit status 2 when the program is not on the bus.
"""
import sys

import pyatspi

SKIPPED = {pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME, pyatspi.ROLE_EMBEDDED}


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def states(node):
    names = []
    state_set = node.getState()
    for state, name in ((pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_FOCUSABLE, "focusable"),
                        (pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_ENABLED, "enabled")):
        if state_set.contains(state):
            names.append(name)
    return ",".join(names)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return ""
    return ",".join(action.getName(i) for i in range(action.nActions))


def walk(node, depth, out):
    if node is None or depth > 6:
        return
    role = node.getRole()
    if role in SKIPPED:
        return
    if role == pyatspi.ROLE_PUSH_BUTTON:
        out.append((node, "push button", node.name, states(node), actions(node)))
    for child in node:
        walk(child, depth + 1, out)


def buttons_and_frames(app):
    out = []
    for window in app:
        if window is None:
            continue
        out.append((window, window.getRoleName(), window.name, states(window), ""))
        for child in window:
            walk(child, 1, out)
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    app = application(int(sys.argv[2]))
    if app is None:
        return 2
    found = buttons_and_frames(app)
    if sys.argv[1] == "tree":
        for _, role, name, state, action in found:
            print("\t".join((role, name, state, action)))
        return 0
    if sys.argv[1] in ("click", "focus") and len(sys.argv) == 4:
        for node, role, name, state, _ in found:
            if role != "push button" or name != sys.argv[3] or "showing" not in state.split(","):
                continue
            if sys.argv[1] == "focus":
                return 0 if node.queryComponent().grabFocus() else 1
            action = node.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "click":
                    return 0 if action.doAction(i) else 1
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
