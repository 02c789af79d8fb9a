// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation game's window, class "QuilloGame", with its history, class
// "GameHistory": a window of its own beside the main window, where the
// student defends a claim about the current line's sentence against Quillo.
#pragma once

#include "platform/platform.h"

MsgResult GameWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
MsgResult GameHistoryProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// The children of the game window, by id.
enum : int { GAME_HISTORY_ID = 1, GAME_TAKE_BACK_ID = 2, GAME_RESTART_ID = 3, GAME_CLOSE_ID = 4 };

// The window's outer size.
constexpr int GAME_WINDOW_WIDTH = 340;
constexpr int GAME_WINDOW_HEIGHT = 546;

// Opens the game on `line` (NUL-terminated cp949, the editor's current line,
// a sentence) with the student's 참 answer `answer` (1 true, 0 false)
// preselected as the claim: a window owned by `owner`, placed beside it and
// given the focus. While it is open the editor keeps its line
// (LockFormulaLine) and the board its world (SetBoardChooser); closing the
// window ends the game and frees both. Returns the window, also in
// GameWindow; null when it could not be made.
WindowHandle OpenGameWindow(WindowHandle owner, const char* line, int answer);

// After the owner moved or changed size, or the scale changed: the game
// window, when it is open and now covers the board or reaches past the work
// area of its screen, is placed again as OpenGameWindow places it, at its
// own size. Elsewhere it stays where the student may have put it.
void KeepGameWindowClear(WindowHandle owner);

// Where a window of width x height goes beside the owner's rectangle, within
// the work area (all in screen coordinates): right of the owner when it fits
// there, else left of it; else over the owner but beside `keepInSight` (the
// board, which the student clicks during the game), left of it or right of
// it; else at the work area's left edge. Top-aligned with the owner, moved
// up or down to stay within the work area.
Rect PlaceBeside(Rect owner, Rect keepInSight, Rect workArea, int width, int height);
