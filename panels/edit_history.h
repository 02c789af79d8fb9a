// SPDX-License-Identifier: GPL-3.0-or-later
// The document's edit history: undo and redo of every change to the formula
// lines and to the board, with the caret and the current line. It has no
// window code; the panels and the shell bracket each operation that may edit
// with BeginDocumentEdit and EndDocumentEdit, and repaint after an undo or a
// redo.
//
// A step is two whole snapshots of the document, before and after: the
// lines (the current one as CurrentLine holds it), the caret and the 64
// squares. A document is small (at most 50 lines of 511 bytes), so that
// snapshots are simpler and safer than a log of inverse operations. The
// history keeps at most MAX_EDIT_STEPS steps and MAX_EDIT_HISTORY_BYTES bytes
// of snapshots; the oldest steps go first.
//
// The modified flag follows the editor's own rules: a step counts when the
// operation set DocumentModified (typing, a new line, a removed line, a
// paste), and neither an edit of the board nor deleting characters does.
// After an undo or a redo the flag is set when a step that counts lies
// between the document and the state last saved (or opened, or made by
// New), and clear when none does: back at that state it is always clear.
#pragma once

#include "core/world.h"

constexpr int MAX_EDIT_STEPS = 200;
constexpr long MAX_EDIT_HISTORY_BYTES = 4L * 1024 * 1024;

// What kind of operation EndDocumentEdit closes.
enum : int {
    EDIT_STEP_OTHER = 0,  // a step of its own
    EDIT_STEP_TYPING = 1, // characters typed on one line: joins the typing step just before it
};

// New, Open, start-up: the document as it is now is the only state, and the saved one.
void StartEditHistory();

// Open of what an interrupted save left in place of a damaged document: as
// StartEditHistory, but the document as it is now is not what its file
// holds, so that no state of the history counts as saved (an undo back to
// it leaves the document modified).
void StartUnsavedEditHistory();

// Save (or an Open that read nothing and cleared the flag): the document as
// it is now is the state that counts as unmodified.
void MarkDocumentSaved();

// Brackets an operation that may change the document. Begin notes the
// caret, so that an undo puts it back where it stood before the edit; End
// records a step when the lines or the board differ from the latest state
// (a caret that only moved is no step), and joins a typing step to the one
// before it when both type on the same line and the caret has not moved
// between them. Calls may nest; only the outermost pair counts. A change
// made outside any pair is kept as a step of its own at the next Begin.
void BeginDocumentEdit();
void EndDocumentEdit(int kind);

// While the board carries an object that it lifted out of the grid, the
// history sees `world` (the grid before the lift; copied) as the board, so
// that a drag is one step from its press to its release. Null ends it.
void HoldBoardForEdits(const Cell* world);

// One step back or forward: the lines, the caret and the board as they were.
// 1 when done, 0 when there is nothing to undo or redo.
int UndoDocumentEdit();
int RedoDocumentEdit();

// How many steps can be undone and redone now.
int UndoableSteps();
int RedoableSteps();
