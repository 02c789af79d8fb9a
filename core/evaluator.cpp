// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluator: SemVal dispatches on the class of the node's symbol, then on
// the symbol; atoms read the kinds and positions of the cells their terms
// denote, connectives short-circuit as their truth tables allow, quantifiers
// try every occupied cell in ascending order. Unreachable cases are reported
// through the context, never ignored.
#include "core/evaluator.h"

#include "core/report.h"
#include "core/symbols.h"

static int InBoard(CellIndex c)
{
    return c >= 0 && c < GRID_CELLS;
}

// LeafValue's body, inlined into the atoms of SemVal, which call it for
// every argument of every atom they evaluate.
[[gnu::always_inline]] static inline CellIndex ArgumentValue(const EvalContext& ctx,
                                                              const VariableAssignment* assignment,
                                                              const FormulaNode* leaf)
{
    CellIndex value = NO_CELL;
    int symbol = leaf != nullptr ? leaf->symbol : -1;
    if (symbol >= SYM_X && symbol <= SYM_W) {
        value = assignment->slot[symbol];
    } else if (symbol >= SYM_A && symbol <= SYM_C9) {
        value = ctx.binding[ConstantLabel(symbol)];
    } else {
        Report(ctx, 1, "Must have a variable or a constant at a leaf.");
        return NO_CELL;
    }
    if (!InBoard(value)) {
        Report(ctx, 1, "Use of unassigned var or con.");
        return NO_CELL;
    }
    return value;
}

CellIndex LeafValue(const EvalContext& ctx, const VariableAssignment* assignment, const FormulaNode* leaf)
{
    return ArgumentValue(ctx, assignment, leaf);
}

// An atomic formula: its argument leaves in order, then the predicate's row
// of PredicateTable.
// After a leaf report the atom is false, and the grid is never read for it.
static int AtomValue(EvalContext& ctx, const VariableAssignment* assignment, const FormulaNode* node)
{
    CellIndex c[MAX_CHILDREN] = {NO_CELL, NO_CELL, NO_CELL};
    int arity = SymbolTable[node->symbol].arity;
    const FormulaNode* leaf = node->firstChild;
    int denotes = 1; // every argument denotes an object
    for (int i = 0; i < arity && i < MAX_CHILDREN; i++) {
        c[i] = ArgumentValue(ctx, assignment, leaf);
        if (c[i] == NO_CELL)
            denotes = 0;
        if (leaf != nullptr)
            leaf = leaf->nextSibling;
    }
    if (!denotes)
        return 0;
    if (PredicateOf(node->symbol) != nullptr)
        return PredicateHolds(ctx.world.cells, node->symbol, c);
    Report(ctx, 1, "Parse error at the end of SemVal().");
    return 0;
}

static int ConnectiveValue(EvalContext& ctx, VariableAssignment* assignment, const FormulaNode* node)
{
    const FormulaNode* left = node->firstChild;
    switch (node->symbol) {
    case SYM_NOT: {
        return 1 - SemVal(ctx, assignment, left);
    }
    case SYM_AND: {
        return SemVal(ctx, assignment, left) == 0 ? 0 : SemVal(ctx, assignment, left->nextSibling);
    }
    case SYM_OR: {
        return SemVal(ctx, assignment, left) == 1 ? 1 : SemVal(ctx, assignment, left->nextSibling);
    }
    case SYM_IMPLIES: {
        return SemVal(ctx, assignment, left) == 0 ? 1 : SemVal(ctx, assignment, left->nextSibling);
    }
    case SYM_IFF: {
        int a = SemVal(ctx, assignment, left);
        int b = SemVal(ctx, assignment, left->nextSibling);
        return a == b;
    }
    }
    Report(ctx, 1, "Parse error at the end of SemVal().");
    return 0;
}

// ∀ stops at the first object for which the body is false, ∃ at the first for
// which it is true; the bound variable gets back its value on the way out.
static int QuantifierValue(EvalContext& ctx, VariableAssignment* assignment, const FormulaNode* node)
{
    const FormulaNode* bound = node->firstChild;
    const FormulaNode* body = bound->firstChild;
    int variable = bound->symbol;
    int stopAt;
    switch (node->symbol) {
    case SYM_FORALL: {
        stopAt = 0;
        break;
    }
    case SYM_EXISTS: {
        stopAt = 1;
        break;
    }
    default: {
        Report(ctx, 1, "Parse error at the end of SemVal().");
        return 0;
    }
    }
    CellIndex remembered = assignment->slot[variable];
    int result = 1 - stopAt; // the list exhausted: ∀ true, ∃ false
    // The objects are read once: nothing changes them during an evaluation,
    // and the writes to the assignment would otherwise make the compiler
    // read them again on every turn.
    const int count = ctx.occupied.count;
    const CellIndex* const cells = ctx.occupied.cells;
    for (int i = 0; i < count; i++) {
        assignment->slot[variable] = cells[i];
        if (SemVal(ctx, assignment, body) == stopAt) {
            result = stopAt;
            break;
        }
    }
    assignment->slot[variable] = remembered;
    return result;
}

int SemVal(EvalContext& ctx, VariableAssignment* assignment, const FormulaNode* node)
{
    if (++ctx.semValCalls > ctx.semValLimit.until) {
        ctx.semValLimit.spent = 1; // every loop above ends within its own objects
        return 0;
    }
    switch (SymbolTable[node->symbol].symbolClass) {
    case SC_PREDICATE: {
        return AtomValue(ctx, assignment, node);
    }
    case SC_CONNECTIVE: {
        return ConnectiveValue(ctx, assignment, node);
    }
    case SC_QUANTIFIER: {
        return QuantifierValue(ctx, assignment, node);
    }
    default: {
        Report(ctx, 1, "Wrong root symbol \"%s\" of fmla.", SymbolTable[node->symbol].text);
        Report(ctx, 1, "Parse error at the end of SemVal().");
        return 0;
    }
    }
}
