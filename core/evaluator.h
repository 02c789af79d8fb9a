// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluator: whether a sentence is true in the current RurAvezo, by a
// direct recursive reading of its tree. Terms denote CellIndex values; the
// quantifiers range over OccupiedCells. It reads the world, ConstantBinding
// and OccupiedCells (rebuilt by BindConstants) and never changes them.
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

// 1 when the formula at node is true under the assignment in the current
// world, else 0. The assignment holds on return what it held on entry. A node
// that no rule handles is reported (fatal) and counts as 0.
int SemVal(VariableAssignment* assignment, const FormulaNode* node);

// The CellIndex that an argument leaf denotes, or NO_CELL after a fatal report
// (a leaf that is no term, or a term that denotes no object).
CellIndex LeafValue(const VariableAssignment* assignment, const FormulaNode* leaf);

// Calls of SemVal since the start of the run (every node evaluated counts).
extern unsigned long long SemValCalls;

// A bound on the calls of SemVal, for a caller that tries the plain
// evaluation first and turns to another way when it runs long. Once
// SemValCalls passes `until`, every call returns 0 at once and sets `spent`;
// the value of such an evaluation means nothing and is thrown away. No bound
// (until at its largest) unless that caller sets one; it puts it back after.
// (The record is the context's, core/context.h.)
extern SemValBound SemValLimit;

// CellBetween (가운데) is declared with the predicate table, which every
// evaluator shares.
