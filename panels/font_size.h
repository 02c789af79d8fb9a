// SPDX-License-Identifier: GPL-3.0-or-later
// The size arithmetic of the panel font, apart from any drawing context: from
// a device's resolution figures to the height and width fields of the font
// description. MakeFont (panels/font.cpp) does the context work around it.
//
// Sizes come in tenths of a point (1/720 inch). The device pixels are carried
// ten times too large until the last rounding, so that a 9-point font at
// 96 pixels per inch is the point 120 and the height -12.
#pragma once

#include "platform/platform.h"

// Pixels per inch of a device, horizontally and vertically.
struct FontResolution {
    float horizontal;
    float vertical;
};

// The device figures a resolution is worked out from, as GetDeviceCaps gives them.
struct FontDeviceFigures {
    int logPixelsX, logPixelsY; // logical pixels per inch
    int horzRes, vertRes;       // pixels of the screen
    int horzSize, vertSize;     // millimetres of the screen
};

// Logical resolution (logical != 0): the logical pixels per inch. Physical
// resolution: pixels * 25.4 / millimetres, worked in double and narrowed to
// float; a size of 0 millimetres gives 0 pixels per inch instead of a
// division by zero.
FontResolution FontResolutionOf(const FontDeviceFigures* figures, int logical);

// Ten times the size in device pixels: x = trunc(widthTenths * horizontal / 72),
// y = trunc(heightTenths * vertical / 72), truncated toward zero.
Point FontSizeFromResolution(int widthTenths, int heightTenths, FontResolution resolution);

// The font height from the y of that point once it is in logical units: the
// magnitude divided by ten, rounded half up, made negative (a character
// height without internal leading).
int FontHeightFromLogical(int logicalY);

// The average character width for a width pass: trunc(averageCharWidth *
// |x| / |y| + 0.5). A height of 0 logical units gives 0 (the natural width)
// instead of dividing by zero.
int FontWidthFromMetrics(int averageCharWidth, Point logicalSize);
