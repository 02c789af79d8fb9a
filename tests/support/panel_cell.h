// SPDX-License-Identifier: GPL-3.0-or-later
// The character cell of the panel font, measured the way the panels measure
// it (MakePanelFont, then the text metrics), for tests that locate rows and
// cells in a panel's pixels.
#pragma once

#include "panels/font.h"
#include "platform/platform.h"

struct FontCell {
    int width, height; // averageCharWidth and height of the panel font
};

inline FontCell MeasurePanelCell(WindowHandle window) {
    DrawContext dc = GetDrawContext(window);
    FontHandle font = MakePanelFont(dc);
    SelectFont(dc, font);
    TextMetrics metrics;
    GetTextMetrics(dc, &metrics);
    SelectFont(dc, nullptr);
    DeleteFont(font);
    ReleaseDrawContext(window, dc);
    return {metrics.averageCharWidth, metrics.height};
}
