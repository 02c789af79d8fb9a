// SPDX-License-Identifier: GPL-3.0-or-later
// The inspector panel, class "ChildInspector".
#pragma once

#include "platform/platform.h"

MsgResult InspectorWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam);

// What the panel shows for one question after the latest change.
enum : int {
    VERDICT_DIFFERS = 0, // " X": the student's answer disagrees with the inspection
    VERDICT_MATCHES = 1, // "O.K.": it agrees
    VERDICT_NONE = 2,    // " ?": not inspected since the last change of answers
};

// The verdict the panel shows for question 0 (문법), 1 (문장) or 2 (참); a
// read-only view for tests. VERDICT_NONE for any other question number.
int InspectorVerdict(int question);

// 1 when the window with the focus is one of the inspector's buttons.
int InspectorHoldsFocus(WindowHandle focus);

// 1 when the latest 확인 marked the 참 answer of this very line text
// (NUL-terminated cp949) in the world as it is now, and no answer has been
// changed since; *answer then holds the student's 참 answer (1 Yes, 0 No).
// 0 otherwise: nothing inspected yet, the answers changed, another text, or
// a world changed since.
int InspectorMarkedTruth(const char* line, int* answer);
