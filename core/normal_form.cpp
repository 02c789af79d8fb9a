// SPDX-License-Identifier: GPL-3.0-or-later
// The normal-form table (see normal_form.h): building a parsed formula into
// nodes in negation normal form, the junctions flattened, the quantifiers
// pushed inward or pulled outward, and the text that compares formulas up to
// the names of their bound variables.
#include "core/normal_form.h"

#include <algorithm>

#include "core/predicates.h"
#include "core/symbols.h"

namespace {

bool IsVariable(int symbol)
{
    return symbol >= SYM_X && symbol <= SYM_W;
}

unsigned VariableBit(int variable)
{
    return 1u << (variable - SYM_X);
}

bool IsQuantifierOp(NormalOp op)
{
    return op == NORMAL_FORALL || op == NORMAL_EXISTS;
}

// Of a predicate and its converse, the one listed first in the predicate
// table: 더작다(a, b) is 더크다(b, a), 오른쪽(a, b) is 왼쪽(b, a), 뒤(a, b) is
// 앞(b, a).
constexpr int FIRST_LISTED_CONVERSE[] = {SYM_LARGER, SYM_LEFT, SYM_FRONT};

// Whether the node mentions the variable (SYM_X..SYM_W).
bool Mentions(const NormalNode& node, int variable)
{
    return MaskMentions(node.freeMask, variable - SYM_X);
}

} // namespace

int NormalForm::Add(NormalNode node)
{
    nodes_.push_back(std::move(node));
    return (int)nodes_.size() - 1;
}

int NormalForm::Junction(NormalOp op, const std::vector<int>& children)
{
    NormalNode node;
    node.op = op;
    for (int child : children) {
        const NormalNode& c = nodes_[(size_t)child];
        if (c.op == op)
            node.children.insert(node.children.end(), c.children.begin(), c.children.end());
        else
            node.children.push_back(child);
        node.freeMask |= c.freeMask;
    }
    if (rules_.junctionsSorted) {
        std::sort(node.children.begin(), node.children.end());
        node.children.erase(std::unique(node.children.begin(), node.children.end()), node.children.end());
    }
    if (node.children.size() == 1)
        return node.children[0];
    if (!rules_.junctionsSorted)
        return Add(std::move(node));
    auto key = std::make_pair((int)op, node.children);
    auto known = junctions_.find(key);
    if (known != junctions_.end())
        return known->second;
    int index = Add(std::move(node));
    junctions_.emplace(std::move(key), index);
    return index;
}

int NormalForm::Quantifier(NormalOp op, int variable, int body)
{
    NormalNode node;
    node.op = op;
    node.variable = variable;
    node.children = {body};
    node.freeMask = nodes_[(size_t)body].freeMask & ~VariableBit(variable);
    return Add(std::move(node));
}

int NormalForm::Quantify(NormalOp op, int variable, int body, bool nonEmpty)
{
    if (!rules_.junctionsSorted)
        return QuantifyNew(op, variable, body, nonEmpty);
    auto key = std::make_tuple((int)op, variable, body, nonEmpty);
    auto known = quantified_.find(key);
    if (known != quantified_.end())
        return known->second;
    int node = QuantifyNew(op, variable, body, nonEmpty);
    quantified_.emplace(key, node);
    return node;
}

int NormalForm::QuantifyNew(NormalOp op, int variable, int body, bool nonEmpty)
{
    const bool forall = op == NORMAL_FORALL;
    const NormalOp spread = SpreadOf(op); // ∀ over ∧, ∃ over ∨
    const NormalOp other = LeavesOf(op);  // parts without the variable leave
    if (!Mentions(nodes_[(size_t)body], variable)) {
        if (rules_.boardTested) {
            NormalNode some;
            some.op = NORMAL_SOME;
            some.negated = forall;
            int board = Add(some);
            return Junction(forall ? NORMAL_OR : NORMAL_AND, {board, body});
        }
        if (nonEmpty)
            return body;
        return Quantifier(op, variable, body);
    }
    const NormalOp bodyOp = nodes_[(size_t)body].op;
    const std::vector<int> children = nodes_[(size_t)body].children; // a copy: Add moves the table
    if (bodyOp == spread) {
        std::vector<int> parts;
        if (!rules_.boardTested) {
            // Each part by itself: one without the variable is dropped in
            // another quantifier's scope, quantified by itself outside.
            for (int child : children)
                parts.push_back(Quantify(op, variable, child, nonEmpty));
            return Junction(spread, parts);
        }
        // The parts without the variable together, under one test of the board.
        std::vector<int> spreadOver, without;
        for (int child : children)
            (Mentions(nodes_[(size_t)child], variable) ? spreadOver : without).push_back(child);
        for (int child : spreadOver)
            parts.push_back(Quantify(op, variable, child, nonEmpty));
        if (!without.empty())
            parts.push_back(Quantify(op, variable, Junction(spread, without), nonEmpty));
        return Junction(spread, parts);
    }
    if (bodyOp == NORMAL_IFF && rules_.iffSplit) {
        // A side without the variable splits the ↔ into the junctions that
        // the quantifier spreads over: ∀x (A(x) ↔ B) is (∼B ∨ ∀x A(x)) ∧
        // (B ∨ ∀x ∼A(x)), and ∃x (A(x) ↔ B) is (B ∧ ∃x A(x)) ∨ (∼B ∧ ∃x ∼A(x)).
        const FormulaNode* left = nodes_[(size_t)body].atom->firstChild;
        const FormulaNode* right = left->nextSibling;
        const bool rightSide = !nodes_[(size_t)body].negated;
        if (Mentions(nodes_[(size_t)children[0]], variable) != Mentions(nodes_[(size_t)children[1]], variable)) {
            int a = Build(left, true), notA = Build(left, false);
            int b = Build(right, rightSide), notB = Build(right, !rightSide);
            int split = forall ? Junction(NORMAL_AND, {Junction(NORMAL_OR, {notA, b}), Junction(NORMAL_OR, {a, notB})})
                               : Junction(NORMAL_OR, {Junction(NORMAL_AND, {a, b}), Junction(NORMAL_AND, {notA, notB})});
            return Quantify(op, variable, split, nonEmpty);
        }
    }
    if (bodyOp == other) {
        std::vector<int> with, without;
        for (int child : children)
            (Mentions(nodes_[(size_t)child], variable) ? with : without).push_back(child);
        if (!without.empty()) {
            int inner = with.size() == 1 ? Quantify(op, variable, with[0], nonEmpty)
                                         : Quantify(op, variable, Junction(other, with), nonEmpty);
            without.push_back(inner);
            return Junction(other, without);
        }
        if (nodes_.size() < rules_.distributionBudget) {
            int distributed = Distribute(op, variable, with);
            if (distributed >= 0)
                return distributed;
        }
    }
    return Quantifier(op, variable, body);
}

// Distribution: under `op variable`, the junction of `with` (every part of
// which uses the variable) with a part of the kind the quantifier spreads
// over, one of whose own parts lacks the variable, distributed over that
// part: ∃x ((P ∨ Q(x)) ∧ R(x)) is ∃x (P ∧ R(x)) ∨ ∃x (Q(x) ∧ R(x)), and
// then P leaves the quantifier. The first such part is taken; -1 when none.
// The copies share their parts (the other parts are not copied, only
// referred to again); the caller bounds how often this is done.
int NormalForm::Distribute(NormalOp op, int variable, const std::vector<int>& with)
{
    const NormalOp spread = SpreadOf(op);
    const NormalOp other = LeavesOf(op);
    for (size_t i = 0; i < with.size(); i++) {
        if (nodes_[(size_t)with[i]].op != spread)
            continue;
        const std::vector<int> alternatives = nodes_[(size_t)with[i]].children; // a copy: Add moves the table
        bool separates = false;
        for (int grandchild : alternatives)
            separates = separates || !Mentions(nodes_[(size_t)grandchild], variable);
        if (!separates)
            continue;
        std::vector<int> rest = with;
        rest.erase(rest.begin() + (long)i);
        std::vector<int> spreadParts;
        for (int alternative : alternatives) {
            std::vector<int> one = rest;
            one.push_back(alternative);
            spreadParts.push_back(Quantify(op, variable, Junction(other, one)));
        }
        return Junction(spread, spreadParts);
    }
    return -1;
}

int NormalForm::Build(const FormulaNode* node, bool positive)
{
    if (!rules_.junctionsSorted)
        return BuildNew(node, positive);
    auto known = built_.find({node, positive});
    if (known != built_.end())
        return known->second;
    int index = BuildNew(node, positive);
    built_.emplace(std::make_pair(node, positive), index);
    return index;
}

// The atom at node, or its negation; with oneSpelling in the one spelling
// of its meaning.
int NormalForm::Atom(const FormulaNode* node, bool positive)
{
    NormalNode atom;
    atom.op = NORMAL_ATOM;
    atom.negated = !positive;
    atom.atom = node;
    atom.predicate = node->symbol;
    for (const FormulaNode* leaf = node->firstChild; leaf != nullptr && atom.arity < MAX_CHILDREN; leaf = leaf->nextSibling) {
        atom.arguments[atom.arity++] = leaf->symbol;
        if (IsVariable(leaf->symbol))
            atom.freeMask |= VariableBit(leaf->symbol);
    }
    if (rules_.oneSpelling) // the ends of ＝ are ordered by Text, after the bound variables are named
        SpellAtom(&atom.predicate, &atom.negated, atom.arguments, FIRST_LISTED_CONVERSE,
                  sizeof FIRST_LISTED_CONVERSE / sizeof FIRST_LISTED_CONVERSE[0], false);
    return Add(std::move(atom));
}

int NormalForm::BuildNew(const FormulaNode* node, bool positive)
{
    const FormulaNode* left = node->firstChild;
    switch (SymbolTable[node->symbol].symbolClass) {
    case SC_PREDICATE: {
        return Atom(node, positive);
    }
    case SC_QUANTIFIER: {
        NormalOp op = QuantifierThrough(node->symbol, positive);
        int body = Build(left->firstChild, positive);
        return rules_.pushWhileBuilding ? Quantify(op, left->symbol, body) : Quantifier(op, left->symbol, body);
    }
    default: {
        if (node->symbol == SYM_NOT)
            return Build(left, !positive);
        const NegationStep step = NegationThrough(node->symbol, positive);
        if (step.op == NORMAL_AND || step.op == NORMAL_OR)
            return Junction(step.op, {Build(left, step.leftPositive), Build(left->nextSibling, step.rightPositive)});
        if (step.op != NORMAL_IFF)
            break;
        // ∼(A ↔ B) as A ↔ ∼B: the negation goes into the right side.
        const FormulaNode* right = left->nextSibling;
        const bool rightPositive = step.rightPositive != step.negated;
        if (!rules_.iffKept) {
            // A ↔ B is (∼A ∨ B) ∧ (A ∨ ∼B).
            int a = Build(left, step.leftPositive), notA = Build(left, !step.leftPositive);
            int b = Build(right, rightPositive), notB = Build(right, !rightPositive);
            return Junction(NORMAL_AND, {Junction(NORMAL_OR, {notA, b}), Junction(NORMAL_OR, {a, notB})});
        }
        // Each side stays whole, once.
        NormalNode iff;
        iff.op = NORMAL_IFF;
        iff.negated = step.negated;
        iff.atom = node;
        iff.children = {Build(left, step.leftPositive), Build(right, rightPositive)};
        iff.freeMask = nodes_[(size_t)iff.children[0]].freeMask | nodes_[(size_t)iff.children[1]].freeMask;
        return Add(std::move(iff));
    }
    }
    // The parser builds no other node.
    NormalNode unknown;
    unknown.atom = node;
    return Add(std::move(unknown));
}

int NormalForm::PullQuantifiersOut(int node)
{
    const NormalOp op = nodes_[(size_t)node].op;
    if (op != NORMAL_AND && op != NORMAL_OR) {
        if (!IsQuantifierOp(op))
            return node;
        const int variable = nodes_[(size_t)node].variable;
        return Quantifier(op, variable, PullQuantifiersOut(nodes_[(size_t)node].children[0]));
    }
    std::vector<int> parts;
    for (int child : std::vector<int>(nodes_[(size_t)node].children))
        parts.push_back(PullQuantifiersOut(child));
    const NormalOp leaves = op == NORMAL_OR ? NORMAL_FORALL : NORMAL_EXISTS;
    std::vector<int> pulled; // the variables pulled out, outermost first
    for (bool again = true; again;) {
        again = false;
        int joined = Junction(op, parts);
        if (nodes_[(size_t)joined].op != op)
            break;
        parts = nodes_[(size_t)joined].children;
        for (size_t i = 0; i < parts.size() && !again; i++) {
            const NormalNode& part = nodes_[(size_t)parts[i]];
            if (part.op != leaves)
                continue;
            unsigned others = 0;
            for (size_t j = 0; j < parts.size(); j++)
                others |= j != i ? nodes_[(size_t)parts[j]].freeMask : 0;
            if (MaskMentions(others, part.variable - SYM_X))
                continue;
            pulled.push_back(part.variable);
            parts[i] = part.children[0];
            again = true;
        }
    }
    int result = Junction(op, parts);
    for (size_t i = pulled.size(); i-- > 0;)
        result = Quantifier(leaves, pulled[i], result);
    return result;
}

int NormalForm::PushQuantifiersIn(int node, bool nonEmpty)
{
    const NormalOp op = nodes_[(size_t)node].op;
    if (op == NORMAL_AND || op == NORMAL_OR) {
        std::vector<int> parts;
        for (int child : std::vector<int>(nodes_[(size_t)node].children))
            parts.push_back(PushQuantifiersIn(child, nonEmpty));
        return Junction(op, parts);
    }
    if (!IsQuantifierOp(op))
        return node;
    std::vector<int> row;
    int core = node;
    while (nodes_[(size_t)core].op == op) {
        row.push_back(nodes_[(size_t)core].variable);
        core = nodes_[(size_t)core].children[0];
    }
    return QuantifyRow(op, row, PushQuantifiersIn(core, true), nonEmpty);
}

// The first order in which a row of the same quantifier's variables is
// tried: ascending, and 1 when every order is then tried in turn
// (std::next_permutation); as written, and 0, for a row that names a
// variable twice or is longer than MOST_ORDERED_ROW.
static bool FirstOrderOfRow(const std::vector<int>& row, std::vector<int>* order)
{
    *order = row;
    std::sort(order->begin(), order->end());
    const bool ordered = std::adjacent_find(order->begin(), order->end()) == order->end() &&
                         row.size() <= NormalForm::MOST_ORDERED_ROW;
    if (!ordered)
        *order = row;
    return ordered;
}

// A row of the same quantifier (∃x ∃y, which is ∃y ∃x) over the core,
// pushed inward: each order of the row's variables is pushed, innermost
// first, and the one that moves them furthest is kept (the least text among
// those); inside another quantifier's scope (nonEmpty) the board has an
// object.
int NormalForm::QuantifyRow(NormalOp op, const std::vector<int>& row, int core, bool nonEmpty)
{
    std::vector<int> order;
    const bool ordered = FirstOrderOfRow(row, &order);
    int best = -1, bestWeight = 0;
    std::string bestText;
    do {
        int result = core;
        for (size_t i = order.size(); i-- > 0;)
            result = Quantify(op, order[i], result, i > 0 || nonEmpty);
        int weight = ScopeWeight(result, 0);
        std::string text = Text(result);
        if (best < 0 || weight < bestWeight || (weight == bestWeight && text < bestText)) {
            best = result;
            bestWeight = weight;
            bestText = text;
        }
    } while (ordered && std::next_permutation(order.begin(), order.end()));
    return best;
}

// How deep the atoms lie under quantifiers: each atom counted once for each
// quantifier over it. Less is a quantifier moved further in.
int NormalForm::ScopeWeight(int node, int depth) const
{
    const NormalNode& n = nodes_[(size_t)node];
    if (n.op == NORMAL_ATOM)
        return depth;
    int weight = 0;
    for (int child : n.children)
        weight += ScopeWeight(child, depth + IsQuantifierOp(n.op));
    return weight;
}

namespace {

// SameStructure's view of a table: ＝ alone has ends that may be exchanged
// (Text orders its sides and no other's), and every comparison spends fuel.
struct TableNodes {
    const std::vector<NormalNode>& nodes;
    int fuel;

    NormalOp Op(int i) const { return nodes[(size_t)i].op; }
    static NormalOp Dual(NormalOp op)
    {
        return op == NORMAL_AND ? NORMAL_OR : op == NORMAL_OR ? NORMAL_AND
             : op == NORMAL_FORALL ? NORMAL_EXISTS : op == NORMAL_EXISTS ? NORMAL_FORALL : op;
    }
    static StructureKind Kind(NormalOp op)
    {
        switch (op) {
        case NORMAL_ATOM:
        case NORMAL_SOME: return STRUCTURE_ATOM; // S is an atom of no predicate and no terms
        case NORMAL_IFF: return STRUCTURE_IFF;
        case NORMAL_FORALL:
        case NORMAL_EXISTS: return STRUCTURE_QUANTIFIER;
        default: return STRUCTURE_JUNCTION;
        }
    }
    int Count(int i) const { return (int)nodes[(size_t)i].children.size(); }
    int Child(int i, int k) const { return nodes[(size_t)i].children[(size_t)k]; }
    bool Negated(int i) const { return nodes[(size_t)i].negated; }
    int Predicate(int i) const { return nodes[(size_t)i].op == NORMAL_SOME ? -1 : nodes[(size_t)i].predicate; }
    int Arity(int i) const { return nodes[(size_t)i].arity; }
    int Term(int i, int k) const { return nodes[(size_t)i].arguments[k]; }
    static bool Symmetric(int predicate) { return predicate == SYM_EQUAL; }
    int Variable(int i) const { return nodes[(size_t)i].variable; }
    bool Admit(int, int) { return fuel-- > 0; }
};

} // namespace

bool NormalForm::SameUpToBoundNames(int a, int b) const
{
    TableNodes table{nodes_, COMPARE_FUEL};
    BoundRenaming renaming;
    return SameStructure(table, a, b, 0, &renaming) || Text(a) == Text(b);
}

std::string NormalForm::Text(int node) const
{
    return Write(node, {}, 0);
}

// The node as text, its bound variables named by depth (names: the depths
// of the variables in scope).
std::string NormalForm::Write(int node, const std::map<int, int>& names, int depth) const
{
    const NormalNode& n = nodes_[(size_t)node];
    switch (n.op) {
    case NORMAL_ATOM: {
        std::vector<std::string> arguments;
        for (int i = 0; i < n.arity; i++) {
            const int symbol = n.arguments[i];
            auto name = names.find(symbol);
            arguments.push_back(IsVariable(symbol) ? "v" + std::to_string(name != names.end() ? name->second : -1)
                                                   : "c" + std::to_string(symbol));
        }
        if (n.predicate == SYM_EQUAL)
            std::sort(arguments.begin(), arguments.end());
        std::string text = (n.negated ? "~" : "") + std::to_string(n.predicate) + "(";
        for (const std::string& argument : arguments)
            text += argument + ",";
        return text + ")";
    }
    case NORMAL_SOME: {
        return n.negated ? "~S" : "S";
    }
    case NORMAL_IFF: {
        std::string a = Write(n.children[0], names, depth), b = Write(n.children[1], names, depth);
        if (b < a)
            std::swap(a, b);
        return "<>(" + a + "," + b + ",)"; // a negated ↔ has the negated side as its child
    }
    case NORMAL_AND:
    case NORMAL_OR: {
        std::vector<std::string> parts;
        for (int child : n.children)
            parts.push_back(Write(child, names, depth));
        std::sort(parts.begin(), parts.end());
        parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
        if (parts.size() == 1)
            return parts[0];
        std::string text = n.op == NORMAL_AND ? "&(" : "|(";
        for (const std::string& part : parts)
            text += part + ",";
        return text + ")";
    }
    case NORMAL_FORALL:
    case NORMAL_EXISTS: {
        break;
    }
    }
    // A row of the same quantifier: its variables given the depths in the
    // order that gives the least text.
    std::vector<int> row;
    int body = node;
    while (nodes_[(size_t)body].op == n.op) {
        row.push_back(nodes_[(size_t)body].variable);
        body = nodes_[(size_t)body].children[0];
    }
    std::vector<int> order;
    const bool ordered = FirstOrderOfRow(row, &order);
    std::string least;
    do {
        std::map<int, int> inner = names;
        for (size_t i = 0; i < order.size(); i++)
            inner[order[i]] = depth + (int)i;
        std::string text = Write(body, inner, depth + (int)row.size());
        if (least.empty() || text < least)
            least = text;
    } while (ordered && std::next_permutation(order.begin(), order.end()));
    return std::string(n.op == NORMAL_FORALL ? "A" : "E") + std::to_string(row.size()) + "(" + least + ")";
}
