// SPDX-License-Identifier: GPL-3.0-or-later
// MakeFont: every panel's text font, created from a size in tenths of a point
// and expressed in the pixels of the context it is given. The size
// arithmetic lives in font_size.cpp; this file does the context work around
// it and fills the font description. Nothing is cached: each call creates a
// font the caller deletes.
#include "panels/font.h"

#include <cstring>

#include "text/cp949.h"
#include "panels/font_size.h"

constexpr int PANEL_HEIGHT_TENTHS = 90; // 9 point
constexpr int HANGEUL_CHARSET = 129;
constexpr int WEIGHT_BOLD = 700;

// Copies a cp949 face name into the 32-byte field. A longer name is cut to
// the 31 bytes the field holds, never in the middle of a two-byte character.
static void CopyFaceName(char* field, const char* face)
{
    int n = 0;
    while (face[n] != '\0') {
        int step = IsDoubleByteChar((unsigned char)face[n], (unsigned char)face[n + 1]) ? 2 : 1;
        if (n + step > 31)
            break;
        n += step;
    }
    memcpy(field, face, (size_t)n);
    field[n] = '\0';
}

// The device's pixels per inch, logical or worked out from its size in millimetres.
static FontResolution ResolutionOfContext(DrawContext dc, int logicalResolution)
{
    FontDeviceFigures figures;
    figures.logPixelsX = GetDeviceCaps(dc, CAP_LOGPIXELSX);
    figures.logPixelsY = GetDeviceCaps(dc, CAP_LOGPIXELSY);
    figures.horzRes = GetDeviceCaps(dc, CAP_HORZRES);
    figures.vertRes = GetDeviceCaps(dc, CAP_VERTRES);
    figures.horzSize = GetDeviceCaps(dc, CAP_HORZSIZE);
    figures.vertSize = GetDeviceCaps(dc, CAP_VERTSIZE);
    return FontResolutionOf(&figures, logicalResolution);
}

void DescribeFont(DrawContext dc, const char* face, int heightTenths, int widthTenths, int attributes,
                  int logicalResolution, FontDescription* description, Point* logicalSize)
{
    FontResolution resolution = ResolutionOfContext(dc, logicalResolution);
    Point size = FontSizeFromResolution(widthTenths, heightTenths, resolution);

    FontDescription* d = description;
    memset(d, 0, sizeof *d);
    d->height = FontHeightFromLogical(size.y);
    d->width = 0;
    d->weight = (attributes & FONT_BOLD) ? WEIGHT_BOLD : 0;
    d->italic = (attributes & FONT_ITALIC) ? 1 : 0;
    d->underline = (attributes & FONT_UNDERLINE) ? 1 : 0;
    d->strikeOut = (attributes & FONT_STRIKEOUT) ? 1 : 0;
    d->charSet = HANGEUL_CHARSET;
    CopyFaceName(d->face, face);
    if (logicalSize != nullptr)
        *logicalSize = size;
}

FontHandle MakeFont(DrawContext dc, const char* face, int heightTenths, int widthTenths, int attributes,
                    int logicalResolution)
{
    FontDescription d;
    Point size;
    DescribeFont(dc, face, heightTenths, widthTenths, attributes, logicalResolution, &d, &size);
    FontHandle font = CreateFont(&d);

    // A width pass: measure the natural width, then scale it by width / height.
    // The previous font goes back into the context, which is left as found.
    if (widthTenths != 0 && font != nullptr) {
        FontHandle previous = SelectFont(dc, font);
        TextMetrics metrics;
        GetTextMetrics(dc, &metrics);
        SelectFont(dc, previous);
        DeleteFont(font);
        d.width = FontWidthFromMetrics(metrics.averageCharWidth, size);
        font = CreateFont(&d);
    }
    return font;
}

FontHandle MakePanelFont(DrawContext dc)
{
    return MakePanelFontWith(dc, 0);
}

FontHandle MakePanelFontWith(DrawContext dc, int attributes)
{
    return MakeFont(dc, PANEL_FACE, PANEL_HEIGHT_TENTHS, 0, attributes, 1);
}
