// SPDX-License-Identifier: GPL-3.0-or-later
// Storage for the application's window handles (see handles.h).
#include "panels/handles.h"

WindowHandle MainWindow = nullptr;
WindowHandle FormulaWindow = nullptr;
WindowHandle InspectorWindow = nullptr;
WindowHandle RurAvezoWindow = nullptr;
WindowHandle KeyboardWindow = nullptr;
WindowHandle GameWindow = nullptr;
CursorHandle ArrowCursor = nullptr;
