// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the RurAvezo view's pop-up menu, texts in code page 949.
// The view never checks, greys or changes an item.
#include "resources/ruravezo_menu.h"

// Lays out the view's pop-up menu as one flat list read from top to bottom: a pop-up row opens a
// sub-menu, the rows after it belong to that sub-menu, and the end row closes it, so the erase
// item sits among the names. Each name's command must keep step with its label number, command
// minus 46: "c0" is 47 + 5 = 52, label 6, and "c9" is 61, label 15. Commands 44 to 46 are also
// main window commands in menus.h, so a choice has to be handled as this view's own.
const MenuRow RurAvezoMenuRows[] = {
    /* kind           text                                                  command */
    {MENU_ITEM,      "\xC5\xA9\xB0\xD4 (&B)" /* 크게 (&B) */,                CMD_SIZE_LARGE},
    {MENU_ITEM,      "\xBA\xB8\xC5\xEB\xC0\xB8\xB7\xCE (&M)" /* 보통으로 (&M) */, CMD_SIZE_MEDIUM},
    {MENU_ITEM,      "\xC0\xDB\xB0\xD4 (&S)" /* 작게 (&S) */,                CMD_SIZE_SMALL},
    {MENU_SEPARATOR, "",                                                    0},
    {MENU_POPUP,     "\xC0\xCC\xB8\xA7 \xC1\xD6\xB1\xE2 (&L)" /* 이름 주기 (&L) */, 0},
    {MENU_ITEM,      "a",                                                   CMD_LABEL_FIRST + 0},
    {MENU_ITEM,      "b",                                                   CMD_LABEL_FIRST + 1},
    {MENU_ITEM,      "c",                                                   CMD_LABEL_FIRST + 2},
    {MENU_ITEM,      "d",                                                   CMD_LABEL_FIRST + 3},
    {MENU_ITEM,      "e",                                                   CMD_LABEL_FIRST + 4},
    {MENU_ITEM,      "c0",                                                  CMD_LABEL_FIRST + 5},
    {MENU_ITEM,      "c1",                                                  CMD_LABEL_FIRST + 6},
    {MENU_ITEM,      "c2",                                                  CMD_LABEL_FIRST + 7},
    {MENU_ITEM,      "c3",                                                  CMD_LABEL_FIRST + 8},
    {MENU_ITEM,      "c4",                                                  CMD_LABEL_FIRST + 9},
    {MENU_ITEM,      "c5",                                                  CMD_LABEL_FIRST + 10},
    {MENU_ITEM,      "c6",                                                  CMD_LABEL_FIRST + 11},
    {MENU_ITEM,      "c7",                                                  CMD_LABEL_FIRST + 12},
    {MENU_ITEM,      "c8",                                                  CMD_LABEL_FIRST + 13},
    {MENU_ITEM,      "c9",                                                  CMD_LABEL_LAST},
    {MENU_ITEM,      "\xC1\xF6\xBF\xEC\xB1\xE2" /* 지우기 */,                 CMD_LABEL_ERASE},
    {MENU_END,       "",                                                    0},
};
// Counts rows, not items: separators, the pop-up row and the end row are included, 22 in all. It
// is computed here because the header declares the array without a bound, so sizeof cannot be
// applied there.
const int RurAvezoMenuRowCount = sizeof RurAvezoMenuRows / sizeof RurAvezoMenuRows[0];
