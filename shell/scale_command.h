// The program's own scale: the 보기 menu's 확대, 축소 and 원래 크기 step it
// through a table of percentages, and the one chosen is the user's setting
// "scale", read again at the next start. The scaling itself is the window
// system layer's (SetProgramScale): nothing of the layout changes.
#pragma once

// At start-up, before the main window is made: the scale the user chose
// last, if it is one of the steps; otherwise 100 %.
void ApplySavedScale();

// CMD_ZOOM_IN, CMD_ZOOM_OUT or CMD_ZOOM_RESET: the scale one step up, one
// step down (a beep at either end) or back to 100 %, and remembered.
void RunScaleCommand(int command);
