// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the program on a screen of more pixels: the
// screen's own scale (the desktop's, QT_SCALE_FACTOR) and the program's own
// (보기: 확대, 축소, 원래 크기). The window grows, its text is drawn at the
// screen's resolution (not a small picture enlarged), one-pixel lines and
// pictures grow by whole screen pixels with no grey smoothing, and clicks and
// layout keep the program's coordinates. The scale chosen is remembered in
// the user's configuration folder and nothing else is written there.
//
// ctest runs these tests three times: on a large screen of ratio 1 (the
// program's scale makes 200 %), on a larger one with QT_SCALE_FACTOR=2, and
// on a screen whose own ratio is 1.5 (tests/shell/CMakeLists.txt); each holds
// the window at the program's 300 %. What a smaller screen holds is
// screen_limit_test.cpp's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "panels/handles.h"
#include "platform/testing.h"
#include "tests/support/app_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_output.h"
#include "tests/support/watchdog.h"
#include "panels/document_context.h"

namespace {

constexpr unsigned BLACK = 0x000000, WHITE = 0xFFFFFF, GREY = 0xC0C0C0;

// The screen's pixels of a client rectangle of a window.
struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

ScreenPicture Grab(WindowHandle window, Rect r)
{
    ScreenPicture p;
    p.pixels = TestScreenPixels(window, r, &p.width, &p.height);
    return p;
}

// Screen pixels per pixel of the program's, measured on the board.
double Ratio()
{
    ScreenPicture p = Grab(RurAvezoWindow, Rect{0, 0, 100, 100});
    return p.width / 100.0;
}

// The program's board squares in the board's client pixels.
int SquareLeft(int column) { return 13 + 34 * column; }

class ScaleTest : public QuilloAppOwnSettings {
protected:
    // The program at 200 % of the screen's pixels per program pixel, with
    // the program's scale where the screen has none.
    void ZoomToTwice()
    {
        double screen = Ratio();
        if (screen < 1.01) {
            for (int i = 0; i < 4; i++)
                TestKey(KEY_PLUS, ACCEL_CONTROL, "");
            ProcessPendingEvents();
        }
    }
};

// A line of the board's grid, one pixel of the program's, is a band of whole
// screen pixels: every pixel of a row across the board is black or the
// board's grey, and the black bands, one per line, are all as wide.
void ExpectSharpGrid(double ratio)
{
    int y = 30; // inside the top row of squares, which holds no object
    ScreenPicture row = Grab(RurAvezoWindow, Rect{0, y, 300, y + 1});
    std::vector<int> bands;
    int run = 0;
    for (int x = 0; x < row.width; x++) {
        unsigned c = row.At(x, 0);
        ASSERT_TRUE(c == BLACK || c == GREY) << "pixel " << x << " is " << std::hex << c;
        if (c == BLACK)
            run++;
        if (c != BLACK && run > 0) {
            bands.push_back(run);
            run = 0;
        }
    }
    ASSERT_EQ(bands.size(), 9u);
    for (int b : bands)
        EXPECT_NEAR(b, ratio, 0.5 + 1e-9);
    if (ratio == 2.0) {
        for (int b : bands)
            EXPECT_EQ(b, 2);
    }
}

// Text in the editor: every pixel of its cells is exactly black or white,
// and at a ratio of 2 the glyphs have detail finer than a program pixel
// (an enlarged small picture would have every 2 x 2 block of one colour).
void ExpectSharpText(double ratio)
{
    // The typed line's cells, from its "(" to its ")" (drawn at once or a
    // character at a time).
    Rect line{-1, 0, -1, 0};
    for (const TestText& t : TestTextsShown(FormulaWindow)) {
        if (line.left < 0 && t.text.find('(') != std::string::npos)
            line = Rect{t.rect.left + (int)t.text.find('(') * (t.rect.right - t.rect.left) / (int)t.text.size(),
                        t.rect.top, 0, t.rect.bottom};
        if (line.left >= 0 && t.text.find(')') != std::string::npos)
            line.right = t.rect.right;
    }
    ASSERT_GE(line.left, 0);
    ASSERT_GT(line.right, line.left);
    ScreenPicture cells = Grab(FormulaWindow, line);
    EXPECT_NEAR(cells.width, (line.right - line.left) * ratio, 1.0);
    int ink = 0;
    for (unsigned c : cells.pixels) {
        ASSERT_TRUE(c == BLACK || c == WHITE) << std::hex << c;
        ink += c == BLACK;
    }
    EXPECT_GT(ink, 0);
    if (ratio != 2.0)
        return;
    int finer = 0;
    for (int y = 0; y + 1 < cells.height; y += 2)
        for (int x = 0; x + 1 < cells.width; x += 2) {
            unsigned c = cells.At(x, y);
            if (cells.At(x + 1, y) != c || cells.At(x, y + 1) != c || cells.At(x + 1, y + 1) != c)
                finer++;
        }
    EXPECT_GT(finer, 10) << "the text looks like a picture drawn at the program's pixels and enlarged";
}

// A picture's colours at the program's scale of 100 %.
std::set<unsigned> PictureColours(Rect square)
{
    std::set<unsigned> colours;
    for (int y = square.top; y < square.bottom; y++)
        for (int x = square.left; x < square.right; x++)
            colours.insert(TestPixel(RurAvezoWindow, x, y));
    return colours;
}

TEST_F(ScaleTest, WindowTextLinesAndPicturesGrowSharpAndClicksKeepTheirPlace)
{
    Start();
    // A circle dragged from the palette onto the square (2, 4), and a line.
    TestMouseDrag(RurAvezoWindow, MOUSE_LBUTTON, 320, 30, RurAvezoWindow, SquareLeft(2) + 10, SquareLeft(4) + 10);
    ASSERT_EQ(RurAvezo[MakeCellIndex(2, 4)].kind, MakeKind(SHAPE_CIRCLE, SIZE_MEDIUM));
    TestType("(a, b)");
    ProcessPendingEvents();
    Rect square{SquareLeft(2) + 1, SquareLeft(4) + 1, SquareLeft(3), SquareLeft(5)};
    double before = Ratio();
    std::set<unsigned> colours = PictureColours(square);
    Rect board = GetClientRect(RurAvezoWindow), editor = GetClientRect(FormulaWindow);

    ZoomToTwice();
    double ratio = Ratio();
    ASSERT_GE(ratio, 1.5);
    ASSERT_GE(ratio, before);
    // The program's own coordinates stay as they were: the board is the
    // layout's 350 x 300 less its border, the editor as wide as before (its
    // height follows the main window's, whose menu bar is the toolkit's).
    Rect now = GetClientRect(RurAvezoWindow);
    EXPECT_EQ(now.right, board.right);
    EXPECT_EQ(now.bottom, board.bottom);
    EXPECT_EQ(board.right, 348);
    EXPECT_NEAR(GetClientRect(FormulaWindow).right, editor.right, 2);
    if (ratio == 2.0) {
        std::string name = GetProgramScale() == 200 ? "scale2-program.png" : "scale2-screen.png";
        EXPECT_EQ(TestSavePng(MainWindow, TestOutputPath(name).c_str()), 1);
    }

    ExpectSharpGrid(ratio);
    ExpectSharpText(ratio);
    // The picture: no colour that it lacks at 100 % (nothing smoothed), and at
    // a ratio of 2 each of its pixels a 2 x 2 block.
    ScreenPicture picture = Grab(RurAvezoWindow, square);
    for (unsigned c : picture.pixels)
        ASSERT_TRUE(colours.count(c)) << "a smoothed colour " << std::hex << c;
    if (ratio == 2.0) {
        for (int y = 0; y + 1 < picture.height; y += 2)
            for (int x = 0; x + 1 < picture.width; x += 2) {
                unsigned c = picture.At(x, y);
                ASSERT_TRUE(picture.At(x + 1, y) == c && picture.At(x, y + 1) == c && picture.At(x + 1, y + 1) == c)
                    << x << "," << y;
            }
    }
    // A drag at the program's coordinates still lands on the square meant.
    TestMouseDrag(RurAvezoWindow, MOUSE_LBUTTON, 320, 64, RurAvezoWindow, SquareLeft(5) + 1, SquareLeft(6) + 32);
    EXPECT_EQ(RurAvezo[MakeCellIndex(5, 6)].kind, MakeKind(SHAPE_SQUARE, SIZE_MEDIUM));
    // A click in the editor still puts the caret in the column under it.
    TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 1, 1);
    EXPECT_EQ(CaretColumn, 0);
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 확대 and 축소 step from 100 % to 300 % and stop there with a beep, 원래
// 크기 goes back to 100 %; the scale comes back at the next start, from the
// one file written in the configuration folder.
TEST_F(ScaleTest, CommandsStepTheScaleWhichTheNextStartKeeps)
{
    Start();
    double screen = Ratio();
    EXPECT_EQ(GetProgramScale(), 100);
    int beeps = TestBeepCount();
    TestKey(KEY_MINUS, ACCEL_CONTROL, "");
    EXPECT_EQ(GetProgramScale(), 100);
    EXPECT_EQ(TestBeepCount(), beeps + 1);
    // Ctrl+= and Ctrl++ (with Shift, and on the keypad) are the same key.
    struct Step {
        int key, modifiers;
        const char* text;
        int percent;
    };
    const Step steps[] = {
        {'=', ACCEL_CONTROL, "=", 125},
        {'+', ACCEL_CONTROL | ACCEL_SHIFT, "+", 150},
        {'+', ACCEL_CONTROL | TEST_KEY_KEYPAD, "+", 175},
        {KEY_PLUS, ACCEL_CONTROL, "", 200},
        {KEY_PLUS, ACCEL_CONTROL, "", 250},
        {KEY_PLUS, ACCEL_CONTROL, "", 300},
        {KEY_PLUS, ACCEL_CONTROL, "", 300},
        {KEY_MINUS, ACCEL_CONTROL, "", 250},
        {KEY_MINUS, ACCEL_CONTROL | TEST_KEY_KEYPAD, "-", 200},
        {'0', ACCEL_CONTROL, "", 100},
        {KEY_PLUS, ACCEL_CONTROL, "", 125},
        {KEY_PLUS, ACCEL_CONTROL, "", 150},
    };
    for (const Step& s : steps) {
        TestKey(s.key, s.modifiers, s.text);
        ProcessPendingEvents();
        EXPECT_EQ(GetProgramScale(), s.percent) << s.text;
        EXPECT_NEAR(Ratio(), screen * s.percent / 100, 0.02) << s.text;
    }
    EXPECT_EQ(TestBeepCount(), beeps + 2); // below 100 and above 300
    EXPECT_STREQ(CurrentLine, "");         // no key typed anything

    // Only the settings file, with the scale in it.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config.path))
        if (entry.is_regular_file())
            written.push_back(std::filesystem::relative(entry.path(), config.path).string());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], "quillo/quillo.conf");
    EXPECT_NE(ReadAll(std::filesystem::path(config.path) / written[0]).find("scale=150"), std::string::npos);

    // The next start: a fresh program's scale is 100 % until it reads the setting.
    StopProgram();
    SetProgramScale(100);
    Start();
    EXPECT_EQ(GetProgramScale(), 150);
    EXPECT_NEAR(Ratio(), screen * 1.5, 0.02);
    Rect client = GetClientRect(RurAvezoWindow);
    EXPECT_EQ(client.right, 348);
    EXPECT_EQ(client.bottom, 298);

    // A setting that is no step is not taken, nor one below 100 %. The file
    // is written with another length than before: the toolkit keeps a file
    // it has read and reads it again only when its size or its time of
    // change differ, and two writes so close together may have the same time.
    StopProgram();
    SetProgramScale(100);
    std::ofstream(std::filesystem::path(config.path) / "quillo/quillo.conf") << "[General]\nscale=87\n";
    Start();
    EXPECT_EQ(GetProgramScale(), 100);
}

// A settings file that cannot be used keeps nothing waiting: a FIFO in its
// place still lets the window appear at 100 %, and a folder where the lock
// file goes still lets the scale change (it is only not saved).
TEST_F(ScaleTest, ASettingsFileThatCannotBeUsedFreezesNothing)
{
    std::filesystem::path folder = std::filesystem::path(config.path) / "quillo";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(mkfifo((folder / "quillo.conf").c_str(), 0600), 0);
    {
        Watchdog guard("starting with a FIFO as quillo.conf");
        Start();
    }
    EXPECT_EQ(GetProgramScale(), 100);
    EXPECT_TRUE(IsWindow(MainWindow));

    std::filesystem::remove(folder / "quillo.conf");
    std::ofstream(folder / "quillo.conf") << "[General]\nscale=175\n";
    std::filesystem::create_directory(folder / "quillo.conf.lock");
    {
        Watchdog guard("Ctrl++ with a folder as quillo.conf.lock");
        TestKey(KEY_PLUS, ACCEL_CONTROL, "");
        ProcessPendingEvents();
    }
    EXPECT_EQ(GetProgramScale(), 125);
    EXPECT_EQ(ReadAll(folder / "quillo.conf"), "[General]\nscale=175\n") << "not saved";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "quillo.conf.lock"));
}

} // namespace
