// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu "QUILLO" and its accelerator table, with the
// command numbers that the menu, the accelerators and the program itself
// send to the main window. What a command does is the shell's business
// (shell/main_window.cpp, and shell/document_commands.cpp for the document
// commands).
#pragma once

#include "platform/platform.h"

// Commands of the main window (low word of MSG_COMMAND's wParam).
enum : int {
    CMD_NEW = 1,     // 문서: 새로 시작
    CMD_OPEN = 2,    // 문서: 불러오기
    CMD_SAVE = 3,    // 문서: 저장하기 (also sent by the unsaved-changes prompt)
    CMD_SAVE_AS = 4, // 문서: 다른 이름으로...
    CMD_EXIT = 5,    // 문서: 끝, Alt+X
    CMD_UNDO = 11,   // 편집: 되돌리기, Ctrl+Z
    CMD_REDO = 12,   // 편집: 다시 하기, Ctrl+Y and Ctrl+Shift+Z
    CMD_CUT = 13,    // 편집: 줄 잘라내기, Ctrl+X
    CMD_COPY = 14,   // 편집: 줄 복사, Ctrl+C
    CMD_PASTE = 15,  // 편집: 붙여넣기, Ctrl+V
    CMD_SYMBOLS = 16, // 편집: 기호 넣기..., Ctrl+K: the symbol keyboard's keys as a menu
    CMD_GAME = 21,   // 게임: 평가 게임 시작, Ctrl+G
    CMD_FIND_OTHER_VALUE = 22, // 게임: the nearest world where the line has its other truth value
    CMD_FIND_ALL_TRUE = 23,    // 게임: the nearest world where every sentence line is true
    CMD_KEEP_PROPOSAL = 24,    // 게임: the proposed world replaces the board
    CMD_DROP_PROPOSAL = 25,    // 게임: back to the student's own board
    CMD_ZOOM_IN = 41,    // 보기: 확대, Ctrl++: the program's scale one step up
    CMD_ZOOM_OUT = 42,   // 보기: 축소, Ctrl+-: one step down
    CMD_ZOOM_RESET = 43, // 보기: 원래 크기, Ctrl+0: back to 100 %
    CMD_ZOOM_STATUS = 46, // 보기: the line that says the scale now, and whether the screen limits it; never chosen
    CMD_NEXT_PANEL = 44,     // 보기: 다음 패널, F6: the focus to the next of editor, board, inspector
    CMD_PREVIOUS_PANEL = 45, // 보기: 이전 패널, Shift+F6: to the one before
    CMD_HELP = 31,   // 도움말: 목차 / 찾기, F1
    CMD_ABOUT = 33,  // 도움말: Quillo은..., Ctrl+A
};

// The rows of the class menu: five pop-ups, "문서", "편집", "게임", "보기" and "도움말".
extern const MenuRow QuilloMenuRows[];
extern const int QuilloMenuRowCount;

// F1, Alt+X, Ctrl+G, the 편집 menu's Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z, Ctrl+X,
// Ctrl+C and Ctrl+V, Ctrl+A (as the character code 1), and the 보기 menu's
// Ctrl++, Ctrl+- and Ctrl+0, matched before
// any window sees the key, whichever window has the focus.
extern const Accelerator QuilloAccelerators[];
extern const int QuilloAcceleratorCount;
