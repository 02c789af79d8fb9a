// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the program as a user would, for tests: input through the
// toolkit's real event path, answers for modal boxes, dialogs and pop-up
// menus, and the pixels of any window. Plain types only, like platform.h.
//
// These drivers are a library of their own, quillo_platform_testing, which
// only tests link; the program has none of them. Linking it puts the test in
// the user's place: from before main on, every box, dialog and pop-up menu
// takes the answers queued here instead of waiting for a user.
//
// Tests run under the toolkit's offscreen platform (QT_QPA_PLATFORM=offscreen).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// What the window system knows that the program never asks
// ---------------------------------------------------------------------------

// A message parameter of two 16-bit halves, as the window system packs it.
inline LParam MakeLParam(int low, int high) {
    return (LParam)(((uintptr_t)(high & 0xFFFF) << 16) | (uintptr_t)(low & 0xFFFF));
}
// Copies the caption (cp949) into out; returns its length.
int GetWindowCaption(WindowHandle window, char* out, int capacity);
WindowHandle GetParentWindow(WindowHandle window);
// The owner of a window made by CreateOwnedWindow; null for any other.
WindowHandle GetWindowOwner(WindowHandle window);
int IsWindowEnabled(WindowHandle window);
WindowHandle GetChildWindow(WindowHandle parent, int id);
int GetWindowId(WindowHandle window);
// The client area, from (0, 0) to its size.
Rect GetClientRect(WindowHandle window);
int GetButtonCheck(WindowHandle button);
int GetScrollPosition(WindowHandle window);
WindowHandle GetFocus();
// What SetCursor chose last (the arrow before any).
CursorHandle GetCurrentCursor();

// ---------------------------------------------------------------------------
// Input, answers, pixels
// ---------------------------------------------------------------------------

// Mouse input at client coordinates of `window`, delivered as real toolkit
// events to the widget under that point (button: MOUSE_LBUTTON or MOUSE_RBUTTON).
void TestMousePress(WindowHandle window, int button, int x, int y);
void TestMouseMove(WindowHandle window, int x, int y); // with the buttons now held
void TestMouseRelease(WindowHandle window, int button, int x, int y);
void TestMouseClick(WindowHandle window, int button, int x, int y); // press + release
// Press in one window, move and release over another point, possibly in another window.
void TestMouseDrag(WindowHandle from, int button, int x0, int y0, WindowHandle to, int x1, int y1);

// A key press (and release) sent to the widget with the toolkit's focus.
// key: KEY_*, an upper-case letter/digit or an ASCII punctuation character;
// modifiers: ACCEL_ALT/CONTROL/SHIFT and TEST_KEY_*; text: the characters the
// key types (UTF-8), may be empty.
void TestKey(int key, int modifiers, const char* text);
// More modifiers for TestKey: the Super (Windows) key, AltGr as X11 reports
// it (a group switch, not Alt), and a key of the numeric keypad.
constexpr int TEST_KEY_SUPER = 0x100, TEST_KEY_ALTGR = 0x200, TEST_KEY_KEYPAD = 0x400;
// Types ASCII text one key at a time ("=" included).
void TestType(const char* ascii);
// Text from an input method (for instance Hangul), as the toolkit delivers it.
void TestInputMethodText(const char* utf8);
// Holds Shift down (1) or releases it (0) for the input that follows.
void TestHoldShift(int down);

// A message box as the test sees it.
struct TestBox {
    std::string text;    // cp949, as the program passed it
    std::string caption; // cp949
    unsigned style;      // BOX_* flags
};
// Answers the modal boxes that open from now on, in order; when the list is
// used up, a box is answered ANSWER_OK for OK boxes and ANSWER_CANCEL otherwise.
void TestAnswerBoxes(std::vector<int> answers);
// Every box shown since the last call, and clears the record.
std::vector<TestBox> TestTakeBoxes();

// 1: the boxes, dialogs and pop-up menus that open from now on are shown and
// wait for the user, as in the program (they are still recorded); 0, the
// default: they take the queued answers.
void TestShowForReal(int on);
// Runs `action` from inside the program's event handling (a box's own loop
// included) once a modal box or dialog of the toolkit is on the screen; once,
// for the next one. Null clears it.
void TestWhenModalShown(void (*action)());
// The same for a pop-up menu shown for real (TrackPopupMenu after
// TestShowForReal(1)): `action` runs from inside the menu's own loop once it
// is on the screen, and must close it (with TestKey, as a user would).
void TestWhenPopupMenuShown(void (*action)());
// 1 while a message box is on the screen, with its text (cp949).
int TestBoxOnScreen(std::string* text);
// Clicks the button of that answer (ANSWER_*) of the box on the screen,
// through the toolkit's event path.
void TestPressBoxButton(int answer);

// Answers the next file dialogs, in order: a path (system bytes) to confirm,
// or "" to cancel. When the list is used up, dialogs are cancelled. The dialog
// behaves as the real one would (suffix, the prompt before replacing a file,
// which then counts as a box).
void TestAnswerFileDialogs(std::vector<std::string> paths);
int TestFileDialogCount(); // dialogs opened so far

// Answers the next pop-up menus: the command to choose, or 0 to dismiss.
void TestAnswerPopupMenus(std::vector<int> commands);
struct TestPopup {
    int screenX, screenY; // where it was opened
    std::vector<std::string> items; // cp949 item texts, sub-menus flattened, in order
};
std::vector<TestPopup> TestTakePopups();

int TestBeepCount();

// 0x00RRGGBB of a client pixel of `window`, as the screen shows it.
unsigned TestPixel(WindowHandle window, int x, int y);
// What the screen shows of a client rectangle of `window`, in the screen's
// own pixels (more than the rectangle's at a scale above 1): 0x00RRGGBB rows
// from the top, *width and *height their size.
std::vector<unsigned> TestScreenPixels(WindowHandle window, Rect rect, int* width, int* height);
// Saves what the screen shows of a window (children included) as PNG; 1 on success.
int TestSavePng(WindowHandle window, const char* path);
// Outer geometry of a window on the screen (top-level) or in its parent (child).
Rect TestWindowRect(WindowHandle window);
// The window's backing image, the picture its paints go into: from (0, 0) to
// its size; empty when it has none.
Rect TestBackingImageRect(WindowHandle window);
// The toolkit's own picture of a top-level window (its backing store, the
// size of the window without a frame): from (0, 0) to its size.
Rect TestSurfaceRect(WindowHandle window);
// The window system gives a top-level window a new size by itself, as an X
// server without a window manager does on any client's request: the toolkit
// window is resized beneath the program, and no limit of the program's
// applies to the request.
void TestSystemResize(WindowHandle window, int width, int height);
// A text on a window's image: the bytes given to DrawText or
// DrawTextCentred (cp949) and the cells they took, in client pixels.
struct TestText {
    std::string text;
    Rect rect;
};
// The texts the window's image shows now, top to bottom and left to right:
// every text drawn on it that nothing has been drawn over since (a fill, a
// bitmap, an erase, opaque text). A text counts as drawn over as soon as
// any of its pixels is; transparent text drawn over it leaves it.
std::vector<TestText> TestTextsShown(WindowHandle window);
// What a screen reader is told a window shows now (SetAccessibleDescription), cp949.
std::string TestAccessibleDescription(WindowHandle window);
// Whether the caret is shown, and where (client pixels of its window).
int TestCaretVisible(WindowHandle* window, Rect* caret);
// The visible top-level window whose caption (cp949) equals `caption`, or null.
WindowHandle TestFindTopLevel(const char* caption);
// Counts MSG_PAINT deliveries to a window since start.
int TestPaintCount(WindowHandle window);
// True while a modal box or dialog of the program is open.
int TestModalOpen();

// 1 while a menu of a menu bar is open, with its title (cp949, "&" included).
int TestMenuShown(std::string* title);
// The row of command `command` in a top-level window's menu bar, as the
// menu shows it: 1 when there is one, with its text (cp949, "&" and the key
// label included) and whether it can be chosen.
int TestMenuRow(WindowHandle window, int command, std::string* text, int* enabled);

// Whether the help window is up; its text as shown (UTF-8) into *text.
int TestHelpShown(std::string* text);
// Types `utf8` into the help window's search field and presses Return; 1 when
// the text was found (and is selected in the help text).
int TestHelpSearch(const char* utf8);

// Runs `action` from inside the program's event handling once the next
// progress window has been shown for afterMs milliseconds. Calls add up, for
// that one window; null clears them. An action may look at the windows and
// press buttons.
void TestWhenProgressShown(int afterMs, void (*action)());
// 1 while a progress window is shown, with its text and button text (cp949).
int TestProgressWindow(std::string* text, std::string* buttonText);
// Clicks the progress window's button through the toolkit's event path.
void TestPressProgressButton();

// The system clipboard's text, as another program puts it there or reads it
// (UTF-8).
void TestSetClipboard(const std::string& utf8);
std::string TestClipboard();
