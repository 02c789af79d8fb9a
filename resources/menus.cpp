// SPDX-License-Identifier: GPL-3.0-or-later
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
    {MENU_POPUP,     "\xC6\xED\xC1\xFD (&E)" /* 편집 */,                                0},
    {MENU_ITEM,      "\xB5\xC7\xB5\xB9\xB8\xAE\xB1\xE2 (&U)\tCtrl+Z" /* 되돌리기 */,       CMD_UNDO},
    {MENU_ITEM,      "\xB4\xD9\xBD\xC3 \xC7\xCF\xB1\xE2 (&R)\tCtrl+Y" /* 다시 하기 */,     CMD_REDO},
    {MENU_SEPARATOR, "",                                                              0},
    {MENU_ITEM,      "\xC1\xD9 \xC0\xDF\xB6\xF3\xB3\xBB\xB1\xE2 (&T)\tCtrl+X" /* 줄 잘라내기 */, CMD_CUT},
    {MENU_ITEM,      "\xC1\xD9 \xBA\xB9\xBB\xE7 (&C)\tCtrl+C" /* 줄 복사 */,               CMD_COPY},
    {MENU_ITEM,      "\xBA\xD9\xBF\xA9\xB3\xD6\xB1\xE2 (&P)\tCtrl+V" /* 붙여넣기 */,       CMD_PASTE},
    {MENU_SEPARATOR, "",                                                              0},
    {MENU_ITEM,      "\xB1\xE2\xC8\xA3 \xB3\xD6\xB1\xE2... (&K)\tCtrl+K" /* 기호 넣기... */, CMD_SYMBOLS},
    {MENU_END,       "",                                                              0},
    {MENU_POPUP,     "\xB0\xD4\xC0\xD3 (&G)" /* 게임 */,                                0},
    {MENU_ITEM,      "\xC6\xF2\xB0\xA1 \xB0\xD4\xC0\xD3 \xBD\xC3\xC0\xDB (&G)\tCtrl+G" /* 평가 게임 시작 */, CMD_GAME},
    {MENU_SEPARATOR, "",                                                              0},
    {MENU_ITEM,      "\xC0\xCC \xC1\xD9\xC0\xC7 \xC2\xFC \xB0\xC5\xC1\xFE\xC0\xCC \xB9\xD9\xB2\xEE\xB4\xC2 \xB0\xA1\xC0\xE5 \xB0\xA1\xB1\xEE\xBF\xEE \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6 \xC3\xA3\xB1\xE2 (&T)" /* 이 줄의 참 거짓이 바뀌는 가장 가까운 토이우주 찾기 */, CMD_FIND_OTHER_VALUE},
    {MENU_ITEM,      "\xB8\xF0\xB5\xE7 \xB9\xAE\xC0\xE5\xC0\xCC \xC2\xFC\xC0\xCE \xB0\xA1\xC0\xE5 \xB0\xA1\xB1\xEE\xBF\xEE \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6 \xC3\xA3\xB1\xE2 (&A)" /* 모든 문장이 참인 가장 가까운 토이우주 찾기 */, CMD_FIND_ALL_TRUE},
    {MENU_SEPARATOR, "",                                                              0},
    {MENU_ITEM,      "\xC3\xA3\xC0\xBA \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB7\xCE \xB9\xD9\xB2\xD9\xB1\xE2 (&K)" /* 찾은 토이우주로 바꾸기 */, CMD_KEEP_PROPOSAL},
    {MENU_ITEM,      "\xBF\xF8\xB7\xA1 \xC5\xE4\xC0\xCC\xBF\xEC\xC1\xD6\xB7\xCE \xB5\xB9\xBE\xC6\xB0\xA1\xB1\xE2 (&B)" /* 원래 토이우주로 돌아가기 */, CMD_DROP_PROPOSAL},
    {MENU_END,       "",                                                              0},
    {MENU_POPUP,     "\xBA\xB8\xB1\xE2 (&V)" /* 보기 */,                                0},
    {MENU_ITEM,      "\xC8\xAE\xB4\xEB (&I)\tCtrl++" /* 확대 */,                       CMD_ZOOM_IN},
    {MENU_ITEM,      "\xC3\xE0\xBC\xD2 (&O)\tCtrl+-" /* 축소 */,                       CMD_ZOOM_OUT},
    {MENU_ITEM,      "\xBF\xF8\xB7\xA1 \xC5\xA9\xB1\xE2 (&R)\tCtrl+0" /* 원래 크기 */,  CMD_ZOOM_RESET},
    {MENU_STATUS,    "\xC7\xF6\xC0\xE7 \xB9\xE8\xC0\xB2: 100 %" /* 현재 배율: 100 % */,         CMD_ZOOM_STATUS},
    {MENU_SEPARATOR, "",                                                              0},
    {MENU_ITEM,      "\xB4\xD9\xC0\xBD \xC6\xD0\xB3\xCE (&N)\tF6" /* 다음 패널 */,          CMD_NEXT_PANEL},
    {MENU_ITEM,      "\xC0\xCC\xC0\xFC \xC6\xD0\xB3\xCE (&P)\tShift+F6" /* 이전 패널 */,    CMD_PREVIOUS_PANEL},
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
    {'Z',       ACCEL_CONTROL, CMD_UNDO},  /* Ctrl+Z */
    {'Y',       ACCEL_CONTROL, CMD_REDO},  /* Ctrl+Y */
    {'Z',       ACCEL_CONTROL | ACCEL_SHIFT, CMD_REDO}, /* Ctrl+Shift+Z, as other programs redo */
    {'X',       ACCEL_CONTROL, CMD_CUT},   /* Ctrl+X (Alt+X is Exit) */
    {'C',       ACCEL_CONTROL, CMD_COPY},  /* Ctrl+C */
    {'V',       ACCEL_CONTROL, CMD_PASTE}, /* Ctrl+V */
    {1,         ACCEL_CHAR,    CMD_ABOUT}, /* Ctrl+A, the character code 1 */
    {KEY_PLUS,  ACCEL_CONTROL, CMD_ZOOM_IN},    /* Ctrl++ (and Ctrl+=, Ctrl+Shift+=, the keypad's +) */
    {KEY_MINUS, ACCEL_CONTROL, CMD_ZOOM_OUT},   /* Ctrl+- (and the keypad's -) */
    {'0',       ACCEL_CONTROL, CMD_ZOOM_RESET}, /* Ctrl+0, a virtual key */
    {'K',       ACCEL_CONTROL, CMD_SYMBOLS},        /* Ctrl+K, a virtual key */
    {KEY_F6,    0,             CMD_NEXT_PANEL},     /* F6 */
    {KEY_F6,    ACCEL_SHIFT,   CMD_PREVIOUS_PANEL}, /* Shift+F6 */
};
const int QuilloAcceleratorCount = (int)(sizeof QuilloAccelerators / sizeof QuilloAccelerators[0]);
