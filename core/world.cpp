// SPDX-License-Identifier: GPL-3.0-or-later
// The RurAvezo grid and the two tables derived from it, and the text of a
// label. The tables are filled by BindConstants (inspect.cpp); this file only
// defines them and empties the world.
#include "core/world.h"

#include "core/symbols.h"

Cell RurAvezo[GRID_CELLS];
OccupiedCellList OccupiedCells;
// No name is bound before the first inspection.
CellIndex ConstantBinding[LABEL_MAX + 1] = {NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL,
                                            NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL,
                                            NO_CELL, NO_CELL, NO_CELL, NO_CELL};

const char* LabelText(int label)
{
    if (label < 1 || label > LABEL_MAX)
        return "";
    return SymbolTable[LabelSymbol(label)].text;
}

void ClearGrid()
{
    for (int c = 0; c < GRID_CELLS; c++) {
        RurAvezo[c].kind = KIND_EMPTY;
        RurAvezo[c].label = LABEL_NONE;
    }
}
