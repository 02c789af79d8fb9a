#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads Quillo's accessibility tree through AT-SPI, the way a screen reader
# does, while keys go to the program through the X server (xdotool): the
# panels' Korean names, the board's report of the square in focus after the
# frame moved and an object was placed, the editor's current line as text,
# the inspector's questions with their answers and marks after 확인, the game
# window's step, and the announcements (focus, a changed description) that
# came meanwhile. The node said to have the focus is the one that takes the
# keys, alone: the editor at start-up, after clicks on symbol keys and after
# SetFocus on the symbol keyboard, the board after F6 from the game's window;
# after the symbol menu (Ctrl+K) closes, by a choice or by Escape, the editor
# is announced as taking the focus back from the menu's items. The answer
# boxes' and 확인's own actions (Toggle, Press) act as clicks, through the
# inspector.
#
# Usage: atspi_read.py READY-FILE FOCUSED-FILE
# It listens for the announcements first and then writes READY-FILE, so that
# the program, started after it, knows of the listener from its first
# moment (its toolkit sends an event only to a listener it has heard of);
# then it waits for the program to appear on the accessibility bus, and for
# FOCUSED-FILE (the window has the input focus) before it presses a key.
# Exit status 0 when every check holds; 1 with the failures on standard output.
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

ready_file = sys.argv[1]
focused_file = sys.argv[2]
failures = []
events = []


def check(condition, what):
    if not condition:
        failures.append(what)


def pump(seconds):
    """Lets AT-SPI events in for a while."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def until(condition, seconds=10):
    """Waits, letting events in, until condition() holds; its last value."""
    end = time.time() + seconds
    while True:
        try:
            value = condition()
        except Exception:
            value = False
        if value or time.time() > end:
            return value
        pump(0.05)


def said(node, text):
    """Waits until the node's description is text; whether it came."""
    return until(lambda: node.description == text)


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)
        pump(0.1)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    pump(0.3)


def click(node, x, y):
    """A left click at (x, y) of the node, in its own pixels."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + x), str(box.y + y), "click", "1"], check=True)
    pump(0.3)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def focused_nodes(app):
    """The names (or roles) of every node that says it has the focus."""
    found = []
    for node in walk(app, []):
        try:
            if focused(node):
                found.append(node.name or node.getRoleName())
        except Exception:
            pass
    return found


def only_focused(app, node):
    """Waits until node is the one node with the focus; whether it came."""
    return until(lambda: focused_nodes(app) == [node.name])


def act(node, action):
    """Does the named action of the node's action interface, as a screen reader does."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        failures.append("%s has no action %s, only %r" % (node.name, action, names))
        return
    actions.doAction(names.index(action))
    pump(0.3)


def ticked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def board_report(text):
    return "열 " in text and "행: " in text


def find_application():
    for _ in range(300):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and "quillo" in app.name.lower():
                return app
        time.sleep(0.1)
    return None


def walk(node, found):
    try:
        found.append(node)
        for child in node:
            if child is not None:
                walk(child, found)
    except Exception:
        pass
    return found


def by_name(app, name):
    for node in walk(app, []):
        try:
            if node.name == name:
                return node
        except Exception:
            pass
    return None


def on_event(event):
    # The source's name is asked of the program while the event is handled;
    # on a loaded machine that can fail, so the event's own data (the new
    # description) and the source's object path (known without asking) are
    # kept too, with whether a change of state was a gain (the focus taken).
    try:
        name = event.source.name if event.source else ""
    except Exception:
        name = ""
    try:
        data = event.any_data if isinstance(event.any_data, str) else ""
    except Exception:
        data = ""
    try:
        path = event.source.path if event.source else ""
    except Exception:
        path = ""
    try:
        gained = event.detail1 == 1
    except Exception:
        gained = False
    events.append((event.type, name, data, path, gained))


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused",
                                       "object:property-change:accessible-description", "focus:")
pump(0.2)
with open(ready_file, "w") as ready:
    ready.write("listening\n")

app = find_application()
if app is None:
    print("atspi: no application named quillo on the accessibility bus")
    sys.exit(1)

names = {"식 편집기": None, "검사기": None, "토이우주 판": None, "기호 글쇠판": None}
# The tree may still be filling in when the window has just appeared.
for name in names:
    names[name] = until(lambda: by_name(app, name))
    check(names[name] is not None, "no panel named " + name)
for button in ["문법 Yes", "문법 No", "문장 Yes", "문장 No", "참 Yes", "참 No", "확인"]:
    check(until(lambda: by_name(app, button)) is not None, "no button named " + button)
board = names["토이우주 판"]
editor = names["식 편집기"]
inspector = names["검사기"]
symbols = names["기호 글쇠판"]
if failures:
    print("\n".join("atspi: " + f for f in failures))
    sys.exit(1)

check(until(lambda: os.path.exists(focused_file), 30), "the window was not given the input focus")
if failures:
    print("\n".join("atspi: " + f for f in failures))
    sys.exit(1)

# At start-up the editor, which takes the keys, is the one node with the focus.
check(only_focused(app, editor), "at start-up the focus is on %r, not on the editor alone" % focused_nodes(app))

# F6 to the board: it is focused and reports its square; a medium circle by
# 1, the name a by A, larger by +, then the frame two squares right and four down.
keys("F6")
check(until(lambda: board.getState().contains(pyatspi.STATE_FOCUSED)), "the board is not focused after F6")
check(said(board, "1열 1행: 빈 칸"), "the board says %r on an empty square" % board.description)
keys("1", "a", "plus")
check(said(board, "1열 1행: 큰 원, 이름 a"), "the board says %r after 1, A, +" % board.description)
keys("Right", "Right", "Down", "Down", "Down", "Down")
check(said(board, "3열 5행: 빈 칸"), "the board says %r after the arrows" % board.description)
keys("3")
check(said(board, "3열 5행: 중간 삼각형"), "the board says %r after 3" % board.description)

# Shift+F6 to the editor: its line as text, in Unicode.
keys("shift+F6")
check(until(lambda: editor.getState().contains(pyatspi.STATE_FOCUSED)), "the editor is not focused after Shift+F6")
typed("a = a")
text = editor.queryText()
check(until(lambda: text.getText(0, -1) == "a ＝ a"), "the editor's text is %r" % text.getText(0, -1))
check(until(lambda: text.caretOffset == 5), "the editor's caret is at %d" % text.caretOffset)

# A click on a symbol key (원, then Backspc) types in the editor, which keeps
# the focus: the symbol keyboard is never said to have it.
click(symbols, 50, 35)
check(until(lambda: text.getText(0, -1) == "a ＝ a원"), "after a click on 원 the editor's text is %r" % text.getText(0, -1))
check(only_focused(app, editor), "after a click on a symbol key the focus is on %r" % focused_nodes(app))
click(symbols, 265, 35)
check(until(lambda: text.getText(0, -1) == "a ＝ a"), "after a click on Backspc the editor's text is %r" % text.getText(0, -1))
check(only_focused(app, editor), "after a click on Backspc the focus is on %r" % focused_nodes(app))

# The symbol keyboard takes no keys: a screen reader's SetFocus on it gives
# the focus to the editor, where typing goes on.
act(symbols, "SetFocus")
check(only_focused(app, editor), "after SetFocus on the symbol keyboard the focus is on %r" % focused_nodes(app))
typed("b")
check(until(lambda: text.getText(0, -1) == "a ＝ ab"),
      "after SetFocus on the symbol keyboard, typing gives %r" % text.getText(0, -1))
keys("BackSpace")
keys("F6", "shift+F6")

# F6 twice to the inspector: Yes, Yes, Yes and 확인, all right.
keys("F6", "F6", "space", "Tab", "Tab", "space", "Tab", "Tab", "space", "Tab", "Tab", "space")
marks = ["문법: Yes, 맞음.", "문장: Yes, 맞음.", "참: Yes, 맞음."]
check(until(lambda: all(m in inspector.description for m in marks)),
      "the inspector says %r after 확인" % inspector.description)
check(until(lambda: editor.getState().contains(pyatspi.STATE_FOCUSED)), "확인 did not give the focus back to the editor")

# A screen reader's actions on the answer boxes and 확인 go through the
# program as clicks do: one box of a pair ticked, the inspector holding that
# answer, 확인 marking it; toggling the ticked box keeps it so.
truth_yes, truth_no, confirm = (by_name(app, n) for n in ("참 Yes", "참 No", "확인"))


def truth_is(answer, mark):
    """Waits for the 참 boxes to show answer and the inspector to hold it with mark."""
    yes_box, no_box = (truth_yes, truth_no) if answer == "Yes" else (truth_no, truth_yes)
    return until(lambda: ticked(yes_box) and not ticked(no_box)
                 and ("참: %s, %s." % (answer, mark)) in inspector.description)


def truth_state():
    return "참 Yes %s, 참 No %s, inspector %r" % (ticked(truth_yes), ticked(truth_no), inspector.description)


act(truth_no, "Toggle")
check(truth_is("No", "확인 전"), "after Toggle on 참 No: " + truth_state())
act(truth_no, "Toggle")
check(truth_is("No", "확인 전"), "after Toggle on the ticked 참 No: " + truth_state())
act(confirm, "Press")
check(truth_is("No", "틀림"), "after Press on 확인 with 참 No: " + truth_state())
act(truth_yes, "Toggle")
check(truth_is("Yes", "확인 전"), "after Toggle on 참 Yes: " + truth_state())
act(confirm, "Press")
check(truth_is("Yes", "맞음") and all(m in inspector.description for m in marks),
      "after Press on 확인 with 참 Yes: " + truth_state())
check(only_focused(app, editor), "after 확인 by its action the focus is on %r" % focused_nodes(app))

# Ctrl+G: the game window says what is to be done, the claim to choose
# first; Enter takes the claim selected (true), and the step that follows is said.
keys("ctrl+g")
game = until(lambda: by_name(app, "평가 게임"))
check(game is not None, "no window named 평가 게임 after Ctrl+G")
if game is not None:
    check(until(lambda: "1*:" in game.description and "이 문장은 참이다" in game.description
                and "이 문장은 거짓이다" in game.description),
          "the game says %r at its start" % game.description)
    before = game.description
    keys("Return")
    check(until(lambda: game.description != before), "the game's step after Enter was not said")
    # F6 from the game's window to the board: the board has the focus, as
    # the tree says, and the arrows move its frame; Shift+F6 back.
    check(only_focused(app, game), "in the game the focus is on %r" % focused_nodes(app))
    keys("F6")
    check(only_focused(app, board), "after F6 from the game the focus is on %r" % focused_nodes(app))
    before = board.description
    keys("Right")
    check(until(lambda: board_report(board.description) and board.description != before),
          "the board says %r after Right in the game" % board.description)
    keys("shift+F6")
    check(only_focused(app, game), "after Shift+F6 from the board the focus is on %r" % focused_nodes(app))
    keys("Escape")

# Ctrl+K in the editor: the symbol keyboard's keys as a menu of groups, an
# item chosen by its mnemonics (술어 (&P), 원 (&C)), typed at the caret. The
# menu's items take the focus while it is open, as announced; once it is
# closed the editor is announced as having it again, for a screen reader
# follows these announcements.
def focus_taken(mark):
    """The names of the nodes announced as taking the focus since events[mark]."""
    return [n for t, n, _, _, gained in events[mark:] if t.startswith("object:state-changed:focused") and gained]


def focus_back_on_editor(mark):
    """Waits until the editor is the last node announced as taking the focus
    since events[mark]; whether it came."""
    def back():
        paths = [p for t, _, _, p, gained in events[mark:] if t.startswith("object:state-changed:focused") and gained]
        return paths != [] and paths[-1] == editor.path
    return until(back)


mark = len(events)
keys("ctrl+k")
pump(0.5)
keys("p")
pump(0.2)
keys("c")
check(until(lambda: text.getText(0, -1) == "a ＝ a원"), "after 기호 넣기 the editor's text is %r" % text.getText(0, -1))
check(focus_back_on_editor(mark), "after a choice from 기호 넣기 the focus went to %r" % focus_taken(mark))
# Closed by Escape, from a group, from an item and from the menu as it
# opened: the focus is said to be the editor's again, and typing reaches it.
for escape in (["p", "Escape", "Escape"], ["Down", "Escape"], ["Escape"]):
    mark = len(events)
    keys("ctrl+k")
    pump(0.5)
    keys(*escape)
    check(focus_back_on_editor(mark), "after 기호 넣기, %s the focus went to %r" % (", ".join(escape), focus_taken(mark)))
keys("BackSpace")
check(until(lambda: text.getText(0, -1) == "a ＝ a"), "after 기호 넣기 and Backspace the editor's text is %r" % text.getText(0, -1))

# What was announced meanwhile. The program's toolkit sends an event only
# once it has heard of a listener, which a loaded machine can make late; so
# when an announcement is missing, the focus goes to the board again and the
# square moves (both announced), a few times, before the check.
def from_board(name, path):
    return name == "토이우주 판" or (path != "" and path == board.path)


def announced_description():
    return any(t.startswith("object:property-change:accessible-description")
               and (from_board(s, p) or board_report(d)) for t, s, d, p, _ in events)


def announced_focus():
    return any(("focus" in t) and from_board(s, p) for t, s, _, p, _ in events)


pump(0.5)
for _ in range(5):
    if until(lambda: announced_description() and announced_focus(), 2):
        break
    if board.getState().contains(pyatspi.STATE_FOCUSED):
        keys("shift+F6")
    keys("F6", "Right")
check(announced_description(), "no change of the board's description was announced")
check(announced_focus(), "the board's focus was not announced")

if failures:
    print("\n".join("atspi: " + f for f in failures))
    sys.exit(1)
print("atspi: names, the board's report, the editor's line and the marks read through AT-SPI; %d events" % len(events))
sys.exit(0)
