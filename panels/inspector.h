// The inspector panel, class "ChildInspector".
#pragma once

#include "platform/platform.h"

MsgResult InspectorWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);
