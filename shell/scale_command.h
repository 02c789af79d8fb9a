// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own scale: the 보기 menu's 확대, 축소 and 원래 크기 step it
// through a table of percentages, and the one chosen is the user's setting
// "scale", read again at the next start. The scaling itself is the window
// system layer's (SetProgramScale): nothing of the layout changes.
//
// The scale shown never makes the main window larger than the work area of
// the screen under it: 확대 stops with a beep at the largest step that fits,
// a scale chosen on a larger screen comes down to the largest that fits
// here, and a screen whose own scale (the desktop's) is too large for the
// window has it brought down, the program's scale below 100 %, to the
// largest step of the table that fits as the screen shows it. The 보기
// menu's status row says the scale now and whether the screen holds no more.
#pragma once

#include "platform/platform.h"

// At start-up, before the main window is made: the scale the user chose
// last, if it is one of the steps; otherwise 100 %.
void ApplySavedScale();

// Once the main window is made, and whenever it has moved or changed size
// (it may be on another screen now): the scale brought down to what the
// screen under it holds, and the status row brought up to date. The scale
// never goes up here: only a command of the user's raises it.
void FitScaleToScreen(WindowHandle main);

// CMD_ZOOM_IN, CMD_ZOOM_OUT or CMD_ZOOM_RESET: the scale one step up (a beep
// where the screen holds no more, or at the table's end), one step down (a
// beep at the smallest) or back to 100 % (or the largest that fits), and
// the step remembered.
void RunScaleCommand(WindowHandle main, int command);
