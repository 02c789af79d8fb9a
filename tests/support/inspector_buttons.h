// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector's buttons as a student presses them: a click in the middle
// of the button, through the toolkit's real mouse events, and then the
// pending events handled. Yes of question q (0 문법, 1 문장, 2 참) is the
// inspector's child 2q, No is 2q + 1, and 확인 is child 6.
#pragma once

#include "platform/platform.h"
#include "platform/testing.h"

constexpr int INSPECTOR_CONFIRM = 6; // 확인
inline int InspectorYes(int question) { return 2 * question; }
inline int InspectorNo(int question) { return 2 * question + 1; }

// Presses the inspector's button `id`.
inline void PressInspectorButton(WindowHandle inspector, int id)
{
    WindowHandle button = GetChildWindow(inspector, id);
    Rect r = TestWindowRect(button);
    TestMouseClick(button, MOUSE_LBUTTON, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    ProcessPendingEvents();
}

// Ticks Yes or No for each of the three questions, as answers[q] is 1 or 0.
inline void TickInspectorAnswers(WindowHandle inspector, const int answers[3])
{
    for (int q = 0; q < 3; q++)
        PressInspectorButton(inspector, answers[q] ? InspectorYes(q) : InspectorNo(q));
}
