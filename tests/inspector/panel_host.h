// SPDX-License-Identifier: GPL-3.0-or-later
// A test window that hosts one panel as its child, the way the main window
// does (tests/support/host_window.h), with a recorder window standing in for
// the formula editor: it keeps every MSG_KEYBOARD_INPUT it receives and can
// hold the keyboard focus.
// Reports made through MyError are recorded instead of shown.
#pragma once

#include <string>
#include <vector>

#include "document/user_report.h"
#include "core/world.h"
#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/handles.h"
#include "panels/inspector.h"
#include "panels/keyboard.h"
#include "panels/messages.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/host_window.h"
#include "tests/support/key_flash.h"
#include "tests/support/panel_cell.h"

// One message that reached the recorder.
struct RecordedInput {
    WParam wParam;
    LParam lParam;
};
inline std::vector<RecordedInput> RecordedInputs;
inline std::vector<std::string> RecordedReports;

inline MsgResult RecorderProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    if (message == MSG_KEYBOARD_INPUT) {
        RecordedInputs.push_back({wParam, lParam});
        return 0;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

inline void RecordReport(int, const char* text) { RecordedReports.push_back(text); }

// The classes, registered once per process.
inline void RegisterPanelClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    static const WindowClass classes[] = {
        {"EditorRecorder", RecorderProc, BRUSH_WHITE, nullptr, 0, nullptr},
        {"ChildInspector", InspectorWindowProc, BRUSH_WHITE, nullptr, 0, nullptr},
        {"ChildKeyboard", KeyboardWindowProc, BRUSH_DARKGRAY, nullptr, 0, nullptr},
    };
    for (const WindowClass& c : classes) RegisterWindowClass(&c);
}

// The host with the recorder at the editor's place and one panel (class
// `panelClass`, child id `panelId`) at the given place in the host.
struct PanelHost : HostWindow {
    void Open(const char* panelClass, int panelId, int x, int y, int width, int height) {
        RegisterPanelClasses();
        FlashKeysWithoutWaiting();
        RecordedInputs.clear();
        RecordedReports.clear();
        SetReportSink(RecordReport);
        HostWindow::Open(700, 546, {"EditorRecorder", 1, STYLE_BORDER, 0, 0, 342, 333, &FormulaWindow},
                         {panelClass, panelId, STYLE_BORDER, x, y, width, height, nullptr});
    }
    void Close() {
        HostWindow::Close();
        SetReportSink(nullptr);
    }
};

// Whether any pixel of a client rectangle is darker than mid grey.
inline int HasDarkPixel(WindowHandle window, Rect r) {
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) {
            unsigned p = TestPixel(window, x, y);
            int r8 = (p >> 16) & 0xFF, g8 = (p >> 8) & 0xFF, b8 = p & 0xFF;
            if (r8 + g8 + b8 < 3 * 128) return 1;
        }
    return 0;
}
