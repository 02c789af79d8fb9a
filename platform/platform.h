// SPDX-License-Identifier: GPL-3.0-or-later
// The window system as the program sees it: windows with one procedure per
// class, synchronous messages, painting into per-window backing images,
// drawing, fonts, the caret, focus, buttons, menus, accelerators, cursors,
// message boxes and file dialogs.
//
// This header is the one face of the window system. It uses plain types and
// opaque handles only; the backend (Qt 6 Widgets) lives in platform/qt/ and is
// the only code that includes Qt. Text handed to this layer is code-page-949
// bytes, except file paths, which are the system's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Handles and basic types
// ---------------------------------------------------------------------------

typedef struct PlatformWindow* WindowHandle;
typedef struct PlatformDrawContext* DrawContext;
typedef struct PlatformFont* FontHandle;
typedef struct PlatformBitmap* BitmapHandle;
typedef struct PlatformCursor* CursorHandle;
typedef struct PlatformMenu* MenuHandle;

typedef uintptr_t WParam;
typedef intptr_t LParam;
typedef intptr_t MsgResult;

struct Rect {
    int left, top, right, bottom; // right and bottom exclusive
};
struct Point {
    int x, y;
};

// 0x00BBGGRR, as RGB() builds it.
typedef uint32_t Colour;
constexpr Colour MakeColour(int r, int g, int b) {
    return (Colour)((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// The two 16-bit halves of a message parameter.
inline int LowWord(uintptr_t v) { return (int)(v & 0xFFFF); }
inline int HighWord(uintptr_t v) { return (int)((v >> 16) & 0xFFFF); }

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

enum : unsigned {
    MSG_CREATE = 0x0001,     // lParam: the create parameter given to the creating call
    MSG_DESTROY = 0x0002,
    MSG_MOVE = 0x0003,       // a top-level window's place on the screen changed (see GetWindowRect)
    MSG_SIZE = 0x0005,       // lParam: client width in the low word, client height in the high word
    MSG_SETFOCUS = 0x0007,
    MSG_KILLFOCUS = 0x0008,
    MSG_PAINT = 0x000F,      // paint with BeginPaint/EndPaint
    MSG_CLOSE = 0x0010,      // close box, or sent by the program
    MSG_KEYDOWN = 0x0100,    // wParam: KEY_* virtual key; lParam: repeat count in the low word
    MSG_CHAR = 0x0102,       // wParam: character (ASCII 1..127 only); lParam: repeat count (1)
    MSG_COMMAND = 0x0111,    // low word of wParam: command id (menu, accelerator, child button id)
    MSG_VSCROLL = 0x0115,    // wParam low word: SCROLL_* request, high word: thumb position
    MSG_MOUSEMOVE = 0x0200,  // wParam: MOUSE_* button flags; lParam: x low, y high, client pixels
    MSG_LBUTTONDOWN = 0x0201,
    MSG_LBUTTONUP = 0x0202,
    MSG_RBUTTONDOWN = 0x0204,
    MSG_RBUTTONUP = 0x0205,
    MSG_APP = 0x8000,        // first private message number
};

// Mouse button flags in wParam of mouse messages.
enum : unsigned { MOUSE_LBUTTON = 0x0001, MOUSE_RBUTTON = 0x0002, MOUSE_SHIFT = 0x0004, MOUSE_CONTROL = 0x0008 };

// Virtual keys (MSG_KEYDOWN wParam). Letters and digits are their upper-case ASCII codes.
enum : int {
    KEY_BACK = 0x08, KEY_TAB = 0x09, KEY_RETURN = 0x0D, KEY_SHIFT = 0x10, KEY_CONTROL = 0x11,
    KEY_ALT = 0x12, KEY_ESCAPE = 0x1B, KEY_SPACE = 0x20, KEY_PRIOR = 0x21, KEY_NEXT = 0x22,
    KEY_END = 0x23, KEY_HOME = 0x24, KEY_LEFT = 0x25, KEY_UP = 0x26, KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28, KEY_INSERT = 0x2D, KEY_DELETE = 0x2E, KEY_APPS = 0x5D /* the menu key */,
    KEY_F1 = 0x70, KEY_F6 = 0x75, KEY_F10 = 0x79,
    KEY_PLUS = 0xBB,  // the key of '=' and '+', and the keypad's '+'
    KEY_MINUS = 0xBD, // the key of '-', and the keypad's '-'
    KEY_OTHER = 0xFF, // a key this program has no code for
};

// Scroll-bar requests (MSG_VSCROLL low word).
enum : int {
    SCROLL_LINEUP = 0, SCROLL_LINEDOWN = 1, SCROLL_PAGEUP = 2, SCROLL_PAGEDOWN = 3,
    SCROLL_THUMBTRACK = 5, SCROLL_TOP = 6, SCROLL_BOTTOM = 7,
};

typedef MsgResult (*WindowProc)(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// ---------------------------------------------------------------------------
// Start, loop, end
// ---------------------------------------------------------------------------

// Connects to the display. 0 on success; otherwise prints the reason on
// standard error ("Quillo: cannot open the display") and returns 1.
int PlatformInit(int argc, char** argv);

// Runs the message loop until PostQuit; returns the quit code. Key presses
// are matched against the accelerator table of `accelWindow` first; a matched
// key becomes MSG_COMMAND to that window and goes nowhere else.
struct Accelerator {
    int key;       // KEY_* virtual key, or a character code when ACCEL_CHAR is set
    int modifiers; // ACCEL_* flags
    int command;   // MSG_COMMAND id sent to the accelerator window
};
enum : int { ACCEL_CHAR = 1, ACCEL_ALT = 2, ACCEL_CONTROL = 4, ACCEL_SHIFT = 8 };
void SetAccelerators(WindowHandle accelWindow, const Accelerator* table, int count);
int RunMessageLoop();
void PostQuit(int code);

// Handles the pending events (input, deferred paints, posted messages) and returns.
void ProcessPendingEvents();

// Blocks the thread for ms milliseconds; what was drawn is on screen first.
void SleepMilliseconds(int ms);

// Sounds the default beep.
void Beep();

// ---------------------------------------------------------------------------
// Accessibility
// ---------------------------------------------------------------------------

// What a screen reader learns of a window, through the toolkit's
// accessibility interface (AT-SPI on Linux). All text is cp949. The name says
// what the window is ("식 편집기"); for a button it replaces the button's
// text. The description says what it shows now (the board's square in focus
// and its object, the inspector's questions and marks); a change is announced.
void SetAccessibleName(WindowHandle window, const char* name);
void SetAccessibleDescription(WindowHandle window, const char* description);
// The window's text for a screen reader's text interface, with the caret at
// byte `caret` of it (the editor's current line); a change of the text or
// of the caret is announced. The window then counts as editable text.
void SetAccessibleText(WindowHandle window, const char* text, int caret);

// ---------------------------------------------------------------------------
// Scale and settings
// ---------------------------------------------------------------------------

// The program's own scale in percent (25 to 300; other values are brought
// within). Every window, its text and its pictures grow by it, on top of the
// screen's own scale; the program's coordinates (client pixels, window sizes,
// screen points) stay what they are at 100, so that layout and hit tests are
// unchanged. Below 100 it takes back part of the screen's own scale, for a
// screen too small for the windows at that scale. Windows that exist are
// resized and repainted at once; a top-level window keeps its top-left
// corner on the screen unless it would then reach past the work area
// (GetWorkArea), and then it is moved in as far as it needs.
void SetProgramScale(int percent);
int GetProgramScale();
// The screen's own scale under a window (null: the primary screen) in
// percent: the pixels of the screen per pixel of the program at a program
// scale of 100 (the desktop's scale, QT_SCALE_FACTOR), 100 where it has none.
int GetScreenScale(WindowHandle window);
// 1 when a top-level window at the program scale `percent`, its frame
// included, would fit in the work area of the screen that shows it: its
// outer size as CreateMainWindow or MoveWindow last gave it, not the size the
// user or the window system may have given it since.
int FitsScreenAtScale(WindowHandle window, int percent);

// The user's settings, kept in the user's configuration folder
// (quillo/quillo.conf under $XDG_CONFIG_HOME, or ~/.config): whole numbers
// under ASCII keys. ReadSetting gives `fallback` for a key never written or
// not a number; WriteSetting writes the file at once and returns 0 when it
// could not.
int ReadSetting(const char* key, int fallback);
int WriteSetting(const char* key, int value);

// ---------------------------------------------------------------------------
// Window classes and windows
// ---------------------------------------------------------------------------

enum StockBrush : int { BRUSH_WHITE, BRUSH_LIGHTGRAY, BRUSH_DARKGRAY, BRUSH_BLACK, BRUSH_NULL };

// A menu as data: rows in order; MENU_POPUP opens a sub-menu that runs to the
// matching MENU_END. The text is cp949 with "&" marking the mnemonic and "\t"
// before an accelerator's label. A MENU_STATUS row is a line of the menu that
// tells something and cannot be chosen (drawn greyed, read by a screen
// reader); its command names it for SetMenuStatus.
enum MenuRowKind : int { MENU_ITEM, MENU_SEPARATOR, MENU_POPUP, MENU_END, MENU_STATUS };
struct MenuRow {
    MenuRowKind kind;
    const char* text;
    int command;
};

struct WindowClass {
    const char* name;            // class name (ASCII)
    WindowProc procedure;        // one procedure for every window of the class
    StockBrush background;       // erases invalidated areas before MSG_PAINT
    const MenuRow* menu;         // class menu (top-level windows), null for none
    int menuRows;
    const uint32_t* icon;        // 32 x 32 ARGB pixels, or null
};
void RegisterWindowClass(const WindowClass* windowClass);

// Window styles for children.
enum : unsigned { STYLE_BORDER = 1, STYLE_VSCROLL = 2 };

// A top-level window of the given outer size; MSG_CREATE (with createParam)
// reaches its procedure before this returns. Not shown until ShowWindow.
WindowHandle CreateMainWindow(const char* className, const char* caption, int outerWidth,
                              int outerHeight, LParam createParam);
// A top-level window owned by `owner` (another top-level window), otherwise
// made as CreateMainWindow makes one: a frame and a caption of its own, not
// shown until ShowWindow. It stays above its owner on the screen, and
// destroying the owner destroys it first (its MSG_DESTROY comes before the
// owner's).
WindowHandle CreateOwnedWindow(const char* className, WindowHandle owner, const char* caption, int outerWidth,
                               int outerHeight, LParam createParam);
// A visible child window at (0, 0), size 0 x 0; MSG_CREATE before it returns.
// A border takes one pixel on each side; a vertical scroll bar takes the
// right edge while its range is not empty. Client coordinates exclude both.
WindowHandle CreateChildWindow(const char* className, WindowHandle parent, int id, unsigned style,
                               LParam createParam);

enum ButtonKind : int { BUTTON_RADIO, BUTTON_PUSH };
// A real toolkit button child. A click reports MSG_COMMAND with the id to the
// parent. Radio buttons never change their own check mark.
WindowHandle CreateButton(WindowHandle parent, int id, ButtonKind kind, const char* text);
void SetButtonCheck(WindowHandle button, int checked);

void ShowWindow(WindowHandle window);
void MoveWindow(WindowHandle window, int x, int y, int width, int height, int repaint);
void DestroyWindow(WindowHandle window); // MSG_DESTROY to it and its children, then gone
int IsWindow(WindowHandle window);       // 0 once destroyed (handles are never reused)
void SetWindowCaption(WindowHandle window, const char* text);
Point ClientToScreen(WindowHandle window, Point p);
// The window's outer rectangle in screen coordinates (a top-level window's
// with its frame, where the platform draws one).
Rect GetWindowRect(WindowHandle window);
// The part of the screen that shows the window which windows may take: the
// screen less its panels and task bars.
Rect GetWorkArea(WindowHandle window);
// A disabled window takes no mouse or key input; a disabled button is drawn
// greyed. Every window starts enabled.
void EnableWindow(WindowHandle window, int enable);

// The procedure of the window, called at once; returns its result. Also
// re-entrantly, from inside another message. A destroyed window gives 0.
MsgResult SendMessage(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
// What a procedure returns for a message it does not handle (MSG_CLOSE destroys the window).
MsgResult DefaultWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// The vertical scroll bar of a window made with STYLE_VSCROLL. The bar shows
// while max > min. User input on it reaches the window as MSG_VSCROLL.
void SetScrollRange(WindowHandle window, int min, int max, int redraw);
void SetScrollPosition(WindowHandle window, int position, int redraw);

// ---------------------------------------------------------------------------
// Focus, keys, caret, cursor
// ---------------------------------------------------------------------------

// Moves the keyboard focus: MSG_KILLFOCUS to the window losing it, then
// MSG_SETFOCUS to the window gaining it.
void SetFocus(WindowHandle window);
// The window with our keyboard focus, or null.
WindowHandle FocusWindow();
int IsShiftDown(); // the Shift key as of the input being handled

void CreateCaret(WindowHandle window, int width, int height); // a solid block, hidden
void SetCaretPosition(int x, int y);                         // client pixels of its window
void ShowCaret(WindowHandle window);
void HideCaret(WindowHandle window);
void DestroyCaret();

// Cursors from a picture: rows of characters, '#' black, '.' white, anything
// else transparent; width x height with the hot spot given.
CursorHandle CreateCursorFromRows(const char* const* rows, int width, int height, int hotX, int hotY);
CursorHandle GetArrowCursor();
void SetCursor(CursorHandle cursor); // the pointer's shape until the next SetCursor

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

// Adds a client rectangle (null: the whole client area) to the window's
// invalid region; erase = fill it with the class background before painting.
// The paint is deferred to the message loop unless UpdateWindow comes first.
void InvalidateRect(WindowHandle window, const Rect* rect, int erase);
// Paints at once (MSG_PAINT) if anything is invalid; otherwise does nothing.
void UpdateWindow(WindowHandle window);

// Inside MSG_PAINT: a context clipped to the invalid region, which is erased
// if asked and then counts as valid. EndPaint shows the result.
DrawContext BeginPaint(WindowHandle window, Rect* paintRect);
void EndPaint(WindowHandle window, DrawContext dc);
// Outside a paint: draws straight onto the window's backing image, which the
// screen shows; what is drawn stays until it is painted over.
DrawContext GetDrawContext(WindowHandle window);
void ReleaseDrawContext(WindowHandle window, DrawContext dc);

// ---------------------------------------------------------------------------
// Drawing, in pixels of the window's client area. A new context has: black
// text, opaque white text background, left/top text alignment, the system
// font, the black pen.
// ---------------------------------------------------------------------------

enum : int { ALIGN_LEFT = 0, ALIGN_TOP = 0, ALIGN_CENTER = 6, ALIGN_BASELINE = 24 };
void SetTextAlign(DrawContext dc, int align);
enum : int { BACKGROUND_TRANSPARENT = 1, BACKGROUND_OPAQUE = 2 };
int SetBackgroundMode(DrawContext dc, int mode); // returns the previous mode
Colour SetTextColour(DrawContext dc, Colour colour); // returns the previous colour

// Draws `length` bytes of cp949 text with its reference point at (x, y). In a
// fixed-pitch font every byte takes one cell, so a two-byte character takes
// exactly two.
void DrawText(DrawContext dc, int x, int y, const char* text, int length);
// One line centred horizontally and vertically in rect (length -1: up to the NUL).
void DrawTextCentred(DrawContext dc, const Rect* rect, const char* text, int length);

enum StockPen : int { PEN_BLACK, PEN_WHITE };
void SelectStockPen(DrawContext dc, StockPen pen);
void MoveTo(DrawContext dc, int x, int y);
void LineTo(DrawContext dc, int x, int y); // leaves out its end point

void FillRect(DrawContext dc, const Rect* rect, StockBrush brush);
void InvertRect(DrawContext dc, const Rect* rect);

// Bitmaps from memory: width x height pixels, 0xAARRGGBB rows from the top.
BitmapHandle CreateBitmap(int width, int height, const uint32_t* pixels);
void DrawBitmap(DrawContext dc, BitmapHandle bitmap, int x, int y); // the whole bitmap, copied

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

struct FontDescription {
    int height;        // < 0: character height in logical units; > 0: cell height; 0: default
    int width;         // average character width, 0 = natural
    int weight;        // 0 don't care, 700 bold
    int italic, underline, strikeOut;
    int charSet;       // 129 Korean
    char face[32];     // cp949 face name
};
// "굴림체" resolves to an installed fixed-pitch Korean face whose two-byte
// characters are exactly two cells wide. Returns null when no font can be made.
FontHandle CreateFont(const FontDescription* description);
// Whether the installed face that `face` (cp949, as in FontDescription)
// resolves to is there: 1 when it is; 0 when text asked for in that face is
// drawn in whatever stands in for it (another face, or boxes where the
// system has no font at all). The name of that face (cp949, NUL-terminated,
// cut to capacity - 1 bytes) goes into family when it is not null.
int FontFaceInstalled(const char* face, char* family, int capacity);
// Selects a font (null: the system font); returns the previously selected one.
FontHandle SelectFont(DrawContext dc, FontHandle font);
void DeleteFont(FontHandle font);

struct TextMetrics {
    int height;         // cell height
    int ascent, descent;
    int averageCharWidth; // the cell width of a fixed-pitch font
    int maxCharWidth;
};
void GetTextMetrics(DrawContext dc, TextMetrics* metrics);

enum DeviceCap : int {
    CAP_LOGPIXELSX, CAP_LOGPIXELSY, // logical pixels per inch
    CAP_HORZRES, CAP_VERTRES,       // pixels of the screen
    CAP_HORZSIZE, CAP_VERTSIZE,     // millimetres of the screen
};
int GetDeviceCaps(DrawContext dc, DeviceCap cap);

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------

// The text (cp949) of the MENU_STATUS row `command` of a top-level window's
// class menu, shown from now on.
void SetMenuStatus(WindowHandle window, int command, const char* text);

// A pop-up menu built from rows (the rows as a whole form the pop-up).
MenuHandle CreatePopupMenu(const MenuRow* rows, int count);
void DestroyMenu(MenuHandle menu);
// Shows the menu at a screen point and waits for a choice; a chosen command
// is posted to owner as MSG_COMMAND. Returns at once after the menu closes.
void TrackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY);

// ---------------------------------------------------------------------------
// Boxes and dialogs
// ---------------------------------------------------------------------------

enum : unsigned {
    BOX_OK = 0x00, BOX_YESNOCANCEL = 0x03, BOX_YESNO = 0x04,
    BOX_ICON_QUESTION = 0x20, BOX_ICON_WARNING = 0x30, BOX_ICON_INFORMATION = 0x40,
};
enum : int { ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };
// A modal box (owner may be null); returns the answer. Other windows keep
// repainting while it is up.
int MessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style);

struct FileFilter {
    const char* description; // "RurAvezo Semantics Files (*.sem)"
    const char* pattern;     // "*.sem"
};
struct FileDialogSettings {
    const FileFilter* filters;
    int filterCount;
    const char* defaultSuffix; // added to a name typed without one
    int askBeforeReplacing;    // save: ask before replacing an existing file
};
// Runs the open (save = 0) or save dialog, starting from the path in `path`
// (system bytes, may be empty). On confirmation writes the chosen full path
// (NUL-terminated, system bytes) and returns 1; returns 0 when cancelled or
// when the chosen path does not fit `capacity`.
int ChooseFile(WindowHandle owner, int save, const FileDialogSettings* settings, char* path, int capacity);

// Shows the program's help (an HTML text, UTF-8) at its contents, with a search field.
void ShowHelp(WindowHandle owner, const char* html);

// ---------------------------------------------------------------------------
// Progress window
// ---------------------------------------------------------------------------

typedef struct PlatformProgress* ProgressHandle;

// A small modal window over owner (may be null) with one line of cp949 text
// and one button, shown at once, for long work on this thread that calls
// ProcessPendingEvents now and then: meanwhile the other windows take no
// input but keep repainting. ProgressCancelled is 1 once the button was
// pressed (or the window closed); CloseProgressWindow removes the window
// and frees the handle.
ProgressHandle OpenProgressWindow(WindowHandle owner, const char* text, const char* buttonText);
int ProgressCancelled(ProgressHandle progress);
void CloseProgressWindow(ProgressHandle progress);

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

// One character of the clipboard's text.
struct ClipboardChar {
    uint32_t codePoint; // the character, in Unicode
    char bytes[2];      // its code-page-949 bytes
    int length;         // 1 or 2; 0 when code page 949 has no such character
};
// The system clipboard's text, one entry per character into out (at most
// capacity of them). Returns how many characters the clipboard holds, more
// than capacity when they did not all fit; 0 when it holds no text.
int GetClipboardText(ClipboardChar* out, int capacity);
// Puts `length` bytes of cp949 text on the system clipboard as Unicode text,
// each character as the panels draw it. 1 when done.
int SetClipboardText(const char* text, int length);
