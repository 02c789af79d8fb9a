// The formula editor window, class "ChildFormula".
#pragma once

#include "platform/platform.h"

MsgResult FormulaWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// New: one empty line, caret at its start, the whole window repainted.
void ClearFormulaWindow(WindowHandle window);
