// SPDX-License-Identifier: GPL-3.0-or-later
// The formula editor's text model: the line under the caret (CurrentLine),
// the caret, the texts the symbol keyboard inserts (KeyText) and every editing
// operation, over the document's FormulaLines. It has no window code and runs
// without a display; the editor window (formula_window.cpp) turns keys, clicks
// and messages into these operations and redraws what each EditResult names.
//
// Text is code-page-949 bytes. A one-byte character (IsSingleByteChar of
// text/cp949.h: 0x20..0x7E) is one character; every other byte is one half
// of a two-byte character, the halves paired from the start of each run of
// such bytes. The caret never rests between the two halves of a character.
// Lead and trail bytes are not asked: every two-byte character the editor
// types has both bytes in 0xA1..0xFE, and an ASCII letter after a lead byte,
// which the code page would read as a trail byte, stays a character of its
// own: a line read from a file is edited by this rule whatever it holds.
// Rows here are line indices (0-based).
#pragma once

#include "text/cp949.h"
#include "document/formula_lines.h"

// The live text of the current line; its entry in FormulaLines is stale while
// the caret is on it. At most LINE_BUFFER_SIZE - 1 = 511 bytes of text.
extern char CurrentLine[LINE_BUFFER_SIZE];
extern int CaretRow;    // index of the current line, 0 <= CaretRow < FormulaLines.count
extern int CaretColumn; // byte offset of the caret in CurrentLine; may lie past the end after Up/Down
// How many edits so far have set DocumentModified (the edit history asks
// whether an operation was one of them).
extern long CountedEdits;

constexpr int MAX_LINE_TEXT = LINE_BUFFER_SIZE - 1; // bytes of text a line can hold

// The symbol keyboard's key texts, by key code 0..33. Codes 0..30 insert
// their text (exactly the texts of the language's symbols); 31..33 are the
// labels of the editing keys Backspace, Delete and Enter.
constexpr int KEY_TEXT_COUNT = 34;
constexpr int KEY_FIRST_COMMAND = 31; // first key code that edits instead of inserting
extern const char* const KeyText[KEY_TEXT_COUNT];

// Character values TypeChar knows besides plain ASCII (key code + 256).
constexpr int CHAR_KEY_BASE = 256;  // key code 0 as a character value
constexpr int CHAR_BACKSPACE = 8;   // what the Backspace key types
constexpr int CHAR_KEY_EQUAL = 263; // key code 7, "＝"
constexpr int CHAR_KEY_BACKSPACE = 287;
constexpr int CHAR_KEY_DELETE = 288;
constexpr int CHAR_KEY_ENTER = 289;

// What an operation changed, so that the window redraws no more than that.
enum EditKind : int {
    EDIT_NOTHING,     // no visible change (also every refused operation)
    EDIT_CARET,       // only the caret moved within the current line
    EDIT_ROWS,        // rows first..last changed
    EDIT_ROWS_FROM,   // rows from first to the bottom of the window changed
    EDIT_INSERTED,    // bytes went into the current line at column first; draw its text from there
    EDIT_ROW_CHANGED, // a click made another line current; first is the row it left
    EDIT_EVERYTHING,  // the whole window
};
struct EditResult {
    EditKind kind;
    int first; // a row, or the column of EDIT_INSERTED
    int last;  // EDIT_ROWS only
};

// The run of two-byte halves around `position` in the NUL-terminated `text`:
// *start and *end are its first and last byte. A one-byte character, or a
// position past the end, gives a run of that position alone (clamped to the
// length). The terminator counts as a half, so at position = length the run
// reaches back over a two-byte character that ends the text.
void FindTwoByteRun(const char* text, int position, int* start, int* end);

// One character value from a key or the symbol keyboard, with the Shift
// state: Backspace (8, 287), Delete (288), Enter (289), "=" (types "＝"), the
// accepted ASCII characters (a-e, u-z, 0-9, "(", ")", ",", space) and the key
// texts 256..286. Anything else is ignored.
EditResult TypeChar(int value, int shift);
// 1 for the character values TypeChar acts on (those it types or edits
// with), 0 for those it ignores.
int CharacterEdits(int value);

// Inserts n bytes at the caret unless the line would exceed 511 bytes; a
// caret past the end appends. Sets DocumentModified.
EditResult InsertText(const char* bytes, int n);

// Delete: the character at the caret, or the whole line when it is empty or
// Shift is down. Lines are never joined.
EditResult DeleteAtCaret(int shift);
// Backspace: left one character, then as Delete; at column 0 only an empty line goes.
EditResult Backspace(int shift);
// Removes the current line (a sole line is emptied); the caret lands at the
// end of the line that then holds the row. Sets DocumentModified.
EditResult DeleteCurrentLine();
// Enter: a new empty current line, above the current one when the caret is
// at column 0, else below it. Refused at 50 lines. Sets DocumentModified.
EditResult NewLine();
// Paste: `text` (n bytes of cp949, lines apart by '\n') goes in at the caret.
// Its first line goes into the current line, each further line becomes a new
// line below the one before, and the caret ends after the last text put in;
// the rest of the current line stays where it was (lines are never split).
// What would make a line longer than 511 bytes is left out in whole
// characters (*shortened = 1), and so are the lines past the 50th (*dropped
// counts them). Sets DocumentModified when anything went in.
EditResult PasteLines(const char* text, int n, int* shortened, int* dropped);

EditResult MoveLeft();
EditResult MoveRight();
EditResult MoveHome();
EditResult MoveEnd();
// To the previous or next line, keeping the column (it may lie past the end).
EditResult MoveUp();
EditResult MoveDown();
// A click on a line index and a text column (both >= 0); refused below the
// last line and on the caret's own position.
EditResult PlaceCaret(int row, int cell);

// Copies CurrentLine into its entry. 1, or 0 when memory ran out.
int StoreCurrentLine();
// Line 1 becomes current with the caret at its start (after a file was read;
// a count of 0 becomes 1). Nothing is stored first.
void LoadFirstLine();
// One empty line, caret at its start (New). DocumentModified is the caller's.
EditResult ClearEditor();
