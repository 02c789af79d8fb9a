// SPDX-License-Identifier: GPL-3.0-or-later
// The normal form of a sentence (see normal_form.h): the parser's tree
// rewritten by the core's normal form (core/normal_form.h) under grading's
// rules, then written out as its text up to the names of bound variables.
#include "tools/normal_form.h"

#include <string>

#include "core/lexer.h"
#include "core/normal_form.h"
#include "core/parser.h"
#include "core/context.h"

namespace {

// Grading's rules: ↔ written out, one spelling of each atom, the parts of
// junctions as built (their text sorts them), quantifiers placed after the
// whole sentence is built.
NormalFormRules GradingRules()
{
    NormalFormRules rules;
    rules.iffKept = false;
    rules.oneSpelling = true;
    rules.junctionsSorted = false;
    rules.pushWhileBuilding = false;
    rules.boardTested = false;
    rules.iffSplit = false;
    rules.distributionBudget = 0;
    return rules;
}

} // namespace

std::string SentenceNormalForm(const char* text)
{
    TokenList list;
    EvalContext quiet; // no sink: a line that is no formula is reported nowhere
    int count = Lex(quiet, text, &list);
    FormulaNode* tree = count > 0 ? Parse(quiet, list.tokens, count) : nullptr;
    if (tree == nullptr)
        return "";
    NormalForm form(GradingRules());
    int root = form.PushQuantifiersIn(form.PullQuantifiersOut(form.Build(tree, true)), false);
    std::string normal = form[root].freeMask != 0 ? "" : form.Text(root);
    FreeTree(tree);
    return normal;
}
