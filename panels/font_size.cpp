// SPDX-License-Identifier: GPL-3.0-or-later
// The size arithmetic of the panel font (see font_size.h). No drawing
// context, no display: plain arithmetic on the device's figures.
#include "panels/font_size.h"

#include <cstdlib>

FontResolution FontResolutionOf(const FontDeviceFigures* figures, int logical)
{
    FontResolution r;
    if (logical) {
        r.horizontal = (float)figures->logPixelsX;
        r.vertical = (float)figures->logPixelsY;
        return r;
    }
    r.horizontal = figures->horzSize ? (float)(figures->horzRes * 25.4 / figures->horzSize) : 0.0f;
    r.vertical = figures->vertSize ? (float)(figures->vertRes * 25.4 / figures->vertSize) : 0.0f;
    return r;
}

Point FontSizeFromResolution(int widthTenths, int heightTenths, FontResolution resolution)
{
    Point p;
    p.x = (int)((float)widthTenths * resolution.horizontal / 72.0f);
    p.y = (int)((float)heightTenths * resolution.vertical / 72.0f);
    return p;
}

int FontHeightFromLogical(int logicalY)
{
    // (m + 5) / 10 is trunc(m / 10 + 0.5) for a magnitude m, without rounding error.
    return -((std::abs(logicalY) + 5) / 10);
}

int FontWidthFromMetrics(int averageCharWidth, Point logicalSize)
{
    if (logicalSize.y == 0)
        return 0;
    return (int)((double)averageCharWidth * std::abs(logicalSize.x) / std::abs(logicalSize.y) + 0.5);
}
