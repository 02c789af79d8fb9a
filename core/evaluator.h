// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluator: whether a sentence is true in the context's world, by a
// direct recursive reading of its tree. Terms denote CellIndex values; the
// quantifiers range over the context's occupied cells. It reads the world,
// the binding and the occupied cells (rebuilt by BindConstants) and never
// changes them; it counts its calls in the context and reports through it.
//
// This is the plain reference evaluation: exhaustive, nothing bounds it, and
// k nested quantifiers cost up to n^k evaluations of the innermost body.
// Inspections use the fast evaluator of fast_eval.h, which must always agree
// with this one; the tests compare the two.
#pragma once

#include "core/context.h"
#include "core/parser.h"
#include "core/predicates.h"
#include "core/world.h"

constexpr int VARIABLE_COUNT = 6;

// The cells that the six variables denote during an evaluation, indexed by
// the variable's SymbolTable index (0 x, 1 y, 2 z, 3 u, 4 v, 5 w); NO_CELL
// for a variable that no quantifier has assigned.
struct VariableAssignment {
    CellIndex slot[VARIABLE_COUNT];
};

// 1 when the formula at node is true under the assignment in the context's
// world, else 0. The assignment holds on return what it held on entry. A node
// that no rule handles is reported (fatal) and counts as 0.
int SemVal(EvalContext& ctx, VariableAssignment* assignment, const FormulaNode* node);

// The CellIndex that an argument leaf denotes, or NO_CELL after a fatal report
// (a leaf that is no term, or a term that denotes no object).
CellIndex LeafValue(const EvalContext& ctx, const VariableAssignment* assignment, const FormulaNode* leaf);

// The calls of SemVal and their bound are the context's (semValCalls,
// semValLimit; see SemValBound in context.h).

// CellBetween (가운데) is declared with the predicate table, which every
// evaluator shares.
