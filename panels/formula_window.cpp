// Placeholder until the panel is built: a window that does nothing.
#include "panels/formula_window.h"

MsgResult FormulaWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefaultWindowProc(window, message, wParam, lParam);
}

void ClearFormulaWindow(WindowHandle) {}
