// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the symbol keyboard hosted on its own, with a
// recorder in the editor's place: which click types which key (edges and
// gaps), what reaches the editor, how the panel looks, and that the focus
// stays where it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "panel_host.h"

namespace {

class KeyboardPanel : public ::testing::Test {
protected:
    PanelHost host;
    void SetUp() override { host.Open("ChildKeyboard", 4, 342, 300, 350, 200); }
    void TearDown() override { host.Close(); }
    void Click(int x, int y) {
        TestMouseClick(host.panel, MOUSE_LBUTTON, x, y);
        ProcessPendingEvents();
    }
};

// A click and the label of the key it should type; null: no key at all.
struct KeyClick {
    int x, y;
    const char* label;
};
const KeyClick KeyClicks[] = {
    /* x    y     label */
    {50, 35, "\xBF\xF8"},                        /* 원, inside */
    {25, 25, "\xBF\xF8"},                        /* 원, top-left corner */
    {75, 30, "\xBF\xF8"},                        /* 원, right edge */
    {50, 45, "\xBF\xF8"},                        /* 원, bottom edge */
    {77, 30, nullptr},                           /* between 원 and 사각형 */
    {50, 46, nullptr},                           /* below 원 */
    {24, 35, nullptr},                           /* left of the board */
    {10, 10, nullptr},                           /* top-left margin */
    {296, 35, nullptr},                          /* right of Backspc */
    {105, 35, "\xBB\xE7\xB0\xA2\xC7\xFC"},       /* 사각형 */
    {160, 35, "\xBB\xEF\xB0\xA2\xC7\xFC"},       /* 삼각형 */
    {215, 35, "Del"},
    {265, 35, "Backspc"},
    {50, 65, "\xC5\xA9\xB4\xD9"},                /* 크다 */
    {105, 65, "\xC1\xDF\xB0\xA3"},               /* 중간 */
    {160, 65, "\xC0\xDB\xB4\xD9"},               /* 작다 */
    {215, 65, "\xB4\xF5\xC5\xA9\xB4\xD9"},       /* 더크다 */
    {270, 65, "\xB4\xF5\xC0\xDB\xB4\xD9"},       /* 더작다 */
    {50, 95, "\xBF\xDE\xC2\xCA"},                /* 왼쪽 */
    {105, 95, "\xB0\xA1\xBF\xEE\xB5\xA5"},       /* 가운데, code 21 between 17 and 18 */
    {160, 95, "\xBF\xC0\xB8\xA5\xC2\xCA"},       /* 오른쪽 */
    {200, 95, "\xBE\xD5"},                       /* 앞 */
    {215, 95, nullptr},                          /* between 앞 and 뒤 */
    {230, 95, "\xB5\xDA"},                       /* 뒤 */
    {275, 95, "Enter"},
    {40, 125, "\xA1\xAD"},                       /* ∼ */
    {80, 125, "\xA1\xFC"},                       /* ∧ */
    {120, 125, "\xA1\xFD"},                      /* ∨ */
    {160, 125, "\xA1\xE6"},                      /* → */
    {200, 125, "\xA1\xEA"},                      /* ↔ */
    {240, 125, "\xA2\xA3"},                      /* ∀ */
    {280, 125, "\xA2\xA4"},                      /* ∃ */
    {35, 155, "\xA3\xBD"},                       /* ＝ */
    {60, 155, "\xA1\xC1"},                       /* ≠ */
    {85, 155, "a"},
    {110, 155, "b"},
    {135, 155, "c"},
    {160, 155, "("},
    {185, 155, ","},                             /* code 27 between 25 and 26 */
    {210, 155, ")"},
    {235, 155, "x"},
    {260, 155, "y"},
    {295, 165, "z"},                             /* z, bottom-right corner */
    {295, 166, nullptr},                         /* below the last band */
};

TEST_F(KeyboardPanel, EachClickTypesTheKeyUnderIt) {
    for (const KeyClick& k : KeyClicks) {
        RecordedInputs.clear();
        Click(k.x, k.y);
        if (!k.label) {
            EXPECT_TRUE(RecordedInputs.empty()) << k.x << "," << k.y;
            continue;
        }
        ASSERT_EQ(RecordedInputs.size(), 1u) << k.x << "," << k.y;
        int code = (int)RecordedInputs[0].wParam - KEYBOARD_CHAR_BASE;
        ASSERT_TRUE(code >= 0 && code < KEY_TEXT_COUNT) << k.x << "," << k.y;
        EXPECT_STREQ(KeyText[code], k.label) << k.x << "," << k.y;
        EXPECT_EQ(RecordedInputs[0].lParam, 1) << k.x << "," << k.y;
    }
}

TEST_F(KeyboardPanel, DoubleClickTypesTwice) {
    Click(85, 155);
    Click(85, 155);
    ASSERT_EQ(RecordedInputs.size(), 2u);
    EXPECT_EQ(RecordedInputs[0].wParam, RecordedInputs[1].wParam);
}

TEST_F(KeyboardPanel, ClicksLeaveTheFocusWhereItWas) {
    SetFocus(FormulaWindow);
    Click(50, 35);  // a key
    Click(77, 30);  // a gap
    Click(200, 190); // below the keys
    EXPECT_EQ(GetFocus(), FormulaWindow);
    EXPECT_EQ(RecordedInputs.size(), 1u);
}

unsigned Pixel(WindowHandle w, int x, int y) { return TestPixel(w, x, y) & 0xFFFFFF; }

TEST_F(KeyboardPanel, WhiteKeysOnDarkGreyWithLabels) {
    const unsigned white = 0xFFFFFF;
    unsigned grey = Pixel(host.panel, 10, 10);
    EXPECT_NE(grey, white);
    EXPECT_LT(grey & 0xFF, 0xC0u);
    EXPECT_EQ(Pixel(host.panel, 77, 30), grey);   // a gap
    EXPECT_EQ(Pixel(host.panel, 200, 180), grey); // below the keys
    // Key corners are white; the right and bottom coordinates are outside the fill.
    EXPECT_EQ(Pixel(host.panel, 25, 25), white);
    EXPECT_EQ(Pixel(host.panel, 74, 44), white);
    EXPECT_EQ(Pixel(host.panel, 294, 164), white);
    EXPECT_EQ(Pixel(host.panel, 76, 35), grey);
    // Labels leave ink inside their keys: long, short, one-byte ones.
    const Rect keys[] = {{25, 25, 75, 45}, {235, 25, 295, 45}, {190, 85, 213, 105}, {25, 115, 60, 135},
                         {275, 145, 295, 165}};
    for (const Rect& r : keys) EXPECT_TRUE(HasDarkPixel(host.panel, r)) << r.left << "," << r.top;
}

TEST_F(KeyboardPanel, FlashLeavesTheKeyAsItWas) {
    unsigned before[3] = {Pixel(host.panel, 30, 30), Pixel(host.panel, 50, 35), Pixel(host.panel, 74, 44)};
    Click(50, 35);
    EXPECT_EQ(Pixel(host.panel, 30, 30), before[0]);
    EXPECT_EQ(Pixel(host.panel, 50, 35), before[1]);
    EXPECT_EQ(Pixel(host.panel, 74, 44), before[2]);
}

// What the screen showed while a clicked key paused, and how long it asked to.
struct FlashSighting {
    WindowHandle panel = nullptr;
    std::vector<int> pauses;      // the milliseconds of each pause
    unsigned pixels[4] = {};      // at (30, 30), (50, 35), (74, 44) and the gap (77, 30)
    size_t typedBefore = 0;       // what had reached the editor by then
};
FlashSighting Flash;

void LookDuringFlash(int ms) {
    FlashWithoutWaiting(ms); // on the screen, as the program's pause puts it
    Flash.pauses.push_back(ms);
    const int points[4][2] = {{30, 30}, {50, 35}, {74, 44}, {77, 30}};
    for (int i = 0; i < 4; i++) Flash.pixels[i] = Pixel(Flash.panel, points[i][0], points[i][1]);
    Flash.typedBefore = RecordedInputs.size();
}

// The user sees the key inverted for 50 ms, and its character typed after.
TEST_F(KeyboardPanel, FlashShowsTheKeyInvertedForFiftyMilliseconds) {
    unsigned before[4] = {Pixel(host.panel, 30, 30), Pixel(host.panel, 50, 35), Pixel(host.panel, 74, 44),
                          Pixel(host.panel, 77, 30)};
    Flash = FlashSighting();
    Flash.panel = host.panel;
    KeyFlashPause previous = SetKeyFlashPause(LookDuringFlash);
    Click(50, 35);
    SetKeyFlashPause(previous);
    EXPECT_EQ(Flash.pauses, std::vector<int>{50});
    for (int i = 0; i < 3; i++) EXPECT_EQ(Flash.pixels[i], ~before[i] & 0xFFFFFF) << i; // the key inverted
    EXPECT_EQ(Flash.pixels[3], before[3]);                                              // not the gap
    EXPECT_EQ(Flash.typedBefore, 0u);
    EXPECT_EQ(RecordedInputs.size(), 1u);
}

TEST_F(KeyboardPanel, SmallPanelClipsButKeepsCoordinates) {
    MoveWindow(host.panel, 342, 300, 200, 100, 1);
    ProcessPendingEvents();
    Click(50, 35);
    Click(160, 65);
    ASSERT_EQ(RecordedInputs.size(), 2u);
    EXPECT_STREQ(KeyText[RecordedInputs[0].wParam - KEYBOARD_CHAR_BASE], "\xBF\xF8");         /* 원 */
    EXPECT_STREQ(KeyText[RecordedInputs[1].wParam - KEYBOARD_CHAR_BASE], "\xC0\xDB\xB4\xD9"); /* 작다 */
}

} // namespace
