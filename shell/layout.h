// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window puts its four panels for a given client size: the
// right-hand column is 350 pixels wide with the board view 350 x 300 above
// the keyboard; the left-hand column takes the rest, two thirds of the height
// for the editor and the remainder for the inspector.
#pragma once

#include "platform/platform.h"

constexpr int RIGHT_COLUMN_WIDTH = 350;
constexpr int BOARD_VIEW_HEIGHT = 300;

// The panels in the order they are moved.
enum : int { PLACE_FORMULA, PLACE_INSPECTOR, PLACE_RURAVEZO, PLACE_KEYBOARD, PANEL_COUNT };

struct PanelPlace {
    int x, y, width, height; // in the main window's client area; a width may be 0 or less
};

// The places for a client area of width x height (each 0..65535). No minimum
// is imposed: a narrow window gives the left column a width of zero or less.
void LayoutPanels(int width, int height, PanelPlace places[PANEL_COUNT]);
