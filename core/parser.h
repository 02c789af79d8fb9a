// SPDX-License-Identifier: GPL-3.0-or-later
// The parser and the formula tree: whether a line's tokens are one well-formed
// formula, its tree when they are, and the free variables of a tree. A syntax
// error is never reported; the parser simply gives no tree.
#pragma once

#include <cstdint>

struct EvalContext;

// One node of a formula tree, on the heap. The children of a node are its
// first child followed along the next-sibling links; a tree owns all its nodes.
struct FormulaNode {
    int32_t symbol;           // SymbolTable index of the node's symbol
    FormulaNode* parent;      // not owning; null for the root
    FormulaNode* firstChild;  // owning; null for a leaf
    FormulaNode* nextSibling; // owning; null for the last child and the root
};

constexpr int MAX_CHILDREN = 3; // 가운데 has three arguments, nothing has more

// The tree of the formula that the tokens spell, or null when they are not one
// well-formed formula (nothing reported but BuildTree's own reports, through
// the context; no node left behind). The caller owns the tree and releases it
// with FreeTree. Re-entrant: its state is its own.
FormulaNode* Parse(const EvalContext& ctx, const int* tokens, int count);

// A node for symbol with the given children in order (0..MAX_CHILDREN), whose
// parent links it sets. Null after a fatal report (through ctx) when the heap has no room or
// more than MAX_CHILDREN children are asked for; the children are then left as
// they were, for the caller to release.
FormulaNode* BuildTree(const EvalContext& ctx, FormulaNode** children, int count, int symbol);

// Releases node, everything below it and its next siblings. Null does nothing.
void FreeTree(FormulaNode* node);

// The free-variable set of a formula: bit 0x80 >> v for variable v (x = 0 ..
// w = 5) occurring free. Empty (0) for a sentence.
unsigned char FreeVariables(const FormulaNode* root);
