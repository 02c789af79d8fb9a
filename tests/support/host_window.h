// SPDX-License-Identifier: GPL-3.0-or-later
// A test window that hosts one panel as its child, the way the main window
// does, beside a stand-in for a neighbouring panel: a window of the test's
// own class that records what the panel sends it, or only takes its room.
// The window system is started by the test program's main
// (tests/support/gui_main.cpp); the test registers the classes of the two
// children.
//
//   class MyPanelTest : public ::testing::Test, protected HostWindow {
//       void SetUp() override {
//           RegisterMyClasses();
//           Open(700, 546, {"Recorder", 1, STYLE_BORDER, 0, 0, 342, 333, &FormulaWindow},
//                {"ChildInspector", 2, STYLE_BORDER, 0, 333, 342, 167, nullptr});
//       }
//       void TearDown() override { Close(); }
//   };
#pragma once

#include "platform/platform.h"
#include "platform/testing.h"

// One child of the host: its class, its child id and style, where it stands
// in the host's client area, and the program's handle (panels/handles.h)
// that names it while the host is open, or null.
struct HostedChild {
    const char* windowClass;
    int id;
    unsigned style;
    int x, y, width, height;
    WindowHandle* handle;
};

class HostWindow {
public:
    WindowHandle host = nullptr;
    WindowHandle neighbour = nullptr;
    WindowHandle panel = nullptr;

    // The host, of outer size width x height, with the neighbour and then the
    // panel in it; shown, and painted since the pending events are handled.
    void Open(int width, int height, const HostedChild& neighbourChild, const HostedChild& panelChild)
    {
        static const WindowClass HOST_CLASS = {"PanelTestHost", DefaultWindowProc, BRUSH_WHITE, nullptr, 0, nullptr};
        RegisterWindowClass(&HOST_CLASS);
        host = CreateMainWindow(HOST_CLASS.name, "panel test", width, height, 0);
        neighbour = Place(neighbourChild, 0);
        panel = Place(panelChild, 1);
        ShowWindow(host);
        ProcessPendingEvents();
    }

    // Destroys the host and its children and clears the handles naming them.
    void Close()
    {
        if (host && IsWindow(host))
            DestroyWindow(host);
        host = neighbour = panel = nullptr;
        for (WindowHandle*& handle : handles_) {
            if (handle)
                *handle = nullptr;
            handle = nullptr;
        }
        ProcessPendingEvents();
    }

private:
    WindowHandle* handles_[2] = {};

    // The handle is set before the child is moved into place, so that the
    // panel's first MSG_SIZE finds it as in the program.
    WindowHandle Place(const HostedChild& child, int slot)
    {
        WindowHandle window = CreateChildWindow(child.windowClass, host, child.id, child.style, 0);
        handles_[slot] = child.handle;
        if (child.handle)
            *child.handle = window;
        MoveWindow(window, child.x, child.y, child.width, child.height, 1);
        return window;
    }
};
