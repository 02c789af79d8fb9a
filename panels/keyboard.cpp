// Placeholder until the panel is built: a window that does nothing.
#include "panels/keyboard.h"

MsgResult KeyboardWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefaultWindowProc(window, message, wParam, lParam);
}
