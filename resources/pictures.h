// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the RurAvezo view: the nine object bitmaps (ids 105..113,
// kind k uses 104 + k) and the three drag cursors (ids 114, 119, 120).
//
// The drawings are kept as rows of characters in pictures.cpp, one character
// per pixel, so that a person can review and change them; this file only
// names them and turns them into toolkit bitmaps and cursors. It knows
// nothing of the board or of dragging.
#pragma once

#include "platform/platform.h"

constexpr int PICTURE_SIZE = 31;        // object pictures are 31 x 31 pixels
constexpr int CURSOR_SIZE = 32;         // drag cursors are 32 x 32 pixels
constexpr int OBJECT_KINDS = 9;         // kinds 1..9

constexpr int BITMAP_FIRST_OBJECT = 105; // the bitmap of kind k is 104 + k
constexpr int BITMAP_LAST_OBJECT = 113;
constexpr int CURSOR_CIRCLE = 114;
constexpr int CURSOR_SQUARE = 119;
constexpr int CURSOR_TRIANGLE = 120;

// Legend of the object pictures.
constexpr char PICTURE_FIGURE = '#';     // purple, RGB 128, 0, 128
constexpr char PICTURE_BACKGROUND = '.'; // light grey, RGB 192, 192, 192 (the panel's background)

// The drawings, as rows from the top. ObjectPictures[k - 1] is kind k.
extern const char* const ObjectPictures[OBJECT_KINDS][PICTURE_SIZE];

// One drag cursor: its rows ('#' black, '.' white, ' ' transparent) and hot spot.
struct CursorPicture {
    int id;                         // CURSOR_CIRCLE, CURSOR_SQUARE or CURSOR_TRIANGLE
    int hotX, hotY;                 // the pixel that points
    const char* rows[CURSOR_SIZE];
};
constexpr int DRAG_CURSORS = 3;
extern const CursorPicture DragCursorPictures[DRAG_CURSORS];

// Makes the bitmap of an object picture, id 105..113; null for any other id.
// Each call makes a new bitmap; the caller keeps it for the rest of the run.
BitmapHandle LoadPictureBitmap(int id);

// Makes the drag cursor of id 114, 119 or 120; null for any other id.
CursorHandle LoadDragCursor(int id);
