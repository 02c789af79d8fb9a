// SPDX-License-Identifier: GPL-3.0-or-later
// The set of squares a predicate holds with, read from the table and the
// test of predicates.h, which hold the rest.
#include "core/predicates.h"

#include "core/symbols.h"

uint64_t PredicateMask(const Cell* world, int symbol, int pos, const CellIndex* cells)
{
    const PredicateRow* row = PredicateOf(symbol);
    if (row == nullptr || pos < 0 || pos >= row->arity)
        return 0;
    CellIndex c[3] = {0, 0, 0};
    for (int i = 0; i < row->arity; i++)
        c[i] = cells[i];
    uint64_t mask = 0;
    for (CellIndex o = 0; o < GRID_CELLS; o++) {
        c[pos] = o;
        if (PredicateHolds(world, symbol, c))
            mask |= uint64_t(1) << o;
    }
    return mask;
}
