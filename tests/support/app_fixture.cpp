// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program, started and stopped inside a test process (see app_fixture.h).
#include "tests/support/app_fixture.h"

#include <cstring>

#include "document/user_report.h"
#include "core/world.h"
#include "document/formula_lines.h"
#include "panels/editor_model.h"
#include "shell/document_commands.h"
#include "shell/main_window.h"
#include "tests/support/key_flash.h"
#include "panels/document_context.h"

void ResetProgramState()
{
    SetUpFormulaLines();
    ClearEditor();
    memset(RurAvezo.cells, 0, sizeof RurAvezo.cells);
    DocumentPath[0] = '\0';
    DocumentTitle[0] = '\0';
    DocumentModified = 0;
    MainWindow = FormulaWindow = InspectorWindow = RurAvezoWindow = KeyboardWindow = nullptr;
}

// 1 once the message loop has consumed the quit of the current run.
static int RunFinished = 0;

WindowHandle StartProgram(const char* documentPath)
{
    ResetProgramState();
    RunFinished = 0;
    FlashKeysWithoutWaiting();
    WindowHandle window = StartQuillo(documentPath);
    ProcessPendingEvents();
    return window;
}

int ProgramRunning()
{
    return MainWindow != nullptr && IsWindow(MainWindow);
}

int FinishRun()
{
    static int exitCode = 0;
    if (ProgramRunning())
        return -1;
    if (!RunFinished) {
        ProcessPendingEvents();
        exitCode = RunMessageLoop();
        RunFinished = 1;
    }
    return exitCode;
}

void StopProgram()
{
    if (MainWindow == nullptr)
        return;
    if (ProgramRunning()) {
        DocumentModified = 0;
        SendMessage(MainWindow, MSG_CLOSE, 0, 0);
    }
    if (!ProgramRunning())
        FinishRun(); // does nothing when the test has finished the run itself
    SetReportSink(nullptr);
    SetSyncFormulasHook(nullptr);
    TestTakeBoxes();
    MainWindow = FormulaWindow = InspectorWindow = RurAvezoWindow = KeyboardWindow = nullptr;
}
