// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the symbol menu (see symbol_menu.h). Texts are cp949, "&"
// before the mnemonic: the key's label, its reading where it is a sign, and
// the mnemonic, the English word's initial (or its next free letter) or the
// character itself where the keyboard types it.
#include "resources/symbol_menu.h"

const MenuRow SymbolMenuRows[] = {
    /* kind          text                                                  command */
    {MENU_POPUP,     "\xBF\xAC\xB0\xE1\xBB\xE7 (&C)" /* 연결사 (&C) */, 0},
    {MENU_ITEM,      "\xA1\xAD  \xBE\xC6\xB4\xCF\xB4\xD9 (&N)" /* ∼  아니다 (&N) */, SymbolCommand(0)},
    {MENU_ITEM,      "\xA1\xFC  \xB1\xD7\xB8\xAE\xB0\xED (&A)" /* ∧  그리고 (&A) */, SymbolCommand(1)},
    {MENU_ITEM,      "\xA1\xFD  \xB6\xC7\xB4\xC2 (&O)" /* ∨  또는 (&O) */, SymbolCommand(2)},
    {MENU_ITEM,      "\xA1\xE6  \xC0\xCC\xB8\xE9 (&I)" /* →  이면 (&I) */, SymbolCommand(3)},
    {MENU_ITEM,      "\xA1\xEA  \xC0\xCF \xB6\xA7 \xB1\xD7\xB8\xAE\xB0\xED \xB1\xD7\xB6\xA7\xBF\xA1\xB8\xB8 (&E)" /* ↔  일 때 그리고 그때에만 (&E) */, SymbolCommand(4)},
    {MENU_END,       "", 0},
    {MENU_POPUP,     "\xBE\xE7\xC8\xAD\xBB\xE7 (&Q)" /* 양화사 (&Q) */, 0},
    {MENU_ITEM,      "\xA2\xA3  \xB8\xF0\xB5\xE7 (&A)" /* ∀  모든 (&A) */, SymbolCommand(5)},
    {MENU_ITEM,      "\xA2\xA4  \xBE\xEE\xB6\xB2 (&E)" /* ∃  어떤 (&E) */, SymbolCommand(6)},
    {MENU_END,       "", 0},
    {MENU_POPUP,     "\xBC\xFA\xBE\xEE (&P)" /* 술어 (&P) */, 0},
    {MENU_ITEM,      "\xBF\xF8 (&C)" /* 원 (&C) */, SymbolCommand(9)}, /* circle */
    {MENU_ITEM,      "\xBB\xE7\xB0\xA2\xC7\xFC (&S)" /* 사각형 (&S) */, SymbolCommand(10)}, /* square */
    {MENU_ITEM,      "\xBB\xEF\xB0\xA2\xC7\xFC (&T)" /* 삼각형 (&T) */, SymbolCommand(11)}, /* triangle */
    {MENU_SEPARATOR, "", 0},
    {MENU_ITEM,      "\xC5\xA9\xB4\xD9 (&L)" /* 크다 (&L) */, SymbolCommand(12)}, /* large */
    {MENU_ITEM,      "\xC1\xDF\xB0\xA3 (&M)" /* 중간 (&M) */, SymbolCommand(13)}, /* medium */
    {MENU_ITEM,      "\xC0\xDB\xB4\xD9 (&A)" /* 작다 (&A) */, SymbolCommand(14)}, /* smAll */
    {MENU_ITEM,      "\xB4\xF5\xC5\xA9\xB4\xD9 (&B)" /* 더크다 (&B) */, SymbolCommand(15)}, /* bigger */
    {MENU_ITEM,      "\xB4\xF5\xC0\xDB\xB4\xD9 (&E)" /* 더작다 (&E) */, SymbolCommand(16)}, /* smallEr */
    {MENU_SEPARATOR, "", 0},
    {MENU_ITEM,      "\xBF\xDE\xC2\xCA (&F)" /* 왼쪽 (&F) */, SymbolCommand(17)}, /* leFt */
    {MENU_ITEM,      "\xBF\xC0\xB8\xA5\xC2\xCA (&R)" /* 오른쪽 (&R) */, SymbolCommand(18)}, /* right */
    {MENU_ITEM,      "\xBE\xD5 (&O)" /* 앞 (&O) */, SymbolCommand(19)}, /* frOnt */
    {MENU_ITEM,      "\xB5\xDA (&K)" /* 뒤 (&K) */, SymbolCommand(20)}, /* bacK */
    {MENU_ITEM,      "\xB0\xA1\xBF\xEE\xB5\xA5 (&W)" /* 가운데 (&W) */, SymbolCommand(21)}, /* betWeen */
    {MENU_SEPARATOR, "", 0},
    {MENU_ITEM,      "\xA3\xBD  \xB0\xB0\xB4\xD9 (&=)" /* ＝  같다 (&=) */, SymbolCommand(7)}, /* =, as the editor types it */
    {MENU_ITEM,      "\xA1\xC1  \xB0\xB0\xC1\xF6 \xBE\xCA\xB4\xD9 (&D)" /* ≠  같지 않다 (&D) */, SymbolCommand(8)}, /* different */
    {MENU_END,       "", 0},
    {MENU_POPUP,     "\xC0\xCC\xB8\xA7\xA1\xA4\xBA\xAF\xBC\xF6\xA1\xA4\xB0\xFD\xC8\xA3 (&N)" /* 이름·변수·괄호 (&N) */, 0},
    {MENU_ITEM,      "&a  \xC0\xCC\xB8\xA7" /* &a  이름 */, SymbolCommand(22)},
    {MENU_ITEM,      "&b  \xC0\xCC\xB8\xA7" /* &b  이름 */, SymbolCommand(23)},
    {MENU_ITEM,      "&c  \xC0\xCC\xB8\xA7" /* &c  이름 */, SymbolCommand(24)},
    {MENU_SEPARATOR, "", 0},
    {MENU_ITEM,      "&x  \xBA\xAF\xBC\xF6" /* &x  변수 */, SymbolCommand(28)},
    {MENU_ITEM,      "&y  \xBA\xAF\xBC\xF6" /* &y  변수 */, SymbolCommand(29)},
    {MENU_ITEM,      "&z  \xBA\xAF\xBC\xF6" /* &z  변수 */, SymbolCommand(30)},
    {MENU_SEPARATOR, "", 0},
    {MENU_ITEM,      "&(  \xBF\xA9\xB4\xC2 \xB0\xFD\xC8\xA3" /* &(  여는 괄호 */, SymbolCommand(25)},
    {MENU_ITEM,      "&)  \xB4\xDD\xB4\xC2 \xB0\xFD\xC8\xA3" /* &)  닫는 괄호 */, SymbolCommand(26)},
    {MENU_ITEM,      "&,  \xBD\xB0\xC7\xA5" /* &,  쉼표 */, SymbolCommand(27)},
    {MENU_END,       "", 0},
    {MENU_SEPARATOR, "", 0},
    {MENU_ITEM,      "Del (&D)", SymbolCommand(32)}, /* Delete */
    {MENU_ITEM,      "Backspc (&B)", SymbolCommand(31)}, /* Backspace */
    {MENU_ITEM,      "Enter (&E)", SymbolCommand(33)}, /* a new line */
};
const int SymbolMenuRowCount = (int)(sizeof SymbolMenuRows / sizeof SymbolMenuRows[0]);
