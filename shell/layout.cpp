// SPDX-License-Identifier: GPL-3.0-or-later
// The panel layout of the main window (see layout.h).
#include "shell/layout.h"

void LayoutPanels(int width, int height, PanelPlace places[PANEL_COUNT])
{
    int left = width - RIGHT_COLUMN_WIDTH; // the left column's width, and the right column's x
    int top = (2 * height) / 3;            // the editor's height, and the inspector's y
    /*                         x     y                  width               height */
    places[PLACE_FORMULA]   = {0,    0,                 left,               top};
    places[PLACE_INSPECTOR] = {0,    top,               left,               height - top};
    places[PLACE_RURAVEZO]  = {left, 0,                 RIGHT_COLUMN_WIDTH, BOARD_VIEW_HEIGHT};
    places[PLACE_KEYBOARD]  = {left, BOARD_VIEW_HEIGHT, RIGHT_COLUMN_WIDTH, height - BOARD_VIEW_HEIGHT};
}
