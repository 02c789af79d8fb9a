// SPDX-License-Identifier: GPL-3.0-or-later
// The main window "Quillo" and start-up (see main_window.h). The window
// procedure only dispatches: each message it handles is one small function
// below. The panels' own behaviour is in panels/, the document commands in
// document_commands.cpp, the layout's arithmetic in layout.cpp.
#include "shell/main_window.h"

#include <cstring>

#include "document/formula_lines.h"
#include "document/semfile.h"
#include "document/system_text.h"
#include "panels/edit_history.h"
#include "panels/formula_window.h"
#include "panels/game_window.h"
#include "panels/handles.h"
#include "panels/inspection_progress.h"
#include "panels/inspector.h"
#include "panels/keyboard.h"
#include "panels/messages.h"
#include "panels/ruravezo.h"
#include "resources/help/help.h"
#include "resources/icon.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/document_commands.h"
#include "shell/edit_commands.h"
#include "shell/font_check.h"
#include "shell/game_command.h"
#include "shell/layout.h"
#include "shell/world_command.h"
#include "shell/report.h"
#include "shell/scale_command.h"

static const char MAIN_CLASS[] = "Quillo";
static const char MAIN_CAPTION[] = "Quillo"; // until the document's caption replaces it
constexpr int MAIN_OUTER_WIDTH = 700;
constexpr int MAIN_OUTER_HEIGHT = 546;
constexpr int ABOUT_BUFFER_SIZE = 128; // the About text takes at most 127 bytes

static const char STARTUP_READ_ERROR[] = "File %s cannot be read!";

// The four panels, in the order they are created and laid out.
struct PanelSpec {
    const char* className;
    int id;
    unsigned style;
    WindowHandle* handle;
};
static const PanelSpec Panels[PANEL_COUNT] = {
    /* class             id  style                          handle */
    {"ChildFormula",     1,  STYLE_BORDER | STYLE_VSCROLL,  &FormulaWindow},   /* PLACE_FORMULA */
    {"ChildInspector",   2,  STYLE_BORDER,                  &InspectorWindow}, /* PLACE_INSPECTOR */
    {"ChildRurAvezo",    3,  STYLE_BORDER,                  &RurAvezoWindow},  /* PLACE_RURAVEZO */
    {"ChildKeyboard",    4,  STYLE_BORDER,                  &KeyboardWindow},  /* PLACE_KEYBOARD */
};

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// The classes, main class first, then its four panels and the game's window
// with its history. Registered once per process: a test that starts the
// program again reuses them.
static void RegisterClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    const WindowClass classes[] = {
        /* name              procedure             background       menu            rows                icon */
        {MAIN_CLASS,         MainWindowProc,       BRUSH_WHITE,     QuilloMenuRows, QuilloMenuRowCount, QuilloIconPixels()},
        {"ChildFormula",     FormulaWindowProc,    BRUSH_WHITE,     nullptr,        0,                  nullptr},
        {"ChildInspector",   InspectorWindowProc,  BRUSH_WHITE,     nullptr,        0,                  nullptr},
        {"ChildRurAvezo",    RurAvezoWindowProc,   BRUSH_LIGHTGRAY, nullptr,        0,                  nullptr},
        {"ChildKeyboard",    KeyboardWindowProc,   BRUSH_DARKGRAY,  nullptr,        0,                  nullptr},
        {"QuilloGame",       GameWindowProc,       BRUSH_WHITE,     nullptr,        0,                  QuilloIconPixels()},
        {"GameHistory",      GameHistoryProc,      BRUSH_WHITE,     nullptr,        0,                  nullptr},
    };
    for (const WindowClass& c : classes)
        RegisterWindowClass(&c);
}

// The file side's requests to the editor (store the current line, load line
// 1), with the editor's answer: 0 when its line could not be stored. Without
// an editor there is no line of its own to store.
static int SyncFormulasWithEditor(int request)
{
    if (!IsWindow(FormulaWindow))
        return 1;
    return SendMessage(FormulaWindow, MSG_SYNC_FORMULAS, (WParam)request, 0) != 0;
}

WindowHandle StartQuillo(const char* documentPath)
{
    ArrowCursor = GetArrowCursor();
    ApplySavedScale();
    RegisterClasses();
    InstallReportBoxes();
    InstallInspectionProgress();
    SetSyncFormulasHook(SyncFormulasWithEditor);
    // MainWindow stays null while the window handles MSG_CREATE, so that a
    // report made during the start-up file read has no owner and closes nothing.
    MainWindow = nullptr;
    WindowHandle window = CreateMainWindow(MAIN_CLASS, MAIN_CAPTION, MAIN_OUTER_WIDTH, MAIN_OUTER_HEIGHT,
                                           (LParam)(documentPath != nullptr ? documentPath : ""));
    MainWindow = window;
    FitScaleToScreen(window);
    ShowWindow(window);
    UpdateWindow(window);
    SetAccelerators(window, QuilloAccelerators, QuilloAcceleratorCount);
    SayIfThePanelFontIsMissing(window);
    return window;
}

// ---------------------------------------------------------------------------
// Message handlers
// ---------------------------------------------------------------------------

// The file named on the command line: its display name goes into
// DocumentTitle and the file is read. A file that cannot be read is reported
// and both names stay, so that Save writes there. A path too long for
// DocumentPath cannot be read either; it is reported by its name and the
// document stays untitled, as there is no path to save to. A damaged file
// of which an interrupted save left a copy is offered as Open offers it; 1
// when the copy was taken.
static int ReadStartupFile(WindowHandle window, const char* path)
{
    if (path[0] == '\0')
        return 0;
    FileTitleOf(path, DocumentTitle, DOCUMENT_TITLE_SIZE);
    if (strlen(path) > (size_t)MAX_DOCUMENT_PATH) {
        ShowFileError(window, STARTUP_READ_ERROR, DocumentTitle);
        DocumentTitle[0] = '\0';
        return 0;
    }
    memcpy(DocumentPath, path, strlen(path) + 1);
    int fromCopy = 0;
    if (ReadDocumentOrItsCopy(window, &fromCopy) == 0)
        ShowFileError(window, STARTUP_READ_ERROR, DocumentTitle);
    return fromCopy;
}

static void OnCreate(WindowHandle window, LParam lParam)
{
    for (const PanelSpec& panel : Panels)
        *panel.handle = CreateChildWindow(panel.className, window, panel.id, panel.style, 0);
    InitFileDialogs(window);
    if (ReadStartupFile(window, (const char*)lParam)) {
        DocumentModified = 1;
        StartUnsavedEditHistory();
    } else
        StartEditHistory();
    SetDocumentCaption(window, DocumentTitle);
}

static void OnSize(WindowHandle window, LParam lParam)
{
    PanelPlace places[PANEL_COUNT];
    LayoutPanels(LowWord((uintptr_t)lParam), HighWord((uintptr_t)lParam), places);
    for (int i = 0; i < PANEL_COUNT; i++) {
        const PanelPlace& p = places[i];
        MoveWindow(*Panels[i].handle, p.x, p.y, p.width, p.height, 1);
    }
    KeepGameWindowClear(window);
}

// The window moved, or the scale changed its place: it may be on another
// screen, which may hold less, and the game's window may be over the board now.
static void OnMove(WindowHandle window)
{
    FitScaleToScreen(window);
    KeepGameWindowClear(window);
}

// Keys of the main window go on to the editor, so that typing works should
// the main window itself hold the focus.
static void ForwardToEditor(unsigned message, WParam wParam, LParam lParam)
{
    if (FormulaWindow != nullptr)
        SendMessage(FormulaWindow, message, wParam, lParam);
}

// The focus given to the main window (at start-up, or when it is activated
// with no window focused) goes on to the editor, which takes the keys: a
// screen reader then names the editor, not the main window's bare client area.
static void OnSetFocus()
{
    if (FormulaWindow != nullptr && IsWindow(FormulaWindow))
        SetFocus(FormulaWindow);
}

static void ShowAbout(WindowHandle window)
{
    char text[ABOUT_BUFFER_SIZE];
    LoadStringResource(STRING_ABOUT, text, ABOUT_BUFFER_SIZE);
    MessageBox(window, text, "Quillo", BOX_OK | BOX_ICON_INFORMATION);
}

// F6 and Shift+F6: the focus to the next or the previous of the windows that
// take keys, in the order editor, the game's window while a game is open,
// board, inspector (its buttons), and round: from the game F6 leads to the
// board, where its objects are chosen. The symbol keyboard never takes the
// focus. The main window itself, or a window of none of them, counts as the
// editor.
static void MovePanelFocus(int step)
{
    WindowHandle order[4];
    int count = 0;
    order[count++] = FormulaWindow;
    if (GameWindow != nullptr && IsWindow(GameWindow))
        order[count++] = GameWindow;
    const int board = count;
    order[count++] = RurAvezoWindow;
    order[count++] = InspectorWindow;
    WindowHandle focus = FocusWindow();
    int at = 0;
    if (focus == RurAvezoWindow)
        at = board;
    else if (focus != nullptr && focus != FormulaWindow && focus != MainWindow && InspectorHoldsFocus(focus))
        at = board + 1;
    else if (count == 4 && focus == GameWindow)
        at = 1;
    WindowHandle next = order[(at + step + count) % count];
    if (next != nullptr && IsWindow(next))
        SetFocus(next);
}

static void EndProposalIfShown()
{
    if (ProposalShown())
        EndProposal(0);
}

static MsgResult OnCommand(WindowHandle window, int command)
{
    switch (command) {
    case CMD_NEW:
    case CMD_OPEN:
        // A new document takes the line and the world the game or the
        // proposal is about; the student's own board comes back first.
        EndGame();
        EndProposalIfShown();
        return RunDocumentCommand(window, command);
    case CMD_SAVE:
    case CMD_SAVE_AS: return RunDocumentCommand(window, command);
    case CMD_UNDO:
    case CMD_REDO:
    case CMD_CUT:
    case CMD_COPY:
    case CMD_PASTE: RunEditCommand(window, command); return 0;
    case CMD_GAME:
        if (ProposalShown())
            Beep(); // the board shows a proposal, not the world to play in
        else
            RunGameCommand(window);
        return 0;
    case CMD_FIND_OTHER_VALUE: RunFindWorldCommand(window, 0); return 0;
    case CMD_FIND_ALL_TRUE: RunFindWorldCommand(window, 1); return 0;
    case CMD_KEEP_PROPOSAL: EndProposal(1); return 0;
    case CMD_DROP_PROPOSAL: EndProposal(0); return 0;
    case CMD_EXIT: SendMessage(window, MSG_CLOSE, 0, 0); return 0;
    case CMD_ZOOM_IN:
    case CMD_ZOOM_OUT:
    case CMD_ZOOM_RESET: RunScaleCommand(window, command); return 0;
    case CMD_SYMBOLS: OpenSymbolMenu(KeyboardWindow); return 0;
    case CMD_NEXT_PANEL: MovePanelFocus(1); return 0;
    case CMD_PREVIOUS_PANEL: MovePanelFocus(-1); return 0;
    case CMD_HELP: ShowHelp(window, QuilloHelpHtml); return 0;
    case CMD_ABOUT: ShowAbout(window); return 0;
    default: return 0;
    }
}

// The one close path, for the close box, Exit and a fatal report: unsaved
// formula edits are offered for saving first, and Cancel keeps the program.
static void OnClose(WindowHandle window)
{
    if (DocumentModified && AskSaveChanges(window, DocumentTitle) == ANSWER_CANCEL)
        return;
    DestroyWindow(window);
}

MsgResult MainWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam)
{
    switch (message) {
    case MSG_CREATE: OnCreate(window, lParam); return 0;
    case MSG_SIZE: OnSize(window, lParam); return 0;
    case MSG_MOVE: OnMove(window); return 0;
    case MSG_SETFOCUS: OnSetFocus(); return 0;
    case MSG_KEYDOWN:
    case MSG_CHAR: ForwardToEditor(message, wParam, lParam); return 0;
    case MSG_COMMAND: return OnCommand(window, LowWord(wParam));
    case MSG_CLOSE: OnClose(window); return 0;
    case MSG_DESTROY: PostQuit(0); return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}
