// SPDX-License-Identifier: GPL-3.0-or-later
// The 편집 menu's commands: undo and redo of the document's edits (the edit
// history is panels/edit_history.h), and cutting, copying and pasting a line
// through the system clipboard.
#pragma once

#include "platform/platform.h"

// Commands CMD_UNDO to CMD_PASTE of the main window. While an evaluation
// game holds the line and the board, or a found world is shown, every
// command that would change the document beeps and changes nothing; so does
// an undo or redo with nothing to undo or redo. A drag in progress on the
// board is called off first.
void RunEditCommand(WindowHandle main, int command);
