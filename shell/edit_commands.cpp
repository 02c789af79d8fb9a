// The 편집 menu's commands (see edit_commands.h). Undo and redo put back a
// whole state of the document from the edit history and repaint the editor
// and the board, which show it.
#include "shell/edit_commands.h"

#include "panels/edit_history.h"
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

void RunEditCommand(WindowHandle main, int command)
{
    (void)main;
    switch (command) {
    case CMD_UNDO: StepThroughHistory(1); return;
    case CMD_REDO: StepThroughHistory(0); return;
    default: return;
    }
}
