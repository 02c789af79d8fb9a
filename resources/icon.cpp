// SPDX-License-Identifier: GPL-3.0-or-later
// The icon "QUILLO": a Q over the board's three shapes (see icon.h). Each
// character is one pixel, named by the 16-colour palette below.
#include "resources/icon.h"

static const char* const IconRows[ICON_SIZE] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "k..............................k",
    "k..............................k",
    "k.......................gggggg.k",
    "k..........bbbbbb.......gggggg.k",
    "k........bbbbbbbbbb.....gggggg.k",
    "k......bbbbbbbbbbbbbb...gggggg.k",
    "k.....bbbbbbbbbbbbbbbb..gggggg.k",
    "k.....bbbbb......bbbbb..gggggg.k",
    "k....bbbb..........bbbb........k",
    "k....bbbb..........bbbb........k",
    "k...bbbb............bbbb.......k",
    "k...bbbb............bbbb.......k",
    "k...bbbb............bbbb.......k",
    "k...bbbb............bbbb.......k",
    "k...bbbb............bbbb.......k",
    "k...bbbb............bbbb.......k",
    "k....bbbb..........bbbb........k",
    "k....bbbb........bbbbbb........k",
    "k.....bbbbb......bbbbb.........k",
    "k.....bbbbbbbbbbbbbbbb.........k",
    "k......bbbbbbbbbbbbbbbb........k",
    "k.....rr.bbbbbbbbbb..bbb.......k",
    "k.....rr...bbbbbb.....bbb......k",
    "k....rrrr..............bbb.....k",
    "k....rrrr...............bbb....k",
    "k...rrrrrr...............bbb...k",
    "k...rrrrrr.....................k",
    "k..rrrrrrrr....................k",
    "k..rrrrrrrr....................k",
    "k..............................k",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// The 16-colour palette: the letter used in the rows and its colour.
struct IconColour {
    char letter;
    uint32_t argb;
};
static const IconColour IconPalette[] = {
    /* letter  colour        name */
    {'k', 0xFF000000}, /* black */
    {'r', 0xFF800000}, /* dark red */
    {'g', 0xFF008000}, /* dark green */
    {'y', 0xFF808000}, /* olive */
    {'b', 0xFF000080}, /* navy */
    {'m', 0xFF800080}, /* purple */
    {'c', 0xFF008080}, /* teal */
    {'s', 0xFFC0C0C0}, /* silver */
    {'d', 0xFF808080}, /* grey */
    {'R', 0xFFFF0000}, /* red */
    {'G', 0xFF00FF00}, /* lime */
    {'Y', 0xFFFFFF00}, /* yellow */
    {'B', 0xFF0000FF}, /* blue */
    {'M', 0xFFFF00FF}, /* magenta */
    {'C', 0xFF00FFFF}, /* aqua */
    {'.', 0xFFFFFFFF}, /* white */
};

static uint32_t IconColourOf(char letter)
{
    for (const IconColour& c : IconPalette)
        if (c.letter == letter)
            return c.argb;
    return 0x00000000; // transparent
}

const uint32_t* QuilloIconPixels()
{
    static uint32_t pixels[ICON_SIZE * ICON_SIZE];
    static bool made = false;
    if (!made) {
        for (int y = 0; y < ICON_SIZE; y++)
            for (int x = 0; x < ICON_SIZE; x++)
                pixels[y * ICON_SIZE + x] = IconColourOf(IconRows[y][x]);
        made = true;
    }
    return pixels;
}
