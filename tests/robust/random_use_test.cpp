// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program under random use: a seeded stream of what a student's
// hands can do (clicks and drags anywhere in every panel, keys and characters
// of every kind, text from an input method, the symbol keyboard, the answer
// buttons and 확인, menu commands and accelerators (undo, redo, cut, copy and
// paste among them), text put on the clipboard by another program, the close
// box, resizing the window), with every message box, file dialog, pop-up menu and
// inspection progress window answered at random; the files offered live in
// a scratch folder only. After every event the program's invariants must
// hold (robust_support.h), no box may be left open, and no report meant for
// a run that went wrong inside (a fatal "impossible" report) may have been
// shown. When the program closes (Exit, Alt+X, the close box, a damaged
// file), it is started again.
//
// Four runs of DEFAULT_EVENTS events each, seeds DEFAULT_SEED, + 1, ... By hand:
//   QUILLO_RANDOM_SEED=<seed of the first run> QUILLO_RANDOM_EVENTS=<events per run>
//   QUILLO_RANDOM_TRACE=1 (prints every event and the line under the caret)
// A failure names the seed and the event number; to replay it, run that seed
// as the first run: QUILLO_RANDOM_SEED=<seed> --gtest_filter='*RandomUse*/0'.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/handles.h"
#include "panels/ruravezo.h"
#include "resources/menus.h"
#include "resources/ruravezo_menu.h"
#include "shell/document_commands.h"
#include "tests/robust/corpus.h"
#include "tests/robust/robust_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/cp949.h"

#include <dlfcn.h>

namespace {

using namespace robust;

constexpr int RUNS = 4;                  // the runs of one ctest invocation
constexpr long DEFAULT_EVENTS = 5000;    // per run: 20,000 in all
constexpr uint64_t DEFAULT_SEED = 20261222;

long EnvNumber(const char* name, long fallback)
{
    const char* text = getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    return (end != nullptr && *end == '\0') ? value : fallback;
}

// A generator whose sequence is the same on every machine (xorshift64*).
struct Dice {
    uint64_t state;
    explicit Dice(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
        if (state == 0)
            state = 1;
    }
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    }
    int Below(int n) { return n <= 1 ? 0 : (int)(Next() % (uint64_t)n); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T, size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[Below((int)N)];
    }
};

// ---------------------------------------------------------------------------
// Where a crash leaves its seed and event number
// ---------------------------------------------------------------------------

volatile uint64_t RunningSeed = 0;
volatile long RunningEvent = -1;

void WriteNumber(uint64_t n)
{
    char digits[24];
    int i = (int)sizeof digits;
    do {
        digits[--i] = (char)('0' + n % 10);
        n /= 10;
    } while (n != 0 && i > 0);
    ssize_t ignored = write(2, digits + i, sizeof digits - (size_t)i);
    (void)ignored;
}

void WriteText(const char* text)
{
    ssize_t ignored = write(2, text, strlen(text));
    (void)ignored;
}

void SayWhereWeDied()
{
    if (RunningEvent < 0)
        return;
    WriteText("\nrandom use died: seed ");
    WriteNumber(RunningSeed);
    WriteText(", event ");
    WriteNumber((uint64_t)RunningEvent);
    WriteText("\n");
}

struct sigaction PreviousActions[32];

// Also SIGTERM: what a test runner sends a run that hangs.
void OnFatalSignal(int signal)
{
    SayWhereWeDied();
    sigaction(signal, &PreviousActions[signal], nullptr);
    raise(signal);
}

void InstallDeathReport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM}) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &PreviousActions[signal]);
    }
    // A sanitizer ends the process its own way; each run-time loaded (the
    // address sanitizer's, the undefined-behaviour sanitizer's) is asked to
    // say where we were first.
    typedef void (*SetDeathCallback)(void (*)(void));
    if (auto set = (SetDeathCallback)dlsym(RTLD_DEFAULT, "__sanitizer_set_death_callback"))
        set(SayWhereWeDied);
    if (void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = (SetDeathCallback)dlsym(ubsan, "__sanitizer_set_death_callback"))
            set(SayWhereWeDied);
}

// ---------------------------------------------------------------------------
// The scratch folder and the names the dialogs are answered with
// ---------------------------------------------------------------------------

// Reports that a sound run never makes: the program's own "impossible" cases.
const char* const INTERNAL_REPORTS[] = {
    "is impossible.", "malloc() error", "Parse error", "Wrong root symbol",
    "Must have a variable", "Use of unassigned", "Buffer overflow in MyError()",
};

struct Playground {
    ScratchFolder folder;
    std::vector<std::string> choices; // answers for file dialogs, "" = cancel
    std::vector<std::string> starts;  // command lines to start the program with

    explicit Playground(const std::string& name) : folder(name)
    {
        std::string example = ExampleDocument();
        WriteBytes(folder / "lesson.sem", example);
        WriteBytes(folder / "학생 과제.sem", example.substr(0, 200) + "**\r\n");
        fs::create_directories(folder.path / "sub");
        int written = 0;
        for (const CorpusFile& file : DamagedCorpus(example)) {
            // A few of each sort of damage, not every truncation.
            if (file.name.rfind("truncated-", 0) == 0 && (written++ % 97) != 0)
                continue;
            WriteBytes(folder / ("sub/" + file.name), file.bytes);
            choices.push_back(folder / ("sub/" + file.name));
        }
        // The folder itself is offered with its slash, so that the save
        // dialog adds no suffix: a choice that is no file, inside the folder.
        const std::string names[] = {
            folder / "lesson.sem", folder / "학생 과제.sem", folder / "new one", folder / "saved.sem",
            folder / "missing.sem", folder / "no such folder/x.sem", folder.path.string() + "/", "", "", "",
        };
        choices.insert(choices.end(), std::begin(names), std::end(names));
        starts = {"", folder / "lesson.sem", folder / "missing.sem", folder / "saved.sem",
                  folder / "sub/binary-noise-4096.sem", folder / "sub/no-separator.sem",
                  folder / "sub/utf8-instead-of-cp949.sem", folder / "sub/formula-line-511.sem",
                  folder / "sub/formula-lines-50.sem", folder / "sub/binary-noise-in-formulas.sem"};
    }
};

// ---------------------------------------------------------------------------
// The events
// ---------------------------------------------------------------------------

long ProgressCancels = 0; // progress windows cancelled, in all runs

void CancelProgress()
{
    ProgressCancels++;
    TestPressProgressButton();
}

// A box's text without the file name it may hold, to count boxes by kind.
std::string KindOfBox(const std::string& text)
{
    static const char* const NAMED[] = {"Save current changes in", "Could not read file", "Could not write file",
                                        "cannot be read!", "already exists."};
    for (const char* named : NAMED)
        if (text.find(named) != std::string::npos)
            return std::string("... ") + named + " ...";
    // The rest up to its first quoted piece, without a leading number.
    std::string kind = text.substr(0, std::min(text.find('\n', 1), text.find('"')));
    return kind.substr(std::min(kind.find_first_not_of("0123456789"), kind.size()));
}

struct Session {
    Dice dice;
    Playground& playground;
    std::string what; // the event being made, for the trace
    long restarts = 0;
    long boxes = 0;
    long dialogs = 0;
    long popups = 0;
    long commands = 0;
    std::map<std::string, long> boxTexts; // first 40 bytes of every box text seen, counted

    Session(uint64_t seed, Playground& p) : dice(seed), playground(p) {}

    WindowHandle AnyPanel()
    {
        WindowHandle panels[] = {FormulaWindow, InspectorWindow, RurAvezoWindow, KeyboardWindow,
                                 FormulaWindow, RurAvezoWindow};
        return dice.Pick(panels);
    }
    static const char* NameOf(WindowHandle w)
    {
        if (w == FormulaWindow) return "editor";
        if (w == InspectorWindow) return "inspector";
        if (w == RurAvezoWindow) return "board";
        if (w == KeyboardWindow) return "keyboard";
        if (w == MainWindow) return "main";
        return "button";
    }
    // A point of the panel, now and then just beside or below it. Never
    // above: over the top panels lies the menu bar, whose overflow button (a
    // narrow window) opens the toolkit's own menu with a loop of its own,
    // which a test cannot answer.
    Point AnyPointIn(WindowHandle w)
    {
        Rect r = GetClientRect(w);
        int width = r.right - r.left, height = r.bottom - r.top;
        return Point{dice.Between(-4, width > 0 ? width + 4 : 4), dice.Between(0, height > 0 ? height + 4 : 4)};
    }
    Point BoardSquare() { return Point{13 + 34 * dice.Below(8) + dice.Between(1, 33), 13 + 34 * dice.Below(8) + dice.Between(1, 33)}; }
    Point PaletteSlot() { return Point{dice.Between(303, 336), 13 + 34 * dice.Below(3) + dice.Between(0, 33)}; }
    Point BoardOrPalette() { return dice.Chance(75) ? BoardSquare() : PaletteSlot(); }
    int AnyButton() { return dice.Chance(80) ? MOUSE_LBUTTON : MOUSE_RBUTTON; }

    void Describe(const char* kind, WindowHandle w, Point p)
    {
        what = std::string(kind) + " " + NameOf(w) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }

    void Click()
    {
        WindowHandle w = AnyPanel();
        Point p = AnyPointIn(w);
        int button = AnyButton();
        Describe(button == MOUSE_LBUTTON ? "click" : "right click", w, p);
        TestMouseClick(w, button, p.x, p.y);
    }
    void RightClickOnBoard()
    {
        Point p = BoardSquare();
        Describe("right click", RurAvezoWindow, p);
        TestMouseClick(RurAvezoWindow, MOUSE_RBUTTON, p.x, p.y);
    }
    void Drag()
    {
        WindowHandle from = AnyPanel(), to = AnyPanel();
        Point a = AnyPointIn(from), b = AnyPointIn(to);
        int button = AnyButton();
        what = std::string("drag ") + NameOf(from) + " (" + std::to_string(a.x) + "," + std::to_string(a.y) + ") to " +
               NameOf(to) + " (" + std::to_string(b.x) + "," + std::to_string(b.y) + ")";
        TestMouseDrag(from, button, a.x, a.y, to, b.x, b.y);
    }
    void DragOnBoard()
    {
        Point a = BoardOrPalette();
        Point b = dice.Chance(85) ? BoardSquare() : AnyPointIn(RurAvezoWindow);
        int button = AnyButton();
        what = std::string(button == MOUSE_LBUTTON ? "drag" : "right drag") + " board (" + std::to_string(a.x) + "," +
               std::to_string(a.y) + ") to (" + std::to_string(b.x) + "," + std::to_string(b.y) + ")";
        if (dice.Chance(20)) {
            // By hand, with the release somewhere else entirely.
            TestMousePress(RurAvezoWindow, button, a.x, a.y);
            TestMouseMove(RurAvezoWindow, b.x, b.y);
            WindowHandle w = AnyPanel();
            Point c = AnyPointIn(w);
            what += std::string(", released in ") + NameOf(w);
            TestMouseRelease(w, button, c.x, c.y);
        } else
            TestMouseDrag(RurAvezoWindow, button, a.x, a.y, RurAvezoWindow, b.x, b.y);
    }
    void Key()
    {
        static const int KEYS[] = {
            KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_HOME, KEY_END, KEY_DELETE, KEY_DELETE, KEY_BACK,
            KEY_BACK, KEY_RETURN, KEY_RETURN, KEY_LEFT, KEY_RIGHT, KEY_PRIOR, KEY_NEXT, KEY_TAB, KEY_ESCAPE,
            KEY_INSERT, KEY_SPACE, KEY_SHIFT, KEY_CONTROL, KEY_ALT, KEY_OTHER, 'A', 'C', 'X', 'Z', '0', '9',
        };
        int key = dice.Pick(KEYS);
        int modifiers = 0;
        if (dice.Chance(20)) modifiers |= ACCEL_SHIFT;
        if (dice.Chance(4)) modifiers |= ACCEL_CONTROL;
        if (dice.Chance(2)) modifiers |= ACCEL_ALT;
        what = "key " + std::to_string(key) + " modifiers " + std::to_string(modifiers);
        TestKey(key, modifiers, "");
    }
    void Character()
    {
        static const char OFTEN[] = "abcdeuvwxyz0123456789(), =";
        char text[2] = {0, 0};
        if (dice.Chance(70))
            text[0] = OFTEN[dice.Below((int)sizeof OFTEN - 1)];
        else
            text[0] = (char)dice.Between(0x20, 0x7E);
        what = std::string("type '") + text + "'";
        TestType(text);
    }
    void OddCharacter()
    {
        // What keys can type besides plain ASCII: controls, DEL, Latin-1, Hangul.
        static const char* const TEXTS[] = {"\x01", "\x1B", "\x7F", "\t", "\r", "\b", "\xC3\xA9", "\xED\x95\x9C",
                                            "\xE2\x88\x80", "\xF0\x9F\x98\x80", "ab", "=="};
        const char* text = dice.Pick(TEXTS);
        what = "key with text " + std::to_string(dice.state % 1000);
        TestKey(KEY_OTHER, 0, text);
    }
    void InputMethod()
    {
        static const std::string LONG_HANGUL = [] {
            std::string s;
            for (int i = 0; i < 300; i++)
                s += "\xEA\xB0\x80"; // 가
            return s;
        }();
        static const char* const TEXTS[] = {
            "\xED\x95\x9C",                          // 한
            "\xEC\x9B\x90(a)",                       // 원(a)
            "\xE2\x88\x80x",                         // ∀x
            "\xEF\xBC\x9D",                          // ＝
            "\xE2\x89\xA0",                          // ≠
            "\xF0\x9F\x98\x80",                      // an emoji, outside cp949
            "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4", // 가나다
            "",
        };
        const char* text = dice.Chance(10) ? LONG_HANGUL.c_str() : dice.Pick(TEXTS);
        what = "input method text of " + std::to_string(strlen(text)) + " bytes";
        TestInputMethodText(text);
    }
    void SymbolKey()
    {
        Point p{dice.Between(20, 300), dice.Between(20, 170)};
        Describe("click", KeyboardWindow, p);
        TestMouseClick(KeyboardWindow, MOUSE_LBUTTON, p.x, p.y);
    }
    void InspectorButton()
    {
        int id = dice.Chance(30) ? 6 : dice.Below(6);
        WindowHandle button = GetChildWindow(InspectorWindow, id);
        what = "inspector button " + std::to_string(id);
        if (button == nullptr)
            return;
        Rect r = GetClientRect(button);
        TestMouseClick(button, MOUSE_LBUTTON, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    }
    void MenuCommand()
    {
        static const int COMMANDS[] = {CMD_NEW, CMD_OPEN, CMD_OPEN, CMD_SAVE, CMD_SAVE, CMD_SAVE_AS, CMD_SAVE_AS,
                                       CMD_EXIT, CMD_ABOUT, CMD_NEW, CMD_OPEN, CMD_SAVE_AS, CMD_UNDO, CMD_REDO,
                                       CMD_CUT, CMD_COPY, CMD_PASTE};
        int command = dice.Chance(3) ? CMD_HELP : dice.Pick(COMMANDS);
        what = "menu command " + std::to_string(command);
        commands++;
        SendMessage(MainWindow, MSG_COMMAND, (WParam)command, 0);
    }
    void Accelerator()
    {
        // The keys of every accelerator; the 편집 menu's come most often, so
        // that undo, redo, cut and paste run over long stretches of edits.
        struct Chord {
            int key, modifiers;
        };
        static const Chord CHORDS[] = {
            {KEY_F1, 0}, {'X', ACCEL_ALT}, {'X', ACCEL_ALT}, {'A', ACCEL_CONTROL},
            {'Z', ACCEL_CONTROL}, {'Z', ACCEL_CONTROL}, {'Z', ACCEL_CONTROL}, {'Z', ACCEL_CONTROL},
            {'Y', ACCEL_CONTROL}, {'Y', ACCEL_CONTROL}, {'Z', ACCEL_CONTROL | ACCEL_SHIFT},
            {'X', ACCEL_CONTROL}, {'C', ACCEL_CONTROL}, {'V', ACCEL_CONTROL}, {'V', ACCEL_CONTROL},
        };
        const Chord& chord = dice.Pick(CHORDS);
        what = "accelerator " + std::to_string(chord.key) + " modifiers " + std::to_string(chord.modifiers);
        TestKey(chord.key, chord.modifiers, "");
    }
    void ClipboardText()
    {
        // What another program may have put on the clipboard: pieces of the
        // language, look-alikes, characters it lacks, line breaks of every
        // kind, now and then more than a line or the document can hold.
        static const char* const PIECES[] = {
            "a", "x", "(", ")", ",", " ", "c0", "\xEC\x9B\x90",                   // 원
            "\xEC\x82\xAC\xEA\xB0\x81\xED\x98\x95", "\xE2\x88\x80",            // 사각형 ∀
            "=", "~", "&", "|", "\xC2\xAC", "\xE2\x87\x92", "\xEF\xBD\x81",          // ¬ ⇒ ａ
            "P", "\xED\x95\x9C", "\xF0\x9F\x98\x80", "\x07", "\t",                  // 한, an emoji
            "\n", "\r\n", "\r", "\n\n",
        };
        std::string text;
        int pieces = dice.Chance(5) ? dice.Between(200, 800) : dice.Between(0, 30);
        for (int i = 0; i < pieces; i++)
            text += dice.Pick(PIECES);
        what = "clipboard text of " + std::to_string(text.size()) + " bytes";
        TestSetClipboard(text);
    }
    void Move()
    {
        WindowHandle w = AnyPanel();
        Point p = AnyPointIn(w);
        Describe("move", w, p);
        TestMouseMove(w, p.x, p.y);
    }
    void StrayRelease()
    {
        WindowHandle w = AnyPanel();
        Point p = AnyPointIn(w);
        int button = AnyButton();
        Describe("release", w, p);
        TestMouseRelease(w, button, p.x, p.y);
    }
    void StrayPress()
    {
        WindowHandle w = AnyPanel();
        Point p = AnyPointIn(w);
        int button = AnyButton();
        Describe("press", w, p);
        TestMousePress(w, button, p.x, p.y);
    }
    void CloseBox()
    {
        what = "close box";
        SendMessage(MainWindow, MSG_CLOSE, 0, 0);
    }
    void Resize()
    {
        int width = 700, height = 546;
        if (dice.Chance(60)) {
            width = dice.Between(40, 1300);
            height = dice.Between(40, 1000);
        }
        what = "resize to " + std::to_string(width) + " x " + std::to_string(height);
        MoveWindow(MainWindow, 0, 0, width, height, 1);
    }
    void Shift()
    {
        int down = dice.Chance(40);
        what = down ? "hold Shift" : "let go of Shift";
        TestHoldShift(down);
    }

    struct Kind {
        void (Session::*make)();
        int weight;
    };
    // How often each sort of event comes, out of the sum of the weights.
    // The symbol keyboard flashes its key for 50 ms, so it comes less often
    // than its share of a student's clicks.
    static constexpr Kind KINDS[] = {
        /* event                     weight */
        {&Session::Click,                14},
        {&Session::RightClickOnBoard,    6},
        {&Session::Drag,                 6},
        {&Session::DragOnBoard,          14},
        {&Session::Key,                  24},
        {&Session::Character,            22},
        {&Session::OddCharacter,         3},
        {&Session::InputMethod,          2},
        {&Session::SymbolKey,            6},
        {&Session::InspectorButton,      8},
        {&Session::MenuCommand,          3},
        {&Session::Accelerator,          5},
        {&Session::ClipboardText,        1},
        {&Session::Move,                 3},
        {&Session::StrayRelease,         1},
        {&Session::StrayPress,           1},
        {&Session::CloseBox,             1},
        {&Session::Resize,               1},
        {&Session::Shift,                1},
    };

    // Answers for whatever the next event opens.
    void QueueAnswers()
    {
        static const int BOX_ANSWERS[] = {ANSWER_YES, ANSWER_NO, ANSWER_NO, ANSWER_CANCEL, ANSWER_OK};
        std::vector<int> answers;
        for (int i = 0; i < 4; i++)
            answers.push_back(dice.Pick(BOX_ANSWERS));
        TestAnswerBoxes(answers);
        std::vector<std::string> files;
        for (int i = 0; i < 3; i++)
            files.push_back(playground.choices[(size_t)dice.Below((int)playground.choices.size())]);
        TestAnswerFileDialogs(files);
        std::vector<int> popups;
        for (int i = 0; i < 2; i++)
            popups.push_back(dice.Chance(25) ? 0 : dice.Between(CMD_SIZE_LARGE, CMD_LABEL_ERASE));
        TestAnswerPopupMenus(popups);
        // A long inspection's progress window: now and then 취소 after a while.
        TestWhenProgressShown(0, nullptr);
        if (dice.Chance(50))
            TestWhenProgressShown(dice.Between(0, 1500), CancelProgress);
    }

    void StartAgain()
    {
        const std::string& start = playground.starts[(size_t)dice.Below((int)playground.starts.size())];
        TestAnswerBoxes({});
        TestHoldShift(0);
        StartProgram(start.empty() ? nullptr : start.c_str());
        restarts++;
    }

    // The document as the student sees it: the lines and the board.
    static std::string DocumentText()
    {
        std::string text;
        for (int i = 0; i < FormulaLines.count; i++)
            text += std::string(i == CaretRow ? CurrentLine : FormulaLines.lines[i]) + "\n";
        for (const Cell& cell : RurAvezo.cells)
            text += cell.kind == KIND_EMPTY ? "." : std::to_string(cell.kind) + "/" + std::to_string(cell.label) + " ";
        return text;
    }

    // Ctrl+Z until there is nothing left to undo, then Ctrl+Shift+Z as many
    // times: the document must be what it was, and the invariants hold at
    // every step. "" when all is well.
    std::string ThereAndBack()
    {
        if (!ProgramRunning())
            return "";
        CallOffBoardDrag(RurAvezoWindow);
        TestHoldShift(0); // Shift held would turn Ctrl+Z into a redo
        std::string before = DocumentText();
        int undone = 0;
        for (;; undone++) {
            int beeps = TestBeepCount();
            TestKey('Z', ACCEL_CONTROL, "");
            ProcessPendingEvents();
            std::string broken = BrokenInvariant();
            if (!broken.empty())
                return broken + " after an undo";
            if (TestBeepCount() != beeps)
                break;
            if (undone >= MAX_EDIT_STEPS)
                return "more steps undone than the history keeps";
        }
        for (int i = 0; i < undone; i++) {
            TestKey('Z', ACCEL_CONTROL | ACCEL_SHIFT, "");
            ProcessPendingEvents();
            std::string broken = BrokenInvariant();
            if (!broken.empty())
                return broken + " after a redo";
        }
        if (DocumentText() != before)
            return "undoing every step and redoing them all gives another document:\n" + Utf8(before) + "\n" +
                   Utf8(DocumentText());
        return "";
    }

    // What the event left behind that no event may leave: "" when all is well.
    std::string Aftermath()
    {
        std::vector<TestBox> shown = TestTakeBoxes();
        boxes += (long)shown.size();
        for (const TestBox& box : shown) {
            boxTexts[Utf8(KindOfBox(box.text))]++;
            if (box.caption != "Quillo")
                return "a box with the caption \"" + Utf8(box.caption) + "\"";
            for (const char* internal : INTERNAL_REPORTS)
                if (box.text.find(internal) != std::string::npos)
                    return "the report \"" + Utf8(box.text) + "\"";
        }
        popups += (long)TestTakePopups().size();
        if (TestModalOpen())
            return "a box or dialog is still open";
        if (!ProgramRunning())
            return "";
        return BrokenInvariant();
    }
};

constexpr Session::Kind Session::KINDS[];

class RandomUse : public ::testing::TestWithParam<int> {
protected:
    // A click may land on 확대 or 축소 in an open 보기 menu, which remember
    // the scale: in a folder of this run's own.
    ScratchFolder config{"quillo-robust-config"};
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path.c_str(), 1); }
    void TearDown() override
    {
        RunningEvent = -1;
        TestHoldShift(0);
        StopProgram();
        SetProgramScale(100);
        TestAnswerBoxes({});
        TestAnswerFileDialogs({});
        TestAnswerPopupMenus({});
        TestTakePopups();
        TestWhenProgressShown(0, nullptr);
    }
};

TEST_P(RandomUse, InvariantsHoldAfterEveryEvent)
{
    InstallDeathReport();
    const uint64_t seed = (uint64_t)EnvNumber("QUILLO_RANDOM_SEED", (long)DEFAULT_SEED) + (uint64_t)GetParam();
    const long events = EnvNumber("QUILLO_RANDOM_EVENTS", DEFAULT_EVENTS);
    const bool trace = EnvNumber("QUILLO_RANDOM_TRACE", 0) != 0;
    Playground playground("quillo-robust-random-" + std::to_string(GetParam()));
    Session run(seed, playground);
    int totalWeight = 0;
    for (const Session::Kind& kind : Session::KINDS)
        totalWeight += kind.weight;

    RunningSeed = seed;
    RunningEvent = 0;
    StartProgram(nullptr);
    ASSERT_EQ(run.Aftermath(), "") << "seed " << seed << ", at start";
    std::deque<std::string> recent; // the last events, shown with a failure
    int dialogsBefore = TestFileDialogCount();
    for (long event = 1; event <= events; event++) {
        RunningEvent = event;
        if (!ProgramRunning()) {
            FinishRun();
            run.StartAgain();
            std::string broken = run.Aftermath();
            ASSERT_EQ(broken, "") << "seed " << seed << ", event " << event << ", after starting again";
        }
        run.QueueAnswers();
        int pick = run.dice.Below(totalWeight);
        for (const Session::Kind& kind : Session::KINDS) {
            if (pick < kind.weight) {
                (run.*kind.make)();
                break;
            }
            pick -= kind.weight;
        }
        ProcessPendingEvents();
        if (trace)
            fprintf(stderr, "%ld: %s; line %d \"%s\"\n", event, run.what.c_str(), CaretRow, Utf8(CurrentLine).c_str());
        recent.push_back(std::to_string(event) + ": " + run.what);
        if (recent.size() > 12)
            recent.pop_front();
        std::string broken = run.Aftermath();
        if (broken.empty() && event % 250 == 0) {
            run.what = "all undone and redone";
            broken = run.ThereAndBack();
        }
        if (!broken.empty()) {
            std::string last;
            for (const std::string& line : recent)
                last += "  " + line + "\n";
            FAIL() << "seed " << seed << ", event " << event << ": " << broken << "\nthe last events:\n"
                   << last << "replay: QUILLO_RANDOM_SEED=" << seed << " QUILLO_RANDOM_EVENTS=" << event
                   << " --gtest_filter='*RandomUse*/0'";
        }
    }
    run.dialogs = TestFileDialogCount() - dialogsBefore;
    EXPECT_FALSE(fs::exists(playground.folder.path.string() + ".sem")) << "a file was written beside the folder";
    RunningEvent = -1;
    printf("random use: seed %llu, %ld events, %ld starts again, %ld commands, %ld boxes, %ld file dialogs, "
           "%ld pop-up menus, %ld progress windows cancelled so far\n",
           (unsigned long long)seed, events, run.restarts, run.commands, run.boxes, run.dialogs, run.popups,
           ProgressCancels);
    for (const auto& [text, count] : run.boxTexts)
        printf("  %5ld x box \"%s\"\n", count, text.c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, ::testing::Range(0, RUNS));

} // namespace
