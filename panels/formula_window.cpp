// SPDX-License-Identifier: GPL-3.0-or-later
// The formula editor window, class "ChildFormula": the panel where the
// student types formulas. It shows the lines with the "*" marker on the
// current row, "%2d." line numbers and the text from cell 5, owns the caret,
// and turns keys, characters, clicks and the private messages into the text
// model's operations (editor_model.cpp), redrawing no more than each result
// names. A typed character is drawn straight onto the window; everything else
// goes through a paint, and every paint first tells the inspector the number
// of the current line.
//
// The view scrolls: window row r shows line TopLine + r, the view follows the
// current line so that it and its caret are always in sight, and the vertical scroll bar
// moves the view. While every line fits, TopLine stays 0 and row r shows line
// r + 1 as numbered.
#include "panels/formula_window.h"

#include <cstdio>

#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/handles.h"
#include "panels/messages.h"

static_assert(CHAR_KEY_BASE == KEYBOARD_CHAR_BASE, "the keyboard and the editor agree on key values");

constexpr int TEXT_CELL = 5;    // the line's bytes start at this cell
constexpr int NUMBER_CELL = 1;  // "%2d." takes cells 1 to 3
constexpr int NUMBER_LENGTH = 3;
constexpr int CARET_HEIGHT = 2; // the caret bar, pixels high

// The window's one state record.
struct FormulaWindowRecord {
    WindowHandle window; // this panel, for the model's callers that have no handle
    int cellWidth;       // pixels per byte, the panel font's average width, measured at creation
    int rowHeight;       // pixels per row, the panel font's height, measured at creation
    int clientWidth;     // from the latest MSG_SIZE
    int clientHeight;
    int topLine;         // index of the line on window row 0: the scroll position
    int scrollMax;       // the bar's range is 0..scrollMax
    int hasCaret;        // 1 between MSG_SETFOCUS and MSG_KILLFOCUS
};
static FormulaWindowRecord Editor = {nullptr, 8, 16, 0, 0, 0, 0, 0};

// 1 while an evaluation game holds the current line (LockFormulaLine).
static int LineLocked = 0;

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

// Rows that fit wholly in the window together with the caret bar under the
// lowest of them (at least one): the rows the current line may occupy.
static int VisibleRows() {
    int rows = (Editor.clientHeight - CARET_HEIGHT) / Editor.rowHeight;
    return rows > 0 ? rows : 1;
}

// The top pixel of line `line` in the window.
static int LineTop(int line) { return (line - Editor.topLine) * Editor.rowHeight; }

// The scroll maximum for the present line count: room for the lines and two
// more rows below them.
static int ScrollMaximum() {
    int max = FormulaLines.count + 2 - Editor.clientHeight / Editor.rowHeight;
    return max > 0 ? max : 0;
}

// Puts the caret bar at the caret, and tells a screen reader the current
// line and where the caret is in it.
static void PlaceCaretBar() {
    SetAccessibleText(Editor.window, CurrentLine, CaretColumn);
    if (!Editor.hasCaret) return;
    SetCaretPosition((CaretColumn + TEXT_CELL) * Editor.cellWidth, LineTop(CaretRow) + Editor.rowHeight);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Selects a fresh panel font into dc; DropFont puts the system font back and deletes it.
static FontHandle TakeFont(DrawContext dc) {
    FontHandle font = MakePanelFont(dc);
    SelectFont(dc, font);
    return font;
}
static void DropFont(DrawContext dc, FontHandle font) {
    SelectFont(dc, nullptr);
    if (font) DeleteFont(font);
}

static void DrawCell(DrawContext dc, int cell, int line, const char* text, int length) {
    DrawText(dc, cell * Editor.cellWidth, LineTop(line), text, length);
}

// One line as painted: the marker, the number, the text.
static void DrawLine(DrawContext dc, int line) {
    if (line == CaretRow) DrawCell(dc, 0, line, "*", 1);
    char number[16];
    snprintf(number, sizeof number, "%2d.", line + 1);
    DrawCell(dc, NUMBER_CELL, line, number, NUMBER_LENGTH);
    const char* text = line == CaretRow ? CurrentLine : FormulaLines.lines[line];
    int length = 0;
    while (text[length]) length++;
    DrawCell(dc, TEXT_CELL, line, text, length);
}

static void HideCaretBar() {
    if (Editor.hasCaret) HideCaret(Editor.window);
}
static void ShowCaretBar() {
    if (Editor.hasCaret) ShowCaret(Editor.window);
}

// Repaints the lines first..last now (last < 0: down to the bottom of the window).
static void RepaintLines(int first, int last) {
    Rect r = {0, LineTop(first), Editor.clientWidth, last < 0 ? Editor.clientHeight : LineTop(last + 1)};
    InvalidateRect(Editor.window, &r, 1);
    UpdateWindow(Editor.window);
}

static void RepaintAll() {
    InvalidateRect(Editor.window, nullptr, 1);
    UpdateWindow(Editor.window);
}

// The bytes just inserted and the rest of the line after them, drawn straight
// onto the window without a paint.
static void DrawInsertion(int column) {
    HideCaretBar();
    DrawContext dc = GetDrawContext(Editor.window);
    FontHandle font = TakeFont(dc);
    int length = 0;
    while (CurrentLine[length]) length++;
    DrawCell(dc, TEXT_CELL + column, CaretRow, CurrentLine + column, length - column);
    DropFont(dc, font);
    ReleaseDrawContext(Editor.window, dc);
    ShowCaretBar();
}

// A click moved to another line: the marker moves, the text is already right.
static void MoveMarker(int previous) {
    DrawContext dc = GetDrawContext(Editor.window);
    FontHandle font = TakeFont(dc);
    DrawCell(dc, 0, previous, " ", 1);
    DrawCell(dc, 0, CaretRow, "*", 1);
    DropFont(dc, font);
    ReleaseDrawContext(Editor.window, dc);
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------

// Sets the bar's range from the line count and keeps the view inside it.
static void UpdateScrollRange() {
    int max = ScrollMaximum();
    if (max != Editor.scrollMax) {
        Editor.scrollMax = max;
        SetScrollRange(Editor.window, 0, max, 0);
    }
    if (Editor.topLine > max) Editor.topLine = max;
}

// Moves the view so that the current line lies wholly in it. 1 when it moved.
static int ScrollToCaret() {
    int top = Editor.topLine;
    if (CaretRow < top) top = CaretRow;
    if (CaretRow >= top + VisibleRows()) top = CaretRow - VisibleRows() + 1;
    if (top > Editor.scrollMax) top = Editor.scrollMax;
    if (top < 0) top = 0;
    if (top == Editor.topLine) return 0;
    Editor.topLine = top;
    SetScrollPosition(Editor.window, top, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// After an operation
// ---------------------------------------------------------------------------

// Redraws what `result` names; when the view had to move to keep the current
// line in sight, the whole window instead.
static void ShowResult(EditResult result) {
    if (result.kind == EDIT_NOTHING) return;
    UpdateScrollRange();
    if (ScrollToCaret()) {
        RepaintAll();
        return;
    }
    switch (result.kind) {
    case EDIT_ROWS: {
        RepaintLines(result.first, result.last);
        break;
    }
    case EDIT_ROWS_FROM: {
        RepaintLines(result.first, -1);
        break;
    }
    case EDIT_INSERTED: {
        DrawInsertion(result.first);
        break;
    }
    case EDIT_ROW_CHANGED: {
        HideCaretBar();
        MoveMarker(result.first);
        if (InspectorWindow) SendMessage(InspectorWindow, MSG_CURRENT_LINE, (WParam)(CaretRow + 1), 0);
        ShowCaretBar();
        break;
    }
    case EDIT_EVERYTHING: {
        RepaintAll();
        break;
    }
    case EDIT_NOTHING:
    case EDIT_CARET:
        break;
    }
}

// ---------------------------------------------------------------------------
// Message handlers
// ---------------------------------------------------------------------------

static void OnCreate(WindowHandle window) {
    Editor.window = window;
    SetAccessibleName(window, "\xBD\xC4 \xC6\xED\xC1\xFD\xB1\xE2" /* 식 편집기 */);
    DrawContext dc = GetDrawContext(window);
    FontHandle font = TakeFont(dc);
    TextMetrics metrics;
    GetTextMetrics(dc, &metrics);
    DropFont(dc, font);
    ReleaseDrawContext(window, dc);
    // Clicks and rows divide by these: never let a failed measurement make them 0.
    Editor.cellWidth = metrics.averageCharWidth > 0 ? metrics.averageCharWidth : 1;
    Editor.rowHeight = metrics.height > 0 ? metrics.height : 1;
    Editor.topLine = 0;
    Editor.scrollMax = 0;
    Editor.hasCaret = 0;
    LineLocked = 0; // a new editor holds no line for a game or a proposal
    SetUpFormulaLines();
    PlaceCaretBar();
}

static void OnSize(LParam lParam) {
    Editor.clientWidth = LowWord((uintptr_t)lParam);
    Editor.clientHeight = HighWord((uintptr_t)lParam);
    Editor.scrollMax = ScrollMaximum();
    SetScrollRange(Editor.window, 0, Editor.scrollMax, 0);
    if (Editor.topLine > Editor.scrollMax) Editor.topLine = Editor.scrollMax;
    if (!ScrollToCaret()) SetScrollPosition(Editor.window, Editor.topLine, 1);
    InvalidateRect(Editor.window, nullptr, 1);
}

static void OnSetFocus() {
    if (Editor.hasCaret) return;
    CreateCaret(Editor.window, Editor.cellWidth, CARET_HEIGHT);
    Editor.hasCaret = 1;
    PlaceCaretBar();
    ShowCaret(Editor.window);
}

static void OnKillFocus() {
    if (!Editor.hasCaret) return;
    HideCaret(Editor.window);
    DestroyCaret();
    Editor.hasCaret = 0;
}

static void OnPaint() {
    if (InspectorWindow) SendMessage(InspectorWindow, MSG_CURRENT_LINE, (WParam)(CaretRow + 1), 0);
    HideCaretBar();
    Rect paintRect;
    DrawContext dc = BeginPaint(Editor.window, &paintRect);
    FontHandle font = TakeFont(dc);
    int last = Editor.topLine + Editor.clientHeight / Editor.rowHeight; // the partly shown row too
    for (int line = Editor.topLine; line < FormulaLines.count && line <= last; line++) DrawLine(dc, line);
    DropFont(dc, font);
    EndPaint(Editor.window, dc);
    ShowCaretBar();
    PlaceCaretBar();
}

// The keys that edit or move, by virtual key; any other key does nothing.
static EditResult KeyOperation(int key) {
    switch (key) {
    case KEY_RETURN: return NewLine();
    case KEY_HOME: return MoveHome();
    case KEY_END: return MoveEnd();
    case KEY_LEFT: return MoveLeft();
    case KEY_RIGHT: return MoveRight();
    case KEY_UP: return MoveUp();
    case KEY_DOWN: return MoveDown();
    case KEY_DELETE: return DeleteAtCaret(IsShiftDown());
    default: return EditResult{EDIT_NOTHING, 0, 0};
    }
}

// The keys that move the caret along the current line: all a locked line takes.
static int MovesAlongTheLine(int key) {
    return key == KEY_HOME || key == KEY_END || key == KEY_LEFT || key == KEY_RIGHT;
}

static void OnKeyDown(WParam key) {
    if (LineLocked && !MovesAlongTheLine((int)key)) {
        // Keys the editor ignores anyway (Escape, F-keys, Shift) stay silent.
        if (key == KEY_RETURN || key == KEY_UP || key == KEY_DOWN || key == KEY_DELETE) Beep();
        return;
    }
    BeginDocumentEdit();
    ShowResult(KeyOperation((int)key));
    EndDocumentEdit(EDIT_STEP_OTHER);
    PlaceCaretBar();
}

// A character, once per repetition in the low word of lParam. A locked line
// takes none: every character the editor would type or act on is refused.
static void OnChar(WParam value, LParam lParam) {
    if (LineLocked) {
        if (CharacterEdits((int)value)) Beep();
        return;
    }
    int repeat = LowWord((uintptr_t)lParam);
    int typed = 1; // only insertions: a run of them undoes as one step
    BeginDocumentEdit();
    for (int i = 0; i < repeat; i++) {
        EditResult result = TypeChar((int)value, IsShiftDown());
        if (result.kind != EDIT_INSERTED && result.kind != EDIT_NOTHING) typed = 0;
        ShowResult(result);
    }
    EndDocumentEdit(typed ? EDIT_STEP_TYPING : EDIT_STEP_OTHER);
    PlaceCaretBar();
}

// A click: the focus comes here; cells 0..5 mean column 0, cell 5 + k column k.
static void OnLeftButtonDown(LParam lParam) {
    SetFocus(Editor.window);
    int x = LowWord((uintptr_t)lParam), y = HighWord((uintptr_t)lParam);
    int cell = x / Editor.cellWidth - TEXT_CELL;
    if (cell < 0) cell = 0;
    int line = y / Editor.rowHeight + Editor.topLine;
    if (LineLocked && line != CaretRow) {
        Beep();
        return;
    }
    EditResult result = PlaceCaret(line, cell);
    if (result.kind == EDIT_NOTHING) return;
    ShowResult(result);
    PlaceCaretBar();
}

// 1 when done; 0 when the current line could not be stored (it stays here).
static int OnSyncFormulas(WParam request) {
    if (request == 0) return StoreCurrentLine();
    LoadFirstLine();
    // A new document starts at its top; the reader's caller repaints.
    Editor.topLine = 0;
    Editor.scrollMax = ScrollMaximum();
    SetScrollRange(Editor.window, 0, Editor.scrollMax, 0);
    SetScrollPosition(Editor.window, 0, 1);
    PlaceCaretBar();
    return 1;
}

// The scroll bar moves the view; the caret stays on its line, wherever that is.
static void OnVerticalScroll(WParam wParam) {
    int top = Editor.topLine;
    switch (LowWord(wParam)) {
    case SCROLL_LINEUP: top--; break;
    case SCROLL_LINEDOWN: top++; break;
    case SCROLL_PAGEUP: top -= VisibleRows(); break;
    case SCROLL_PAGEDOWN: top += VisibleRows(); break;
    case SCROLL_THUMBTRACK: top = HighWord(wParam); break;
    case SCROLL_TOP: top = 0; break;
    case SCROLL_BOTTOM: top = Editor.scrollMax; break;
    default: break;
    }
    if (top > Editor.scrollMax) top = Editor.scrollMax;
    if (top < 0) top = 0;
    if (top == Editor.topLine) return;
    Editor.topLine = top;
    SetScrollPosition(Editor.window, top, 1);
    RepaintAll();
}

MsgResult FormulaWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case MSG_CREATE: OnCreate(window); return 0;
    case MSG_SIZE: OnSize(lParam); return 0;
    case MSG_SETFOCUS: OnSetFocus(); return 0;
    case MSG_KILLFOCUS: OnKillFocus(); return 0;
    case MSG_PAINT: OnPaint(); return 0;
    case MSG_KEYDOWN: OnKeyDown(wParam); return 0;
    case MSG_CHAR: OnChar(wParam, lParam); return 0;
    case MSG_LBUTTONDOWN: OnLeftButtonDown(lParam); return 0;
    case MSG_VSCROLL: OnVerticalScroll(wParam); return 0;
    case MSG_KEYBOARD_INPUT: SendMessage(window, MSG_CHAR, wParam, lParam); return 0;
    case MSG_SYNC_FORMULAS: return OnSyncFormulas(wParam);
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}

void LockFormulaLine(int locked) { LineLocked = locked != 0; }

void RefreshFormulaWindow(WindowHandle window) {
    Editor.window = window;
    UpdateScrollRange();
    ScrollToCaret();
    RepaintAll();
    PlaceCaretBar();
}

void ClearFormulaWindow(WindowHandle window) {
    Editor.window = window;
    ClearEditor();
    Editor.topLine = 0;
    UpdateScrollRange();
    SetScrollPosition(window, 0, 1);
    RepaintAll();
    PlaceCaretBar();
}
