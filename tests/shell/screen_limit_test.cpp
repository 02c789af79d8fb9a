// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the program's scale against the screen under the
// main window: 확대 goes no further than the work area holds (with a beep),
// a scale too large for the screen the window is on comes down to the
// largest that fits, a screen whose own scale is too large for the window
// has it brought down, and the 보기 menu's status row says the scale and
// whether the screen limits it. The evaluation game's window is placed
// again clear of the board after a zoom or a move of the main window.
//
// ctest runs these tests on three screens side by side
// (tests/shell/screen-three.json): a laptop of 1366 x 768, a monitor of
// 1920 x 1080, both of ratio 1, and a laptop of 1920 x 1080 pixels at the
// desktop's 200 %, which makes 960 x 540 of the toolkit's pixels. The main
// window starts on the first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "panels/handles.h"
#include "resources/menus.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/inspector_buttons.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sem_document.h"
#include "tests/support/test_output.h"

namespace {

// Where each screen begins, in the toolkit's pixels.
constexpr int LAPTOP_X = 0, MONITOR_X = 1366, HIDPI_X = 3286;

const std::string LIMITED = " (화면에 맞는 가장 큰 배율)";

bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const Rect& r, const Rect& area)
{
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

std::string Describe(const Rect& r)
{
    std::ostringstream s;
    s << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return s.str();
}

class ScreenLimit : public QuilloAppOwnSettings {
protected:
    void Zoom(int key)
    {
        TestKey(key, ACCEL_CONTROL, "");
        ProcessPendingEvents();
    }

    // The 보기 menu's status row as the menu shows it (UTF-8); it can never be chosen.
    std::string Status()
    {
        std::string text;
        int enabled = 1;
        EXPECT_EQ(TestMenuRow(MainWindow, CMD_ZOOM_STATUS, &text, &enabled), 1);
        EXPECT_EQ(enabled, 0);
        return Utf8(text);
    }

    // The main window dragged to a point given in the toolkit's pixels.
    void MoveMainTo(int x, int y)
    {
        int scale = GetProgramScale();
        MoveWindow(MainWindow, x * 100 / scale, y * 100 / scale, 700, 546, 1);
        ProcessPendingEvents();
    }

    // Screen pixels per pixel of the program's, measured on the board.
    double Ratio()
    {
        int width = 0, height = 0;
        TestScreenPixels(RurAvezoWindow, Rect{0, 0, 100, 100}, &width, &height);
        return width / 100.0;
    }

    void ExpectMainWithinItsScreen(const char* where)
    {
        EXPECT_TRUE(Inside(GetWindowRect(MainWindow), GetWorkArea(MainWindow)))
            << where << ": the window " << Describe(GetWindowRect(MainWindow)) << " is not within the work area "
            << Describe(GetWorkArea(MainWindow));
    }

    std::string Setting()
    {
        std::ifstream in(std::filesystem::path(config.path) / "quillo/quillo.conf");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// 확대 stops at the largest step the screen under the window holds, with a
// beep, and the status row says so; on a larger screen it goes further; back
// on the smaller one the scale comes down again, and the step chosen is
// still the setting.
TEST_F(ScreenLimit, ZoomStopsAtTheLargestStepTheScreenUnderTheWindowHolds)
{
    Start();
    Rect area = GetWorkArea(MainWindow);
    ASSERT_EQ(area.right - area.left, 1366);
    ASSERT_EQ(area.bottom - area.top, 768);
    EXPECT_EQ(Status(), "현재 배율: 100 %");

    struct Step {
        int key;
        int percent, beeps; // the scale after the key, the beeps it made
        std::string status;
    };
    auto play = [this](const char* where, const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            int beeps = TestBeepCount();
            Zoom(s.key);
            EXPECT_EQ(GetProgramScale(), s.percent) << where;
            EXPECT_EQ(TestBeepCount() - beeps, s.beeps) << where << " at " << s.percent;
            EXPECT_EQ(Status(), s.status) << where;
            EXPECT_NEAR(Ratio(), s.percent / 100.0, 0.02) << where;
            ExpectMainWithinItsScreen(where);
        }
    };
    // 150 % would be 1050 x 819.
    play("1366 x 768", {{KEY_PLUS, 125, 0, "현재 배율: 125 %" + LIMITED},
                        {KEY_PLUS, 125, 1, "현재 배율: 125 %" + LIMITED}});

    // On the monitor 150 % fits, and 175 %; 200 % would be 1400 x 1092.
    MoveMainTo(MONITOR_X + 40, 20);
    area = GetWorkArea(MainWindow);
    ASSERT_EQ(area.right - area.left, 1920 * 100 / 125);
    EXPECT_EQ(GetProgramScale(), 125);
    EXPECT_EQ(Status(), "현재 배율: 125 %");
    play("1920 x 1080", {{KEY_PLUS, 150, 0, "현재 배율: 150 %"},
                         {KEY_PLUS, 175, 0, "현재 배율: 175 %" + LIMITED},
                         {KEY_PLUS, 175, 1, "현재 배율: 175 %" + LIMITED}});
    EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("screen-1920-175.png").c_str()), 1);

    // Back on the laptop, low enough that 175 % would reach past its bottom.
    MoveMainTo(LAPTOP_X + 300, 200);
    EXPECT_EQ(GetProgramScale(), 125);
    EXPECT_EQ(Status(), "현재 배율: 125 %" + LIMITED);
    ExpectMainWithinItsScreen("back on 1366 x 768");
    EXPECT_NE(Setting().find("scale=175"), std::string::npos) << Setting();
    play("1366 x 768 again", {{KEY_MINUS, 100, 0, "현재 배율: 100 %"}});
    EXPECT_NE(Setting().find("scale=100"), std::string::npos) << Setting();
}

// A scale chosen on a larger screen: the program opens at the largest that
// the laptop holds, and keeps the choice for a larger screen.
TEST_F(ScreenLimit, AScaleChosenOnALargerScreenOpensAtTheLargestThatFits)
{
    std::filesystem::create_directories(std::filesystem::path(config.path) / "quillo");
    std::ofstream(std::filesystem::path(config.path) / "quillo/quillo.conf") << "[General]\nscale=300\n";
    Start();
    EXPECT_EQ(GetProgramScale(), 125);
    EXPECT_EQ(Status(), "현재 배율: 125 %" + LIMITED);
    ExpectMainWithinItsScreen("at the start");
    int beeps = TestBeepCount();
    Zoom(KEY_PLUS);
    EXPECT_EQ(GetProgramScale(), 125);
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    EXPECT_NE(Setting().find("scale=300"), std::string::npos) << Setting();
}

// The desktop's 200 % on a screen of 1080 lines leaves 540 for a window of
// 546: the program takes its scale below 100 %, so that the screen shows it
// at 175 %, the largest step that fits; 확대, 축소 and 원래 크기 go no
// further.
TEST_F(ScreenLimit, AScreenWhoseOwnScaleWouldNotFitIsBroughtDown)
{
    Start();
    MoveMainTo(HIDPI_X + 20, 0);
    ASSERT_EQ(GetScreenScale(MainWindow), 200);
    EXPECT_EQ(GetProgramScale(), 87);
    EXPECT_NEAR(Ratio(), 1.75, 0.02);
    EXPECT_EQ(Status(), "현재 배율: 87 %" + LIMITED);
    ExpectMainWithinItsScreen("at the desktop's 200 %");
    EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath("screen-200-fitted.png").c_str()), 1);
    // The layout keeps the program's coordinates.
    EXPECT_EQ(GetClientRect(RurAvezoWindow).right, 348);
    struct {
        int key, beeps;
    } keys[] = {{KEY_PLUS, 1}, {'0', 0}, {KEY_MINUS, 1}};
    for (const auto& k : keys) {
        int beeps = TestBeepCount();
        Zoom(k.key);
        EXPECT_EQ(GetProgramScale(), 87) << k.key;
        EXPECT_EQ(TestBeepCount() - beeps, k.beeps) << k.key;
    }
}

// The game's window beside the main window: after a zoom it is placed
// again, clear of the board and within the screen, and again after the main
// window is moved over it or widened under it.
TEST_F(ScreenLimit, TheGameWindowIsPlacedAgainClearOfTheBoard)
{
    std::string path = std::string(config / "game.sem");
    ASSERT_TRUE(WriteSemDocument(path, {"∃x 원(x)"}, {{4, 2, MakeKind(SHAPE_CIRCLE, SIZE_LARGE), 2}}));
    Start(path.c_str());
    MoveMainTo(MONITOR_X, 0);
    PressInspectorButton(InspectorWindow, InspectorYes(2));
    PressInspectorButton(InspectorWindow, INSPECTOR_CONFIRM);
    TestKey('G', ACCEL_CONTROL, "");
    ProcessPendingEvents();
    ASSERT_NE(GameWindow, nullptr);

    auto expectClear = [](const char* when) {
        Rect game = GetWindowRect(GameWindow), board = GetWindowRect(RurAvezoWindow);
        EXPECT_FALSE(Overlap(game, board)) << when << ": the game " << Describe(game) << " covers the board "
                                           << Describe(board);
        EXPECT_TRUE(Inside(game, GetWorkArea(GameWindow))) << when << ": the game " << Describe(game)
                                                           << " is not within " << Describe(GetWorkArea(GameWindow));
        EXPECT_EQ(game.right - game.left, 340) << when;
        EXPECT_EQ(game.bottom - game.top, 546) << when;
    };
    expectClear("opened");
    for (int i = 0; i < 3; i++)
        Zoom(KEY_PLUS);
    ASSERT_EQ(GetProgramScale(), 175);
    expectClear("at 175 %");
    EXPECT_EQ(TestSavePng(GameWindow, TestOutputPath("screen-game-175.png").c_str()), 1);

    // The main window moved to the right, its board over the game's window.
    Rect main = GetWindowRect(MainWindow);
    MoveMainTo((main.left + 300) * 175 / 100, 0);
    ASSERT_TRUE(Inside(GetWindowRect(MainWindow), GetWorkArea(MainWindow)));
    expectClear("after the move");
    Zoom('0');
    expectClear("back at 100 %");

    // The student puts the game's window just right of the main window,
    // then widens the main window: the board, on its right, comes over it.
    MoveMainTo(MONITOR_X, 0);
    main = GetWindowRect(MainWindow);
    MoveWindow(GameWindow, main.right + 8, 0, 340, 546, 1);
    ProcessPendingEvents();
    TestSystemResize(MainWindow, main.right - main.left + 400, main.bottom - main.top);
    ProcessPendingEvents();
    ASSERT_GE(GetWindowRect(MainWindow).right, main.right + 400);
    expectClear("after the main window was widened");
}

} // namespace
