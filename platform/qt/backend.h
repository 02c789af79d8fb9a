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

#include <string>
#include <vector>

#include "platform/platform.h"

class QScrollBar;
class QMenuBar;
class QAbstractButton;
class QKeyEvent;
class QEventLoop;

// One window of the program.
struct PlatformWindow {
    const WindowClass* windowClass; // null for buttons
    WindowProc procedure;           // null for buttons
    PlatformWindow* parent;         // null for top-level windows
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
    QImage image;                   // backing image of the client area, at most the largest screen's size
    QSize clientSize;               // the client size the window was last laid out for
    QRegion invalid;                // what awaits a paint
    bool eraseWanted;               // the invalid region is to be erased first
    bool paintQueued;               // a deferred paint event is on its way
    bool beganPaint;                // BeginPaint ran during the MSG_PAINT being delivered
    std::string caption;            // cp949
    int scrollMin, scrollMax, scrollPos;
    int paintCount;                 // MSG_PAINT deliveries, for tests
    int outerWidth, outerHeight;    // asked outer size of a top-level window
    std::vector<PlatformWindow*> children;
};

struct PlatformFont {
    QFont font;
    int cellWidth;  // advance of an ASCII character
    bool fixed;     // every ASCII character has the same advance
    int ascent, descent, height, maxWidth;
};

struct PlatformCursor;

// All state of the backend.
struct BackendState {
    bool initialised;
    std::vector<PlatformWindow*> windows;  // every window ever made (handles are never reused)
    PlatformWindow* focus;                 // our keyboard focus
    PlatformWindow* accelWindow;           // gets accelerator commands
    std::vector<Accelerator> accelerators;
    QEventLoop* loop;                      // the running RunMessageLoop, if any
    bool quitPending;                      // PostQuit came with no loop running
    int quitCode;
    Qt::KeyboardModifiers modifiers;       // of the input being handled
    bool testShift;                        // TestHoldShift
    PlatformCursor* cursor;                // what SetCursor chose last
    bool overrideCursor;                   // an override cursor is pushed
    int modalDepth;                        // real modal boxes/dialogs/menus open
    int beeps;
    // The caret: one for the program, as the system has one.
    PlatformWindow* caretWindow;
    int caretWidth, caretHeight, caretX, caretY;
    int caretHide;                         // hide count; shown at 0
    ~BackendState();                       // frees the window records at exit
};
extern BackendState g_backend;

// Test answers, kept here so that the boxes and dialogs can consult them.
struct TestAnswers {
    std::vector<int> boxes;
    size_t nextBox;
    std::vector<std::string> files;
    size_t nextFile;
    std::vector<int> popups;
    size_t nextPopup;
    int fileDialogs;
};
extern TestAnswers g_answers;

// True under the offscreen platform: boxes, dialogs and pop-ups are answered
// by the test's queued answers instead of blocking on a user.
bool BackendHeadless();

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

// Painting and input helpers shared between files.
void PaintClientWidget(PlatformWindow* w, QWidget* widget);
void DeliverDeferredPaint(PlatformWindow* w);
bool HandleKeyPress(QKeyEvent* event, bool forOurWindow);
bool MatchesAccelerator(QKeyEvent* event);
void LayoutWindow(PlatformWindow* w);
PlatformFont* SystemFont();
void RecordBox(const char* text, const char* caption, unsigned style);
void PostCommand(PlatformWindow* owner, int command);

struct TestBox;
struct TestPopup;
std::vector<TestBox> TakeRecordedBoxes();
std::vector<TestPopup> TakeRecordedPopups();
int HelpWindowShown(std::string* text);
int HelpSearch(const char* utf8);
