// SPDX-License-Identifier: GPL-3.0-or-later
// The formula editor's text model: every editing operation on CurrentLine,
// the caret and FormulaLines, and the key texts of the symbol keyboard.
// Nothing here draws, beeps or reports: a refused operation leaves all state
// as it was and says EDIT_NOTHING. The window (formula_window.cpp) maps rows
// to the screen and redraws.
//
// Only one line is live at a time. Moving to another line stores the line
// being left before the next one is copied into CurrentLine. Entries of
// FormulaLines are replaced, never edited in place; lines are inserted and
// removed by moving the entries' pointers, so the one allocation an operation
// needs happens before anything changes.
#include "panels/editor_model.h"

#include <cstring>

char CurrentLine[LINE_BUFFER_SIZE];
int CaretRow;
int CaretColumn;
long CountedEdits;

// ORDER KEYS: key code k is sent as k + 256; the texts of codes 0..30 must stay
// byte for byte the texts of their symbols (the editor tests tie the two).
const char* const KeyText[KEY_TEXT_COUNT] = {
    /*  0 */ "\xA1\xAD",                 /* ∼ */
    /*  1 */ "\xA1\xFC",                 /* ∧ */
    /*  2 */ "\xA1\xFD",                 /* ∨ */
    /*  3 */ "\xA1\xE6",                 /* → */
    /*  4 */ "\xA1\xEA",                 /* ↔ */
    /*  5 */ "\xA2\xA3",                 /* ∀ */
    /*  6 */ "\xA2\xA4",                 /* ∃ */
    /*  7 */ "\xA3\xBD",                 /* ＝ */
    /*  8 */ "\xA1\xC1",                 /* ≠ */
    /*  9 */ "\xBF\xF8",                 /* 원 */
    /* 10 */ "\xBB\xE7\xB0\xA2\xC7\xFC", /* 사각형 */
    /* 11 */ "\xBB\xEF\xB0\xA2\xC7\xFC", /* 삼각형 */
    /* 12 */ "\xC5\xA9\xB4\xD9",         /* 크다 */
    /* 13 */ "\xC1\xDF\xB0\xA3",         /* 중간 */
    /* 14 */ "\xC0\xDB\xB4\xD9",         /* 작다 */
    /* 15 */ "\xB4\xF5\xC5\xA9\xB4\xD9", /* 더크다 */
    /* 16 */ "\xB4\xF5\xC0\xDB\xB4\xD9", /* 더작다 */
    /* 17 */ "\xBF\xDE\xC2\xCA",         /* 왼쪽 */
    /* 18 */ "\xBF\xC0\xB8\xA5\xC2\xCA", /* 오른쪽 */
    /* 19 */ "\xBE\xD5",                 /* 앞 */
    /* 20 */ "\xB5\xDA",                 /* 뒤 */
    /* 21 */ "\xB0\xA1\xBF\xEE\xB5\xA5", /* 가운데 */
    /* 22 */ "a",
    /* 23 */ "b",
    /* 24 */ "c",
    /* 25 */ "(",
    /* 26 */ ")",
    /* 27 */ ",",
    /* 28 */ "x",
    /* 29 */ "y",
    /* 30 */ "z",
    /* 31 */ "Backspc", // label only: Backspace
    /* 32 */ "Del",     // label only: Delete
    /* 33 */ "Enter",   // label only: new line
};

static const EditResult NOTHING = {EDIT_NOTHING, 0, 0};
static const EditResult CARET_ONLY = {EDIT_CARET, 0, 0};

static EditResult Result(EditKind kind, int first, int last) { return EditResult{kind, first, last}; }

static int LineLength() { return (int)strlen(CurrentLine); }

// An edit that makes the document count as modified.
static void MarkModified() {
    DocumentModified = 1;
    CountedEdits++;
}

void FindTwoByteRun(const char* text, int position, int* start, int* end) {
    int length = (int)strlen(text);
    if (position > length) {
        *start = *end = length;
        return;
    }
    *start = *end = position;
    if (IsSingleByteChar((unsigned char)text[position])) return;
    while (*start > 0 && !IsSingleByteChar((unsigned char)text[*start - 1])) --*start;
    while (*end < length - 1 && !IsSingleByteChar((unsigned char)text[*end + 1])) ++*end;
}

// 1 when `column` of CurrentLine lies on the second half of a two-byte character.
static int OnSecondHalf(int column) {
    int start, end;
    FindTwoByteRun(CurrentLine, column, &start, &end);
    return (column - start) % 2 == 1;
}

// After a move to another line or a click: a column inside the line that
// falls on a second half goes back to the start of its character.
static void AlignCaret() {
    if (CaretColumn < LineLength() && !IsSingleByteChar((unsigned char)CurrentLine[CaretColumn]) &&
        OnSecondHalf(CaretColumn))
        CaretColumn--;
}

// Copies entry `row` into CurrentLine (at most 511 bytes of it).
static void LoadLine(int row) {
    const char* text = FormulaLines.lines[row] ? FormulaLines.lines[row] : "";
    size_t n = strnlen(text, MAX_LINE_TEXT);
    memcpy(CurrentLine, text, n);
    CurrentLine[n] = 0;
}

int StoreCurrentLine() { return ReplaceFormulaLine(CaretRow, CurrentLine, LineLength()); }

// Leaves the current line for line `row`: stores the one, loads the other.
// 0 (and nothing changed) when the store failed for want of memory.
static int SwitchToLine(int row) {
    if (!StoreCurrentLine()) return 0;
    CaretRow = row;
    LoadLine(row);
    return 1;
}

// Moves the entry pointer at index `from` to index `to`, shifting those between by one.
static void MoveEntry(int from, int to) {
    char* moved = FormulaLines.lines[from];
    if (from < to)
        memmove(&FormulaLines.lines[from], &FormulaLines.lines[from + 1], (size_t)(to - from) * sizeof(char*));
    else
        memmove(&FormulaLines.lines[to + 1], &FormulaLines.lines[to], (size_t)(from - to) * sizeof(char*));
    FormulaLines.lines[to] = moved;
}

// The ASCII characters that go into a line as themselves.
static int TypesItself(int value) {
    return (value >= 'a' && value <= 'e') || (value >= 'u' && value <= 'z') || (value >= '0' && value <= '9') ||
           value == '(' || value == ')' || value == ',' || value == ' ';
}

// The key texts 256..286 of the symbol keyboard.
static int IsKeyText(int value) { return value >= CHAR_KEY_BASE && value < CHAR_KEY_BASE + KEY_FIRST_COMMAND; }

int CharacterEdits(int value) {
    return value == CHAR_BACKSPACE || value == CHAR_KEY_BACKSPACE || value == CHAR_KEY_DELETE ||
           value == CHAR_KEY_ENTER || value == '=' || TypesItself(value) || IsKeyText(value);
}

EditResult TypeChar(int value, int shift) {
    if (value == CHAR_BACKSPACE || value == CHAR_KEY_BACKSPACE) return Backspace(shift);
    if (value == CHAR_KEY_DELETE) return DeleteAtCaret(shift);
    if (value == CHAR_KEY_ENTER) return NewLine();
    if (value == '=') return TypeChar(CHAR_KEY_EQUAL, shift);
    if (TypesItself(value)) {
        char byte = (char)value;
        return InsertText(&byte, 1);
    }
    if (IsKeyText(value)) {
        const char* text = KeyText[value - CHAR_KEY_BASE];
        return InsertText(text, (int)strlen(text));
    }
    return NOTHING;
}

EditResult InsertText(const char* bytes, int n) {
    int length = LineLength();
    if (n <= 0 || length + n > MAX_LINE_TEXT) return NOTHING;
    if (CaretColumn > length) CaretColumn = length;
    int column = CaretColumn;
    memmove(CurrentLine + column + n, CurrentLine + column, (size_t)(length - column + 1));
    memcpy(CurrentLine + column, bytes, (size_t)n);
    CaretColumn += n;
    MarkModified();
    return Result(EDIT_INSERTED, column, 0);
}

EditResult DeleteAtCaret(int shift) {
    int length = LineLength();
    if (length == 0 || shift) return DeleteCurrentLine();
    if (CaretColumn >= length) return NOTHING;
    int n = 1;
    if (!IsSingleByteChar((unsigned char)CurrentLine[CaretColumn])) {
        if (OnSecondHalf(CaretColumn)) CaretColumn--;
        n = 2;
        // A lone half at the end of a line read from a file has no partner
        // byte: remove it alone rather than the terminator with it.
        if (CaretColumn + n > length) n = length - CaretColumn;
    }
    memmove(CurrentLine + CaretColumn, CurrentLine + CaretColumn + n, (size_t)(length - CaretColumn - n + 1));
    // Halves left unpaired by a file may pair up anew once the byte between
    // them is gone: keep the caret off the middle of the new pair.
    AlignCaret();
    return Result(EDIT_ROWS, CaretRow, CaretRow);
}

EditResult Backspace(int shift) {
    if (CaretColumn > 0) {
        MoveLeft();
        return DeleteAtCaret(shift);
    }
    if (LineLength() == 0) return DeleteAtCaret(shift);
    return NOTHING;
}

EditResult DeleteCurrentLine() {
    // Empty the entry first: the only step that can fail, before anything moves.
    if (!ReplaceFormulaLine(CaretRow, "", 0)) return NOTHING;
    int count = FormulaLines.count;
    MoveEntry(CaretRow, count - 1);
    if (count > 1) FormulaLines.count = count - 1;
    if (CaretRow >= FormulaLines.count) CaretRow--;
    LoadLine(CaretRow);
    CaretColumn = LineLength();
    MarkModified();
    return Result(EDIT_ROWS_FROM, CaretRow, 0);
}

// A new empty current line at index `at` (CaretRow or CaretRow + 1), the
// current line stored first. 0 (and nothing changed) at 50 lines or when
// memory ran out.
static int InsertEmptyLine(int at) {
    int count = FormulaLines.count;
    if (count >= MAX_FORMULA_LINES) return 0;
    // The entry just past the count becomes the new line; it is empty already
    // unless someone left text there.
    if (FormulaLines.lines[count][0] != 0 && !ReplaceFormulaLine(count, "", 0)) return 0;
    if (!StoreCurrentLine()) return 0;
    MoveEntry(count, at);
    FormulaLines.count = count + 1;
    CaretRow = at;
    CurrentLine[0] = 0;
    CaretColumn = 0;
    return 1;
}

EditResult NewLine() {
    int before = CaretRow;
    if (!InsertEmptyLine(CaretColumn != 0 ? CaretRow + 1 : CaretRow)) return NOTHING;
    MarkModified();
    return Result(EDIT_ROWS_FROM, before, 0);
}

// The bytes of `text` (n of them) that fit in `room`, in whole characters:
// a two-byte character is never cut in half.
static int FittingBytes(const char* text, int n, int room) {
    int fit = 0;
    while (fit < n) {
        int step = IsSingleByteChar((unsigned char)text[fit]) || fit + 1 >= n ? 1 : 2;
        if (fit + step > room) break;
        fit += step;
    }
    return fit;
}

EditResult PasteLines(const char* text, int n, int* shortened, int* dropped) {
    *shortened = 0;
    *dropped = 0;
    int first = CaretRow;
    int pasted = 0;
    int length = LineLength();
    if (CaretColumn > length) CaretColumn = length;
    for (int at = 0, piece = 0; at <= n; piece++) {
        int end = at;
        while (end < n && text[end] != '\n') end++;
        if (piece > 0 && !InsertEmptyLine(CaretRow + 1)) {
            // No room for more lines: count the ones left out.
            for (int k = at; k <= n; k++)
                if (k == n || text[k] == '\n') ++*dropped;
            break;
        }
        if (piece > 0) pasted = 1;
        int fit = FittingBytes(text + at, end - at, MAX_LINE_TEXT - LineLength());
        if (fit < end - at) *shortened = 1;
        if (fit > 0) {
            int column = CaretColumn;
            int rest = LineLength() - column;
            memmove(CurrentLine + column + fit, CurrentLine + column, (size_t)rest + 1);
            memcpy(CurrentLine + column, text + at, (size_t)fit);
            CaretColumn += fit;
            pasted = 1;
        }
        at = end + 1;
    }
    if (!pasted) return NOTHING;
    MarkModified();
    return Result(CaretRow == first ? EDIT_ROWS : EDIT_ROWS_FROM, first, first);
}

EditResult MoveLeft() {
    int old = CaretColumn;
    CaretColumn = CaretColumn > 0 ? CaretColumn - 1 : 0;
    if (OnSecondHalf(CaretColumn)) CaretColumn--;
    return CaretColumn == old ? NOTHING : CARET_ONLY;
}

EditResult MoveRight() {
    int length = LineLength();
    if (CaretColumn >= length) return NOTHING;
    CaretColumn++;
    if (OnSecondHalf(CaretColumn)) CaretColumn++;
    // Only a lone half ending a line read from a file could carry it past the end.
    if (CaretColumn > length) CaretColumn = length;
    return CARET_ONLY;
}

EditResult MoveHome() {
    if (CaretColumn == 0) return NOTHING;
    CaretColumn = 0;
    return CARET_ONLY;
}

EditResult MoveEnd() {
    int length = LineLength();
    if (CaretColumn == length) return NOTHING;
    CaretColumn = length;
    return CARET_ONLY;
}

EditResult MoveUp() {
    if (CaretRow <= 0 || !SwitchToLine(CaretRow - 1)) return NOTHING;
    AlignCaret();
    return Result(EDIT_ROWS, CaretRow, CaretRow + 1);
}

EditResult MoveDown() {
    if (CaretRow >= FormulaLines.count - 1 || !SwitchToLine(CaretRow + 1)) return NOTHING;
    AlignCaret();
    return Result(EDIT_ROWS, CaretRow - 1, CaretRow);
}

EditResult PlaceCaret(int row, int cell) {
    if (cell < 0) cell = 0;
    if (row == CaretRow && cell == CaretColumn) return NOTHING;
    if (row < 0 || row >= FormulaLines.count) return NOTHING;
    int previous = CaretRow;
    if (row != CaretRow && !SwitchToLine(row)) return NOTHING;
    int length = LineLength();
    CaretColumn = cell < length ? cell : length;
    AlignCaret();
    return row != previous ? Result(EDIT_ROW_CHANGED, previous, 0) : CARET_ONLY;
}

void LoadFirstLine() {
    if (FormulaLines.count <= 0) {
        FormulaLines.count = 1;
        if (FormulaLines.lines[0][0] != 0) ReplaceFormulaLine(0, "", 0);
    }
    CaretRow = 0;
    CaretColumn = 0;
    LoadLine(0);
}

EditResult ClearEditor() {
    for (int i = 0; i < FormulaLines.count; i++) ReplaceFormulaLine(i, "", 0);
    FormulaLines.count = 1;
    CurrentLine[0] = 0;
    CaretRow = 0;
    CaretColumn = 0;
    return Result(EDIT_EVERYTHING, 0, 0);
}
