// SPDX-License-Identifier: GPL-3.0-or-later
// The focus of this file is the application shell as a student meets it:
// start-up (untitled, a readable, an unreadable, a damaged and a too-long
// document, a path in Hangul with spaces), the panels and their layout (also
// when the window system makes the window larger than the screen), the
// accelerators from whichever panel has the focus, which key presses type
// (plain and Shift ones, never chords), About, the forwarding of
// keys and focus to the editor, and the one close path (Exit, the close
// request, a fatal report; with and without unsaved edits).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/user_report.h"
#include "core/symbols.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "document/semfile.h"
#include "panels/editor_model.h"
#include "resources/help/help.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/document_commands.h"
#include "shell/layout.h"
#include "shell/report.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"
#include "tests/support/scratch_folder.h"
#include "panels/document_context.h"

namespace fs = std::filesystem;

static std::string Caption(WindowHandle window)
{
    char text[600];
    GetWindowCaption(window, text, sizeof text);
    return text;
}

// A scratch folder of its own for each test, removed afterwards.
class ShellTest : public QuilloApp {
private:
    ScratchFolder scratch{"quillo-shell-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};

protected:
    fs::path folder = scratch.path;
    void SetUp() override
    {
        TestTakeBoxes();
        TestAnswerBoxes({});
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        fs::path p = folder / fs::u8path(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// A sound document of two lines with a large circle named a in cell 0.
static std::string TwoLineDocument()
{
    std::string text = "** Editing this file is not recommended. **\r\n" + Cp949("원(a)") + "\r\n" +
                       Cp949("∀x 원(x)") + "\r\n**\r\n";
    for (int c = 0; c < 64; c++)
        text += c == 0 ? "  1  1\r\n" : "  0  0\r\n";
    return text;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

TEST_F(ShellTest, StartsUntitledWithFourPanels)
{
    WindowHandle main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(MainWindow, main);
    EXPECT_EQ(Caption(main), " Quillo - (untitled.sem)");
    EXPECT_EQ(TestFindTopLevel(" Quillo - (untitled.sem)"), main);
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_STREQ(FormulaLines.lines[0], "");
    EXPECT_STREQ(DocumentPath, "");

    struct Expected {
        WindowHandle window;
        int id;
    };
    const Expected panels[] = {{FormulaWindow, 1}, {InspectorWindow, 2}, {RurAvezoWindow, 3}, {KeyboardWindow, 4}};
    for (const Expected& p : panels) {
        ASSERT_NE(p.window, nullptr) << "panel " << p.id;
        EXPECT_EQ(GetChildWindow(main, p.id), p.window);
        EXPECT_EQ(GetWindowId(p.window), p.id);
        EXPECT_EQ(GetParentWindow(p.window), main);
    }
    // The backgrounds: the board view light grey, the keyboard dark grey
    // (looked at in a corner that the panels draw nothing into), the editor white.
    Rect board = GetClientRect(RurAvezoWindow);
    EXPECT_EQ(TestPixel(RurAvezoWindow, board.right - 1, board.bottom - 1), 0xC0C0C0u);
    Rect keys = GetClientRect(KeyboardWindow);
    EXPECT_EQ(TestPixel(KeyboardWindow, keys.right - 1, keys.bottom - 1), 0x808080u);
    Rect editor = GetClientRect(FormulaWindow);
    EXPECT_EQ(TestPixel(FormulaWindow, editor.right - 1, editor.bottom - 1), 0xFFFFFFu);
}

TEST_F(ShellTest, StartsOnAReadableDocument)
{
    std::string path = Write("lesson.sem", TwoLineDocument());
    WindowHandle main = Start(path.c_str());
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Caption(main), " Quillo - (lesson.sem)");
    EXPECT_STREQ(DocumentPath, path.c_str());
    EXPECT_STREQ(DocumentTitle, "lesson.sem");
    ASSERT_EQ(FormulaLines.count, 2);
    EXPECT_EQ(std::string(FormulaLines.lines[1]), Cp949("∀x 원(x)"));
    EXPECT_EQ(RurAvezo[0].kind, 1);
    // The editor was told to make line 1 current.
    EXPECT_EQ(CaretRow, 0);
    EXPECT_EQ(std::string(CurrentLine), Cp949("원(a)"));
    EXPECT_EQ(DocumentModified, 0);
}

TEST_F(ShellTest, StartsOnAPathInHangulWithSpaces)
{
    fs::create_directories(folder / fs::u8path("논리 수업"));
    std::string path = Write("논리 수업/첫 시간.sem", TwoLineDocument());
    WindowHandle main = Start(path.c_str());
    EXPECT_TRUE(TestTakeBoxes().empty());
    EXPECT_EQ(Caption(main), Cp949(" Quillo - (첫 시간.sem)"));
    EXPECT_EQ(FormulaLines.count, 2);
}

TEST_F(ShellTest, UnreadableDocumentIsReportedAndKeepsItsName)
{
    std::string path = (folder / "missing.sem").string();
    WindowHandle main = Start(path.c_str());
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File missing.sem cannot be read!");
    EXPECT_EQ(boxes[0].caption, "Quillo");
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(Caption(main), " Quillo - (missing.sem)");
    EXPECT_STREQ(DocumentPath, path.c_str()); // a later Save writes there
    EXPECT_EQ(FormulaLines.count, 1);
    EXPECT_STREQ(FormulaLines.lines[0], "");
}

TEST_F(ShellTest, PathLongerThan259BytesCountsAsUnreadable)
{
    // Real, readable files whose paths are 259 bytes (the longest that
    // fits the document's path) and 260 bytes long.
    struct PathCase {
        size_t length;
        int read;
    };
    const PathCase cases[] = {{259, 1}, {260, 0}};
    for (const PathCase& c : cases) {
        std::string prefix = (folder / "").string();
        ASSERT_LT(prefix.size() + 8, c.length);
        std::string name = std::string(c.length - prefix.size() - 4, 'n') + ".sem";
        std::string path = Write(name, TwoLineDocument());
        ASSERT_EQ(path.size(), c.length);

        WindowHandle main = Start(path.c_str());
        std::vector<TestBox> boxes = TestTakeBoxes();
        EXPECT_TRUE(ProgramRunning()) << c.length;
        if (c.read) {
            EXPECT_TRUE(boxes.empty()) << c.length;
            EXPECT_EQ(FormulaLines.count, 2) << c.length;
            EXPECT_STREQ(DocumentPath, path.c_str());
            EXPECT_EQ(Caption(main), " Quillo - (" + name + ")");
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.length;
            EXPECT_EQ(boxes[0].text, "File " + name + " cannot be read!");
            EXPECT_EQ(FormulaLines.count, 1); // nothing was read
            EXPECT_EQ(RurAvezo[0].kind, 0);
            EXPECT_STREQ(DocumentPath, ""); // no path to save to: the document stays untitled
            EXPECT_EQ(Caption(main), " Quillo - (untitled.sem)");
        }
        StopProgram();
    }
}

TEST_F(ShellTest, DamagedDocumentIsReportedAndTheProgramStillStarts)
{
    std::string text = TwoLineDocument();
    text.replace(text.find("  1  1"), 6, " 99 99"); // no such kind
    std::string path = Write("damaged.sem", text);
    WindowHandle main = Start(path.c_str());
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), "다음 파일이 손상되어 읽을 수 없습니다.\n" + path);
    EXPECT_EQ(boxes[0].caption, "Quillo");
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    // The fatal report came before the main window was stored: nothing closed.
    EXPECT_TRUE(ProgramRunning());
    EXPECT_EQ(MainWindow, main);
    EXPECT_EQ(Caption(main), " Quillo - (damaged.sem)");
    EXPECT_EQ(FormulaLines.count, 2); // what was read stays
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

struct LayoutCase {
    int width, height;
    PanelPlace formula, inspector, board, keyboard;
};
static const LayoutCase LayoutCases[] = {
    /* client     editor                inspector               board                  keyboard */
    {692, 500,   {0, 0, 342, 333},     {0, 333, 342, 167},     {342, 0, 350, 300},    {342, 300, 350, 200}},
    {692, 301,   {0, 0, 342, 200},     {0, 200, 342, 101},     {342, 0, 350, 300},    {342, 300, 350, 1}},
    {800, 600,   {0, 0, 450, 400},     {0, 400, 450, 200},     {450, 0, 350, 300},    {450, 300, 350, 300}},
    {350, 450,   {0, 0, 0, 300},       {0, 300, 0, 150},       {0, 0, 350, 300},      {0, 300, 350, 150}},
    {300, 400,   {0, 0, -50, 266},     {0, 266, -50, 134},     {-50, 0, 350, 300},    {-50, 300, 350, 100}},
};

static void ExpectPlace(const PanelPlace& got, const PanelPlace& want, const char* panel, int w, int h)
{
    EXPECT_EQ(got.x, want.x) << panel << " at " << w << " x " << h;
    EXPECT_EQ(got.y, want.y) << panel << " at " << w << " x " << h;
    EXPECT_EQ(got.width, want.width) << panel << " at " << w << " x " << h;
    EXPECT_EQ(got.height, want.height) << panel << " at " << w << " x " << h;
}

TEST(LayoutTest, TableOfClientSizes)
{
    for (const LayoutCase& c : LayoutCases) {
        PanelPlace places[PANEL_COUNT];
        LayoutPanels(c.width, c.height, places);
        ExpectPlace(places[PLACE_FORMULA], c.formula, "editor", c.width, c.height);
        ExpectPlace(places[PLACE_INSPECTOR], c.inspector, "inspector", c.width, c.height);
        ExpectPlace(places[PLACE_RURAVEZO], c.board, "board", c.width, c.height);
        ExpectPlace(places[PLACE_KEYBOARD], c.keyboard, "keyboard", c.width, c.height);
    }
}

static void ExpectWindowAt(WindowHandle window, const PanelPlace& want, const char* panel, int w, int h)
{
    Rect r = TestWindowRect(window);
    EXPECT_EQ(r.left, want.x) << panel << " at " << w << " x " << h;
    EXPECT_EQ(r.top, want.y) << panel << " at " << w << " x " << h;
    // A width of zero or less leaves the toolkit's smallest widget.
    if (want.width > 0) {
        EXPECT_EQ(r.right - r.left, want.width) << panel << " at " << w << " x " << h;
    }
    EXPECT_EQ(r.bottom - r.top, want.height) << panel << " at " << w << " x " << h;
}

TEST_F(ShellTest, MainWindowPlacesItsPanels)
{
    WindowHandle main = Start();
    // The client size the window came up with is laid out already.
    Rect client = GetClientRect(main);
    PanelPlace now[PANEL_COUNT];
    LayoutPanels(client.right - client.left, client.bottom - client.top, now);
    ExpectWindowAt(FormulaWindow, now[PLACE_FORMULA], "editor", client.right, client.bottom);
    ExpectWindowAt(KeyboardWindow, now[PLACE_KEYBOARD], "keyboard", client.right, client.bottom);

    // Each size change moves the panels to the places of the table.
    for (const LayoutCase& c : LayoutCases) {
        SendMessage(main, MSG_SIZE, 0, MakeLParam(c.width, c.height));
        ProcessPendingEvents();
        ExpectWindowAt(FormulaWindow, c.formula, "editor", c.width, c.height);
        ExpectWindowAt(InspectorWindow, c.inspector, "inspector", c.width, c.height);
        ExpectWindowAt(RurAvezoWindow, c.board, "board", c.width, c.height);
        ExpectWindowAt(KeyboardWindow, c.keyboard, "keyboard", c.width, c.height);
    }
}

// Resident memory of this process in kilobytes, from /proc.
static long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    return 0;
}

// Without a window manager nothing enforces a window's size hints: the
// window system may give the main window any size up to 32767 x 32767. The
// window comes back within the screen, no backing image grows past it, the
// panels are laid out for the size the window ends at, and the program
// still answers clicks and keys.
TEST_F(ShellTest, AHugeWindowComesBackWithinTheScreen)
{
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{3000, 500}, {500, 3000}, {32767, 32767}};
    for (const Size& size : sizes) {
        WindowHandle main = Start();
        DrawContext dc = GetDrawContext(main);
        const int screenWidth = GetDeviceCaps(dc, CAP_HORZRES), screenHeight = GetDeviceCaps(dc, CAP_VERTRES);
        ReleaseDrawContext(main, dc);
        const long before = ResidentKilobytes();

        TestSystemResize(main, size.width, size.height);
        ProcessPendingEvents();
        const std::string name = std::to_string(size.width) + " x " + std::to_string(size.height);
        // The window (without a frame) ends at the screen's size at most.
        Rect surface = TestSurfaceRect(main);
        EXPECT_EQ(surface.right, std::min(size.width, screenWidth)) << name;
        EXPECT_EQ(surface.bottom, std::min(size.height, screenHeight)) << name;
        for (WindowHandle w : {main, FormulaWindow, InspectorWindow, RurAvezoWindow, KeyboardWindow}) {
            Rect image = TestBackingImageRect(w);
            EXPECT_GT(image.right, 0) << name;
            EXPECT_LE(image.right, screenWidth) << name;
            EXPECT_LE(image.bottom, screenHeight) << name;
        }
        Rect client = GetClientRect(main);
        PanelPlace places[PANEL_COUNT];
        LayoutPanels(client.right, client.bottom, places);
        ExpectWindowAt(FormulaWindow, places[PLACE_FORMULA], "editor", client.right, client.bottom);
        ExpectWindowAt(RurAvezoWindow, places[PLACE_RURAVEZO], "board", client.right, client.bottom);

        // A click gives the editor the focus, and typing reaches it.
        SetFocus(RurAvezoWindow);
        TestMouseClick(FormulaWindow, MOUSE_LBUTTON, 60, 5);
        EXPECT_EQ(GetFocus(), FormulaWindow) << name;
        TestType("a");
        EXPECT_STREQ(CurrentLine, "a") << name;
        // A sanity bound only: the images of the screen's size take a few megabytes.
        EXPECT_LT(ResidentKilobytes() - before, 256 * 1024) << name;
        EXPECT_TRUE(ProgramRunning()) << name;
        StopProgram();
    }
}

// ---------------------------------------------------------------------------
// Accelerators, About, forwarding
// ---------------------------------------------------------------------------

static const char ABOUT_AUTHOR[] = "\xC0\xFA\xC0\xDA: Quillo \xB0\xB3\xB9\xDF\xC6\xC0" /* 저자: Quillo 개발팀 */;

TEST(AboutTextTest, FitsTheBoxBufferAndNamesTheProgram)
{
    char text[128];
    int n = LoadStringResource(STRING_ABOUT, text, sizeof text);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 127);
    std::string about = Utf8(text);
    EXPECT_EQ(about.rfind("논리학 교육용 프로그램\n\n", 0), 0u) << about;
    EXPECT_NE(std::string(text).find(ABOUT_AUTHOR), std::string::npos) << about;
    const std::string version = "\n\n버젼: 1.00  (1999.02.06)"; // the last line
    EXPECT_EQ(about.substr(about.size() - version.size()), version);
    // A small buffer takes whole characters only.
    char small[4];
    EXPECT_EQ(LoadStringResource(STRING_ABOUT, small, sizeof small), 2);
    EXPECT_EQ(std::string(small), Cp949("논"));
    EXPECT_EQ(LoadStringResource(99, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(MenuTest, RowsReadAsTheStudentSeesThem)
{
    struct Row {
        MenuRowKind kind;
        const char* text; // UTF-8
        int command;
    };
    const Row expected[] = {
        {MENU_POPUP, "문서 (&F)", 0},
        {MENU_ITEM, "새로 시작 (&N)", 1},
        {MENU_ITEM, "불러오기 (&O)", 2},
        {MENU_ITEM, "저장하기 (&S)", 3},
        {MENU_ITEM, "다른 이름으로... (&A)", 4},
        {MENU_SEPARATOR, "", 0},
        {MENU_ITEM, "끝 (&X)\tAlt+X", 5},
        {MENU_END, "", 0},
        {MENU_POPUP, "편집 (&E)", 0},
        {MENU_ITEM, "되돌리기 (&U)\tCtrl+Z", 11},
        {MENU_ITEM, "다시 하기 (&R)\tCtrl+Y", 12},
        {MENU_SEPARATOR, "", 0},
        {MENU_ITEM, "줄 잘라내기 (&T)\tCtrl+X", 13},
        {MENU_ITEM, "줄 복사 (&C)\tCtrl+C", 14},
        {MENU_ITEM, "붙여넣기 (&P)\tCtrl+V", 15},
        {MENU_SEPARATOR, "", 0},
        {MENU_ITEM, "기호 넣기... (&K)\tCtrl+K", 16},
        {MENU_END, "", 0},
        {MENU_POPUP, "게임 (&G)", 0},
        {MENU_ITEM, "평가 게임 시작 (&G)\tCtrl+G", 21},
        {MENU_SEPARATOR, "", 0},
        {MENU_ITEM, "이 줄의 참 거짓이 바뀌는 가장 가까운 토이우주 찾기 (&T)", 22},
        {MENU_ITEM, "모든 문장이 참인 가장 가까운 토이우주 찾기 (&A)", 23},
        {MENU_SEPARATOR, "", 0},
        {MENU_ITEM, "찾은 토이우주로 바꾸기 (&K)", 24},
        {MENU_ITEM, "원래 토이우주로 돌아가기 (&B)", 25},
        {MENU_END, "", 0},
        {MENU_POPUP, "보기 (&V)", 0},
        {MENU_ITEM, "확대 (&I)\tCtrl++", 41},
        {MENU_ITEM, "축소 (&O)\tCtrl+-", 42},
        {MENU_ITEM, "원래 크기 (&R)\tCtrl+0", 43},
        {MENU_STATUS, "현재 배율: 100 %", 46},
        {MENU_SEPARATOR, "", 0},
        {MENU_ITEM, "다음 패널 (&N)\tF6", 44},
        {MENU_ITEM, "이전 패널 (&P)\tShift+F6", 45},
        {MENU_END, "", 0},
        {MENU_POPUP, "도움말 (&H)", 0},
        {MENU_ITEM, "목차 / 찾기 (F1)", 31},
        {MENU_ITEM, "Quillo은... (&A)\tCtrl+A", 33},
        {MENU_END, "", 0},
    };
    ASSERT_EQ(QuilloMenuRowCount, (int)(sizeof expected / sizeof expected[0]));
    for (int i = 0; i < QuilloMenuRowCount; i++) {
        EXPECT_EQ(QuilloMenuRows[i].kind, expected[i].kind) << "row " << i;
        EXPECT_EQ(Utf8(QuilloMenuRows[i].text), expected[i].text) << "row " << i;
        EXPECT_EQ(QuilloMenuRows[i].command, expected[i].command) << "row " << i;
    }
}

// The windows a student may have given the focus, by a click where possible.
struct FocusCase {
    const char* name;
    WindowHandle* window;
};
static const FocusCase FocusCases[] = {
    {"editor", &FormulaWindow},
    {"board", &RurAvezoWindow},
    {"keyboard", &KeyboardWindow},
    {"main window", &MainWindow},
};

TEST_F(ShellTest, CtrlAShowsAboutFromEveryPanelAndNeverTypes)
{
    for (const FocusCase& f : FocusCases) {
        Start();
        SetFocus(*f.window);
        TestKey('A', ACCEL_CONTROL, "\x01");
        std::vector<TestBox> boxes = TestTakeBoxes();
        ASSERT_EQ(boxes.size(), 1u) << f.name;
        char about[128];
        LoadStringResource(STRING_ABOUT, about, sizeof about);
        EXPECT_EQ(boxes[0].text, about) << f.name;
        EXPECT_EQ(boxes[0].caption, "Quillo") << f.name;
        EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_INFORMATION)) << f.name;
        // Nothing reached the editor as a character.
        EXPECT_STREQ(CurrentLine, "") << f.name;
        EXPECT_EQ(DocumentModified, 0) << f.name;
        EXPECT_TRUE(ProgramRunning()) << f.name;
        StopProgram();
    }
}

TEST_F(ShellTest, AltXClosesFromEveryPanel)
{
    for (const FocusCase& f : FocusCases) {
        WindowHandle main = Start();
        SetFocus(*f.window);
        TestKey('X', ACCEL_ALT, "x");
        EXPECT_TRUE(TestTakeBoxes().empty()) << f.name;
        EXPECT_FALSE(IsWindow(main)) << f.name;
        EXPECT_EQ(FinishRun(), 0) << f.name;
        StopProgram();
    }
}

// One key press in the editor, from the line "ab" with the caret between
// the letters and the document unmodified. Only plain and Shift presses
// type; a chord with Alt, Ctrl or Super does what an accelerator or a menu
// mnemonic gives it, moves the caret if it is a navigation key, and
// otherwise nothing. The text is what the keyboard gives with the key.
struct KeyPressCase {
    const char* name;
    int key, modifiers;
    const char* text;
    const char* line;  // the current line afterwards (cp949)
    int caret;         // CaretColumn afterwards
    int modified;      // DocumentModified afterwards
    const char* menu;  // the menu bar's menu left open (UTF-8 title), or null
    int about;         // the About box came
    int running;       // the program still runs
};
static const KeyPressCase KeyPressCases[] = {
    /* name              key         modifiers                      text     line  caret mod menu   about run */
    // Chords type nothing.
    {"Alt+A",            'A',        ACCEL_ALT,                     "a",     "ab", 1, 0, nullptr, 0, 1},
    {"Alt+Space",        KEY_SPACE,  ACCEL_ALT,                     " ",     "ab", 1, 0, nullptr, 0, 1},
    {"Alt+=",            '=',        ACCEL_ALT,                     "=",     "ab", 1, 0, nullptr, 0, 1},
    {"Alt+Shift+9",      '9',        ACCEL_ALT | ACCEL_SHIFT,       "(",     "ab", 1, 0, nullptr, 0, 1},
    {"Alt+Backspace",    KEY_BACK,   ACCEL_ALT,                     "\b",    "ab", 1, 0, nullptr, 0, 1},
    {"Alt+Enter",        KEY_RETURN, ACCEL_ALT,                     "\r",    "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+1",           '1',        ACCEL_CONTROL,                 "1",     "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Space",       KEY_SPACE,  ACCEL_CONTROL,                 " ",     "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Shift+0",     '0',        ACCEL_CONTROL | ACCEL_SHIFT,   ")",     "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+H",           'H',        ACCEL_CONTROL,                 "\x08",  "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Backspace",   KEY_BACK,   ACCEL_CONTROL,                 "\b",    "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Enter",       KEY_RETURN, ACCEL_CONTROL,                 "\r",    "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Delete",      KEY_DELETE, ACCEL_CONTROL,                 "\x7f",  "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Alt+1",       '1',        ACCEL_CONTROL | ACCEL_ALT,     "1",     "ab", 1, 0, nullptr, 0, 1},
    {"Super+A",          'A',        TEST_KEY_SUPER,                "a",     "ab", 1, 0, nullptr, 0, 1},
    {"Super+Space",      KEY_SPACE,  TEST_KEY_SUPER,                " ",     "ab", 1, 0, nullptr, 0, 1},
    // Navigation keys still move the caret with a chord.
    {"Ctrl+Left",        KEY_LEFT,   ACCEL_CONTROL,                 "",      "ab", 0, 0, nullptr, 0, 1},
    {"Alt+End",          KEY_END,    ACCEL_ALT,                     "",      "ab", 2, 0, nullptr, 0, 1},
    // Accelerators and mnemonics.
    {"Ctrl+A",           'A',        ACCEL_CONTROL,                 "\x01",  "ab", 1, 0, nullptr, 1, 1},
    {"Alt+F",            'F',        ACCEL_ALT,                     "f",     "ab", 1, 0, "문서 (&F)", 0, 1},
    {"Alt+H",            'H',        ACCEL_ALT,                     "h",     "ab", 1, 0, "도움말 (&H)", 0, 1},
    {"Alt+X",            'X',        ACCEL_ALT,                     "x",     "ab", 1, 0, nullptr, 0, 0},
    {"Ctrl+= (확대)",    '=',        ACCEL_CONTROL,                 "=",     "ab", 1, 0, nullptr, 0, 1},
    {"Alt+E",            'E',        ACCEL_ALT,                     "e",     "ab", 1, 0, "편집 (&E)", 0, 1},
    {"Ctrl+Z",           'Z',        ACCEL_CONTROL,                 "\x1a",  "",   0, 0, nullptr, 0, 1},
    {"Ctrl+Y",           'Y',        ACCEL_CONTROL,                 "\x19",  "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+Shift+Z",     'Z',        ACCEL_CONTROL | ACCEL_SHIFT,   "\x1a",  "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+C",           'C',        ACCEL_CONTROL,                 "\x03",  "ab", 1, 0, nullptr, 0, 1},
    {"Ctrl+X",           'X',        ACCEL_CONTROL,                 "\x18",  "",   0, 1, nullptr, 0, 1},
    // (the clipboard holds the "ab" that Ctrl+X cut)
    {"Ctrl+V",           'V',        ACCEL_CONTROL,                 "\x16",  "aabb", 3, 1, nullptr, 0, 1},
    // Plain and Shift presses type, and so do AltGr and the keypad.
    {"A",                'A',        0,                             "a",     "aab", 2, 1, nullptr, 0, 1},
    {"Space",            KEY_SPACE,  0,                             " ",     "a b", 2, 1, nullptr, 0, 1},
    {"=",                '=',        0,                             "=",     "a\xA3\xBD" "b", 3, 1, nullptr, 0, 1},
    {"Shift+9",          '9',        ACCEL_SHIFT,                   "(",     "a(b", 2, 1, nullptr, 0, 1},
    // (deleting inside a line leaves the flag alone)
    {"Backspace",        KEY_BACK,   0,                             "\b",    "b",   0, 0, nullptr, 0, 1},
    {"Delete",           KEY_DELETE, 0,                             "\x7f",  "a",   1, 0, nullptr, 0, 1},
    {"Enter",            KEY_RETURN, 0,                             "\r",    "",    0, 1, nullptr, 0, 1},
    {"Tab",              KEY_TAB,    0,                             "\t",    "ab",  1, 0, nullptr, 0, 1},
    {"Keypad 1",         '1',        TEST_KEY_KEYPAD,               "1",     "a1b", 2, 1, nullptr, 0, 1},
    {"Shift+Keypad 1",   '1',        TEST_KEY_KEYPAD | ACCEL_SHIFT, "1",     "a1b", 2, 1, nullptr, 0, 1},
    {"AltGr+9",          '9',        TEST_KEY_ALTGR,                "(",     "a(b", 2, 1, nullptr, 0, 1},
};

TEST_F(ShellTest, OnlyPlainAndShiftPressesType)
{
    // 확대 remembers its scale: in a folder of this test's own.
    ScratchFolder config("quillo-config");
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    for (const KeyPressCase& c : KeyPressCases) {
        SetProgramScale(100);
        std::filesystem::remove_all(config.path / "quillo");
        Start();
        SetFocus(FormulaWindow);
        TestType("ab");
        TestKey(KEY_LEFT, 0, "");
        ASSERT_STREQ(CurrentLine, "ab") << c.name;
        DocumentModified = 0;
        TestTakeBoxes();

        TestKey(c.key, c.modifiers, c.text);
        std::string menu;
        int menuShown = TestMenuShown(&menu);
        EXPECT_EQ(menuShown, c.menu != nullptr) << c.name;
        if (c.menu) {
            EXPECT_EQ(Utf8(menu), c.menu) << c.name;
        }
        if (menuShown)
            TestKey(KEY_ESCAPE, 0, "");
        EXPECT_FALSE(TestMenuShown(nullptr)) << c.name;
        EXPECT_EQ(TestTakeBoxes().size(), (size_t)c.about) << c.name;
        EXPECT_EQ(ProgramRunning(), c.running) << c.name;
        EXPECT_EQ(Utf8(CurrentLine), Utf8(c.line)) << c.name;
        EXPECT_EQ(CaretColumn, c.caret) << c.name;
        EXPECT_EQ(DocumentModified, c.modified) << c.name;
        if (!c.running) {
            EXPECT_EQ(FinishRun(), 0) << c.name;
        }
        StopProgram();
    }
    SetProgramScale(100);
}

TEST(HelpTextTest, ExplainsEverySymbolWithAnExample)
{
    std::string help = QuilloHelpHtml;
    for (int i = 0; i < SYMBOL_COUNT; i++) {
        std::string text = Utf8(SymbolTable[i].text);
        EXPECT_NE(help.find(text), std::string::npos) << "symbol " << i << " " << text;
        // A predicate, connective or quantifier is shown at work in a table row's example.
        if (SymbolTable[i].symbolClass >= SC_PREDICATE && SymbolTable[i].symbolClass <= SC_QUANTIFIER) {
            std::string row = "<td>" + text + "</td>";
            size_t at = help.find(row);
            ASSERT_NE(at, std::string::npos) << text;
            size_t end = help.find("</tr>", at);
            size_t example = help.rfind("<td>", end);
            EXPECT_NE(help.substr(example, end - example).find(text), std::string::npos) << text;
        }
    }
    for (const char* topic : {"문법", "문장", "참", "세계 만들기", "목차"})
        EXPECT_NE(help.find(topic), std::string::npos) << topic;
}

TEST_F(ShellTest, F1OpensTheHelpOnItsContents)
{
    // The help window is the window system's own and outlives a run, so
    // only the first F1 of the process can show it opening.
    Start();
    SetFocus(FormulaWindow);
    ASSERT_FALSE(TestHelpShown(nullptr));
    TestKey(KEY_F1, 0, "");
    std::string text;
    ASSERT_TRUE(TestHelpShown(&text));
    EXPECT_EQ(text.find("Quillo"), 0u) << text.substr(0, 200);
    for (const char* topic : {"문법", "문장", "참", "∀", "가운데"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    EXPECT_STREQ(CurrentLine, "");
    // The search field finds the help's words.
    EXPECT_TRUE(TestHelpSearch("가운데"));
    EXPECT_TRUE(TestHelpSearch("세계 만들기"));
    EXPECT_FALSE(TestHelpSearch("없는말말말"));
    // From the other panels too it is a command, never a key for the panel.
    for (const FocusCase& f : FocusCases) {
        SetFocus(*f.window);
        TestKey(KEY_F1, 0, "");
        EXPECT_STREQ(CurrentLine, "") << f.name;
        EXPECT_TRUE(TestTakeBoxes().empty()) << f.name;
        EXPECT_TRUE(ProgramRunning()) << f.name;
    }
}

// The focus given to the main window, at start-up or later, goes on to the
// editor, which takes the keys (and is what a screen reader names).
TEST_F(ShellTest, TypingReachesTheEditorFromTheStart)
{
    Start();
    EXPECT_EQ(GetFocus(), FormulaWindow);
    SetFocus(InspectorWindow);
    SetFocus(MainWindow);
    EXPECT_EQ(GetFocus(), FormulaWindow);
    WindowHandle caretWindow = nullptr;
    Rect caret;
    ASSERT_TRUE(TestCaretVisible(&caretWindow, &caret));
    EXPECT_EQ(caretWindow, FormulaWindow);
    TestType("x");
    EXPECT_STREQ(CurrentLine, "x");
    EXPECT_EQ(DocumentModified, 1);
    // Alt+X now asks about the edit; Cancel keeps everything.
    TestAnswerBoxes({ANSWER_CANCEL});
    TestKey('X', ACCEL_ALT, "x");
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save current changes in untitled.sem");
    EXPECT_TRUE(ProgramRunning());
    EXPECT_STREQ(CurrentLine, "x");
    // Losing the focus takes the editor's caret away.
    SetFocus(nullptr);
    EXPECT_FALSE(TestCaretVisible(&caretWindow, &caret));
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    int modified;     // unsaved edits before closing
    int answer;       // the answer to the unsaved-changes prompt, if one comes
    int closes;       // the program ends
};
static const CloseCase CloseCases[] = {
    /* name                  modified  answer         closes */
    {"clean",                0,        0,             1},
    {"edited, No",           1,        ANSWER_NO,     1},
    {"edited, Cancel",       1,        ANSWER_CANCEL, 0},
    // Yes runs Save, which does not write an untitled document here: the
    // prompt then counts as cancelled.
    {"edited, Yes unsaved",  1,        ANSWER_YES,    0},
};

// The three roads to the close path: the close box (the window system's
// close request), Exit in the menu, and a fatal report.
enum CloseRoad { BY_CLOSE_REQUEST, BY_EXIT_COMMAND, BY_FATAL_REPORT };

TEST_F(ShellTest, EveryRoadRunsTheSameClosePath)
{
    const CloseRoad roads[] = {BY_CLOSE_REQUEST, BY_EXIT_COMMAND, BY_FATAL_REPORT};
    const char* roadNames[] = {"close request", "Exit", "fatal report"};
    for (CloseRoad road : roads) {
        for (const CloseCase& c : CloseCases) {
            std::string what = std::string(roadNames[road]) + ", " + c.name;
            WindowHandle main = Start();
            DocumentModified = c.modified;
            // A fatal report's own box comes first and is answered OK.
            if (road == BY_FATAL_REPORT)
                TestAnswerBoxes({ANSWER_OK, c.answer});
            else
                TestAnswerBoxes({c.answer});
            switch (road) {
            case BY_CLOSE_REQUEST: SendMessage(main, MSG_CLOSE, 0, 0); break;
            case BY_EXIT_COMMAND: SendMessage(main, MSG_COMMAND, CMD_EXIT, 0); break;
            case BY_FATAL_REPORT: MyError(1, "Use of unassigned var or con."); break;
            }
            std::vector<TestBox> boxes = TestTakeBoxes();
            size_t expected = (c.modified ? 1u : 0u) + (road == BY_FATAL_REPORT ? 1u : 0u);
            ASSERT_EQ(boxes.size(), expected) << what;
            if (road == BY_FATAL_REPORT) {
                EXPECT_EQ(boxes[0].text, "Use of unassigned var or con.") << what;
                EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING)) << what;
            }
            if (c.modified) {
                EXPECT_EQ(boxes.back().text, "Save current changes in untitled.sem") << what;
                EXPECT_EQ(boxes.back().style, (unsigned)(BOX_YESNOCANCEL | BOX_ICON_QUESTION)) << what;
            }
            EXPECT_EQ(IsWindow(main), c.closes ? 0 : 1) << what;
            if (c.closes)
                EXPECT_EQ(FinishRun(), 0) << what;
            else
                EXPECT_EQ(FinishRun(), -1) << what;
            StopProgram();
        }
    }
}

TEST_F(ShellTest, NonFatalReportLeavesTheProgramAsItWas)
{
    WindowHandle main = Start();
    MyError(0, "\xC1\xB6\xBB\xE7\xC7\xD2 \xC7\xE0\xC0\xCC \xBA\xF1\xBE\xEE \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9." /* 조사할 행이 비어 있습니다. */);
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0].text), "조사할 행이 비어 있습니다.");
    EXPECT_EQ(boxes[0].caption, "Quillo");
    EXPECT_EQ(boxes[0].style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(Caption(main), " Quillo - (untitled.sem)");

    // An overlong text becomes the overflow report, which is fatal.
    MyError(0, "%s", std::string(400, 'x').c_str());
    boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Buffer overflow in MyError()");
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(FinishRun(), 0);
}

TEST_F(ShellTest, FileErrorNamesTheFileOrUntitled)
{
    WindowHandle main = Start();
    ShowFileError(main, "Could not write file %s!", "");
    ShowFileError(main, "Could not read file %s!", Cp949("첫 시간.sem").c_str());
    std::vector<TestBox> boxes = TestTakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not write file untitled.sem!");
    EXPECT_EQ(boxes[1].text, Cp949("Could not read file 첫 시간.sem!"));
    for (const TestBox& b : boxes) {
        EXPECT_EQ(b.caption, "Quillo");
        EXPECT_EQ(b.style, (unsigned)(BOX_OK | BOX_ICON_WARNING));
    }
    EXPECT_TRUE(ProgramRunning());
}
