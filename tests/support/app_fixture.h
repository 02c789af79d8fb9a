// SPDX-License-Identifier: GPL-3.0-or-later
// QuilloApp: a GoogleTest fixture that runs the whole real program headless,
// inside the test process, through the shell's own start-up.
//
// Use:
//   class MyTest : public QuilloApp {};
//   TEST_F(MyTest, Something) {
//       Start("/path/to/doc.sem");     // or Start() for an untitled document
//       TestKey(KEY_F1, 0, "");        // drive it through platform/testing.h
//       ... FormulaWindow, InspectorWindow, RurAvezoWindow, KeyboardWindow,
//       ... MainWindow (panels/handles.h) are the real program's windows
//   }
// Start() resets the document's global state first (formula lines, editor
// caret, world, DocumentPath/Title, DocumentModified, window handles), so
// each test begins as a freshly started program; it then runs start-up
// (classes, report boxes, main window with the four panels, start-up file
// read, caption, show, accelerators) and handles the pending events, so the
// window is painted when Start returns. Boxes shown during start-up (e.g. an
// unreadable file) are in TestTakeBoxes(); answer them beforehand with
// TestAnswerBoxes() if needed (unanswered OK boxes are answered OK). A click
// on the symbol keyboard flashes the key without waiting its 50 ms of real
// time (tests/support/key_flash.h).
//
// TearDown closes the program if it is still open: it clears
// DocumentModified (so no prompt), sends the close request, and lets the
// message loop consume the quit, so the next test can start it again. A test
// of the close path itself calls Close() or drives Alt+X / the close box and
// then FinishRun(), which returns the program's exit code once its main
// window is gone (or -1 if the window is still there: nothing to finish).
//
// Build the test with quillo_add_gui_test (tests/cmake/QuilloTests.cmake):
// it links quillo_test_support, and its main (tests/support/gui_main.cpp)
// calls PlatformInit once before RUN_ALL_TESTS; ctest runs it on the
// offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include "panels/handles.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/scratch_folder.h"

// Puts the program's global state back to that of a program never started.
void ResetProgramState();

// Starts the program on documentPath (null: untitled) and handles the
// pending events; returns the main window.
WindowHandle StartProgram(const char* documentPath);

// The main window exists and has not been destroyed.
int ProgramRunning();

// Once the main window is gone: runs the message loop, which ends at once on
// the quit the close path posted, and returns its exit code; -1 while the
// main window still exists (the loop would never end). Calling it again
// gives the same code without running the loop.
int FinishRun();

// Ends the program whatever its state: no prompt, window closed, quit consumed.
void StopProgram();

class QuilloApp : public ::testing::Test {
protected:
    WindowHandle Start(const char* documentPath = nullptr) { return StartProgram(documentPath); }
    void TearDown() override { StopProgram(); }
};

// The program with settings of the test's own: they go to a scratch folder
// ($XDG_CONFIG_HOME), and the program's scale is 100 % before and after, so
// that a zoom the test makes reaches neither another test nor the next start.
class QuilloAppOwnSettings : public QuilloApp {
protected:
    ScratchFolder config{"quillo-config"};
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        SetProgramScale(100);
    }
    void TearDown() override
    {
        QuilloApp::TearDown();
        SetProgramScale(100);
    }
};
