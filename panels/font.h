// SPDX-License-Identifier: GPL-3.0-or-later
// MakeFont: every panel's text font, sized in tenths of a point.
#pragma once

#include "platform/platform.h"

enum : int { FONT_BOLD = 1, FONT_ITALIC = 2, FONT_UNDERLINE = 4, FONT_STRIKEOUT = 8 };

// "굴림체": the panels' fixed-pitch Korean face.
inline constexpr char PANEL_FACE[] = "\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */;

// Creates a font of `heightTenths` tenths of a point in the pixels of dc
// (left as it was found). The caller deletes it.
FontHandle MakeFont(DrawContext dc, const char* face, int heightTenths, int widthTenths, int attributes,
                    int logicalResolution);

// The description MakeFont creates its font from (before any width pass),
// and the size point (ten times the size) in dc's pixels. dc is left as it
// was found. Faces longer than 31 bytes are cut at a character boundary.
void DescribeFont(DrawContext dc, const char* face, int heightTenths, int widthTenths, int attributes,
                  int logicalResolution, FontDescription* description, Point* logicalSize);

// The panel font that the editor, inspector and keyboard use: "굴림체", 9 point.
FontHandle MakePanelFont(DrawContext dc);
// The panel font with FONT_* attributes (bold for headings).
FontHandle MakePanelFontWith(DrawContext dc, int attributes);
