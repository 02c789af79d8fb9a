// SPDX-License-Identifier: GPL-3.0-or-later
// Emptying a world, and the text of a label.
#include "core/world.h"

#include "core/symbols.h"

const char* LabelText(int label)
{
    if (label < 1 || label > LABEL_MAX)
        return "";
    return SymbolTable[LabelSymbol(label)].text;
}

void ClearGrid(World& world)
{
    for (int c = 0; c < GRID_CELLS; c++) {
        world[c].kind = KIND_EMPTY;
        world[c].label = LABEL_NONE;
    }
}
