// The RurAvezo view, class "ChildRurAvezo": the board and the palette.
#pragma once

#include "platform/platform.h"

MsgResult RurAvezoWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// New: empties all 64 squares and repaints the whole panel.
void ClearWorld(WindowHandle window);
