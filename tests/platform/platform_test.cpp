// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the window-system layer as the panels use it: a
// test class or two registered here, driven through the real toolkit event
// path on the offscreen platform, checked by the messages the procedures
// receive and the pixels the screen shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_output.h"
#include "panels/document_context.h"

namespace {

// Every message a test window received, in order.
struct Received {
    WindowHandle window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};
std::vector<Received> g_log;
std::vector<unsigned> g_order; // messages nested by re-entrant sends

// What the test window draws on MSG_PAINT: a black square at (paintX, 0).
int g_paintX = 0;
int g_paintsInModal = 0; // paints delivered while a box was up
int g_invalidateInPaint = 0; // the next paint invalidates its window once more

bool Logged(unsigned m) {
    return m == MSG_KEYDOWN || m == MSG_CHAR || m == MSG_COMMAND || m == MSG_LBUTTONDOWN || m == MSG_LBUTTONUP ||
           m == MSG_MOUSEMOVE || m == MSG_RBUTTONDOWN || m == MSG_RBUTTONUP || m == MSG_DESTROY || m == MSG_SIZE ||
           m == MSG_SETFOCUS || m == MSG_KILLFOCUS || m == MSG_VSCROLL || m >= MSG_APP;
}

MsgResult TestProc(WindowHandle w, unsigned m, WParam wp, LParam lp) {
    if (Logged(m)) g_log.push_back(Received{w, m, wp, lp});
    switch (m) {
    case MSG_APP: // sends MSG_APP + 1 to itself from inside, and returns after it
        g_order.push_back(1);
        EXPECT_EQ(SendMessage(w, MSG_APP + 1, 0, 0), 42);
        g_order.push_back(3);
        return 7;
    case MSG_APP + 1: g_order.push_back(2); return 42;
    case MSG_PAINT: {
        if (TestModalOpen()) g_paintsInModal++;
        Rect r;
        DrawContext dc = BeginPaint(w, &r);
        Rect square{g_paintX, 0, g_paintX + 10, 10};
        FillRect(dc, &square, BRUSH_BLACK);
        if (g_invalidateInPaint) {
            g_invalidateInPaint = 0;
            InvalidateRect(w, nullptr, 0);
        }
        EndPaint(w, dc);
        return 0;
    }
    default: return DefaultWindowProc(w, m, wp, lp);
    }
}

const MenuRow MAIN_MENU[] = {
    /* kind          text               command */
    {MENU_POPUP, "&File", 0},
    {MENU_ITEM, "E&xit\tAlt+X", 9},
    {MENU_END, nullptr, 0},
};
const WindowClass MAIN_CLASS = {"TestMain", TestProc, BRUSH_LIGHTGRAY, MAIN_MENU, 3, nullptr};
const WindowClass PANEL_CLASS = {"TestPanel", TestProc, BRUSH_WHITE, nullptr, 0, nullptr};

const int CMD_HELP = 101, CMD_EXIT = 102, CMD_ALL = 103;
const Accelerator ACCELERATORS[] = {
    /* key      modifiers       command */
    {KEY_F1, 0, CMD_HELP},
    {'X', ACCEL_ALT, CMD_EXIT},
    {1, ACCEL_CHAR, CMD_ALL}, // Ctrl+A types character 1
};

const unsigned BLACK = 0x000000, WHITE = 0xFFFFFF, GREY = 0xC0C0C0, DARK_GREY = 0x808080;

std::vector<unsigned> Messages(WindowHandle w) {
    std::vector<unsigned> out;
    for (const Received& r : g_log)
        if (r.window == w) out.push_back(r.message);
    return out;
}

class Platform : public testing::Test {
protected:
    void SetUp() override {
        RegisterWindowClass(&MAIN_CLASS);
        RegisterWindowClass(&PANEL_CLASS);
        main = CreateMainWindow("TestMain", "Test", 400, 300, 0);
        ASSERT_NE(main, nullptr);
        panel = CreateChildWindow("TestPanel", main, 5, STYLE_BORDER, 0);
        other = CreateChildWindow("TestPanel", main, 6, 0, 0);
        MoveWindow(panel, 10, 10, 102, 82, 1);
        MoveWindow(other, 200, 10, 100, 80, 1);
        ShowWindow(main);
        SetAccelerators(main, ACCELERATORS, 3);
        ProcessPendingEvents();
        g_log.clear();
        g_order.clear();
        g_paintX = 0;
        g_invalidateInPaint = 0;
        TestTakeBoxes();
        TestTakePopups();
    }
    void TearDown() override {
        if (IsWindow(main)) DestroyWindow(main);
        ProcessPendingEvents();
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
        TestAnswerPopupMenus({});
        TestHoldShift(0);
    }
    WindowHandle main = nullptr, panel = nullptr, other = nullptr;
};

TEST_F(Platform, SendsAreSynchronousAndReentrant) {
    EXPECT_EQ(SendMessage(panel, MSG_APP, 0, 0), 7);
    EXPECT_EQ(g_order, (std::vector<unsigned>{1, 2, 3}));
}

// The asked size is the outer size; the menu bar sits above the client area.
TEST_F(Platform, MainWindowHasItsOuterSizeAndMenuBar) {
    Rect outer = TestWindowRect(main);
    EXPECT_EQ(outer.right - outer.left, 400);
    EXPECT_EQ(outer.bottom - outer.top, 300);
    Rect client = GetClientRect(main);
    EXPECT_LE(client.right, 400);
    EXPECT_LT(client.bottom, 300 - 10); // the menu bar's height is not client area
    EXPECT_GT(client.bottom, 200);
    Point origin = ClientToScreen(main, Point{0, 0});
    EXPECT_GT(origin.y, outer.top);
}

TEST_F(Platform, BorderInsetsTheClientAreaAndSizeIsSent) {
    Rect r = GetClientRect(panel);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 80);
    MoveWindow(panel, 10, 10, 52, 42, 1);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back().message, (unsigned)MSG_SIZE);
    EXPECT_EQ(LowWord((uintptr_t)g_log.back().lParam), 50);
    EXPECT_EQ(HighWord((uintptr_t)g_log.back().lParam), 40);
    EXPECT_EQ(TestWindowRect(panel).left, 10);
    EXPECT_EQ(GetChildWindow(main, 5), panel);
    EXPECT_EQ(GetWindowId(other), 6);
    EXPECT_EQ(GetParentWindow(panel), main);
}

TEST_F(Platform, PaintIsDeferredUnlessUpdatedAndErasesWithTheClassBrush) {
    int paints = TestPaintCount(main);
    InvalidateRect(main, nullptr, 1);
    EXPECT_EQ(TestPaintCount(main), paints);
    UpdateWindow(main);
    EXPECT_EQ(TestPaintCount(main), paints + 1);
    UpdateWindow(main); // nothing invalid: no paint
    EXPECT_EQ(TestPaintCount(main), paints + 1);
    ProcessPendingEvents();
    EXPECT_EQ(TestPaintCount(main), paints + 1);
    EXPECT_EQ(TestPixel(main, 5, 5), BLACK);
    EXPECT_EQ(TestPixel(main, 150, 150), GREY); // the main class's light grey
    InvalidateRect(other, nullptr, 1);
    ProcessPendingEvents();
    EXPECT_EQ(TestPixel(other, 5, 5), BLACK);
    EXPECT_EQ(TestPixel(other, 50, 50), WHITE);
    // What a paint invalidates after its BeginPaint is painted next time.
    g_invalidateInPaint = 1;
    paints = TestPaintCount(other);
    InvalidateRect(other, nullptr, 1);
    UpdateWindow(other);
    EXPECT_EQ(TestPaintCount(other), paints + 1);
    ProcessPendingEvents();
    EXPECT_EQ(TestPaintCount(other), paints + 2);
}

TEST_F(Platform, DirectDrawingStaysUntilPaintedOver) {
    DrawContext dc = GetDrawContext(other);
    Rect r{40, 40, 50, 50};
    FillRect(dc, &r, BRUSH_DARKGRAY);
    ReleaseDrawContext(other, dc);
    ProcessPendingEvents();
    EXPECT_EQ(TestPixel(other, 45, 45), DARK_GREY);
    // A paint of another part leaves it; an erase of its part removes it.
    Rect part{0, 0, 20, 20};
    InvalidateRect(other, &part, 1);
    UpdateWindow(other);
    EXPECT_EQ(TestPixel(other, 45, 45), DARK_GREY);
    InvalidateRect(other, &r, 1);
    UpdateWindow(other);
    EXPECT_EQ(TestPixel(other, 45, 45), WHITE);
    // Invalidation without erase keeps the old content outside what is drawn.
    dc = GetDrawContext(other);
    FillRect(dc, &r, BRUSH_DARKGRAY);
    ReleaseDrawContext(other, dc);
    InvalidateRect(other, &r, 0);
    UpdateWindow(other);
    EXPECT_EQ(TestPixel(other, 45, 45), DARK_GREY);
}

// A child may be larger than any screen; its backing image stops at the
// largest screen's size and what lies beyond is painted in the class brush,
// while the window keeps its whole size.
TEST_F(Platform, BackingImageStopsAtTheLargestScreen) {
    DrawContext dc = GetDrawContext(main);
    const int screenWidth = GetDeviceCaps(dc, CAP_HORZRES), screenHeight = GetDeviceCaps(dc, CAP_VERTRES);
    ReleaseDrawContext(main, dc);
    MoveWindow(other, 0, 0, screenWidth + 300, screenHeight + 200, 1);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back().message, (unsigned)MSG_SIZE);
    EXPECT_EQ(g_log.back().lParam, MakeLParam(screenWidth + 300, screenHeight + 200));
    Rect client = GetClientRect(other);
    EXPECT_EQ(client.right, screenWidth + 300);
    EXPECT_EQ(client.bottom, screenHeight + 200);
    Rect image = TestBackingImageRect(other);
    EXPECT_EQ(image.right, screenWidth);
    EXPECT_EQ(image.bottom, screenHeight);
    // A red square across the image's right edge shows up to the edge only.
    g_paintX = screenWidth - 5;
    InvalidateRect(other, nullptr, 1);
    ProcessPendingEvents();
    EXPECT_EQ(TestPixel(other, screenWidth - 1, 5), BLACK);
    EXPECT_EQ(TestPixel(other, screenWidth + 1, 5), WHITE);
    EXPECT_EQ(TestPixel(other, 5, screenHeight + 100), WHITE);
    // Within the screen again, the image has the window's size.
    MoveWindow(other, 0, 0, 100, 80, 1);
    image = TestBackingImageRect(other);
    EXPECT_EQ(image.right, 100);
    EXPECT_EQ(image.bottom, 80);
}

// Hangul and the logic symbols take exactly two cells of the panel font.
TEST_F(Platform, TwoByteCharactersTakeTwoCells) {
    FontDescription d{};
    d.height = -12;
    d.charSet = 129;
    snprintf(d.face, sizeof d.face, "%s", "\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */);
    FontHandle font = CreateFont(&d);
    ASSERT_NE(font, nullptr);
    const char* texts[] = {
        "\xB0\xA1" /* 가 */, "\xA2\xA3" /* ∀ */, "\xA2\xA4" /* ∃ */, "\xA1\xAD" /* ∼ */, "\xA1\xFC" /* ∧ */,
        "\xA1\xFD" /* ∨ */,  "\xA1\xE6" /* → */, "\xA1\xEA" /* ↔ */, "\xA3\xBD" /* ＝ */, "\xA1\xC1" /* ≠ */,
    };
    for (const char* t : texts) {
        DrawContext dc = GetDrawContext(other);
        Rect all{0, 0, 100, 80};
        FillRect(dc, &all, BRUSH_WHITE);
        SelectFont(dc, font);
        TextMetrics m;
        GetTextMetrics(dc, &m);
        ASSERT_GT(m.averageCharWidth, 0);
        // "|" + character + "|": the bars stand at cells 0 and 3.
        std::string text = std::string("|") + t + "|";
        DrawText(dc, 0, 0, text.c_str(), (int)text.size());
        ReleaseDrawContext(other, dc);
        int cell = m.averageCharWidth;
        int inkLeft = 1000, inkRight = -1, secondBar = -1;
        for (int x = 0; x < 5 * cell; x++)
            for (int y = 0; y < m.height; y++)
                if (TestPixel(other, x, y) != WHITE) {
                    if (x >= cell && x < 3 * cell) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x);
                    } else if (x >= 3 * cell && secondBar < 0) {
                        secondBar = x;
                    }
                }
        EXPECT_GE(inkLeft, cell) << t;
        EXPECT_LT(inkRight, 3 * cell) << t;
        EXPECT_GT(inkRight, inkLeft) << t;
        EXPECT_GE(secondBar, 3 * cell) << t;
        EXPECT_LT(secondBar, 4 * cell) << t;
    }
    DeleteFont(font);
}

// The pixels of the first `cells` cells of text drawn in font at the top left of window.
std::vector<unsigned> DrawnCells(WindowHandle window, FontHandle font, const std::string& text, int cells) {
    DrawContext dc = GetDrawContext(window);
    Rect all{0, 0, 100, 80};
    FillRect(dc, &all, BRUSH_WHITE);
    SelectFont(dc, font);
    TextMetrics m;
    GetTextMetrics(dc, &m);
    DrawText(dc, 0, 0, text.c_str(), (int)text.size());
    ReleaseDrawContext(window, dc);
    std::vector<unsigned> pixels;
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < cells * m.averageCharWidth; x++) pixels.push_back(TestPixel(window, x, y));
    return pixels;
}

// A lead byte begins a character only before a trail byte. Before ASCII
// punctuation, DEL or 0x80 it stands alone, drawn as 0x80 (a byte that begins
// nothing) is, and the byte after it is drawn in its own cell.
TEST_F(Platform, ALeadByteBeforeNoTrailByteStandsAlone) {
    FontDescription d{};
    d.height = -12;
    d.charSet = 129;
    snprintf(d.face, sizeof d.face, "%s", "\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */);
    FontHandle font = CreateFont(&d);
    ASSERT_NE(font, nullptr);
    for (char second : std::string("[\\]^_`{|}~\x7F\x80")) {
        std::string pair = std::string("\xB0") + second + "|";
        EXPECT_TRUE(DrawnCells(other, font, pair, 3) == DrawnCells(other, font, "\x80" + pair.substr(1), 3))
            << "second byte 0x" << std::hex << (unsigned)(unsigned char)second;
    }
    // Before a trail byte, even an ASCII letter, it is half of a character (캚).
    EXPECT_TRUE(DrawnCells(other, font, "\xB0\x41|", 3) != DrawnCells(other, font, "\x80\x41|", 3));
    DeleteFont(font);
}

TEST_F(Platform, OpaqueTextFillsItsCellAndTransparentDoesNot) {
    DrawContext dc = GetDrawContext(other);
    TextMetrics m;
    GetTextMetrics(dc, &m);
    Rect all{0, 0, 100, 80};
    FillRect(dc, &all, BRUSH_BLACK);
    DrawText(dc, 0, 0, "  ", 2);
    EXPECT_EQ(SetBackgroundMode(dc, BACKGROUND_TRANSPARENT), BACKGROUND_OPAQUE);
    DrawText(dc, 0, 40, "  ", 2);
    ReleaseDrawContext(other, dc);
    EXPECT_EQ(TestPixel(other, 1, m.height - 1), WHITE);
    EXPECT_EQ(TestPixel(other, 1, 41), BLACK);
}

// The mouse messages from the press on (the pointer's move onto the point
// comes first, as a real pointer's would).
std::vector<Received> FromPress(unsigned press) {
    std::vector<Received> got;
    for (const Received& r : g_log) {
        bool mouse = r.message == MSG_LBUTTONDOWN || r.message == MSG_LBUTTONUP || r.message == MSG_MOUSEMOVE ||
                     r.message == MSG_RBUTTONDOWN || r.message == MSG_RBUTTONUP;
        if (mouse && (!got.empty() || r.message == press)) got.push_back(r);
    }
    return got;
}

// The release reaches the pressed window with its own coordinates, even
// over another window or outside.
TEST_F(Platform, MouseGrabKeepsThePressedWindow) {
    TestMouseDrag(panel, MOUSE_LBUTTON, 20, 30, other, 10, 5);
    std::vector<Received> got = FromPress(MSG_LBUTTONDOWN);
    ASSERT_GE(got.size(), 3u);
    for (const Received& r : got) EXPECT_EQ(r.window, panel);
    EXPECT_EQ(got.front().message, (unsigned)MSG_LBUTTONDOWN);
    EXPECT_EQ(got.front().lParam, MakeLParam(20, 30));
    EXPECT_TRUE(got.front().wParam & MOUSE_LBUTTON);
    EXPECT_TRUE(got[1].wParam & MOUSE_LBUTTON); // moving with the button held
    EXPECT_EQ(got.back().message, (unsigned)MSG_LBUTTONUP);
    // other's (10, 5) is panel's client (10 + 200 - 11, 5 + 10 - 11)
    EXPECT_EQ(got.back().lParam, MakeLParam(199, 4));
    // A press left of the panel's client origin gives negative coordinates.
    g_log.clear();
    TestMousePress(panel, MOUSE_RBUTTON, 5, 5);
    TestMouseRelease(panel, MOUSE_RBUTTON, -8, -3);
    got = FromPress(MSG_RBUTTONDOWN);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().message, (unsigned)MSG_RBUTTONUP);
    EXPECT_EQ(got.back().window, panel);
    EXPECT_EQ((short)LowWord((uintptr_t)got.back().lParam), -8);
    EXPECT_EQ((short)HighWord((uintptr_t)got.back().lParam), -3);
    TestHoldShift(1);
    TestMouseClick(panel, MOUSE_LBUTTON, 1, 1);
    EXPECT_TRUE(g_log.back().wParam & MOUSE_SHIFT);
}

// Keys: accelerators first and alone, then KEYDOWN and CHAR to the focus.
TEST_F(Platform, KeysReachTheFocusAfterTheAccelerators) {
    SetFocus(panel);
    struct {
        int key, modifiers;
        const char* text;
        std::vector<unsigned> messages; // what the panel receives
        int command;                    // what the main window receives, or 0
        int character;                  // the MSG_CHAR, or 0
    } cases[] = {
        {'A', 0, "a", {MSG_KEYDOWN, MSG_CHAR}, 0, 'a'},
        {'A', ACCEL_SHIFT, "A", {MSG_KEYDOWN, MSG_CHAR}, 0, 'A'},
        {KEY_LEFT, 0, "", {MSG_KEYDOWN}, 0, 0},
        {KEY_BACK, 0, "", {MSG_KEYDOWN, MSG_CHAR}, 0, 8},
        {KEY_DELETE, 0, "\x7f", {MSG_KEYDOWN}, 0, 0},
        {KEY_OTHER, 0, "\xEA\xB0\x80" /* 가 */, {MSG_KEYDOWN}, 0, 0},
        {KEY_F1, 0, "", {}, CMD_HELP, 0},
        {'X', ACCEL_ALT, "", {}, CMD_EXIT, 0},
        {'A', ACCEL_CONTROL, "", {}, CMD_ALL, 0},
        // A chord that is no accelerator types nothing; a navigation key
        // keeps its KEYDOWN. The keypad flag and AltGr make no chord.
        {'A', ACCEL_ALT, "a", {}, 0, 0},
        {'1', ACCEL_CONTROL, "1", {}, 0, 0},
        {KEY_RETURN, ACCEL_CONTROL, "\r", {}, 0, 0},
        {'A', TEST_KEY_SUPER, "a", {}, 0, 0},
        {KEY_LEFT, ACCEL_CONTROL, "", {MSG_KEYDOWN}, 0, 0},
        {'1', TEST_KEY_KEYPAD, "1", {MSG_KEYDOWN, MSG_CHAR}, 0, '1'},
        {'9', TEST_KEY_ALTGR, "(", {MSG_KEYDOWN, MSG_CHAR}, 0, '('},
    };
    for (auto& c : cases) {
        g_log.clear();
        TestKey(c.key, c.modifiers, c.text);
        EXPECT_EQ(Messages(panel), c.messages) << c.key;
        int command = 0, character = 0;
        for (const Received& r : g_log) {
            if (r.window == main && r.message == MSG_COMMAND) command = LowWord(r.wParam);
            if (r.message == MSG_CHAR) character = (int)r.wParam;
        }
        EXPECT_EQ(command, c.command) << c.key;
        EXPECT_EQ(character, c.character) << c.key;
    }
    // Typing gives each character once, in order.
    g_log.clear();
    const std::string typed = "abcdefgxyzABZ09 =+-*().,!";
    TestType(typed.c_str());
    std::string chars;
    for (const Received& r : g_log)
        if (r.message == MSG_CHAR) chars += (char)r.wParam;
    EXPECT_EQ(chars, typed);
    g_log.clear();
    TestInputMethodText("\xED\x95\x9C" /* 한 */);
    EXPECT_TRUE(Messages(panel).empty());
}

TEST_F(Platform, FocusMovesWithKillThenSet) {
    SetFocus(panel);
    g_log.clear();
    SetFocus(other);
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].window, panel);
    EXPECT_EQ(g_log[0].message, (unsigned)MSG_KILLFOCUS);
    EXPECT_EQ(g_log[1].window, other);
    EXPECT_EQ(g_log[1].message, (unsigned)MSG_SETFOCUS);
    EXPECT_EQ(GetFocus(), other);
    TestType("z");
    EXPECT_EQ(g_log.back().window, other);
}

TEST_F(Platform, RadioButtonsNeverToggleByThemselves) {
    WindowHandle radio = CreateButton(other, 77, BUTTON_RADIO, "\xB0\xA1" /* 가 */);
    MoveWindow(radio, 0, 0, 60, 24, 1);
    ProcessPendingEvents();
    g_log.clear();
    TestMouseClick(radio, MOUSE_LBUTTON, 10, 12);
    EXPECT_EQ(GetButtonCheck(radio), 0);
    ASSERT_FALSE(Messages(other).empty());
    EXPECT_EQ(Messages(other).back(), (unsigned)MSG_COMMAND);
    EXPECT_EQ(LowWord(g_log.back().wParam), 77);
    EXPECT_EQ(GetFocus(), radio); // a click gives the button the focus
    SetButtonCheck(radio, 1);
    TestMouseClick(radio, MOUSE_LBUTTON, 10, 12);
    EXPECT_EQ(GetButtonCheck(radio), 1);
    // Accelerators still work while the button has the focus.
    g_log.clear();
    TestKey(KEY_F1, 0, "");
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(LowWord(g_log[0].wParam), CMD_HELP);
}

TEST_F(Platform, BoxesTakeQueuedAnswersThenDefaults) {
    TestAnswerBoxes({ANSWER_NO});
    EXPECT_EQ(MessageBox(main, "save?", "Quillo", BOX_YESNOCANCEL | BOX_ICON_QUESTION), ANSWER_NO);
    EXPECT_EQ(MessageBox(main, "again?", "Quillo", BOX_YESNOCANCEL | BOX_ICON_QUESTION), ANSWER_CANCEL);
    EXPECT_EQ(MessageBox(nullptr, "\xBF\xF8" /* 원 */, "Quillo", BOX_OK | BOX_ICON_WARNING), ANSWER_OK);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "save?");
    EXPECT_EQ(boxes[2].text, "\xBF\xF8");
    EXPECT_EQ(boxes[2].caption, "Quillo");
    EXPECT_EQ(boxes[2].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    EXPECT_TRUE(TestTakeBoxes().empty());
}

// While a box is up, the other windows keep repainting.
TEST_F(Platform, WindowsRepaintUnderABox) {
    g_paintsInModal = 0;
    InvalidateRect(other, nullptr, 1);
    EXPECT_EQ(TestModalOpen(), 0);
    EXPECT_EQ(MessageBox(main, "wait", "Quillo", BOX_OK | BOX_ICON_INFORMATION), ANSWER_OK);
    EXPECT_EQ(g_paintsInModal, 1);
    EXPECT_EQ(TestModalOpen(), 0);
    EXPECT_EQ(TestPixel(other, 5, 5), BLACK);
}

// The chosen command arrives after TrackPopupMenu has returned.
TEST_F(Platform, PopupAnswerIsPostedAfterTheMenuCloses) {
    const MenuRow rows[] = {
        {MENU_ITEM, "one", 11}, {MENU_POPUP, "names", 0}, {MENU_ITEM, "a", 21}, {MENU_END, nullptr, 0},
    };
    MenuHandle menu = CreatePopupMenu(rows, 4);
    TestAnswerPopupMenus({21, 0});
    TrackPopupMenu(menu, other, 300, 200);
    EXPECT_TRUE(Messages(other).empty());
    ProcessPendingEvents();
    ASSERT_EQ(Messages(other).size(), 1u);
    EXPECT_EQ(LowWord(g_log.back().wParam), 21);
    TrackPopupMenu(menu, other, 1, 2); // dismissed
    ProcessPendingEvents();
    EXPECT_EQ(Messages(other).size(), 1u);
    std::vector<TestPopup> popups = TestTakePopups();
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[0].screenX, 300);
    EXPECT_EQ(popups[0].items, (std::vector<std::string>{"one", "names", "a"}));
    DestroyMenu(menu);
}

TEST_F(Platform, SaveDialogAddsTheSuffixAndAsksBeforeReplacing) {
    const FileFilter filters[] = {{"RurAvezo.cells Semantics Files (*.sem)", "*.sem"}, {"All Files (*.*)", "*.*"}};
    FileDialogSettings settings{filters, 2, "sem", 1};
    ScratchFolder scratch("quillo-platform-dialog");
    std::string dir = scratch.path.string();
    std::string existing = dir + "/platform_existing.sem";
    FILE* f = fopen(existing.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    char path[512] = "";
    int dialogs = TestFileDialogCount();
    TestAnswerFileDialogs({dir + "/fresh"});
    ASSERT_EQ(ChooseFile(main, 1, &settings, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), dir + "/fresh.sem");
    EXPECT_TRUE(TestTakeBoxes().empty());
    // Declining the replace prompt goes back to the dialog: the next answer.
    TestAnswerFileDialogs({dir + "/platform_existing", dir + "/platform_existing.sem"});
    TestAnswerBoxes({ANSWER_NO, ANSWER_YES});
    ASSERT_EQ(ChooseFile(main, 1, &settings, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), existing);
    EXPECT_EQ(TestTakeBoxes().size(), 2u);
    // Open takes the path as it is; a cancel and a path too long give 0.
    TestAnswerFileDialogs({dir + "/platform_existing", "", existing});
    ASSERT_EQ(ChooseFile(main, 0, &settings, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), dir + "/platform_existing");
    EXPECT_EQ(ChooseFile(main, 0, &settings, path, sizeof path), 0);
    char small[8];
    EXPECT_EQ(ChooseFile(main, 0, &settings, small, sizeof small), 0);
    EXPECT_EQ(TestFileDialogCount(), dialogs + 5);
}

TEST_F(Platform, DestroyReachesParentThenChildrenAndEndsTheHandles) {
    WindowHandle inner = CreateChildWindow("TestPanel", panel, 9, 0, 0);
    g_log.clear();
    DestroyWindow(panel);
    std::vector<WindowHandle> order;
    for (const Received& r : g_log)
        if (r.message == MSG_DESTROY) order.push_back(r.window);
    EXPECT_EQ(order, (std::vector<WindowHandle>{panel, inner}));
    EXPECT_FALSE(IsWindow(panel));
    EXPECT_FALSE(IsWindow(inner));
    EXPECT_EQ(SendMessage(panel, MSG_APP, 0, 0), 0);
    EXPECT_EQ(GetChildWindow(main, 5), nullptr);
    ProcessPendingEvents();
    // The close box's path: MSG_CLOSE, then the default destroys.
    SendMessage(main, MSG_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(other));
}

TEST_F(Platform, CaretIsAnOverlayNotPartOfTheImage) {
    CreateCaret(other, 2, 10);
    SetCaretPosition(30, 30);
    WindowHandle w;
    Rect r;
    EXPECT_EQ(TestCaretVisible(&w, &r), 0);
    ShowCaret(other);
    EXPECT_EQ(TestCaretVisible(&w, &r), 1);
    EXPECT_EQ(w, other);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(TestPixel(other, 30, 35), 0u);
    HideCaret(other);
    EXPECT_EQ(TestPixel(other, 30, 35), WHITE);
    DestroyCaret();
    EXPECT_EQ(TestCaretVisible(&w, &r), 0);
}

TEST_F(Platform, ScreenshotAndCaption) {
    SetWindowCaption(main, " Quillo - (\xBF\xF8.sem)" /* 원 */);
    char caption[64];
    EXPECT_EQ(GetWindowCaption(main, caption, sizeof caption), 18);
    EXPECT_EQ(GetWindowCaption(main, caption, 5), 4); // cut to fit, NUL-terminated
    EXPECT_STREQ(caption, " Qui");
    EXPECT_EQ(TestFindTopLevel(" Quillo - (\xBF\xF8.sem)"), main);
    EXPECT_EQ(TestFindTopLevel("nothing"), nullptr);
    std::string png = TestOutputPath("platform_main.png");
    remove(png.c_str()); // what is read below is this run's picture
    ASSERT_EQ(TestSavePng(main, png.c_str()), 1);
    FILE* f = fopen(png.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char head[8] = {};
    EXPECT_EQ(fread(head, 1, 8, f), 8u);
    fclose(f);
    EXPECT_EQ(head[1], 'P');
}

TEST_F(Platform, HelpOpensAtItsTextAndSearches) {
    std::string text;
    EXPECT_EQ(TestHelpShown(&text), 0);
    ShowHelp(main, "<h1>\xEB\xAC\xB8\xEB\xB2\x95</h1><p>P(a) means a is a pentagon.</p><p>pentagon again</p>");
    ASSERT_EQ(TestHelpShown(&text), 1);
    EXPECT_NE(text.find("\xEB\xAC\xB8\xEB\xB2\x95" /* 문법 */), std::string::npos);
    EXPECT_EQ(TestHelpSearch("pentagon"), 1);
    EXPECT_EQ(TestHelpSearch("pentagon"), 1); // the next one
    EXPECT_EQ(TestHelpSearch("hexagon"), 0);
    EXPECT_EQ(TestHelpSearch("\xEB\xAC\xB8\xEB\xB2\x95"), 1);
}

// A larger font selected gives larger metrics, its two-byte characters two
// cells wide; selecting none brings the system font back.
TEST_F(Platform, SelectedFontGivesTheMetrics) {
    DrawContext dc = GetDrawContext(other);
    FontDescription d{};
    d.height = -20;
    snprintf(d.face, sizeof d.face, "%s", "\xB1\xBC\xB8\xB2\xC3\xBC" /* 굴림체 */);
    FontHandle big = CreateFont(&d);
    TextMetrics system, large;
    GetTextMetrics(dc, &system);
    SelectFont(dc, big);
    GetTextMetrics(dc, &large);
    EXPECT_GT(large.height, system.height);
    EXPECT_EQ(large.maxCharWidth >= 2 * large.averageCharWidth, true);
    EXPECT_EQ(SelectFont(dc, nullptr), big);
    TextMetrics back;
    GetTextMetrics(dc, &back);
    EXPECT_EQ(back.height, system.height);
    EXPECT_EQ(GetDeviceCaps(dc, CAP_LOGPIXELSY), 96);
    ReleaseDrawContext(other, dc);
    DeleteFont(big);
}

// A panel created again after a whole tree is gone works as the first did.
TEST_F(Platform, TreesCanBeBuiltAgainWithScrollBars) {
    DestroyWindow(main);
    ProcessPendingEvents();
    main = CreateMainWindow("TestMain", "Again", 300, 200, 0);
    other = CreateChildWindow("TestPanel", main, 6, STYLE_VSCROLL, 0);
    MoveWindow(other, 0, 0, 100, 100, 1);
    ShowWindow(main);
    EXPECT_EQ(GetClientRect(other).right, 100);
    SetScrollRange(other, 0, 10, 1);
    int narrower = GetClientRect(other).right;
    EXPECT_LT(narrower, 100); // the bar takes the right edge while its range is not empty
    SetScrollPosition(other, 4, 1);
    EXPECT_EQ(GetScrollPosition(other), 4);
    // A click on the bar's lower arrow asks for a line down; the bar waits
    // for the program to move it.
    g_log.clear();
    TestMouseClick(other, MOUSE_LBUTTON, narrower + (100 - narrower) / 2, 95);
    std::vector<Received> scrolls;
    for (const Received& r : g_log)
        if (r.message == MSG_VSCROLL) scrolls.push_back(r);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(LowWord(scrolls[0].wParam), SCROLL_LINEDOWN);
    EXPECT_EQ(GetScrollPosition(other), 4);
    SetScrollRange(other, 0, 0, 1);
    EXPECT_EQ(GetClientRect(other).right, 100);
}

// An owned window is a top-level window of its own, placed on the screen by
// itself, that goes before its owner when the owner is destroyed.
TEST_F(Platform, OwnedWindowStandsApartAndGoesFirstWithItsOwner) {
    WindowHandle owned = CreateOwnedWindow("TestPanel", main, "Owned", 200, 150, 0);
    ASSERT_NE(owned, nullptr);
    WindowHandle inner = CreateChildWindow("TestPanel", owned, 3, 0, 0);
    EXPECT_EQ(CreateOwnedWindow("TestPanel", panel, "Of a child", 50, 50, 0), nullptr);
    EXPECT_EQ(GetWindowOwner(owned), main);
    EXPECT_EQ(GetParentWindow(owned), nullptr);
    EXPECT_EQ(GetWindowOwner(main), nullptr);
    ShowWindow(owned);
    MoveWindow(owned, 420, 30, 200, 150, 1);
    ProcessPendingEvents();
    Rect r = GetWindowRect(owned);
    EXPECT_EQ(r.left, 420);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(TestFindTopLevel("Owned"), owned);
    // A child's rectangle is in screen coordinates too.
    Rect p = GetWindowRect(panel);
    Point origin = ClientToScreen(main, {10, 10});
    EXPECT_EQ(p.left, origin.x);
    EXPECT_EQ(p.top, origin.y);
    EXPECT_EQ(p.right - p.left, 102);
    Rect work = GetWorkArea(main);
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_GT(work.bottom - work.top, 0);

    g_log.clear();
    DestroyWindow(main);
    std::vector<WindowHandle> order;
    for (const Received& got : g_log)
        if (got.message == MSG_DESTROY) order.push_back(got.window);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], owned);
    EXPECT_EQ(order[1], inner);
    EXPECT_EQ(order[2], main);
    EXPECT_FALSE(IsWindow(owned));
    ProcessPendingEvents();
    EXPECT_EQ(TestFindTopLevel("Owned"), nullptr);

    // Destroyed by itself, it leaves its owner alone.
    main = CreateMainWindow("TestMain", "Again", 300, 200, 0);
    owned = CreateOwnedWindow("TestPanel", main, "Owned", 200, 150, 0);
    DestroyWindow(owned);
    g_log.clear();
    DestroyWindow(main);
    EXPECT_EQ(Messages(owned), (std::vector<unsigned>{}));
}

// A disabled window takes no clicks; enabled again it does.
TEST_F(Platform, DisabledWindowsTakeNoInput) {
    WindowHandle button = CreateButton(other, 78, BUTTON_PUSH, "OK");
    MoveWindow(button, 0, 0, 60, 24, 1);
    ProcessPendingEvents();
    EXPECT_EQ(IsWindowEnabled(button), 1);
    EnableWindow(button, 0);
    EnableWindow(panel, 0);
    EXPECT_EQ(IsWindowEnabled(button), 0);
    g_log.clear();
    TestMouseClick(button, MOUSE_LBUTTON, 10, 12);
    TestMouseClick(panel, MOUSE_LBUTTON, 10, 12);
    EXPECT_EQ(Messages(other), (std::vector<unsigned>{}));
    EXPECT_EQ(Messages(panel), (std::vector<unsigned>{}));
    EnableWindow(button, 1);
    EnableWindow(panel, 1);
    TestMouseClick(button, MOUSE_LBUTTON, 10, 12);
    TestMouseClick(panel, MOUSE_LBUTTON, 10, 12);
    ASSERT_FALSE(Messages(other).empty());
    EXPECT_EQ(Messages(other).back(), (unsigned)MSG_COMMAND);
    EXPECT_NE(Messages(panel), (std::vector<unsigned>{}));
}

std::vector<std::string> TextsOf(WindowHandle w) {
    std::vector<std::string> texts;
    for (const TestText& t : TestTextsShown(w)) texts.push_back(t.text);
    return texts;
}

// The texts on a window's image: in reading order, gone once anything is
// drawn over a pixel of theirs, kept under transparent text.
TEST_F(Platform, TextsShownAreThoseNothingHasCoveredSince) {
    DrawContext dc = GetDrawContext(other);
    TextMetrics m;
    GetTextMetrics(dc, &m);
    DrawText(dc, 50, 30, "right", 5);
    DrawText(dc, 0, 30, "left", 4);
    DrawText(dc, 0, 0, "\xBF\xF8" /* 원 */, 2);
    ReleaseDrawContext(other, dc);
    std::vector<TestText> shown = TestTextsShown(other);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "\xBF\xF8");
    EXPECT_EQ(shown[1].text, "left");
    EXPECT_EQ(shown[1].rect.top, 30);
    EXPECT_EQ(shown[1].rect.bottom, 30 + m.height);
    EXPECT_EQ(shown[2].text, "right");

    dc = GetDrawContext(other);
    Rect corner{0, 30, 1, 31}; // one pixel of "left"
    FillRect(dc, &corner, BRUSH_WHITE);
    SetBackgroundMode(dc, BACKGROUND_TRANSPARENT);
    DrawText(dc, 50, 30, "over", 4);
    ReleaseDrawContext(other, dc);
    EXPECT_EQ(TextsOf(other), (std::vector<std::string>{"\xBF\xF8", "right", "over"}));
    dc = GetDrawContext(other);
    DrawText(dc, 52, 30, "opaque", 6);
    ReleaseDrawContext(other, dc);
    EXPECT_EQ(TextsOf(other), (std::vector<std::string>{"\xBF\xF8", "opaque"}));

    // A paint's erase takes its region; outside it the texts stay. (The
    // paint's own square goes where no text is.)
    g_paintX = 80;
    Rect top{0, 0, 100, 20};
    InvalidateRect(other, &top, 1);
    UpdateWindow(other);
    EXPECT_EQ(TextsOf(other), (std::vector<std::string>{"opaque"}));
    // A new size gives a new image.
    MoveWindow(other, 200, 10, 90, 80, 1);
    EXPECT_EQ(TextsOf(other), (std::vector<std::string>{}));
}

TEST_F(Platform, CursorStaysUntilTheNextSetCursor) {
    const char* rows[] = {"##..", "#..#", ".##.", "    "};
    CursorHandle cross = CreateCursorFromRows(rows, 4, 4, 1, 2);
    ASSERT_NE(cross, nullptr);
    SetCursor(cross);
    TestMouseMove(other, 10, 10);
    EXPECT_EQ(GetCurrentCursor(), cross);
    SetCursor(GetArrowCursor());
    EXPECT_EQ(GetCurrentCursor(), GetArrowCursor());
    Beep();
    EXPECT_GE(TestBeepCount(), 1);
}

} // namespace
