// SPDX-License-Identifier: GPL-3.0-or-later
// The normal form of a sentence (see normal_form.h): the parser's tree
// rewritten into a tree of terms (atoms, ∧, ∨ and quantifiers), then
// written out as text.
#include "tools/normal_form.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/lexer.h"
#include "core/parser.h"
#include "core/predicates.h"
#include "core/context.h"
#include "core/symbols.h"

namespace {

enum TermOp : int { TERM_ATOM, TERM_AND, TERM_OR, TERM_FORALL, TERM_EXISTS };

struct Term {
    TermOp op;
    bool negated = false;             // TERM_ATOM
    int predicate = 0;                // TERM_ATOM: its symbol
    std::vector<int> arguments;       // TERM_ATOM: variable or constant symbols
    int variable = -1;                // TERM_FORALL, TERM_EXISTS
    std::vector<std::shared_ptr<Term>> parts; // the junction's parts, or the quantifier's body
    unsigned freeMask = 0;            // variables free in the term
};
using TermPtr = std::shared_ptr<Term>;

bool IsVariable(int symbol)
{
    return symbol >= SYM_X && symbol <= SYM_W;
}

TermPtr Junction(TermOp op, const std::vector<TermPtr>& parts)
{
    auto term = std::make_shared<Term>();
    term->op = op;
    for (const TermPtr& part : parts) {
        if (part->op == op)
            term->parts.insert(term->parts.end(), part->parts.begin(), part->parts.end());
        else
            term->parts.push_back(part);
        term->freeMask |= part->freeMask;
    }
    if (term->parts.size() == 1)
        return term->parts[0];
    return term;
}

TermPtr QuantifyOne(TermOp op, int variable, const TermPtr& body, bool nonEmpty);
TermPtr QuantifyRow(TermOp op, const std::vector<int>& row, const TermPtr& corePtr, bool nonEmpty);

// How deep the atoms lie under quantifiers: each atom counted once for each
// quantifier over it. Less is a quantifier moved further down.
int ScopeWeight(const Term& term, int depth)
{
    if (term.op == TERM_ATOM)
        return depth;
    int weight = 0;
    bool quantifier = term.op == TERM_FORALL || term.op == TERM_EXISTS;
    for (const TermPtr& part : term.parts)
        weight += ScopeWeight(*part, depth + quantifier);
    return weight;
}

std::string Write(const Term& term, std::map<int, int>& names, int depth);

// Rows of more of the same quantifier than this are written in their own
// order only (the orders tried grow as the factorial).
constexpr size_t MOST_ORDERED_ROW = 4;

// A row of the same quantifier (∃x ∃y, which is ∃y ∃x) over the core,
// moved down: each order of the row's variables is moved down, innermost
// first, and the one that moves them furthest is kept (the least text among
// those); inside another quantifier's scope (nonEmpty) the board has an
// object.
TermPtr QuantifyRow(TermOp op, const std::vector<int>& row, const TermPtr& corePtr, bool nonEmpty)
{
    std::vector<int> order = row;
    std::sort(order.begin(), order.end());
    bool distinct = std::adjacent_find(order.begin(), order.end()) == order.end();
    if (!distinct || row.size() > MOST_ORDERED_ROW)
        order = row;
    TermPtr best;
    int bestWeight = 0;
    std::string bestText;
    do {
        TermPtr result = corePtr;
        for (size_t i = order.size(); i-- > 0;)
            result = QuantifyOne(op, order[i], result, i > 0 || nonEmpty);
        int weight = ScopeWeight(*result, 0);
        std::map<int, int> names;
        std::string text = Write(*result, names, 0);
        if (best == nullptr || weight < bestWeight || (weight == bestWeight && text < bestText)) {
            best = result;
            bestWeight = weight;
            bestText = text;
        }
    } while (distinct && row.size() <= MOST_ORDERED_ROW && std::next_permutation(order.begin(), order.end()));
    return best;
}

TermPtr QuantifyOne(TermOp op, int variable, const TermPtr& body, bool nonEmpty)
{
    unsigned bit = 1u << (variable - SYM_X);
    if ((body->freeMask & bit) == 0) {
        if (nonEmpty)
            return body;
    } else {
        TermOp spreads = op == TERM_FORALL ? TERM_AND : TERM_OR;   // ∀ over ∧, ∃ over ∨
        TermOp splits = op == TERM_FORALL ? TERM_OR : TERM_AND;    // parts without the variable leave
        if (body->op == spreads) {
            std::vector<TermPtr> parts;
            for (const TermPtr& part : body->parts)
                parts.push_back(QuantifyOne(op, variable, part, nonEmpty));
            return Junction(spreads, parts);
        }
        if (body->op == splits) {
            std::vector<TermPtr> outside, inside;
            for (const TermPtr& part : body->parts)
                ((part->freeMask & bit) ? inside : outside).push_back(part);
            if (!outside.empty()) {
                outside.push_back(QuantifyOne(op, variable, Junction(splits, inside), nonEmpty));
                return Junction(splits, outside);
            }
        }
    }
    auto term = std::make_shared<Term>();
    term->op = op;
    term->variable = variable;
    term->parts = {body};
    term->freeMask = body->freeMask & ~bit;
    return term;
}

// The quantifier's term, as it stands.
TermPtr Quantified(TermOp op, int variable, const TermPtr& body)
{
    auto term = std::make_shared<Term>();
    term->op = op;
    term->variable = variable;
    term->parts = {body};
    term->freeMask = body->freeMask & ~(1u << (variable - SYM_X));
    return term;
}

// Quantifiers moved up out of junctions where that always keeps the
// meaning (∀ out of ∨, ∃ out of ∧, over parts without the variable), so
// that the same quantifier nested through junctions becomes one row, for
// PushDown to move down again in the order that it prefers.
TermPtr PullUp(const TermPtr& term)
{
    if (term->op == TERM_ATOM)
        return term;
    if (term->op == TERM_FORALL || term->op == TERM_EXISTS)
        return Quantified(term->op, term->variable, PullUp(term->parts[0]));
    std::vector<TermPtr> parts;
    for (const TermPtr& part : term->parts)
        parts.push_back(PullUp(part));
    TermOp leaves = term->op == TERM_OR ? TERM_FORALL : TERM_EXISTS;
    std::vector<std::pair<TermOp, int>> pulled;
    for (bool again = true; again;) {
        again = false;
        TermPtr joined = Junction(term->op, parts);
        if (joined->op != term->op)
            break;
        parts = joined->parts;
        for (size_t i = 0; i < parts.size() && !again; i++) {
            if (parts[i]->op != leaves)
                continue;
            unsigned bit = 1u << (parts[i]->variable - SYM_X), others = 0;
            for (size_t j = 0; j < parts.size(); j++)
                others |= j != i ? parts[j]->freeMask : 0;
            if (others & bit)
                continue;
            pulled.push_back({leaves, parts[i]->variable});
            parts[i] = parts[i]->parts[0];
            again = true;
        }
    }
    TermPtr result = Junction(term->op, parts);
    for (size_t i = pulled.size(); i-- > 0;)
        result = Quantified(pulled[i].first, pulled[i].second, result);
    return result;
}

// Quantifiers moved down (see Quantify); inside another quantifier's scope
// (nonEmpty) the board has an object.
TermPtr PushDown(const TermPtr& term, bool nonEmpty)
{
    if (term->op == TERM_ATOM)
        return term;
    if (term->op == TERM_AND || term->op == TERM_OR) {
        std::vector<TermPtr> parts;
        for (const TermPtr& part : term->parts)
            parts.push_back(PushDown(part, nonEmpty));
        return Junction(term->op, parts);
    }
    std::vector<int> row;
    TermPtr core = term;
    while (core->op == term->op) {
        row.push_back(core->variable);
        core = core->parts[0];
    }
    return QuantifyRow(term->op, row, PushDown(core, true), nonEmpty);
}

// The term that holds exactly when the formula at node has the value
// `positive`.
TermPtr Build(const FormulaNode* node, bool positive)
{
    const FormulaNode* left = node->firstChild;
    if (SymbolTable[node->symbol].symbolClass == SC_PREDICATE) {
        auto term = std::make_shared<Term>();
        term->op = TERM_ATOM;
        term->negated = !positive;
        term->predicate = node->symbol;
        for (const FormulaNode* leaf = left; leaf != nullptr; leaf = leaf->nextSibling) {
            term->arguments.push_back(leaf->symbol);
            if (IsVariable(leaf->symbol))
                term->freeMask |= 1u << (leaf->symbol - SYM_X);
        }
        // Of a predicate and its converse, the one listed first in the
        // predicate table: 더작다(a, b) is 더크다(b, a), 오른쪽(a, b) is
        // 왼쪽(b, a), 뒤(a, b) is 앞(b, a).
        const PredicateRow* row = PredicateOf(term->predicate);
        if (row != nullptr && row->arity == 2 && row->converse < term->predicate) {
            term->predicate = row->converse;
            std::swap(term->arguments[0], term->arguments[1]);
        }
        if (term->predicate == SYM_NOT_EQUAL) {
            term->predicate = SYM_EQUAL;
            term->negated = !term->negated;
        }
        return term;
    }
    if (SymbolTable[node->symbol].symbolClass == SC_QUANTIFIER) {
        bool forall = (node->symbol == SYM_FORALL) == positive;
        return Quantified(forall ? TERM_FORALL : TERM_EXISTS, left->symbol, Build(left->firstChild, positive));
    }
    const FormulaNode* right = left != nullptr ? left->nextSibling : nullptr;
    TermOp both = positive ? TERM_AND : TERM_OR, either = positive ? TERM_OR : TERM_AND;
    switch (node->symbol) {
    case SYM_NOT: return Build(left, !positive);
    case SYM_AND: return Junction(both, {Build(left, positive), Build(right, positive)});
    case SYM_OR: return Junction(either, {Build(left, positive), Build(right, positive)});
    case SYM_IMPLIES: return Junction(either, {Build(left, !positive), Build(right, positive)});
    default: {
        // A ↔ B is (∼A ∨ B) ∧ (A ∨ ∼B); ∼(A ↔ B) is A ↔ ∼B.
        TermPtr a = Build(left, true), notA = Build(left, false);
        TermPtr b = Build(right, positive), notB = Build(right, !positive);
        return Junction(TERM_AND, {Junction(TERM_OR, {notA, b}), Junction(TERM_OR, {a, notB})});
    }
    }
}

// The term as text, its bound variables named by depth (names: the
// variables' names in scope).
std::string Write(const Term& term, std::map<int, int>& names, int depth)
{
    if (term.op == TERM_ATOM) {
        std::vector<std::string> arguments;
        for (int symbol : term.arguments)
            arguments.push_back(IsVariable(symbol) ? "v" + std::to_string(names.count(symbol) ? names[symbol] : -1)
                                                   : "c" + std::to_string(symbol));
        if (term.predicate == SYM_EQUAL)
            std::sort(arguments.begin(), arguments.end());
        std::string text = (term.negated ? "~" : "") + std::to_string(term.predicate) + "(";
        for (const std::string& argument : arguments)
            text += argument + ",";
        return text + ")";
    }
    if (term.op == TERM_AND || term.op == TERM_OR) {
        std::vector<std::string> parts;
        for (const TermPtr& part : term.parts)
            parts.push_back(Write(*part, names, depth));
        std::sort(parts.begin(), parts.end());
        parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
        if (parts.size() == 1)
            return parts[0];
        std::string text = term.op == TERM_AND ? "&(" : "|(";
        for (const std::string& part : parts)
            text += part + ",";
        return text + ")";
    }
    // A row of the same quantifier: its variables given the depths in the
    // order that gives the least text.
    std::vector<int> row;
    const Term* body = &term;
    while (body->op == term.op) {
        row.push_back(body->variable);
        body = body->parts[0].get();
    }
    std::vector<int> sorted = row;
    std::sort(sorted.begin(), sorted.end());
    bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    std::map<int, int> outer = names;
    std::string least;
    std::vector<int> order = row;
    if (distinct && row.size() <= MOST_ORDERED_ROW)
        std::sort(order.begin(), order.end());
    do {
        std::map<int, int> inner = outer;
        for (size_t i = 0; i < order.size(); i++)
            inner[order[i]] = depth + (int)i;
        std::string text = Write(*body, inner, depth + (int)row.size());
        if (least.empty() || text < least)
            least = text;
    } while (distinct && row.size() <= MOST_ORDERED_ROW && std::next_permutation(order.begin(), order.end()));
    return std::string(term.op == TERM_FORALL ? "A" : "E") + std::to_string(row.size()) + "(" + least + ")";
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
    TermPtr term = PushDown(PullUp(Build(tree, true)), false);
    FreeTree(tree);
    if (term->freeMask != 0)
        return "";
    std::map<int, int> names;
    return Write(*term, names, 0);
}
