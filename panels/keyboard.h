// The symbol keyboard, class "ChildKeyboard".
#pragma once

#include "platform/platform.h"

MsgResult KeyboardWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
