// Placeholder until the panel is built: a window that does nothing.
#include "panels/inspector.h"

MsgResult InspectorWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    return DefaultWindowProc(window, message, wParam, lParam);
}
