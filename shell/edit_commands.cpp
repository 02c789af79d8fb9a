// SPDX-License-Identifier: GPL-3.0-or-later
// The 편집 menu's commands (see edit_commands.h). Undo and redo put back a
// whole state of the document from the edit history and repaint the editor
// and the board, which show it. Cut, copy and paste move the editor's text
// through the system clipboard; the conversion to and from Unicode is the
// window system's, the choice of what a paste takes in clipboard_text's.
#include "shell/edit_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "panels/clipboard_text.h"
#include "panels/edit_history.h"
#include "panels/editor_model.h"
#include "panels/formula_window.h"
#include "panels/handles.h"
#include "panels/ruravezo.h"
#include "resources/menus.h"
#include "shell/world_command.h"

// 1 while the document must stay as it is: a game is played on its line and
// board, or the board shows a found world instead of the student's.
static int DocumentHeld()
{
    return (GameWindow != nullptr && IsWindow(GameWindow)) || ProposalShown();
}

// After the document changed under the panels: both show it anew.
static void ShowDocumentAgain()
{
    if (FormulaWindow != nullptr && IsWindow(FormulaWindow))
        RefreshFormulaWindow(FormulaWindow);
    if (RurAvezoWindow != nullptr && IsWindow(RurAvezoWindow)) {
        InvalidateRect(RurAvezoWindow, nullptr, 1);
        UpdateWindow(RurAvezoWindow);
    }
}

// Undo (back 1) or redo (back 0) of one step.
static void StepThroughHistory(int back)
{
    if (DocumentHeld()) {
        Beep();
        return;
    }
    if (RurAvezoWindow != nullptr && IsWindow(RurAvezoWindow))
        CallOffBoardDrag(RurAvezoWindow);
    if (!(back ? UndoDocumentEdit() : RedoDocumentEdit())) {
        Beep();
        return;
    }
    ShowDocumentAgain();
}

// The most characters a paste reads from the clipboard: more than the 50
// lines of 511 bytes and their line breaks can hold.
constexpr int PASTE_CAPACITY = 32768;
// The most left-out characters the box names one by one.
constexpr int NAMED_AT_MOST = 20;

static const char BOX_CAPTION[] = "Quillo";
static const char LEFT_OUT[] =
    "\xC0\xCC \xBE\xF0\xBE\xEE\xBF\xA1 \xBE\xF8\xB4\xC2 \xB1\xDB\xC0\xDA\xB4\xC2 \xBB\xA9\xB0\xED \xBA\xD9\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9: " /* 이 언어에 없는 글자는 빼고 붙였습니다: */;
static const char MORE_LEFT_OUT[] = " \xBF\xDC %d\xB0\xA1\xC1\xF6" /* 외 %d가지 */;
static const char LINE_TOO_LONG[] =
    "\xC7\xD1 \xC1\xD9\xC0\xBA 511\xB9\xD9\xC0\xCC\xC6\xAE\xB1\xEE\xC1\xF6\xB6\xF3\xBC\xAD \xB3\xD1\xC4\xA3 \xBA\xCE\xBA\xD0\xC0\xBA \xBB\xA9\xB0\xED \xBA\xD9\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9." /* 한 줄은 511바이트까지라서 넘친 부분은 빼고 붙였습니다. */;
static const char TOO_MANY_LINES[] =
    "\xB9\xAE\xBC\xAD\xB4\xC2 50\xC1\xD9\xB1\xEE\xC1\xF6\xB6\xF3\xBC\xAD \xB3\xB2\xC0\xBA %d\xC1\xD9\xC0\xBA \xBB\xA9\xB0\xED \xBA\xD9\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9." /* 문서는 50줄까지라서 남은 %d줄은 빼고 붙였습니다. */;
static const char TEXT_TOO_LONG[] =
    "\xBA\xD9\xBF\xA9\xB3\xD6\xC0\xBB \xB1\xDB\xC0\xCC \xB3\xCA\xB9\xAB \xB1\xE6\xBE\xEE\xBC\xAD \xB5\xDE\xBA\xCE\xBA\xD0\xC0\xBA \xBB\xA9\xB0\xED \xBA\xD9\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9." /* 붙여넣을 글이 너무 길어서 뒷부분은 빼고 붙였습니다. */;

// Copy: the current line, as the editor shows it. 1 when it is on the clipboard.
static int CopyLine()
{
    if (SetClipboardText(CurrentLine, (int)std::string(CurrentLine).size()))
        return 1;
    Beep();
    return 0;
}

// Cut: the line goes to the clipboard and then out of the document, one
// step of the history. A line the clipboard did not take stays.
static void CutLine()
{
    if (DocumentHeld()) {
        Beep();
        return;
    }
    if (!CopyLine())
        return;
    BeginDocumentEdit();
    DeleteCurrentLine();
    EndDocumentEdit(EDIT_STEP_OTHER);
    ShowDocumentAgain();
}

// The box after a paste that left something out; "" when nothing was.
static std::string LeftOutText(const PasteText& text, int shortened, int dropped, int cutShort)
{
    std::string box;
    char line[256];
    if (!text.leftOut.empty()) {
        box += LEFT_OUT;
        int named = 0;
        for (const std::string& name : text.leftOut) {
            if (named == NAMED_AT_MOST)
                break;
            box += (named++ > 0 ? ", " : "") + name;
        }
        if ((int)text.leftOut.size() > named) {
            std::snprintf(line, sizeof line, MORE_LEFT_OUT, (int)text.leftOut.size() - named);
            box += line;
        }
    }
    if (shortened)
        box += (box.empty() ? "" : "\n") + std::string(LINE_TOO_LONG);
    if (dropped > 0) {
        std::snprintf(line, sizeof line, TOO_MANY_LINES, dropped);
        box += (box.empty() ? "" : "\n") + std::string(line);
    }
    if (cutShort)
        box += (box.empty() ? "" : "\n") + std::string(TEXT_TOO_LONG);
    return box;
}

// Paste: the clipboard's text at the caret, one step of the history, and a
// box naming what was left out. An empty clipboard beeps.
static void Paste(WindowHandle main)
{
    if (DocumentHeld()) {
        Beep();
        return;
    }
    static std::vector<ClipboardChar> chars(PASTE_CAPACITY); // large; one paste at a time
    int count = GetClipboardText(chars.data(), PASTE_CAPACITY);
    if (count <= 0) {
        Beep();
        return;
    }
    int cutShort = count > PASTE_CAPACITY;
    PasteText text;
    FilterPasteText(chars.data(), cutShort ? PASTE_CAPACITY : count, &text);
    int shortened = 0, dropped = 0;
    if (RurAvezoWindow != nullptr && IsWindow(RurAvezoWindow))
        CallOffBoardDrag(RurAvezoWindow);
    BeginDocumentEdit();
    PasteLines(text.lines.data(), (int)text.lines.size(), &shortened, &dropped);
    EndDocumentEdit(EDIT_STEP_OTHER);
    ShowDocumentAgain();
    std::string box = LeftOutText(text, shortened, dropped, cutShort);
    if (!box.empty())
        MessageBox(main, box.c_str(), BOX_CAPTION, BOX_OK | BOX_ICON_INFORMATION);
    if (FormulaWindow != nullptr && IsWindow(FormulaWindow))
        SetFocus(FormulaWindow);
}

void RunEditCommand(WindowHandle main, int command)
{
    switch (command) {
    case CMD_UNDO: StepThroughHistory(1); return;
    case CMD_REDO: StepThroughHistory(0); return;
    case CMD_CUT: CutLine(); return;
    case CMD_COPY: CopyLine(); return;
    case CMD_PASTE: Paste(main); return;
    default: return;
    }
}
