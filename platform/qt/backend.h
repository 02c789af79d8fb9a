// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's private records: the one state record, the window record
// behind a WindowHandle, and the helpers that the backend's files share
// (text conversion, painting, input translation). Nothing here is seen
// outside platform/qt/.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QRegion>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class QApplication;
class QScrollBar;
class QMenuBar;
class QAbstractButton;
class QKeyEvent;
class QEventLoop;
class QDialog;
class QPushButton;

// One window of the program.
struct PlatformWindow {
    const WindowClass* windowClass; // null for buttons
    WindowProc procedure;           // null for buttons
    PlatformWindow* parent;         // null for top-level windows
    PlatformWindow* owner;          // the owner of an owned top-level window, else null
    int id;
    unsigned style;                 // STYLE_* of children
    bool alive;                     // false once destroyed; the record itself is kept
    bool topLevel;
    bool isButton;
    ButtonKind buttonKind;
    QPointer<QWidget> outer;        // the widget placed in the parent (or the top-level widget)
    QPointer<QWidget> client;       // the widget showing the client area (not for buttons)
    QPointer<QScrollBar> scrollBar; // STYLE_VSCROLL
    QPointer<QMenuBar> menuBar;     // top-level with a class menu
    QPointer<QAbstractButton> button;
    QImage image;                   // backing image of the client area, at most the largest screen's size,
                                    // in pixels of the screen (ImageRatio of them to a client pixel)
    QSize clientSize;               // the client size the window was last laid out for, in client pixels
    double imageRatio;              // the image's screen pixels per client pixel when it was made
    QRect placed;                   // where MoveWindow put a child, in its parent's client pixels
    QRegion invalid;                // what awaits a paint
    bool eraseWanted;               // the invalid region is to be erased first
    bool paintQueued;               // a deferred paint event is on its way
    bool beganPaint;                // BeginPaint ran during the MSG_PAINT being delivered
    std::string caption;            // cp949
    int scrollMin, scrollMax, scrollPos;
    int paintCount;                 // MSG_PAINT deliveries, for tests
    int outerWidth, outerHeight;    // asked outer size of a top-level window
    QString accessibleName;         // what a screen reader calls the window
    QString accessibleDescription;  // what it shows now, in words
    QString accessibleText;         // its text interface's text, when hasAccessibleText
    int accessibleCaret;            // the caret in that text, in characters
    bool hasAccessibleText;
    std::vector<PlatformWindow*> children;
    std::vector<PlatformWindow*> owned; // the owned top-level windows still alive
};

struct PlatformFont {
    QFont font;
    int cellWidth;  // advance of an ASCII character
    bool fixed;     // every ASCII character has the same advance
    int ascent, descent, height, maxWidth;
};

struct PlatformCursor;
struct PlatformBitmap;
struct PlatformProgress;
struct TestHooks;

// A registered window class: the caller's record, copied, and its name.
struct RegisteredClass {
    std::string name;
    WindowClass record;
};

// All state of the backend. constinit: the record is complete before any
// code runs, so that the test library may install its hooks from a static
// initializer of its own; every member therefore has an initializer.
struct BackendState {
    bool initialised = false;
    QApplication* application = nullptr;   // made by the first PlatformInit, kept to the end
    // The arguments the application is made with; it keeps referring to them.
    int argc = 1;
    char argv0[7] = "quillo";
    char* argv[2] = {argv0, nullptr};
    bool starting = false;                 // the application is being made
    QtMessageHandler previousHandler = nullptr; // the message handler before ours, during start-up
    QObject* dispatcher = nullptr;         // receives posted messages
    std::vector<RegisteredClass*> classes; // by name; a window keeps a pointer to its class's record
    std::vector<PlatformWindow*> windows;  // every window ever made (handles are never reused)
    PlatformWindow* focus = nullptr;       // our keyboard focus
    PlatformWindow* accelWindow = nullptr; // gets accelerator commands
    std::vector<Accelerator> accelerators;
    QEventLoop* loop = nullptr;            // the running RunMessageLoop, if any
    bool quitPending = false;              // PostQuit came with no loop running
    int quitCode = 0;
    Qt::KeyboardModifiers modifiers;       // of the input being handled
    PlatformCursor* cursor = nullptr;      // what SetCursor chose last
    bool overrideCursor = false;           // an override cursor is pushed
    int modalDepth = 0;                    // modal boxes/dialogs/menus open
    int beeps = 0;
    // The caret: one for the program, as the system has one.
    PlatformWindow* caretWindow = nullptr;
    int caretWidth = 0, caretHeight = 0, caretX = 0, caretY = 0;
    int caretHide = 0;                     // hide count; shown at 0
    QPointer<QWidget> help;                // the help window, once made
    PlatformFont* systemFont = nullptr;    // made on first use
    // Cursors and bitmaps have no destroy call: each lives as long as the
    // program. Their lists are never freed, so what they hold stays
    // reachable to the end.
    PlatformCursor* arrowCursor = nullptr;
    std::vector<PlatformCursor*>* cursors = nullptr;
    std::vector<PlatformBitmap*>* bitmaps = nullptr;
    // Unicode of each two-byte cp949 character, decoded once: index
    // (lead - 0x81) * 190 + (trail - 0x41).
    std::vector<char32_t> doubleByteTable;
    PlatformProgress* progress = nullptr;  // the open progress window, if any
    // The program's own scale: one pixel of the program's coordinates (client
    // pixels, screen points, window sizes) is `scale` logical pixels of the
    // toolkit, which are in turn the screen's device pixel ratio of real
    // pixels. 0.25 to 3.
    double scale = 1.0;
    double baseFontPoints = 0;             // the toolkit's own font size at scale 1, once read
    TestHooks* test = nullptr;             // null in the program
    ~BackendState();                       // frees the window and class records at exit
};
extern constinit BackendState g_backend;

// What a test puts in the user's place. The test library
// (platform/qt/test_driver.cpp) installs one before main; the program has
// none, so that every box, dialog and pop-up menu it opens waits for the
// user, whatever the platform. Each Answer call is given what is about to be
// shown and returns true with the answer in *answer, or false to show it to
// the user.
struct TestHooks {
    virtual bool AnswerBox(const char* text, const char* caption, unsigned style, int* answer) = 0;
    // *answer: ChooseFile's result (path filled in when 1).
    virtual bool AnswerFileDialog(WindowHandle owner, int save, const FileDialogSettings* settings, char* path,
                                  int capacity, int* answer) = 0;
    // *answer: the chosen command, or 0 for none.
    virtual bool AnswerPopupMenu(const MenuRow* rows, int count, int screenX, int screenY, int* answer) = 0;
    // A progress window has just been shown.
    virtual void ProgressShown(PlatformProgress* progress) = 0;
    // Text went onto a window's image in `cells` (opaque: over a filled
    // background); then anything else drawn over an area of it (a fill, a
    // bitmap, an erase, a new image).
    virtual void TextDrawn(PlatformWindow* window, const QRect& cells, const char* text, int length,
                           bool opaque) = 0;
    virtual void DrawnOver(PlatformWindow* window, const QRegion& area) = 0;

protected:
    ~TestHooks() = default;
};

// One progress window.
struct PlatformProgress {
    QPointer<QDialog> dialog;     // the window; gone after CloseProgressWindow
    QPointer<QPushButton> button; // its one button
    bool cancelled;               // the button was pressed or the window closed
    std::string text, buttonText; // cp949, as given
};

// True on the offscreen and minimal platforms, which have no windows to
// raise or activate (and say so on standard error when asked to).
bool PlatformCannotRaise();

// A message parameter of two 16-bit halves.
inline LParam PackLParam(int low, int high) {
    return (LParam)(((uintptr_t)(high & 0xFFFF) << 16) | (uintptr_t)(low & 0xFFFF));
}

// cp949 <-> Unicode.
QString Cp949ToQString(const char* text, int length);
char32_t Cp949CharAt(const char* text, int length, int at, int* bytes);
std::string Utf8ToCp949(const std::string& utf8);
// System-byte paths <-> QString.
QString PathToQString(const char* path);
std::string QStringToPath(const QString& path);

QColor ColourToQColor(Colour colour);
QColor BrushColour(StockBrush brush);
QColor ClassBrushColour(PlatformWindow* w); // the class background (white for BRUSH_NULL)

// The program's coordinates and the toolkit's logical pixels (see
// BackendState::scale). Rectangles go edge by edge, so that rectangles that
// touch in the program's coordinates touch in the toolkit's.
int ScaleOut(int v);              // program -> toolkit, rounded to the nearest
int ScaleIn(double v);            // toolkit -> program, rounded down
QRect ScaleOutRect(const QRect& r);
QRect ScaleInRect(const QRect& r);
// The toolkit pixels of a child's border (STYLE_BORDER) on each side: the
// program's one pixel, in whole pixels, so that a fractional scale neither
// blurs it nor takes a pixel of the client area.
int BorderWidth();
// Screen pixels per client pixel for a widget: its device pixel ratio times
// the program's scale.
double ImageRatio(QWidget* widget);

// Makes the accessibility interfaces of our client widgets known to the
// toolkit (accessible.cpp); once, at start-up.
void InstallAccessibility();
// A button pressed as a click presses it: the focus to the button, then the
// click, which reaches the program as MSG_COMMAND to the button's parent (and
// leaves the check mark to the program). For a screen reader's actions.
void ClickButton(PlatformWindow* w);
// After a pop-up menu closed: the toolkit's focus, and what a screen reader
// was told of it, back on the program's focused window. The menu's items
// were announced as they took the focus, and the toolkit, which only lends
// the keys to a menu, never says that they went back.
void FocusAfterPopupMenu();

// Painting and input helpers shared between files.
void PaintClientWidget(PlatformWindow* w, QWidget* widget);
void DeliverDeferredPaint(PlatformWindow* w);
bool HandleKeyPress(QKeyEvent* event, bool forOurWindow);
bool MatchesAccelerator(QKeyEvent* event);
void LayoutWindow(PlatformWindow* w);
PlatformFont* SystemFont();
void PostCommand(PlatformWindow* owner, int command); // posted to owner as MSG_COMMAND
// Builds Qt menus from menu rows, for the menu bars and the pop-up menus:
// rows[at..] up to the matching MENU_END (or the end) go into `menu`, a menu
// bar or a menu, each MENU_POPUP row as a sub-menu filled from the rows that
// follow it. Returns the index after the rows taken. Choosing an item calls
// choose with its command.
int BuildMenu(QWidget* menu, const MenuRow* rows, int count, int at, const std::function<void(int)>& choose);
// Writes a chosen file's path (NUL-terminated, system bytes); 0 when it does not fit.
int StorePath(const QString& chosen, char* path, int capacity);
