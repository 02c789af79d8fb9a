// SPDX-License-Identifier: GPL-3.0-or-later
// The formula editor window, class "ChildFormula".
#pragma once

#include "platform/platform.h"

MsgResult FormulaWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// New: one empty line, caret at its start, the whole window repainted.
void ClearFormulaWindow(WindowHandle window);

// After the lines or the caret changed from outside the window (undo, redo,
// paste, cut): the view follows the caret and the whole window repaints.
void RefreshFormulaWindow(WindowHandle window);

// While locked (an evaluation game is open on the current line) the editor
// keeps that line as it is and stays on it: every key, character, symbol
// key and click that would edit a line or move to another one is refused
// with a beep. The caret still moves along the line, and the view scrolls.
void LockFormulaLine(int locked);
