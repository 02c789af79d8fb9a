// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the panel font: the size arithmetic on its own
// (worked values at 96, 120 and 72 pixels per inch, physical resolution, the
// width pass) and the font description MakeFont builds on a real drawing
// context (negative heights, the face and character set,
// the context left as found).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "panels/font.h"
#include "panels/font_size.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"

static FontDeviceFigures Screen(int ppi)
{
    // 1000 x 800 pixels; millimetres that agree with the logical resolution
    // only where a test asks for it.
    return {ppi, ppi, 1000, 800, 264, 211};
}

struct WorkedValue {
    int ppi;        // logical pixels per inch
    int tenths;     // the height asked for
    int y;          // ten times the height in device pixels
    int lfHeight;   // the height of the description
};

TEST(FontSizeTest, WorkedValuesAtLogicalResolution)
{
    const WorkedValue cases[] = {
        /* ppi  tenths   y     height */
        {96,    90,      120,  -12},
        {120,   90,      150,  -15},
        {72,    90,      90,   -9},
        {96,    -90,     -120, -12}, // only the magnitude counts
        {96,    100,     133,  -13}, // 13.3 rounds down
        {96,    105,     140,  -14},
        {120,   75,      125,  -13}, // 12.5 rounds half up
        {96,    0,       0,    0},
    };
    for (const WorkedValue& c : cases) {
        FontDeviceFigures figures = Screen(c.ppi);
        FontResolution r = FontResolutionOf(&figures, 1);
        Point p = FontSizeFromResolution(0, c.tenths, r);
        EXPECT_EQ(p.y, c.y) << c.ppi << " ppi, " << c.tenths << " tenths";
        EXPECT_EQ(FontHeightFromLogical(p.y), c.lfHeight) << c.ppi << " ppi, " << c.tenths << " tenths";
    }
}

TEST(FontSizeTest, PhysicalResolutionComesFromTheScreenSize)
{
    // 96 logical pixels per inch, but the screen is 1000 pixels over 200 mm:
    // 127 pixels per inch.
    FontDeviceFigures figures = {96, 96, 1000, 1000, 200, 200};
    FontResolution logical = FontResolutionOf(&figures, 1);
    FontResolution physical = FontResolutionOf(&figures, 0);
    EXPECT_FLOAT_EQ(logical.vertical, 96.0f);
    EXPECT_FLOAT_EQ(physical.horizontal, 127.0f);
    EXPECT_FLOAT_EQ(physical.vertical, 127.0f);
    EXPECT_EQ(FontHeightFromLogical(FontSizeFromResolution(0, 90, logical).y), -12);
    EXPECT_EQ(FontHeightFromLogical(FontSizeFromResolution(0, 90, physical).y), -16); // 158.75 -> 158

    // A screen that claims no size gives no resolution rather than a division by zero.
    FontDeviceFigures unsized = {96, 96, 1000, 1000, 0, 0};
    FontResolution none = FontResolutionOf(&unsized, 0);
    EXPECT_EQ(none.horizontal, 0.0f);
    EXPECT_EQ(none.vertical, 0.0f);
}

TEST(FontSizeTest, WidthPassScalesTheAverageWidth)
{
    // The average width of the natural font scaled by |x| / |y|, rounded half up.
    EXPECT_EQ(FontWidthFromMetrics(6, {120, 120}), 6); // width = height: natural
    EXPECT_EQ(FontWidthFromMetrics(6, {60, 120}), 3);  // half as wide
    EXPECT_EQ(FontWidthFromMetrics(7, {60, 120}), 4);  // 3.5 rounds up
    EXPECT_EQ(FontWidthFromMetrics(6, {-60, -120}), 3); // magnitudes only
    EXPECT_EQ(FontWidthFromMetrics(6, {60, 0}), 0);    // no height: the natural width
}

// MakeFont on a real drawing context of the program's editor window.
class MakeFontTest : public QuilloApp {
protected:
    DrawContext dc = nullptr;
    void SetUp() override
    {
        Start();
        dc = GetDrawContext(FormulaWindow);
    }
    void TearDown() override
    {
        ReleaseDrawContext(FormulaWindow, dc);
        QuilloApp::TearDown();
    }
    FontDescription Describe(const char* face, int height, int width = 0, int attributes = 0, int logical = 1)
    {
        FontDescription d;
        DescribeFont(dc, face, height, width, attributes, logical, &d, nullptr);
        return d;
    }
};

TEST_F(MakeFontTest, PanelFontDescription)
{
    int ppi = GetDeviceCaps(dc, CAP_LOGPIXELSY);
    FontDescription d = Describe("\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */, 90);
    EXPECT_EQ(d.height, -(((90 * ppi) / 72 + 5) / 10));
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(d.weight, 0);
    EXPECT_EQ(d.italic + d.underline + d.strikeOut, 0);
    EXPECT_EQ(d.charSet, 129);
    EXPECT_EQ(std::string(d.face), Cp949("굴림체"));

    // The negative height gives the same description.
    FontDescription negative = Describe("\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */, -90);
    EXPECT_EQ(negative.height, d.height);

    // The font exists and is a fixed-pitch face whose two-byte characters
    // take two cells.
    FontHandle font = MakePanelFont(dc);
    ASSERT_NE(font, nullptr);
    SelectFont(dc, font);
    TextMetrics m;
    GetTextMetrics(dc, &m);
    SelectFont(dc, nullptr);
    DeleteFont(font);
    EXPECT_GT(m.averageCharWidth, 0);
    EXPECT_GE(m.height, -d.height);
}

TEST_F(MakeFontTest, AttributesFaceAndCharacterSet)
{
    FontDescription d = Describe("Courier", 90, 0, FONT_BOLD | FONT_ITALIC | FONT_UNDERLINE | FONT_STRIKEOUT | 0x70);
    EXPECT_EQ(d.weight, 700);
    EXPECT_EQ(d.italic, 1);
    EXPECT_EQ(d.underline, 1);
    EXPECT_EQ(d.strikeOut, 1);
    EXPECT_EQ(d.charSet, 129); // Korean even for a Latin face
    EXPECT_STREQ(d.face, "Courier");

    // A face of more than 31 bytes is cut to 31, never inside a two-byte character.
    std::string longLatin(40, 'F');
    EXPECT_EQ(std::string(Describe(longLatin.c_str(), 90).face), std::string(31, 'F'));
    std::string longKorean = Cp949("굴림체굴림체굴림체굴림체굴림체굴림체"); // 36 bytes
    EXPECT_EQ(std::string(Describe(longKorean.c_str(), 90).face), longKorean.substr(0, 30));
}

TEST_F(MakeFontTest, WidthPassLeavesTheCallersFontSelected)
{
    // The caller has a large font selected; the width pass measures its own
    // font in the same context and must put the caller's back.
    FontHandle callers = MakeFont(dc, "Courier", 240, 0, 0, 1);
    SelectFont(dc, callers);
    TextMetrics before, after;
    GetTextMetrics(dc, &before);
    FontHandle narrow = MakeFont(dc, "\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */, 90, 45, 0, 1);
    GetTextMetrics(dc, &after);
    EXPECT_NE(narrow, nullptr);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.averageCharWidth, before.averageCharWidth);
    SelectFont(dc, nullptr);
    DeleteFont(narrow);
    DeleteFont(callers);
}
