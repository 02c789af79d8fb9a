// SPDX-License-Identifier: GPL-3.0-or-later
// The symbol keyboard, class "ChildKeyboard": 34 white keys at fixed pixel
// positions on the dark grey panel. A click on a key flashes it and sends the
// key's code + 256 to the formula editor as MSG_KEYBOARD_INPUT, which the
// editor handles as a typed character; it is the only way to type the logical
// symbols and the Korean predicate words.
//
// The panel keeps no state but its pop-up menu of the same keys (편집: 기호
// 넣기, for the keyboard's user), and never keeps the keyboard focus: a click
// leaves it where it was, and a focus given to the panel (by a screen reader)
// goes on to the editor, so typing goes on there. The labels are the editor's
// KeyText; what each code does is the editor's business (Shift with "Del" or
// "Backspc" included).
#include "panels/keyboard.h"

#include "panels/editor_model.h"
#include "panels/font.h"
#include "panels/handles.h"
#include "panels/messages.h"

// One key: its rectangle in client pixels (both edges belong to the key when
// hit testing) and its code, an index into KeyText.
struct KeyButton {
    int left, top, right, bottom;
    int keyCode;
};

// The keys in painting and hit-testing order: five bands 20 pixels high.
static const KeyButton KeyButtons[] = {
    /* left top right bottom  code      label */
    {25, 25, 75, 45, 9},      /* 원 */
    {80, 25, 130, 45, 10},    /* 사각형 */
    {135, 25, 185, 45, 11},   /* 삼각형 */
    {200, 25, 230, 45, 32},   /* Del */
    {235, 25, 295, 45, 31},   /* Backspc */
    {25, 55, 75, 75, 12},     /* 크다 */
    {80, 55, 130, 75, 13},    /* 중간 */
    {135, 55, 185, 75, 14},   /* 작다 */
    {190, 55, 240, 75, 15},   /* 더크다 */
    {245, 55, 295, 75, 16},   /* 더작다 */
    {25, 85, 75, 105, 17},    /* 왼쪽 */
    {80, 85, 130, 105, 21},   /* 가운데 */
    {135, 85, 185, 105, 18},  /* 오른쪽 */
    {190, 85, 213, 105, 19},  /* 앞 */
    {217, 85, 240, 105, 20},  /* 뒤 */
    {255, 85, 295, 105, 33},  /* Enter */
    {25, 115, 60, 135, 0},    /* ∼ */
    {65, 115, 99, 135, 1},    /* ∧ */
    {104, 115, 138, 135, 2},  /* ∨ */
    {143, 115, 177, 135, 3},  /* → */
    {182, 115, 216, 135, 4},  /* ↔ */
    {221, 115, 255, 135, 5},  /* ∀ */
    {260, 115, 295, 135, 6},  /* ∃ */
    {25, 145, 45, 165, 7},    /* ＝ */
    {50, 145, 70, 165, 8},    /* ≠ */
    {75, 145, 95, 165, 22},   /* a */
    {100, 145, 120, 165, 23}, /* b */
    {125, 145, 145, 165, 24}, /* c */
    {150, 145, 170, 165, 25}, /* ( */
    {175, 145, 195, 165, 27}, /* , */
    {200, 145, 220, 165, 26}, /* ) */
    {225, 145, 245, 165, 28}, /* x */
    {250, 145, 270, 165, 29}, /* y */
    {275, 145, 295, 165, 30}, /* z */
};
constexpr int KEY_COUNT = (int)(sizeof KeyButtons / sizeof KeyButtons[0]);
static_assert(KEY_COUNT == 34, "the keyboard has 34 keys");

constexpr int FLASH_MILLISECONDS = 50;

// How the flash waits: SleepMilliseconds unless a test installed another.
static KeyFlashPause FlashPause = SleepMilliseconds;

KeyFlashPause SetKeyFlashPause(KeyFlashPause pause) {
    KeyFlashPause previous = FlashPause;
    FlashPause = pause ? pause : SleepMilliseconds;
    return previous;
}

static Rect KeyRect(const KeyButton& key) { return Rect{key.left, key.top, key.right, key.bottom}; }

// The first key whose rectangle holds (x, y), edges included; null for none.
static const KeyButton* HitKey(int x, int y) {
    for (const KeyButton& key : KeyButtons)
        if (key.left <= x && x <= key.right && key.top <= y && y <= key.bottom) return &key;
    return nullptr;
}

// Each key a white rectangle with its label centred, black on white.
static void OnPaint(WindowHandle window) {
    Rect paintRect;
    DrawContext dc = BeginPaint(window, &paintRect);
    FontHandle font = MakePanelFont(dc);
    SelectFont(dc, font);
    for (const KeyButton& key : KeyButtons) {
        Rect rect = KeyRect(key);
        FillRect(dc, &rect, BRUSH_WHITE);
        DrawTextCentred(dc, &rect, KeyText[key.keyCode], -1);
    }
    SelectFont(dc, nullptr);
    DeleteFont(font);
    EndPaint(window, dc);
}

// Inverts the key for a moment, then puts it back as it was.
static void FlashKey(WindowHandle window, const KeyButton& key) {
    Rect rect = KeyRect(key);
    DrawContext dc = GetDrawContext(window);
    InvertRect(dc, &rect);
    FlashPause(FLASH_MILLISECONDS);
    InvertRect(dc, &rect);
    ReleaseDrawContext(window, dc);
}

// A key pressed: it flashes and types into the editor.
static void PressKey(WindowHandle window, const KeyButton& key) {
    FlashKey(window, key);
    if (FormulaWindow) SendMessage(FormulaWindow, MSG_KEYBOARD_INPUT, (WParam)(key.keyCode + KEYBOARD_CHAR_BASE), 1);
}

// A click on a key types it into the editor; a click between keys does nothing.
static void OnLeftButtonDown(WindowHandle window, LParam lParam) {
    const KeyButton* key = HitKey(LowWord((uintptr_t)lParam), HighWord((uintptr_t)lParam));
    if (key) PressKey(window, *key);
}

// The keys as a pop-up menu, for the keyboard's user: one item a key, in
// groups (resources/symbol_menu.cpp). Made once, with the panel's window.
static MenuHandle SymbolMenu;

static MenuHandle MakeSymbolMenu() { return CreatePopupMenu(SymbolMenuRows, SymbolMenuRowCount); }

int SymbolMenuCommand(int keyCode) { return SymbolCommand(keyCode); }

void OpenSymbolMenu(WindowHandle keyboard) {
    if (!keyboard || !IsWindow(keyboard) || !SymbolMenu) return;
    Point at = ClientToScreen(keyboard, Point{KeyButtons[0].left, KeyButtons[0].top});
    TrackPopupMenu(SymbolMenu, keyboard, at.x, at.y);
}

// A key chosen from the menu: pressed as a click presses it.
static void OnCommand(WindowHandle window, int command) {
    for (const KeyButton& key : KeyButtons)
        if (SymbolMenuCommand(key.keyCode) == command) PressKey(window, key);
}

static void OnCreate(WindowHandle window) {
    SetAccessibleName(window, "\xB1\xE2\xC8\xA3 \xB1\xDB\xBC\xE8\xC6\xC7" /* 기호 글쇠판 */);
    SymbolMenu = MakeSymbolMenu();
}

// The panel takes no keys: the focus it is given goes on to the editor, which
// is then the panel a screen reader names as focused.
static void OnSetFocus() {
    if (FormulaWindow && IsWindow(FormulaWindow)) SetFocus(FormulaWindow);
}

static void OnDestroy() {
    DestroyMenu(SymbolMenu);
    SymbolMenu = nullptr;
}

MsgResult KeyboardWindowProc(WindowHandle window, unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
    case MSG_CREATE: OnCreate(window); return 0;
    case MSG_DESTROY: OnDestroy(); return 0;
    case MSG_COMMAND: OnCommand(window, LowWord(wParam)); return 0;
    case MSG_SETFOCUS: OnSetFocus(); return 0;
    case MSG_PAINT: OnPaint(window); return 0;
    case MSG_LBUTTONDOWN: OnLeftButtonDown(window, lParam); return 0;
    default: return DefaultWindowProc(window, message, wParam, lParam);
    }
}
