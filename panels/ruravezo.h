// SPDX-License-Identifier: GPL-3.0-or-later
// The RurAvezo view, class "ChildRurAvezo": the board and the palette.
#pragma once

#include "core/world.h"
#include "panels/document_context.h"
#include "platform/platform.h"

MsgResult RurAvezoWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// New: empties all 64 squares and repaints the whole panel.
void ClearWorld(WindowHandle window);

// Calls off a drag in progress, if any: a board object goes back to the
// square it was lifted from, so that the world is whole again.
void CallOffBoardDrag(WindowHandle window);

// The evaluation game's mode. While `chooser` is set, the board takes no
// edits: a left click on a board square (press and release on it) sends
// chooser MSG_OBJECT_CHOSEN with the square's CellIndex, and nothing else
// happens (no drag, no pop-up menu). A drag in progress is called off first,
// its object back where it was. Null ends the mode.
void SetBoardChooser(WindowHandle window, WindowHandle chooser);

// A game's mark on an object: the text (a variable's letter) drawn on it.
struct BoardMark {
    int cell;         // CellIndex of the object
    const char* text; // ASCII, copied
};
// Replaces the marks (count 0: none) and repaints the squares concerned.
// Several marks on one object are drawn together, "x,y".
void SetBoardMarks(WindowHandle window, const BoardMark* marks, int count);

// A proposed world, shown on the board in place of the student's own
// (RurAvezo stays as it is). `cells` (indexed by CellIndex) is copied; each
// square whose `changed` entry is 1 gets a coloured frame. While a proposal
// is shown the board takes no edits: presses beep, nothing is lifted and no
// pop-up menu opens. A drag in progress is called off first. Null ends the
// proposal and the board shows RurAvezo again.
void SetBoardProposal(WindowHandle window, const Cell* cells, const unsigned char* changed);

// 1 while a proposal is shown; the proposed world, by CellIndex.
int BoardProposalShown();
const Cell* BoardProposalCells();

// The frame's colour on a changed square, 0x00RRGGBB.
constexpr unsigned PROPOSAL_FRAME_COLOUR = 0xD02020u;
