// SPDX-License-Identifier: GPL-3.0-or-later
// The RurAvezo view, class "ChildRurAvezo": the 8 x 8 board at the left and a
// palette of three shapes at the right. The student drags a shape from the
// palette onto an empty square to add an object, drags an object to move it,
// drags it off the board to remove it, and sizes or names it through the
// pop-up menu of the right button.
//
// The view edits the global grid (core/world.h) in place and keeps no copy of
// the world. It neither reads nor writes files and never marks the document
// modified. Each drop and each pop-up command is one step of the edit
// history (panels/edit_history.h). Feedback during a drag (lighting a square, placing an object) is
// drawn straight onto the window; pop-up commands and New go through a paint.
//
// While an evaluation game holds the board (SetBoardChooser) the world stays
// as it is: a click on a square chooses it for the game, and the objects the
// game has chosen carry their variables' letters (SetBoardMarks).
//
// A proposed world (SetBoardProposal) is drawn in place of the grid, with a
// coloured frame on each square it changes; it is only shown, never stored
// in the grid, and the board takes no edits meanwhile.
#include "panels/ruravezo.h"

#include <cstdio>
#include <cstring>

#include "core/world.h"
#include "panels/edit_history.h"
#include "panels/font.h"
#include "panels/handles.h"
#include "panels/messages.h"
#include "platform/platform.h"
#include "resources/pictures.h"
#include "resources/ruravezo_menu.h"


// ---------------------------------------------------------------------------
// Geometry, in client pixels of the panel
// ---------------------------------------------------------------------------

constexpr int BOARD_ORIGIN = 13; // board's top-left grid line; palette's top line; the right margin
constexpr int CELL_PITCH = 34;   // 33 pixels of square inside + 1 pixel of grid line
constexpr int PANEL_WIDTH = 350; // the palette is placed from this, not from the window's size
constexpr int BOARD_END = BOARD_ORIGIN + CELL_PITCH * GRID_COLUMNS;         // 285, the last grid line
constexpr int PALETTE_LEFT = PANEL_WIDTH - BOARD_ORIGIN - CELL_PITCH;        // 303
constexpr int PALETTE_RIGHT = PANEL_WIDTH - BOARD_ORIGIN;                    // 337, exclusive
constexpr int PALETTE_SLOTS = 3;
constexpr int PALETTE_END = BOARD_ORIGIN + CELL_PITCH * PALETTE_SLOTS;       // 115, exclusive
constexpr int PALETTE_COLUMN = GRID_COLUMNS;  // palette slots are (8, 0..2)
constexpr int PICTURE_INSET = 2;              // a picture stands 2 pixels in from its square's corner
constexpr int LABEL_DX = 17;                  // the name's centre, from the square's left
constexpr int LABEL_DY = 23;                  // the name's baseline, from the square's top
constexpr int MARK_INSET = 1;                 // a mark's box stands 1 pixel in from its square's corner
constexpr int MARK_PADDING = 2;               // pixels between the box's frame and its text, left and right
constexpr int MARK_CAPACITY = 16;             // bytes of one object's marks, "x,y,z,u,v,w" and the NUL
constexpr int FRAME_WIDTH = 2;                // pixels of a proposal's frame, inside the square
constexpr int FRAME_LENGTH = CELL_PITCH - 1;  // the frame runs along the square's 33 inside pixels
constexpr int FOCUS_INSET = 3;                // the keyboard's frame stands 3 pixels inside, within a proposal's
constexpr int FOCUS_WIDTH = 2;
constexpr int FOCUS_LENGTH = FRAME_LENGTH - 2 * (FOCUS_INSET - 1); // 29
constexpr unsigned FOCUS_FRAME_COLOUR = 0x0040E0u;                 // 0x00RRGGBB, blue against grey, white and purple

enum Zone : int { ZONE_NONE = 0, ZONE_BOARD = 1, ZONE_PALETTE = 2 };

// A board square (0..7, 0..7), a palette slot (8, 0..2), or nowhere (-1, -1).
struct Square {
    int column, row;
};
static const Square NOWHERE = {-1, -1};

// What each palette slot gives: always the medium kind of its shape; the
// drag cursor follows from the shape.
static const ObjectKind PaletteKinds[PALETTE_SLOTS] = {
    MakeKind(SHAPE_CIRCLE, SIZE_MEDIUM),   // slot 0
    MakeKind(SHAPE_SQUARE, SIZE_MEDIUM),   // slot 1
    MakeKind(SHAPE_TRIANGLE, SIZE_MEDIUM), // slot 2
};

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// The one drag of the program. The panel is idle while `cursor` is the arrow.
struct DragStateRecord {
    CursorHandle cursor;        // the drag's cursor; ArrowCursor when no drag is in progress
    ObjectKind kind;            // kind of the object being dragged
    Label label;                // its name (0 for an object from the palette)
    int fromPalette;            // 1 when the drag started on the palette
    int sourceColumn;           // the square a board object was lifted from
    int sourceRow;
    int refused;                // 1 when the last release was refused; reset at every release
    int litColumn;              // the square reported by the last drag move, (-1, -1) at start
    int litRow;
    LParam popupPoint;          // client point of the last right release that was not refused
};
static DragStateRecord DragState;

// The evaluation game's hold on the board.
struct GameModeRecord {
    WindowHandle chooser;                   // gets MSG_OBJECT_CHOSEN; null while no game holds the board
    int pressedColumn;                      // the square of the last left press in game mode, (-1, -1) none
    int pressedRow;
    char marks[GRID_CELLS][MARK_CAPACITY];  // by CellIndex: the letters drawn on the object, "" for none
};
static GameModeRecord GameMode;

// A proposed world shown on the board.
struct ProposalRecord {
    int shown;                           // 1 while the board shows cells instead of the grid
    Cell cells[GRID_CELLS];              // the proposed world, by CellIndex
    unsigned char changed[GRID_CELLS];   // 1 on the squares it changes
};
static ProposalRecord Proposal;

// The keyboard's square: a frame the arrow keys move over the board while it
// has the focus, and on which the keys act as the mouse would.
struct KeySquareRecord {
    int column, row; // the square in focus, (0, 0) at start
    int focused;     // the board has the keyboard focus: the frame is shown
};
static KeySquareRecord KeySquare;

// Resources of the panel. The pictures and cursors are made once and kept for
// the whole run; the menu lives as long as the window.
static MenuHandle PopupMenu;                       // the "RurAvezo" pop-up menu
static BitmapHandle ObjectBitmaps[KIND_MAX + 1];   // by kind; entry 0 unused
static CursorHandle DragCursors[SHAPE_COUNT];      // by Shape
static BitmapHandle FrameAcross;                   // a proposal frame's top or bottom side
static BitmapHandle FrameDown;                     // its left or right side
static BitmapHandle FocusAcross;                   // the keyboard's frame, top or bottom side
static BitmapHandle FocusDown;                     // its left or right side

// ---------------------------------------------------------------------------
// Geometry helpers
// ---------------------------------------------------------------------------

static int SameSquare(Square a, Square b) { return a.column == b.column && a.row == b.row; }

static Zone SquareZone(Square s)
{
    if (s.column >= 0 && s.column < GRID_COLUMNS && s.row >= 0 && s.row < GRID_ROWS)
        return ZONE_BOARD;
    if (s.column == PALETTE_COLUMN && s.row >= 0 && s.row < PALETTE_SLOTS)
        return ZONE_PALETTE;
    return ZONE_NONE;
}

// The square under a mouse message's point. x and y are the low and high
// 16 bits taken as unsigned, so a point left of or above the panel (which the
// toolkit reports during a drag) lands far to the right or below: nowhere.
static Square PointToSquare(LParam point)
{
    int x = LowWord((uintptr_t)point);
    int y = HighWord((uintptr_t)point);
    if (x >= BOARD_ORIGIN && x < BOARD_END) {
        if (y >= BOARD_ORIGIN && y < BOARD_END)
            return {(x - BOARD_ORIGIN) / CELL_PITCH, (y - BOARD_ORIGIN) / CELL_PITCH};
        return NOWHERE;
    }
    if (x >= PALETTE_LEFT && x < PALETTE_RIGHT) {
        if (y >= BOARD_ORIGIN && y < PALETTE_END)
            return {PALETTE_COLUMN, (y - BOARD_ORIGIN) / CELL_PITCH};
        return NOWHERE;
    }
    return NOWHERE;
}

// The rectangle of a square, grid line at its top and left included.
static Rect SquareRect(Square s)
{
    int left = BOARD_ORIGIN + CELL_PITCH * s.column;
    int top = BOARD_ORIGIN + CELL_PITCH * s.row;
    return {left, top, left + CELL_PITCH, top + CELL_PITCH};
}

static Cell* SquareCell(Square s) { return &RurAvezo[MakeCellIndex(s.column, s.row)]; }

static int IsEmptyBoardSquare(Square s)
{
    return SquareZone(s) == ZONE_BOARD && SquareCell(s)->kind == KIND_EMPTY;
}

// A drag is in progress while the state holds one of the drag cursors.
static int DragInProgress() { return DragState.cursor != nullptr && DragState.cursor != ArrowCursor; }

static CursorHandle ShapeCursor(ObjectKind kind) { return DragCursors[KindShape(kind)]; }

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// A game's mark at the top-left corner of a square: its letters, black in
// the panel font, in a white box with a black frame. Leaves the context's
// text settings for marks.
static void DrawMark(DrawContext dc, const Rect& square, const char* text)
{
    FontHandle font = MakePanelFont(dc);
    FontHandle previous = SelectFont(dc, font);
    TextMetrics metrics;
    GetTextMetrics(dc, &metrics);
    int length = (int)strlen(text);
    int left = square.left + 1 + MARK_INSET, top = square.top + 1 + MARK_INSET;
    Rect box = {left, top, left + length * metrics.averageCharWidth + 2 * MARK_PADDING + 2, top + metrics.height + 2};
    FillRect(dc, &box, BRUSH_WHITE);
    SelectStockPen(dc, PEN_BLACK);
    MoveTo(dc, box.left, box.top);
    LineTo(dc, box.right - 1, box.top);
    LineTo(dc, box.right - 1, box.bottom - 1);
    LineTo(dc, box.left, box.bottom - 1);
    LineTo(dc, box.left, box.top);
    SetTextAlign(dc, ALIGN_LEFT | ALIGN_TOP);
    SetBackgroundMode(dc, BACKGROUND_TRANSPARENT);
    SetTextColour(dc, MakeColour(0, 0, 0));
    DrawText(dc, box.left + 1 + MARK_PADDING, box.top + 1, text, length);
    SelectFont(dc, previous);
    DeleteFont(font);
}

// The keyboard's frame on the square in focus, while the board has the focus.
static void DrawKeySquare(DrawContext dc)
{
    if (!KeySquare.focused)
        return;
    Rect square = SquareRect({KeySquare.column, KeySquare.row});
    int left = square.left + FOCUS_INSET, top = square.top + FOCUS_INSET;
    DrawBitmap(dc, FocusAcross, left, top);
    DrawBitmap(dc, FocusAcross, left, top + FOCUS_LENGTH - FOCUS_WIDTH);
    DrawBitmap(dc, FocusDown, left, top);
    DrawBitmap(dc, FocusDown, left + FOCUS_LENGTH - FOCUS_WIDTH, top);
}

// An object's picture and its name, white and centred, on the square in
// column c and row r, on any context, then the keyboard's frame if the square
// is in focus, and over them the game's mark if the object has one. Leaves the context's text settings for names or marks.
static void DrawObject(DrawContext dc, ObjectKind kind, int label, int c, int r)
{
    Rect square = SquareRect({c, r});
    DrawBitmap(dc, ObjectBitmaps[kind], square.left + PICTURE_INSET, square.top + PICTURE_INSET);

    const char* text = LabelText(label);
    const char* mark = GameMode.marks[MakeCellIndex(c, r)];
    int focused = c == KeySquare.column && r == KeySquare.row;
    if (text[0] == '\0') {
        if (focused)
            DrawKeySquare(dc);
        if (mark[0] != '\0')
            DrawMark(dc, square, mark);
        return;
    }
    SetTextAlign(dc, ALIGN_BASELINE | ALIGN_CENTER);
    SetBackgroundMode(dc, BACKGROUND_TRANSPARENT);
    SetTextColour(dc, MakeColour(255, 255, 255));
    int x = square.left + LABEL_DX + (label == 2 ? 1 : 0);    // "b" looks centred one pixel right
    int y = square.top + LABEL_DY + (KindShape(kind) == SHAPE_TRIANGLE ? 2 : 0); // lower on a triangle's wide part
    DrawText(dc, x, y, text, (int)strlen(text));
    if (focused)
        DrawKeySquare(dc);
    if (mark[0] != '\0')
        DrawMark(dc, square, mark);
}

// The world the board shows: the proposal while there is one, else the grid.
static const Cell* ShownWorld() { return Proposal.shown ? Proposal.cells : RurAvezo.cells; }

// The frame of a square a proposal changes: four strips of its colour just
// inside the grid lines, over the picture's edge.
static void DrawChangeFrame(DrawContext dc, int c, int r)
{
    Rect square = SquareRect({c, r});
    int left = square.left + 1, top = square.top + 1;
    DrawBitmap(dc, FrameAcross, left, top);
    DrawBitmap(dc, FrameAcross, left, top + FRAME_LENGTH - FRAME_WIDTH);
    DrawBitmap(dc, FrameDown, left, top);
    DrawBitmap(dc, FrameDown, left + FRAME_LENGTH - FRAME_WIDTH, top);
}

// Fills the inside of a board square (its 33 x 33 pixels within the grid
// lines): white when lit, light grey when not. Straight onto the window.
static void HighlightSquare(WindowHandle window, Square s, int lit)
{
    Rect r = SquareRect(s);
    Rect inside = {r.left + 1, r.top + 1, r.right, r.bottom};
    DrawContext dc = GetDrawContext(window);
    FillRect(dc, &inside, lit ? BRUSH_WHITE : BRUSH_LIGHTGRAY);
    if (s.column == KeySquare.column && s.row == KeySquare.row)
        DrawKeySquare(dc);
    ReleaseDrawContext(window, dc);
}

// Stores an object in a board square and draws it at once; anywhere else,
// does nothing.
static void PlaceObject(WindowHandle window, Square s, ObjectKind kind, int label)
{
    if (SquareZone(s) != ZONE_BOARD)
        return;
    Cell* cell = SquareCell(s);
    cell->kind = kind;
    cell->label = (Label)label;
    HighlightSquare(window, s, 0);
    DrawContext dc = GetDrawContext(window);
    DrawObject(dc, kind, label, s.column, s.row);
    ReleaseDrawContext(window, dc);
}

// Words for an object, cp949: "큰 원, 이름 a", "중간 사각형".
static void DescribeObject(ObjectKind kind, int label, char* out, size_t capacity)
{
    static const char* const SIZE_WORDS[SIZE_COUNT] = {
        "\xC5\xAB",         /* SIZE_LARGE: 큰 */
        "\xC1\xDF\xB0\xA3", /* SIZE_MEDIUM: 중간 */
        "\xC0\xDB\xC0\xBA", /* SIZE_SMALL: 작은 */
    };
    static const char* const SHAPE_WORDS[SHAPE_COUNT] = {
        "\xBF\xF8",                 /* SHAPE_CIRCLE: 원 */
        "\xBB\xE7\xB0\xA2\xC7\xFC", /* SHAPE_SQUARE: 사각형 */
        "\xBB\xEF\xB0\xA2\xC7\xFC", /* SHAPE_TRIANGLE: 삼각형 */
    };
    const char* name = LabelText(label);
    if (name[0] != '\0')
        snprintf(out, capacity, "%s %s, \xC0\xCC\xB8\xA7 %s" /* , 이름 */, SIZE_WORDS[KindSize(kind)],
                 SHAPE_WORDS[KindShape(kind)], name);
    else
        snprintf(out, capacity, "%s %s", SIZE_WORDS[KindSize(kind)], SHAPE_WORDS[KindShape(kind)]);
}

// Tells a screen reader the square in focus and its object, "3열 5행: 큰 원,
// 이름 a" or "3열 5행: 빈 칸" (columns from the left, rows from the top, from
// 1), and what the keys are carrying: ", 옮기는 중: 중간 원".
static void ReportKeySquare(WindowHandle window)
{
    char object[64], carried[96] = "", report[192];
    const Cell& cell = ShownWorld()[MakeCellIndex(KeySquare.column, KeySquare.row)];
    if (cell.kind == KIND_EMPTY)
        snprintf(object, sizeof object, "\xBA\xF3 \xC4\xAD" /* 빈 칸 */);
    else
        DescribeObject(cell.kind, cell.label, object, sizeof object);
    if (DragInProgress()) {
        char what[64];
        DescribeObject(DragState.kind, DragState.label, what, sizeof what);
        snprintf(carried, sizeof carried, ", \xBF\xC5\xB1\xE2\xB4\xC2 \xC1\xDF: %s" /* , 옮기는 중: */, what);
    }
    snprintf(report, sizeof report, "%d\xBF\xAD %d\xC7\xE0: %s%s" /* %d열 %d행: %s%s */, KeySquare.column + 1,
             KeySquare.row + 1, object, carried);
    SetAccessibleDescription(window, report);
}

// The whole panel: grid, palette outline, palette shapes, objects. No square
// is lit after a paint.
static void PaintPanel(WindowHandle window)
{
    Rect paintRect;
    DrawContext dc = BeginPaint(window, &paintRect);

    // The board's nine horizontal and nine vertical lines, in the initial black pen.
    for (int k = 0; k <= GRID_COLUMNS; k++) {
        int at = BOARD_ORIGIN + CELL_PITCH * k;
        MoveTo(dc, BOARD_ORIGIN, at);
        LineTo(dc, BOARD_END + 1, at);
        MoveTo(dc, at, BOARD_ORIGIN);
        LineTo(dc, at, BOARD_END + 1);
    }

    // The palette column's outline and the lines between its slots, in white.
    SelectStockPen(dc, PEN_WHITE);
    for (int k = 0; k <= PALETTE_SLOTS; k++) {
        int at = BOARD_ORIGIN + CELL_PITCH * k;
        MoveTo(dc, PALETTE_LEFT, at);
        LineTo(dc, PALETTE_RIGHT + 1, at);
    }
    MoveTo(dc, PALETTE_LEFT, BOARD_ORIGIN);
    LineTo(dc, PALETTE_LEFT, PALETTE_END);
    MoveTo(dc, PALETTE_RIGHT, BOARD_ORIGIN);
    LineTo(dc, PALETTE_RIGHT, PALETTE_END);

    for (int k = 0; k < PALETTE_SLOTS; k++)
        DrawBitmap(dc, ObjectBitmaps[PaletteKinds[k]], PALETTE_LEFT + PICTURE_INSET,
                   BOARD_ORIGIN + CELL_PITCH * k + PICTURE_INSET);

    // The objects, column by column, each from top to bottom, then a
    // proposal's frames.
    SelectStockPen(dc, PEN_BLACK);
    const Cell* world = ShownWorld();
    for (int c = 0; c < GRID_COLUMNS; c++)
        for (int r = 0; r < GRID_ROWS; r++) {
            const Cell& cell = world[MakeCellIndex(c, r)];
            if (cell.kind != KIND_EMPTY)
                DrawObject(dc, cell.kind, cell.label, c, r);
            if (Proposal.shown && Proposal.changed[MakeCellIndex(c, r)])
                DrawChangeFrame(dc, c, r);
        }
    if (world[MakeCellIndex(KeySquare.column, KeySquare.row)].kind == KIND_EMPTY)
        DrawKeySquare(dc); // on an object DrawObject drew it, under the mark

    EndPaint(window, dc);
    ReportKeySquare(window);
}

// ---------------------------------------------------------------------------
// Message handlers
// ---------------------------------------------------------------------------

// Loads the menu (for this window) and, once per run, the pictures and the
// cursors; the panel starts idle.
static void OnCreate(WindowHandle window)
{
    SetAccessibleName(window, "\xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6 \xC6\xC7" /* 토이우주 판 */);
    PopupMenu = CreatePopupMenu(RurAvezoMenuRows, RurAvezoMenuRowCount);
    if (!ObjectBitmaps[1]) {
        for (int kind = 1; kind <= KIND_MAX; kind++)
            ObjectBitmaps[kind] = LoadPictureBitmap(BITMAP_FIRST_OBJECT - 1 + kind);
        DragCursors[SHAPE_CIRCLE] = LoadDragCursor(CURSOR_CIRCLE);
        DragCursors[SHAPE_SQUARE] = LoadDragCursor(CURSOR_SQUARE);
        DragCursors[SHAPE_TRIANGLE] = LoadDragCursor(CURSOR_TRIANGLE);
        uint32_t pixels[FRAME_LENGTH * FRAME_WIDTH];
        for (uint32_t& p : pixels)
            p = 0xFF000000u | PROPOSAL_FRAME_COLOUR;
        FrameAcross = CreateBitmap(FRAME_LENGTH, FRAME_WIDTH, pixels);
        FrameDown = CreateBitmap(FRAME_WIDTH, FRAME_LENGTH, pixels);
        uint32_t focus[FOCUS_LENGTH * FOCUS_WIDTH];
        for (uint32_t& p : focus)
            p = 0xFF000000u | FOCUS_FRAME_COLOUR;
        FocusAcross = CreateBitmap(FOCUS_LENGTH, FOCUS_WIDTH, focus);
        FocusDown = CreateBitmap(FOCUS_WIDTH, FOCUS_LENGTH, focus);
    }
    KeySquare = KeySquareRecord{};
    DragState = DragStateRecord{};
    DragState.cursor = ArrowCursor;
    DragState.litColumn = NOWHERE.column;
    DragState.litRow = NOWHERE.row;
    GameMode = GameModeRecord{};
    GameMode.pressedColumn = NOWHERE.column;
    GameMode.pressedRow = NOWHERE.row;
    Proposal = ProposalRecord{};
}

static void OnDestroy()
{
    DestroyMenu(PopupMenu);
    PopupMenu = nullptr;
}

// Left or right press: lifts the object under the pointer, or takes a medium
// shape from the palette. A press while a drag is already in progress (the
// other button going down) is ignored, so that the lifted object is not lost.
static void OnPress(WindowHandle window, LParam point)
{
    if (DragInProgress())
        return;
    Square s = PointToSquare(point);
    switch (SquareZone(s)) {
    case ZONE_BOARD: {
        Cell* cell = SquareCell(s);
        DragState.kind = cell->kind;
        DragState.label = cell->label;
        if (cell->kind == KIND_EMPTY) {
            DragState.cursor = ArrowCursor;
            return;
        }
        DragState.fromPalette = 0;
        DragState.cursor = ShapeCursor(cell->kind);
        // The object leaves the world while it is carried; for the edit
        // history the board is still the one before the press until the drop.
        HoldBoardForEdits(RurAvezo.cells);
        cell->kind = KIND_EMPTY;
        DragState.sourceColumn = s.column;
        DragState.sourceRow = s.row;
        HighlightSquare(window, s, 1);
        break;
    }
    case ZONE_PALETTE: {
        DragState.fromPalette = 1;
        DragState.kind = PaletteKinds[s.row];
        DragState.cursor = ShapeCursor(DragState.kind);
        DragState.label = LABEL_NONE;
        break;
    }
    case ZONE_NONE: {
        DragState.cursor = ArrowCursor;
        return;
    }
    }
    // The pointer is on the pressed square now: a move off it unlights the
    // source square, even when the first move already lands elsewhere.
    DragState.litColumn = s.column;
    DragState.litRow = s.row;
    SetCursor(DragState.cursor);
}

// While a button is held during a drag: the empty square under the pointer
// is white, the one it left goes back to grey. Occupied squares are never lit.
static void OnMove(WindowHandle window, WParam buttons, LParam point)
{
    if (!DragInProgress() || !(buttons & (MOUSE_LBUTTON | MOUSE_RBUTTON)))
        return;
    SetCursor(DragState.cursor);
    Square s = PointToSquare(point);
    Square lit = {DragState.litColumn, DragState.litRow};
    if (SameSquare(s, lit))
        return;
    if (IsEmptyBoardSquare(s))
        HighlightSquare(window, s, 1);
    if (IsEmptyBoardSquare(lit))
        HighlightSquare(window, lit, 0);
    DragState.litColumn = s.column;
    DragState.litRow = s.row;
}

// Drops the object being dragged. On an empty square it is placed; on an
// occupied one the drop is refused with a beep (a board object returns to
// its square); anywhere else a board object is removed and a palette shape
// beeps. A release outside the panel reaches here with its point beside the
// board and counts as such.
static void DropObject(WindowHandle window, LParam point)
{
    DragState.cursor = ArrowCursor;
    SetCursor(ArrowCursor);

    Square s = PointToSquare(point);
    Square source = {DragState.sourceColumn, DragState.sourceRow};
    int zone = SquareZone(s);
    if (zone == ZONE_BOARD && SquareCell(s)->kind == KIND_EMPTY) {
        PlaceObject(window, s, DragState.kind, DragState.label);
    } else if (zone == ZONE_BOARD) {
        Beep();
        DragState.refused = 1;
        if (!DragState.fromPalette)
            PlaceObject(window, source, DragState.kind, DragState.label);
    } else if (DragState.fromPalette) {
        Beep();
    }
    // A board object dropped on the palette or beside the board stays out of the world.
}

// Left or right release: the drop of a drag in progress. The whole drag,
// from its press to this drop, is one step of the edit history.
static void OnRelease(WindowHandle window, LParam point)
{
    DragState.refused = 0;
    if (!DragInProgress())
        return;
    BeginDocumentEdit();
    DropObject(window, point);
    HoldBoardForEdits(nullptr);
    EndDocumentEdit(EDIT_STEP_OTHER);
}

// After a right release that was not refused: remembers the point and, on an
// object, opens the pop-up menu there. The choice arrives as MSG_COMMAND.
static void OpenPopupMenu(WindowHandle window, LParam point)
{
    DragState.popupPoint = (LParam)((uintptr_t)point & 0xFFFFFFFFu);
    Square s = PointToSquare(DragState.popupPoint);
    if (SquareZone(s) != ZONE_BOARD || SquareCell(s)->kind == KIND_EMPTY)
        return;
    Point at = ClientToScreen(window, {LowWord((uintptr_t)point), HighWord((uintptr_t)point)});
    TrackPopupMenu(PopupMenu, window, at.x, at.y);
}

// A pop-up command on the object the menu was opened on: a size within the
// same shape, a name, or no name. A command that finds no object under the
// remembered point changes nothing.
static void OnCommand(WindowHandle window, int command)
{
    Square s = PointToSquare(DragState.popupPoint);
    if (SquareZone(s) != ZONE_BOARD)
        return;
    Cell* cell = SquareCell(s);
    BeginDocumentEdit();
    if (cell->kind != KIND_EMPTY) {
        Shape shape = KindShape(cell->kind);
        if (command == CMD_SIZE_LARGE)
            cell->kind = MakeKind(shape, SIZE_LARGE);
        else if (command == CMD_SIZE_MEDIUM)
            cell->kind = MakeKind(shape, SIZE_MEDIUM);
        else if (command == CMD_SIZE_SMALL)
            cell->kind = MakeKind(shape, SIZE_SMALL);
        else if (command >= CMD_LABEL_FIRST && command <= CMD_LABEL_LAST)
            cell->label = (Label)(command - CMD_LABEL_FIRST + 1);
        else if (command == CMD_LABEL_ERASE)
            cell->label = LABEL_NONE;
    }
    EndDocumentEdit(EDIT_STEP_OTHER);
    Rect r = SquareRect(s);
    InvalidateRect(window, &r, 1);
}

// Calls off a drag in progress: the lit square goes grey again and a board
// object goes back to the square it was lifted from.
void CallOffBoardDrag(WindowHandle window)
{
    if (!DragInProgress())
        return;
    DragState.cursor = ArrowCursor;
    SetCursor(ArrowCursor);
    Square lit = {DragState.litColumn, DragState.litRow};
    if (IsEmptyBoardSquare(lit))
        HighlightSquare(window, lit, 0);
    if (!DragState.fromPalette)
        PlaceObject(window, {DragState.sourceColumn, DragState.sourceRow}, DragState.kind, DragState.label);
    HoldBoardForEdits(nullptr);
}


// ---------------------------------------------------------------------------
// The keyboard
// ---------------------------------------------------------------------------
//
// Each key does what the mouse does, through the same handlers, with the
// points a mouse would give them: a shape is a drag from its palette slot
// to the square in focus, a removal a drag from the square off the board,
// a size or a name the pop-up's command on the square. So each is one step
// of the edit history, as its mouse action is.

// A mouse message's point: x in the low word, y in the high word.
static LParam PointParam(int x, int y) { return (LParam)(((uintptr_t)(y & 0xFFFF) << 16) | (uintptr_t)(x & 0xFFFF)); }

// The middle of a board square or palette slot.
static LParam SquarePoint(Square s)
{
    int left = s.column == PALETTE_COLUMN ? PALETTE_LEFT : BOARD_ORIGIN + CELL_PITCH * s.column;
    int top = BOARD_ORIGIN + CELL_PITCH * s.row;
    return PointParam(left + CELL_PITCH / 2, top + CELL_PITCH / 2);
}

// A point beside the board, between it and the palette: off the board.
static LParam BesideTheBoard() { return PointParam(BOARD_END + 6, BOARD_ORIGIN + CELL_PITCH / 2); }

static Square FocusedSquare() { return {KeySquare.column, KeySquare.row}; }

static void RepaintSquare(WindowHandle window, Square s)
{
    Rect r = SquareRect(s);
    InvalidateRect(window, &r, 1);
    UpdateWindow(window);
}

// A whole drag as the mouse makes it: press, a move to the drop's point, release.
static void DragFromTo(WindowHandle window, LParam from, LParam to)
{
    OnPress(window, from);
    OnMove(window, MOUSE_LBUTTON, to);
    OnRelease(window, to);
}

// The arrows: the frame one square on, the lit square with it while
// something is carried. The board's edge beeps.
static void MoveKeySquare(WindowHandle window, int dc, int dr)
{
    int c = KeySquare.column + dc, r = KeySquare.row + dr;
    if (c < 0 || c >= GRID_COLUMNS || r < 0 || r >= GRID_ROWS) {
        Beep();
        return;
    }
    Square old = FocusedSquare();
    KeySquare.column = c;
    KeySquare.row = r;
    RepaintSquare(window, old);
    RepaintSquare(window, FocusedSquare());
    if (DragInProgress()) {
        OnMove(window, MOUSE_LBUTTON, SquarePoint(FocusedSquare()));
        DrawContext dcx = GetDrawContext(window);
        DrawKeySquare(dcx);
        ReleaseDrawContext(window, dcx);
    }
    ReportKeySquare(window);
}

// 1, 2, 3: a medium circle, square or triangle from the palette onto the
// square in focus (refused with a beep on an object, as a drop is).
static void KeyPlaceShape(WindowHandle window, int slot)
{
    DragFromTo(window, SquarePoint({PALETTE_COLUMN, slot}), SquarePoint(FocusedSquare()));
}

// Delete: the object dragged off the board.
static void KeyRemove(WindowHandle window)
{
    if (SquareCell(FocusedSquare())->kind == KIND_EMPTY) {
        Beep();
        return;
    }
    DragFromTo(window, SquarePoint(FocusedSquare()), BesideTheBoard());
}

// A command of the pop-up menu on the object in focus, as if the menu had
// been opened there; an empty square has no menu and beeps.
static void KeyMenuCommand(WindowHandle window, int command)
{
    if (SquareCell(FocusedSquare())->kind == KIND_EMPTY) {
        Beep();
        return;
    }
    DragState.popupPoint = SquarePoint(FocusedSquare());
    OnCommand(window, command);
    UpdateWindow(window);
}

// + and -: the next size up or down within the shape; none beyond beeps.
static void KeyResize(WindowHandle window, int larger)
{
    const Cell* cell = SquareCell(FocusedSquare());
    if (cell->kind == KIND_EMPTY) {
        Beep();
        return;
    }
    int size = KindSize(cell->kind) + (larger ? -1 : 1); // SIZE_LARGE is 0
    if (size < SIZE_LARGE || size > SIZE_SMALL) {
        Beep();
        return;
    }
    KeyMenuCommand(window, CMD_SIZE_LARGE + size);
}

// Space or Enter: picks the object in focus up, or puts what is carried
// down on the square in focus (never onto an object: refused, it goes back).
static void KeyCarry(WindowHandle window)
{
    Square s = FocusedSquare();
    if (!DragInProgress()) {
        if (SquareCell(s)->kind == KIND_EMPTY) {
            Beep();
            return;
        }
        OnPress(window, SquarePoint(s));
        DrawContext dc = GetDrawContext(window);
        DrawKeySquare(dc);
        ReleaseDrawContext(window, dc);
    } else {
        OnRelease(window, SquarePoint(s));
    }
}

// The Menu key or Shift+F10: the pop-up menu on the object in focus.
static void KeyPopupMenu(WindowHandle window)
{
    if (SquareCell(FocusedSquare())->kind == KIND_EMPTY) {
        Beep();
        return;
    }
    Rect r = SquareRect(FocusedSquare());
    OpenPopupMenu(window, PointParam(r.left + CELL_PITCH / 2, r.top + CELL_PITCH / 2));
}

// Which way an arrow moves the frame; 0 for a key that is no arrow.
static int ArrowStep(int key, int* dc, int* dr)
{
    *dc = key == KEY_LEFT ? -1 : key == KEY_RIGHT ? 1 : 0;
    *dr = key == KEY_UP ? -1 : key == KEY_DOWN ? 1 : 0;
    return *dc != 0 || *dr != 0;
}

// The board's keys (see the help's table): while something is carried only
// the arrows, Space, Enter and Escape act; every other key beeps then.
static void OnKeyDown(WindowHandle window, int key)
{
    int dc, dr;
    if (ArrowStep(key, &dc, &dr)) {
        MoveKeySquare(window, dc, dr);
        return;
    }
    if (key == KEY_SPACE || key == KEY_RETURN) {
        KeyCarry(window);
    } else if (key == KEY_ESCAPE) {
        if (DragInProgress())
            CallOffBoardDrag(window);
    } else if (DragInProgress()) {
        Beep();
    } else if (key >= '1' && key <= '0' + PALETTE_SLOTS) {
        KeyPlaceShape(window, key - '1');
    } else if (key == KEY_DELETE) {
        KeyRemove(window);
    } else if (key == KEY_PLUS || key == KEY_MINUS) {
        KeyResize(window, key == KEY_PLUS);
    } else if (key >= 'A' && key <= 'E') {
        KeyMenuCommand(window, CMD_LABEL_FIRST + (key - 'A'));
    } else if (key == 'N') {
        KeyMenuCommand(window, CMD_LABEL_ERASE);
    } else if (key == KEY_APPS || (key == KEY_F10 && IsShiftDown())) {
        KeyPopupMenu(window);
    } else {
        return;
    }
    ReportKeySquare(window);
}

// The focus comes: the frame shows on its square. It goes: what the keys
// carry goes back where it was, and the frame goes.
static void OnSetFocus(WindowHandle window)
{
    KeySquare.focused = 1;
    RepaintSquare(window, FocusedSquare());
    ReportKeySquare(window);
}

static void OnKillFocus(WindowHandle window)
{
    CallOffBoardDrag(window);
    KeySquare.focused = 0;
    RepaintSquare(window, FocusedSquare());
}

// Game mode: a left press remembers its square, and the release on the same
// board square chooses it.
static void OnChoosePress(LParam point)
{
    Square s = PointToSquare(point);
    GameMode.pressedColumn = s.column;
    GameMode.pressedRow = s.row;
}

static void OnChooseRelease(LParam point)
{
    Square s = PointToSquare(point);
    Square pressed = {GameMode.pressedColumn, GameMode.pressedRow};
    GameMode.pressedColumn = NOWHERE.column;
    GameMode.pressedRow = NOWHERE.row;
    if (SquareZone(s) != ZONE_BOARD || !SameSquare(s, pressed))
        return;
    SendMessage(GameMode.chooser, MSG_OBJECT_CHOSEN, (WParam)MakeCellIndex(s.column, s.row), 0);
}

static MsgResult EditingProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// Game mode's keys: the arrows move the frame, and Space or Enter chooses the
// square in focus as a click does; nothing edits.
static void OnChooseKey(WindowHandle window, int key)
{
    int dc, dr;
    if (ArrowStep(key, &dc, &dr)) {
        MoveKeySquare(window, dc, dr);
    } else if (key == KEY_SPACE || key == KEY_RETURN) {
        OnChoosePress(SquarePoint(FocusedSquare()));
        OnChooseRelease(SquarePoint(FocusedSquare()));
    }
}

// The mouse and the keys while a game holds the board: clicks choose,
// nothing edits.
static MsgResult GameModeProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case MSG_LBUTTONDOWN: OnChoosePress(lParam); return 0;
    case MSG_LBUTTONUP:   OnChooseRelease(lParam); return 0;
    case MSG_KEYDOWN:     OnChooseKey(window, (int)wParam); return 0;
    case MSG_RBUTTONDOWN:
    case MSG_RBUTTONUP:
    case MSG_MOUSEMOVE:
    case MSG_COMMAND:     return 0;
    }
    return EditingProc(window, message, wParam, lParam);
}

// While a proposal is shown: the arrows move the frame; every other key, as
// every press, is refused with a beep.
static void OnProposalKey(WindowHandle window, int key)
{
    int dc, dr;
    if (ArrowStep(key, &dc, &dr))
        MoveKeySquare(window, dc, dr);
    else
        Beep();
}

// The mouse and the keys while a proposal is shown: a press is refused with
// a beep, and nothing else happens.
static MsgResult ProposalProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN: Beep(); return 0;
    case MSG_KEYDOWN:     OnProposalKey(window, (int)wParam); return 0;
    case MSG_LBUTTONUP:
    case MSG_RBUTTONUP:
    case MSG_MOUSEMOVE:
    case MSG_COMMAND:     return 0;
    }
    return EditingProc(window, message, wParam, lParam);
}

MsgResult RurAvezoWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    if (Proposal.shown)
        return ProposalProc(window, message, wParam, lParam);
    if (GameMode.chooser != nullptr)
        return GameModeProc(window, message, wParam, lParam);
    return EditingProc(window, message, wParam, lParam);
}

// The board when it takes edits, and every message the modes leave to it.
static MsgResult EditingProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case MSG_CREATE:      OnCreate(window); return 0;
    case MSG_DESTROY:     OnDestroy(); return 0;
    case MSG_PAINT:       PaintPanel(window); return 0;
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN: OnPress(window, lParam); return 0;
    case MSG_MOUSEMOVE:   OnMove(window, wParam, lParam); return 0;
    case MSG_LBUTTONUP:   OnRelease(window, lParam); return 0;
    case MSG_RBUTTONUP: {
        OnRelease(window, lParam);
        if (!DragState.refused)
            OpenPopupMenu(window, lParam);
        return 0;
    }
    case MSG_COMMAND:     OnCommand(window, LowWord(wParam)); return 0;
    case MSG_KEYDOWN:     OnKeyDown(window, (int)wParam); return 0;
    case MSG_SETFOCUS:    OnSetFocus(window); return 0;
    case MSG_KILLFOCUS:   OnKillFocus(window); return 0;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

void ClearWorld(WindowHandle window)
{
    ClearGrid(RurAvezo);
    InvalidateRect(window, nullptr, 1);
    UpdateWindow(window);
}

void SetBoardChooser(WindowHandle window, WindowHandle chooser)
{
    if (chooser != nullptr)
        CallOffBoardDrag(window);
    GameMode.chooser = chooser;
    GameMode.pressedColumn = NOWHERE.column;
    GameMode.pressedRow = NOWHERE.row;
}

void SetBoardMarks(WindowHandle window, const BoardMark* marks, int count)
{
    char next[GRID_CELLS][MARK_CAPACITY] = {};
    for (int i = 0; i < count; i++) {
        int cell = marks[i].cell;
        if (cell < 0 || cell >= GRID_CELLS)
            continue;
        char* text = next[cell];
        size_t used = strlen(text);
        size_t adding = strlen(marks[i].text) + (used > 0 ? 1 : 0);
        if (used + adding >= (size_t)MARK_CAPACITY)
            continue;
        if (used > 0)
            text[used++] = ',';
        memcpy(text + used, marks[i].text, strlen(marks[i].text) + 1);
    }
    for (int cell = 0; cell < GRID_CELLS; cell++) {
        if (strcmp(next[cell], GameMode.marks[cell]) == 0)
            continue;
        memcpy(GameMode.marks[cell], next[cell], MARK_CAPACITY);
        Rect r = SquareRect({CellColumn(cell), CellRow(cell)});
        InvalidateRect(window, &r, 1);
    }
    UpdateWindow(window);
}

void SetBoardProposal(WindowHandle window, const Cell* cells, const unsigned char* changed)
{
    if (cells != nullptr) {
        CallOffBoardDrag(window);
        memcpy(Proposal.cells, cells, sizeof Proposal.cells);
        memcpy(Proposal.changed, changed, sizeof Proposal.changed);
    }
    Proposal.shown = cells != nullptr;
    InvalidateRect(window, nullptr, 1);
    UpdateWindow(window);
}

int BoardProposalShown() { return Proposal.shown; }

const Cell* BoardProposalCells() { return Proposal.cells; }
