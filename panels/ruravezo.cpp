// Placeholder until the panel is built: a window that does nothing.
#include "panels/ruravezo.h"

MsgResult RurAvezoWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefaultWindowProc(window, message, wParam, lParam);
}

void ClearWorld(WindowHandle) {}
