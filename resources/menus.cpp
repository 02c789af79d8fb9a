// The rows of the menu "QUILLO" and the accelerator table (see menus.h).
// Texts are cp949, "&" before the mnemonic, "\t" before an accelerator's label.
#include "resources/menus.h"

const MenuRow QuilloMenuRows[] = {
    /* kind          text                                                             command */
    {MENU_POPUP,     "\xB9\xAE\xBC\xAD (&F)" /* 문서 */,                                0},
    {MENU_ITEM,      "\xBB\xF5\xB7\xCE \xBD\xC3\xC0\xDB (&N)" /* 새로 시작 */,          CMD_NEW},
    {MENU_ITEM,      "\xBA\xD2\xB7\xAF\xBF\xC0\xB1\xE2 (&O)" /* 불러오기 */,           CMD_OPEN},
    {MENU_ITEM,      "\xC0\xFA\xC0\xE5\xC7\xCF\xB1\xE2 (&S)" /* 저장하기 */,           CMD_SAVE},
    {MENU_ITEM,      "\xB4\xD9\xB8\xA5 \xC0\xCC\xB8\xA7\xC0\xB8\xB7\xCE... (&A)" /* 다른 이름으로... */, CMD_SAVE_AS},
    {MENU_SEPARATOR, "",                                                              0},
    {MENU_ITEM,      "\xB3\xA1 (&X)\tAlt+X" /* 끝 */,                                   CMD_EXIT},
    {MENU_END,       "",                                                              0},
    {MENU_POPUP,     "\xB0\xD4\xC0\xD3 (&G)" /* 게임 */,                                0},
    {MENU_ITEM,      "\xC6\xF2\xB0\xA1 \xB0\xD4\xC0\xD3 \xBD\xC3\xC0\xDB (&G)\tCtrl+G" /* 평가 게임 시작 */, CMD_GAME},
    {MENU_END,       "",                                                              0},
    {MENU_POPUP,     "\xB5\xB5\xBF\xF2\xB8\xBB (&H)" /* 도움말 */,                      0},
    {MENU_ITEM,      "\xB8\xF1\xC2\xF7 / \xC3\xA3\xB1\xE2 (F1)" /* 목차 / 찾기 */,      CMD_HELP},
    {MENU_ITEM,      "Quillo\xC0\xBA... (&A)\tCtrl+A" /* Quillo은... */,                CMD_ABOUT},
    {MENU_END,       "",                                                              0},
};
const int QuilloMenuRowCount = (int)(sizeof QuilloMenuRows / sizeof QuilloMenuRows[0]);

const Accelerator QuilloAccelerators[] = {
    /* key      modifiers      command */
    {KEY_F1,    0,             CMD_HELP},  /* F1, a virtual key */
    {'X',       ACCEL_ALT,     CMD_EXIT},  /* Alt+X, a virtual key */
    {'G',       ACCEL_CONTROL, CMD_GAME},  /* Ctrl+G, a virtual key: Ctrl+Shift+G is not it */
    {1,         ACCEL_CHAR,    CMD_ABOUT}, /* Ctrl+A, the character code 1 */
};
const int QuilloAcceleratorCount = (int)(sizeof QuilloAccelerators / sizeof QuilloAccelerators[0]);
