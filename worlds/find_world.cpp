// SPDX-License-Identifier: GPL-3.0-or-later
// The world engine's encoding. Each square c has Booleans: occupied, one of
// three shapes and one of three sizes (exactly one each when occupied, none
// when empty). Each name the sentences use has a Boolean for each square it
// may be borne on (exactly one, on an occupied square, at most one used name
// a square), and from those its column, row, shape and size. A name the
// sentences do not use stays where it was or goes (at most one of the squares
// that bore it keeps it). A quantifier is unrolled over the 64 squares,
// guarded by their occupancy, and every atom becomes a formula over those
// Booleans; an atom about two squares' places is a constant. Each subformula
// is built once for each value of the variables free in it. Each square has
// a literal for "as it was"; the fewest changes are found by the descent in
// Solve, whose last step is a proof that no board has fewer.
//
// Before it is unrolled each sentence is rewritten into an equivalent form
// (Parts below): negations pushed down to the atoms, ∧ and ∨ flattened, and
// each quantifier pushed down to the parts of its body that use its variable
// (∀x (P ∧ Q(x)) is (∀x P) ∧ ∀x Q(x), ∀x (P ∨ Q(x)) is P ∨ ∀x Q(x), and the
// duals for ∃), so that no subformula is unrolled over a variable it does
// not use. A quantifier over a body without its variable still depends on
// whether the board has an object at all: ∀x P is "no object, or P". A ↔
// with one side free of the variable is split into the junctions the
// quantifier goes through, and a junction inside one is distributed when
// that frees a part of the variable; equal parts are one part.
#include "worlds/find_world.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <z3++.h>

#include "core/evaluator.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/normal_form.h"
#include "core/parser.h"
#include "core/predicates.h"
#include "core/report.h"
#include "core/symbols.h"

namespace {

// Subformula instances the engine builds at most before it gives up on a
// sentence as too large (each costs the solver memory and time).
constexpr long INSTANCE_BUDGET = 3000000;
// Parts of the rewritten sentences past which no more junctions are
// distributed to move a quantifier inwards (each copy costs parts).
constexpr size_t DISTRIBUTION_BUDGET = 20000;

struct SearchStopped {};
struct SearchTooLarge {};

// A sentence as the encoder reads it: the normal form's table
// (core/normal_form.h) under the rules below, in which ∼ stands only before
// an atom, → is gone, ↔ keeps its two sides, ∧ and ∨ take any number of
// parts (in the order of the parts' indexes, each once) and have no part of
// their own kind, and a quantifier's body uses its variable and is no
// junction it could be pushed through. An equal part is one part, unrolled
// once.
using Part = NormalNode;
using PartOp = NormalOp;
constexpr PartOp PART_ATOM = NORMAL_ATOM;     // the predicate at atom, or its negation
constexpr PartOp PART_SOME = NORMAL_SOME;     // the board holds an object, or (negated) holds none
constexpr PartOp PART_AND = NORMAL_AND;       // every child holds
constexpr PartOp PART_OR = NORMAL_OR;         // some child holds
constexpr PartOp PART_IFF = NORMAL_IFF;       // the two children have the same value
constexpr PartOp PART_FORALL = NORMAL_FORALL; // the child holds for every object as variable
constexpr PartOp PART_EXISTS = NORMAL_EXISTS; // the child holds for some object as variable

// The rules of the rewriting described at the top of this file.
NormalFormRules EngineRules()
{
    NormalFormRules rules;
    rules.iffKept = true;           // ↔ is encoded as the solver's equality of its sides
    rules.oneSpelling = false;      // the encoder reads each atom as written
    rules.junctionsSorted = true;   // equal parts are one part
    rules.pushWhileBuilding = true; // no subformula is unrolled over a variable it does not use
    rules.boardTested = true;       // ∀x P is "no object, or P"
    rules.iffSplit = true;
    rules.distributionBudget = DISTRIBUTION_BUDGET;
    return rules;
}

// The parts of all the goals, in one table so that a part is an index.
class Parts : public NormalForm {
public:
    Parts() : NormalForm(EngineRules()) {}
};

// One parsed goal.
struct ParsedGoal {
    FormulaNode* tree = nullptr;
    int wanted = 1;
    unsigned names = 0; // the names it uses, bit 1 << label
};

// What a term says about its square: the possible columns, rows, shapes and
// sizes, each with the literal that holds when the term has it. A square the
// quantifiers chose has one column and one row, with the literal true.
struct TermView {
    std::vector<std::pair<int, z3::expr>> column, row;
    std::vector<z3::expr> shape, size; // 3 each
    int cell = -1;                     // the square when it is known
};

class Encoder {
public:
    Encoder(z3::context& ctx, const Cell* given, const Parts& parts, const std::atomic<int>& stop)
        : ctx_(ctx), given_(given), parts_(parts), stop_(stop), true_(ctx.bool_val(true)), false_(ctx.bool_val(false)),
          some_(ctx.bool_val(false))
    {
    }

    // Builds the board's variables and rules for the names in usedNames;
    // borne gets, for each of those names in order, the rule that it is
    // borne (kept apart so that only the goals that use a name need it).
    void Board(const std::vector<int>& usedNames, z3::expr_vector& rules, z3::expr_vector& borne);
    // The part's value under the squares chosen for the variables.
    z3::expr Formula(int part, const int* chosen);
    // For each square, the literal that holds when it is as it was.
    void Nearness(z3::expr_vector& same);
    // For each square, four literals: it holds an object or not where it
    // did not or did, and its shape, size and name differ (an empty square
    // having none of the three), by the rule of CountChangedProperties.
    void Properties(z3::expr_vector& differ);
    // The board the model describes.
    void ReadModel(const z3::model& model, Cell* out);

private:
    z3::expr And(const z3::expr& a, const z3::expr& b)
    {
        if (a.is_false() || b.is_false())
            return false_;
        if (a.is_true())
            return b;
        if (b.is_true())
            return a;
        return a && b;
    }
    z3::expr Or(const z3::expr& a, const z3::expr& b)
    {
        if (a.is_true() || b.is_true())
            return true_;
        if (a.is_false())
            return b;
        if (b.is_false())
            return a;
        return a || b;
    }
    z3::expr Not(const z3::expr& a)
    {
        if (a.is_true())
            return false_;
        if (a.is_false())
            return true_;
        return !a;
    }
    z3::expr Iff(const z3::expr& a, const z3::expr& b)
    {
        if (a.is_true())
            return b;
        if (b.is_true())
            return a;
        if (a.is_false())
            return Not(b);
        if (b.is_false())
            return Not(a);
        return a == b;
    }
    z3::expr Bool(const char* stem, int i, int j = -1)
    {
        char name[48];
        snprintf(name, sizeof name, "%s_%d_%d", stem, i, j);
        return ctx_.bool_const(name);
    }
    void ExactlyOneWhen(const z3::expr& when, const std::vector<z3::expr>& options, z3::expr_vector& rules);
    TermView Term(const FormulaNode* leaf, const int* chosen);
    z3::expr Atom(const FormulaNode* node, const int* chosen);
    z3::expr Quantifier(const Part& part, const int* chosen);

    z3::context& ctx_;
    const Cell* given_;
    const Parts& parts_;
    const std::atomic<int>& stop_;
    z3::expr true_, false_;
    z3::expr some_; // the board holds an object
    std::vector<z3::expr> occupied_;
    std::vector<std::vector<z3::expr>> shape_, size_;
    // For each label 1..15 used by the sentences: its squares, columns, rows,
    // shape and size; empty for the others.
    std::vector<std::vector<z3::expr>> at_[LABEL_MAX + 1];
    std::vector<z3::expr> keep_; // per square: keeps a name the sentences do not use
    std::vector<int> usedNames_;
    std::unordered_map<uint64_t, z3::expr> memo_;
    long instances_ = 0;
};

// at_[label] holds: [0] the 64 square literals, [1] 8 column literals,
// [2] 8 row literals, [3] 3 shape literals, [4] 3 size literals.
enum { AT_SQUARE = 0, AT_COLUMN, AT_ROW, AT_SHAPE, AT_SIZE };

void Encoder::ExactlyOneWhen(const z3::expr& when, const std::vector<z3::expr>& options, z3::expr_vector& rules)
{
    z3::expr_vector all(ctx_);
    for (const z3::expr& e : options)
        all.push_back(e);
    rules.push_back(z3::implies(when, z3::mk_or(all)));
    rules.push_back(z3::atmost(all, 1));
}

void Encoder::Board(const std::vector<int>& usedNames, z3::expr_vector& rules, z3::expr_vector& borne)
{
    usedNames_ = usedNames;
    for (int c = 0; c < GRID_CELLS; c++) {
        occupied_.push_back(Bool("occupied", c));
        shape_.emplace_back();
        size_.emplace_back();
        for (int i = 0; i < 3; i++) {
            shape_[c].push_back(Bool("shape", c, i));
            size_[c].push_back(Bool("size", c, i));
            rules.push_back(z3::implies(shape_[c][i], occupied_[c]));
            rules.push_back(z3::implies(size_[c][i], occupied_[c]));
        }
        ExactlyOneWhen(occupied_[c], shape_[c], rules);
        ExactlyOneWhen(occupied_[c], size_[c], rules);
    }
    z3::expr_vector occupied(ctx_);
    for (const z3::expr& e : occupied_)
        occupied.push_back(e);
    some_ = z3::mk_or(occupied);
    for (int label : usedNames) {
        auto& at = at_[label];
        at.assign(5, {});
        for (int c = 0; c < GRID_CELLS; c++) {
            at[AT_SQUARE].push_back(Bool("name", label, c));
            rules.push_back(z3::implies(at[AT_SQUARE][c], occupied_[c]));
        }
        z3::expr_vector squares(ctx_);
        for (const z3::expr& e : at[AT_SQUARE])
            squares.push_back(e);
        rules.push_back(z3::atmost(squares, 1));
        borne.push_back(z3::mk_or(squares));
        for (int i = 0; i < 8; i++) {
            at[AT_COLUMN].push_back(Bool("column", label, i));
            at[AT_ROW].push_back(Bool("row", label, i));
            z3::expr_vector inColumn(ctx_), inRow(ctx_);
            for (int k = 0; k < 8; k++) {
                inColumn.push_back(at[AT_SQUARE][MakeCellIndex(i, k)]);
                inRow.push_back(at[AT_SQUARE][MakeCellIndex(k, i)]);
            }
            rules.push_back(at[AT_COLUMN][i] == z3::mk_or(inColumn));
            rules.push_back(at[AT_ROW][i] == z3::mk_or(inRow));
        }
        for (int i = 0; i < 3; i++) {
            at[AT_SHAPE].push_back(Bool("nameshape", label, i));
            at[AT_SIZE].push_back(Bool("namesize", label, i));
            for (int c = 0; c < GRID_CELLS; c++) {
                rules.push_back(z3::implies(at[AT_SQUARE][c], at[AT_SHAPE][i] == shape_[c][i]));
                rules.push_back(z3::implies(at[AT_SQUARE][c], at[AT_SIZE][i] == size_[c][i]));
            }
        }
    }
    // At most one used name a square; names the sentences do not use kept by
    // at most one of the squares that bore them.
    std::vector<std::vector<z3::expr>> keepers(LABEL_MAX + 1);
    for (int c = 0; c < GRID_CELLS; c++) {
        std::vector<z3::expr> names;
        for (int label : usedNames)
            names.push_back(at_[label][AT_SQUARE][c]);
        int label = given_[c].label;
        bool keepable = given_[c].kind != KIND_EMPTY && label >= 1 && label <= LABEL_MAX && at_[label].empty();
        keep_.push_back(keepable ? Bool("keep", c) : false_);
        if (keepable) {
            rules.push_back(z3::implies(keep_[c], occupied_[c]));
            names.push_back(keep_[c]);
            keepers[label].push_back(keep_[c]);
        }
        if (names.size() > 1) {
            z3::expr_vector all(ctx_);
            for (const z3::expr& e : names)
                all.push_back(e);
            rules.push_back(z3::atmost(all, 1));
        }
    }
    for (auto& group : keepers)
        if (group.size() > 1) {
            z3::expr_vector all(ctx_);
            for (const z3::expr& e : group)
                all.push_back(e);
            rules.push_back(z3::atmost(all, 1));
        }
}

void Encoder::Nearness(z3::expr_vector& kept)
{
    for (int c = 0; c < GRID_CELLS; c++) {
        const Cell& was = given_[c];
        if (was.kind == KIND_EMPTY) {
            kept.push_back(!occupied_[c]);
            continue;
        }
        z3::expr same = occupied_[c] && shape_[c][KindShape(was.kind)] && size_[c][KindSize(was.kind)];
        int label = was.label;
        if (label >= 1 && label <= LABEL_MAX && !at_[label].empty()) {
            same = same && at_[label][AT_SQUARE][c];
        } else {
            for (int used : usedNames_)
                same = same && !at_[used][AT_SQUARE][c];
            if (label >= 1 && label <= LABEL_MAX)
                same = same && keep_[c];
        }
        kept.push_back(same);
    }
}

void Encoder::Properties(z3::expr_vector& differ)
{
    for (int c = 0; c < GRID_CELLS; c++) {
        const Cell& was = given_[c];
        z3::expr_vector names(ctx_);
        for (int used : usedNames_)
            names.push_back(at_[used][AT_SQUARE][c]);
        z3::expr named = names.empty() ? false_ : z3::mk_or(names); // bears a name the sentences use
        if (was.kind == KIND_EMPTY) {
            for (int i = 0; i < 3; i++) // an object, a shape and a size it did not have
                differ.push_back(occupied_[c]);
            differ.push_back(named);
            continue;
        }
        differ.push_back(!occupied_[c]);
        differ.push_back(!shape_[c][KindShape(was.kind)]);
        differ.push_back(!size_[c][KindSize(was.kind)]);
        int label = was.label;
        z3::expr sameName = !named;
        if (label >= 1 && label <= LABEL_MAX && !at_[label].empty())
            sameName = at_[label][AT_SQUARE][c];
        else if (label >= 1 && label <= LABEL_MAX)
            sameName = sameName && keep_[c];
        differ.push_back(!sameName);
    }
}

void Encoder::ReadModel(const z3::model& model, Cell* out)
{
    auto holds = [&](const z3::expr& e) { return model.eval(e, true).is_true(); };
    for (int c = 0; c < GRID_CELLS; c++) {
        if (!holds(occupied_[c])) {
            out[c] = given_[c].kind == KIND_EMPTY ? given_[c] : Cell{KIND_EMPTY, LABEL_NONE};
            continue;
        }
        int shape = 0, size = 0;
        for (int i = 0; i < 3; i++) {
            if (holds(shape_[c][i]))
                shape = i;
            if (holds(size_[c][i]))
                size = i;
        }
        out[c].kind = MakeKind((Shape)shape, (Size)size);
        out[c].label = LABEL_NONE;
        if (holds(keep_[c]))
            out[c].label = given_[c].label;
        for (int label : usedNames_)
            if (holds(at_[label][AT_SQUARE][c]))
                out[c].label = (int16_t)label;
    }
}

TermView Encoder::Term(const FormulaNode* leaf, const int* chosen)
{
    TermView view;
    if (leaf->symbol >= SYM_X && leaf->symbol <= SYM_W) {
        int c = chosen[leaf->symbol];
        view.cell = c;
        view.column.emplace_back(CellColumn(c), true_);
        view.row.emplace_back(CellRow(c), true_);
        view.shape = shape_[c];
        view.size = size_[c];
        return view;
    }
    const auto& at = at_[ConstantLabel(leaf->symbol)];
    for (int i = 0; i < 8; i++) {
        view.column.emplace_back(i, at[AT_COLUMN][i]);
        view.row.emplace_back(i, at[AT_ROW][i]);
    }
    view.shape = at[AT_SHAPE];
    view.size = at[AT_SIZE];
    return view;
}

// Conjunction and disjunction with the constants folded away: a square the
// quantifiers chose makes most place literals true or false outright.
static z3::expr Both(const z3::expr& a, const z3::expr& b)
{
    if (a.is_false() || b.is_false())
        return a.is_false() ? a : b;
    if (a.is_true())
        return b;
    if (b.is_true())
        return a;
    return a && b;
}

static z3::expr Any(z3::context& ctx, const z3::expr_vector& options)
{
    z3::expr_vector kept(ctx);
    for (unsigned i = 0; i < options.size(); i++) {
        z3::expr e = options[i];
        if (e.is_true())
            return e;
        if (!e.is_false())
            kept.push_back(e);
    }
    if (kept.empty())
        return ctx.bool_val(false);
    return kept.size() == 1 ? kept[0] : z3::mk_or(kept);
}

// The places two terms may have, as one disjunction over the pairs that the
// relation holds for.
template <typename Relation>
static z3::expr PlacesPair(z3::context& ctx, const std::vector<std::pair<int, z3::expr>>& a,
                           const std::vector<std::pair<int, z3::expr>>& b, Relation holds)
{
    z3::expr_vector any(ctx);
    for (const auto& [i, li] : a)
        for (const auto& [j, lj] : b)
            if (holds(i, j))
                any.push_back(Both(li, lj));
    return Any(ctx, any);
}

static int StrictlyBetween(int a, int b, int c)
{
    return (a < b && b < c) || (a > b && b > c);
}

// The values a term's attribute may take, each with the literal that it
// takes it: the places of columns and rows, the three sizes by rank.
static std::vector<std::pair<int, z3::expr>> Values(const TermView& t, PredicateAttribute attribute)
{
    if (attribute == ATTRIBUTE_COLUMN)
        return t.column;
    if (attribute == ATTRIBUTE_ROW)
        return t.row;
    std::vector<std::pair<int, z3::expr>> values;
    const std::vector<z3::expr>& literals = attribute == ATTRIBUTE_SHAPE ? t.shape : t.size;
    for (int i = 0; i < (int)literals.size(); i++)
        values.emplace_back(i, literals[i]);
    return values;
}

// An atom as its predicate's row says: the row's test, attribute and value
// are its encoding, read the same way as PredicateHolds reads them.
z3::expr Encoder::Atom(const FormulaNode* node, const int* chosen)
{
    TermView t[MAX_CHILDREN];
    const PredicateRow* predicate = PredicateOf(node->symbol);
    if (predicate == nullptr)
        return false_;
    const FormulaNode* leaf = node->firstChild;
    for (int i = 0; i < predicate->arity; i++, leaf = leaf->nextSibling)
        t[i] = Term(leaf, chosen);
    bool known = true;
    for (int i = 0; i < predicate->arity; i++)
        known = known && t[i].cell >= 0;
    auto constant = [&](bool value) { return value ? true_ : false_; };
    switch (predicate->test) {
    case TEST_SAME: {
        z3::expr same = known ? constant(t[0].cell == t[1].cell)
                              : And(PlacesPair(ctx_, t[0].column, t[1].column, [](int i, int j) { return i == j; }),
                                    PlacesPair(ctx_, t[0].row, t[1].row, [](int i, int j) { return i == j; }));
        return predicate->value == 1 ? same : Not(same);
    }
    case TEST_ATTRIBUTE: {
        return (predicate->attribute == ATTRIBUTE_SHAPE ? t[0].shape : t[0].size)[predicate->value];
    }
    case TEST_ORDER: {
        // Below: the first's value is the smaller (a larger size has the lower rank).
        bool below = predicate->value < 0;
        return PlacesPair(ctx_, Values(t[0], predicate->attribute), Values(t[1], predicate->attribute),
                          [below](int i, int j) { return below ? i < j : i > j; });
    }
    case TEST_BETWEEN: {
        if (known)
            return constant(CellBetween(t[0].cell, t[1].cell, t[2].cell));
        // As CellBetween reads it: strictly between in columns and in rows,
        // or strictly between in one with all three level in the other.
        auto triple = [&](const std::vector<std::pair<int, z3::expr>> TermView::*axis, auto holds) {
            z3::expr_vector any(ctx_);
            for (const auto& [i, li] : t[0].*axis)
                for (const auto& [j, lj] : t[1].*axis)
                    for (const auto& [k, lk] : t[2].*axis)
                        if (holds(i, j, k))
                            any.push_back(Both(Both(li, lj), lk));
            return Any(ctx_, any);
        };
        auto between = [](int i, int j, int k) { return StrictlyBetween(i, j, k) != 0; };
        auto level = [](int i, int j, int k) { return i == j && j == k; };
        z3::expr inColumns = triple(&TermView::column, between);
        z3::expr inRows = triple(&TermView::row, between);
        z3::expr sameColumn = triple(&TermView::column, level);
        z3::expr sameRow = triple(&TermView::row, level);
        return Or(And(inColumns, Or(inRows, sameRow)), And(inRows, sameColumn));
    }
    }
    return false_;
}

z3::expr Encoder::Quantifier(const Part& part, const int* chosen)
{
    bool forall = part.op == PART_FORALL;
    int inner[VARIABLE_COUNT];
    memcpy(inner, chosen, sizeof inner);
    z3::expr_vector parts(ctx_);
    for (int c = 0; c < GRID_CELLS; c++) {
        inner[part.variable] = c;
        z3::expr value = Formula(part.children[0], inner);
        // ∀: every occupied square satisfies the body; ∃: some occupied square does.
        z3::expr one = forall ? Or(Not(occupied_[c]), value) : And(occupied_[c], value);
        if (forall ? one.is_false() : one.is_true())
            return one;
        if (!(forall ? one.is_true() : one.is_false()))
            parts.push_back(one);
    }
    if (parts.empty())
        return forall ? true_ : false_;
    if (parts.size() == 1)
        return parts[0];
    return forall ? z3::mk_and(parts) : z3::mk_or(parts);
}

z3::expr Encoder::Formula(int index, const int* chosen)
{
    const Part& part = parts_[index];
    uint64_t key = (uint64_t)index;
    for (int v = 0; v < VARIABLE_COUNT; v++)
        key = key * 65 + ((part.freeMask & (1u << v)) ? (unsigned)chosen[v] : 64u);
    auto found = memo_.find(key);
    if (found != memo_.end())
        return found->second;
    if (++instances_ > INSTANCE_BUDGET)
        throw SearchTooLarge();
    if ((instances_ & 1023) == 0 && stop_.load())
        throw SearchStopped();
    z3::expr value = false_;
    switch (part.op) {
    case PART_ATOM: {
        value = Atom(part.atom, chosen);
        if (part.negated)
            value = Not(value);
        break;
    }
    case PART_SOME: {
        value = part.negated ? Not(some_) : some_;
        break;
    }
    case PART_AND:
    case PART_OR: {
        // The children folded with the constants left out; one that decides
        // the junction ends it.
        bool both = part.op == PART_AND;
        z3::expr_vector kept(ctx_);
        value = both ? true_ : false_;
        for (int child : part.children) {
            z3::expr e = Formula(child, chosen);
            if (both ? e.is_false() : e.is_true()) {
                value = e;
                kept.resize(0);
                break;
            }
            if (!(both ? e.is_true() : e.is_false()))
                kept.push_back(e);
        }
        if (kept.size() == 1)
            value = kept[0];
        else if (kept.size() > 1)
            value = both ? z3::mk_and(kept) : z3::mk_or(kept);
        break;
    }
    case PART_IFF: {
        value = Iff(Formula(part.children[0], chosen), Formula(part.children[1], chosen));
        break;
    }
    case PART_FORALL:
    case PART_EXISTS: {
        value = Quantifier(part, chosen);
        break;
    }
    }
    memo_.emplace(key, value);
    return value;
}

// The engine lexes its goals in a context of its own without a sink, so
// that reports are dropped: a goal that is no sentence is the caller's to name.
FormulaNode* ParseSentence(const char* text, TokenList* list)
{
    EvalContext quiet;
    int count = Lex(quiet, text, list);
    if (count <= 0)
        return nullptr;
    FormulaNode* tree = Parse(quiet, list->tokens, count);
    if (tree != nullptr && FreeVariables(tree) != 0) {
        FreeTree(tree);
        return nullptr;
    }
    return tree;
}

// What the solver thread hands back.
struct SolverAnswer {
    WorldSearchOutcome outcome = WORLD_FAULT;
    Cell cells[GRID_CELLS];
    int changes = 0;
    int stopped = 0; // the watch stopped the finer descent; the board is kept
    int finerCut = 0; // the finer descent used up its work; the board is kept
    std::vector<int> core; // WORLD_NONE: the goals that cannot have their values together
    int coreFewest = 0;    // WORLD_NONE: none of them can be left out (the narrowing ended)
    char detail[200] = "";
};

// The finer descent's share of work, counted by the solver's own resource
// count ("rlimit count", which Z3 advances as it works and which is the same
// for the same problem on any machine and under any load): a fixed share and
// a quarter of what the search used until the fewest squares were proved, at
// most FINER_MOST_WORK in all. On the machine these were measured on the
// solver counts about 14 000 a millisecond, so that the fixed share is about
// a fifth of a second and the most about a second. Most problems finish the
// descent with a fraction of it; on the largest ones it stops with the best
// board so far, and the search works at most a quarter longer than without it
// (plus the fixed share). Being counted and not timed, the share makes the
// same board of the same problem everywhere.
constexpr unsigned long long FINER_BASE_WORK = 3000000;
constexpr double FINER_SHARE = 0.25;
constexpr unsigned long long FINER_MOST_WORK = 14000000;

// The solver's resource count so far (the context's, over all its checks).
unsigned long long WorkCount(z3::solver& solver)
{
    z3::stats stats = solver.statistics();
    for (unsigned i = 0; i < stats.size(); i++)
        if (stats.key(i) == "rlimit count")
            return stats.is_uint(i) ? stats.uint_value(i) : (unsigned long long)stats.double_value(i);
    return 0;
}

// Among the boards with the fewest changed squares (at most `least`, which
// the caller has proved), the one with the fewest changed properties, by
// the same kind of descent, for as long as its share of work allows
// (FINER_WORK_WHOLE: until its proof). Each check may use what is left of
// the share (Z3's "rlimit"). The best board so far stays in answer; a stop,
// the work running out or a failure of the solver leave it there.
void DescendOnProperties(z3::context& ctx, z3::solver& solver, Encoder& encoder, const z3::expr_vector& changed,
                         unsigned least, unsigned long long budget, const z3::model& found,
                         const std::atomic<int>& stop, SolverAnswer* answer)
{
    try {
        const unsigned long long start = WorkCount(solver);
        z3::expr_vector differ(ctx);
        encoder.Properties(differ);
        z3::expr_vector flags(ctx);
        for (unsigned i = 0; i < differ.size(); i++) {
            flags.push_back(ctx.bool_const(("differs_" + std::to_string(i)).c_str()));
            solver.add(flags[i] == differ[i]);
        }
        solver.add(z3::atmost(changed, least));
        z3::model model = found;
        for (;;) {
            int properties = 0;
            for (unsigned i = 0; i < differ.size(); i++)
                properties += model.eval(differ[i], true).is_true();
            if (properties == 0)
                return;
            if (stop.load()) {
                answer->stopped = 1;
                return;
            }
            unsigned long long spent = WorkCount(solver) - start;
            unsigned limit = 0; // Z3's "rlimit": the work this check may use, 0 for no bound
            if (budget != FINER_WORK_WHOLE) {
                if (spent >= budget) {
                    answer->finerCut = 1;
                    return;
                }
                limit = (unsigned)std::min<unsigned long long>(budget - spent, 0xffffffffu);
            }
            z3::params params(ctx);
            params.set("rlimit", limit);
            solver.set(params);
            solver.add(z3::atmost(flags, (unsigned)properties - 1));
            z3::check_result verdict = solver.check();
            if (verdict != z3::sat) {
                answer->stopped = stop.load() ? 1 : 0;
                answer->finerCut = verdict == z3::unknown && !answer->stopped;
                return; // proved, or out of work: the last board stays
            }
            model = solver.get_model();
            encoder.ReadModel(model, answer->cells);
        }
    } catch (const z3::exception&) {
        answer->stopped = stop.load() ? 1 : 0; // the board found so far stays
        answer->finerCut = !answer->stopped;
    } catch (const SearchStopped&) {
        answer->stopped = 1;
    }
}

// The goals that cannot have their values together, as few as the solver
// narrows them to (called once the goals together are proved impossible).
// Each goal is switched on by a Boolean of its own, and with it the rule
// that its names are borne; the solver names a set of switched-on goals that
// it proves impossible, and then each goal of that set is left out in turn
// and dropped for good when the rest is still impossible. What is left is a
// set none of whose goals can be left out: the others have their values on
// some board. A stop or a failure of the solver meanwhile leaves the set
// found so far (at first every goal), which is impossible all the same.
void NarrowToCore(z3::context& ctx, const std::vector<ParsedGoal>& goals, const std::vector<int>& usedNames,
                  const z3::expr_vector& rules, const z3::expr_vector& borne, const z3::expr_vector& values,
                  const std::atomic<int>& stop, SolverAnswer* answer)
{
    answer->core.clear();
    for (size_t i = 0; i < goals.size(); i++)
        answer->core.push_back((int)i);
    if (goals.size() == 1) {
        answer->coreFewest = 1; // the board's own rules have a board: the goal is the reason
        return;
    }
    try {
        z3::solver solver(ctx, "QF_FD");
        std::vector<z3::expr> on;
        for (size_t i = 0; i < goals.size(); i++)
            on.push_back(ctx.bool_const(("goal_" + std::to_string(i)).c_str()));
        for (unsigned i = 0; i < rules.size(); i++)
            solver.add(rules[i]);
        for (size_t i = 0; i < goals.size(); i++)
            solver.add(z3::implies(on[i], values[(unsigned)i]));
        for (size_t n = 0; n < usedNames.size(); n++) {
            z3::expr_vector users(ctx);
            for (size_t i = 0; i < goals.size(); i++)
                if (goals[i].names & (1u << usedNames[n]))
                    users.push_back(on[i]);
            solver.add(z3::implies(z3::mk_or(users), borne[(unsigned)n]));
        }
        // 1 and the goals of set the solver's proof needs, in set's order,
        // when set is impossible; 0 when a board gives set its values; -1
        // when the solver gave no answer (stopped).
        auto impossible = [&](const std::vector<int>& set, std::vector<int>* needs) {
            z3::expr_vector assumptions(ctx);
            for (int g : set)
                assumptions.push_back(on[(size_t)g]);
            z3::check_result verdict = solver.check(assumptions);
            if (verdict != z3::unsat)
                return verdict == z3::sat ? 0 : -1;
            z3::expr_vector named = solver.unsat_core();
            needs->clear();
            for (int g : set)
                for (unsigned k = 0; k < named.size(); k++)
                    if (z3::eq(named[k], on[(size_t)g])) {
                        needs->push_back(g);
                        break;
                    }
            return 1;
        };
        std::vector<int> core;
        if (impossible(answer->core, &core) != 1 || core.empty())
            return;
        std::vector<bool> kept(goals.size(), false); // proved needed: without it the rest has a board
        for (;;) {
            answer->core = core;
            auto left = std::find_if(core.begin(), core.end(), [&](int g) { return !kept[(size_t)g]; });
            if (left == core.end()) {
                answer->coreFewest = 1;
                return;
            }
            if (stop.load())
                return;
            std::vector<int> rest, smaller;
            for (int g : core)
                if (g != *left)
                    rest.push_back(g);
            int verdict = impossible(rest, &smaller);
            if (verdict < 0)
                return;
            if (verdict == 1 && !smaller.empty())
                core = smaller;
            else
                kept[(size_t)*left] = true;
        }
    } catch (const z3::exception&) {
        // The set found so far stays.
    }
}

// The nearest board is found by descent, with a proof at the end: the SAT
// solver gives a board with k changed squares; then it is asked for one with
// at most k - 1, and so on until it answers that none exists, which proves
// that the last board found is a nearest. No board at all is the same kind of
// proof. (Z3's optimiser is not used: on some of these problems Z3 4.8.12's
// optimiser returns a board with more changes than the least.) Each bound is
// asked inside a scope of its own, so that the one proved impossible is
// taken back and the finer descent starts from the least number of squares,
// with finerWork for its share (0: the program's own, FINER_* above).
// Goals proved impossible together are narrowed to a core when narrowCore
// is set (see NarrowToCore), else all of them are named.
void Solve(z3::context& ctx, const Cell* given, const std::vector<ParsedGoal>& goals,
           const std::vector<int>& usedNames, unsigned long long finerWork, bool narrowCore,
           const std::atomic<int>& stop, SolverAnswer* answer)
{
    try {
        Parts parts;
        std::vector<int> roots;
        for (const ParsedGoal& goal : goals)
            roots.push_back(parts.Build(goal.tree, goal.wanted != 0));
        Encoder encoder(ctx, given, parts, stop);
        z3::expr_vector rules(ctx), borne(ctx), values(ctx), kept(ctx);
        encoder.Board(usedNames, rules, borne);
        int unassigned[VARIABLE_COUNT] = {NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL};
        for (int root : roots)
            values.push_back(encoder.Formula(root, unassigned));
        encoder.Nearness(kept);
        if (stop.load()) {
            answer->outcome = WORLD_STOPPED;
            return;
        }
        // QF_FD: Z3's SAT solver, which keeps the at-most constraints as
        // cardinality constraints instead of unrolling them. Each square has
        // a Boolean of its own for "changed", and the solver tries false
        // first, so that its first boards are already near the given one.
        z3::solver solver(ctx, "QF_FD");
        z3::params params(ctx);
        params.set("phase", ctx.str_symbol("always_false"));
        solver.set(params);
        for (const z3::expr_vector* all : {&rules, &borne, &values})
            for (unsigned i = 0; i < all->size(); i++)
                solver.add((*all)[i]);
        z3::expr_vector changed(ctx);
        for (unsigned i = 0; i < kept.size(); i++) {
            changed.push_back(ctx.bool_const(("changed_" + std::to_string(i)).c_str()));
            solver.add(changed[i] == !kept[i]);
        }
        z3::check_result verdict = solver.check();
        if (verdict == z3::unsat) {
            answer->outcome = WORLD_NONE;
            if (narrowCore) {
                NarrowToCore(ctx, goals, usedNames, rules, borne, values, stop, answer);
            } else {
                answer->core.clear();
                for (size_t i = 0; i < goals.size(); i++)
                    answer->core.push_back((int)i);
                answer->coreFewest = goals.size() == 1;
            }
            return;
        }
        z3::model model(ctx);
        int changes = 0;
        while (verdict == z3::sat) {
            if (stop.load()) {
                answer->outcome = WORLD_STOPPED;
                return;
            }
            model = solver.get_model();
            encoder.ReadModel(model, answer->cells);
            answer->outcome = WORLD_FOUND;
            changes = 0;
            for (unsigned i = 0; i < changed.size(); i++)
                changes += model.eval(changed[i], true).is_true();
            if (changes == 0)
                return;
            solver.push();
            solver.add(z3::atmost(changed, (unsigned)changes - 1));
            verdict = solver.check();
        }
        if (verdict == z3::unsat) {
            // The last board found is a nearest; now the nearest of those.
            solver.pop();
            unsigned long long budget =
                finerWork > 0 ? finerWork
                                 : std::min(FINER_MOST_WORK,
                                            FINER_BASE_WORK + (unsigned long long)(FINER_SHARE * (double)WorkCount(solver)));
            DescendOnProperties(ctx, solver, encoder, changed, (unsigned)changes, budget, model, stop, answer);
            return;
        }
        if (stop.load()) {
            answer->outcome = WORLD_STOPPED;
            return;
        }
        snprintf(answer->detail, sizeof answer->detail, "the solver gave no answer (%s)",
                 solver.reason_unknown().c_str());
        answer->outcome = WORLD_FAULT;
    } catch (const SearchStopped&) {
        answer->outcome = WORLD_STOPPED;
    } catch (const SearchTooLarge&) {
        answer->outcome = WORLD_TOO_LARGE;
    } catch (const z3::exception& e) {
        answer->outcome = stop.load() ? WORLD_STOPPED : WORLD_FAULT;
        snprintf(answer->detail, sizeof answer->detail, "the solver failed: %s", e.msg());
    }
}

// The check of a proposed world by the inspection itself: every goal is a
// sentence there with its wanted value. 1 when it passes; else 0 with the
// reason in detail.
int CheckWorld(EvalContext& check, const Cell* cells, const WorldGoal* goals, int count, char* detail,
               size_t capacity)
{
    // The proposed board; no sink: reports are dropped; no watch.
    memcpy(check.world.cells, cells, sizeof check.world.cells);
    check.sink = ContextSink();
    check.watch = EvaluationWatch{};
    int passed = 1;
    for (int i = 0; i < count && passed; i++) {
        InspectionResult result = {0, 0, 0};
        if (!InspectLine(check, goals[i].text, &result) || !result.sentence ||
            result.isTrue != (goals[i].wanted != 0)) {
            snprintf(detail, capacity, "the proposed world fails the inspection of sentence %d", i + 1);
            passed = 0;
        }
    }
    return passed;
}

} // namespace

int CountChangedSquares(const Cell before[GRID_CELLS], const Cell after[GRID_CELLS])
{
    int changed = 0;
    for (int c = 0; c < GRID_CELLS; c++) {
        bool was = before[c].kind != KIND_EMPTY, is = after[c].kind != KIND_EMPTY;
        if (was != is || (was && (before[c].kind != after[c].kind || before[c].label != after[c].label)))
            changed++;
    }
    return changed;
}

int CountChangedProperties(const Cell before[GRID_CELLS], const Cell after[GRID_CELLS])
{
    int changed = 0;
    for (int c = 0; c < GRID_CELLS; c++) {
        bool was = before[c].kind != KIND_EMPTY, is = after[c].kind != KIND_EMPTY;
        int wasName = was ? before[c].label : LABEL_NONE, isName = is ? after[c].label : LABEL_NONE;
        if (was != is)
            changed += 3; // an object, with a shape and a size, gained or lost
        else if (was)
            changed += (KindShape(before[c].kind) != KindShape(after[c].kind)) +
                       (KindSize(before[c].kind) != KindSize(after[c].kind));
        changed += wasName != isName;
    }
    return changed;
}

int IsSentenceLine(const char* text)
{
    TokenList list;
    FormulaNode* tree = ParseSentence(text, &list);
    FreeTree(tree);
    return tree != nullptr;
}

std::string WorldSolverVersion()
{
    char text[40];
    unsigned major = 0, minor = 0, build = 0, revision = 0;
    Z3_get_version(&major, &minor, &build, &revision);
    snprintf(text, sizeof text, "Z3 %u.%u.%u", major, minor, build);
    return text;
}

WorldSearchOutcome FindNearestWorld(const Cell given[GRID_CELLS], const WorldGoal* goals, int count,
                                    const EvaluationWatch* watch, WorldSearchResult* result,
                                    const WorldSearchSettings& settings)
{
    memset(result, 0, sizeof *result);
    std::vector<ParsedGoal> parsed;
    bool used[LABEL_MAX + 1] = {};
    auto release = [&]() {
        for (ParsedGoal& goal : parsed)
            FreeTree(goal.tree);
    };
    for (int i = 0; i < count; i++) {
        TokenList list;
        FormulaNode* tree = ParseSentence(goals[i].text, &list);
        if (tree == nullptr) {
            release();
            result->badGoal = i;
            return result->outcome = WORLD_NOT_SENTENCE;
        }
        parsed.push_back({tree, goals[i].wanted != 0});
        for (int t = 0; t < list.count; t++)
            if (list.tokens[t] >= SYM_A && list.tokens[t] <= SYM_C9) {
                used[ConstantLabel(list.tokens[t])] = true;
                parsed.back().names |= 1u << ConstantLabel(list.tokens[t]);
            }
    }
    std::vector<int> usedNames;
    for (int label = 1; label <= LABEL_MAX; label++)
        if (used[label])
            usedNames.push_back(label);

    z3::context ctx;
    std::atomic<int> stop{0};
    SolverAnswer answer;
    if (watch == nullptr || watch->poll == nullptr) {
        Solve(ctx, given, parsed, usedNames, settings.finerWork, settings.narrowCore, stop, &answer);
    } else {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread solver([&]() {
            Solve(ctx, given, parsed, usedNames, settings.finerWork, settings.narrowCore, stop, &answer);
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_all();
        });
        // The watch's time is the settings' clock, so that a clock that a
        // test sets drives a search as it drives an inspection.
        const EvaluationClock& clock = settings.clock;
        auto now = [&clock]() {
            if (clock)
                return clock();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        double start = now();
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(20), [&]() { return done; })) {
            if (stop.load()) {
                ctx.interrupt(); // again: the solver may have been between two checks
                continue;
            }
            lock.unlock();
            if (watch->poll((int)(now() - start))) {
                stop.store(1);
                ctx.interrupt();
            }
            lock.lock();
        }
        lock.unlock();
        solver.join();
        if (watch->done != nullptr)
            watch->done();
    }
    release();

    result->outcome = answer.outcome;
    snprintf(result->detail, sizeof result->detail, "%s", answer.detail);
    if (answer.outcome == WORLD_NONE) {
        result->coreCount = (int)answer.core.size();
        result->coreFewest = answer.coreFewest;
        for (int i = 0; i < result->coreCount && i < WORLD_CORE_MAX; i++)
            result->core[i] = answer.core[(size_t)i];
    }
    if (answer.outcome != WORLD_FOUND)
        return result->outcome;
    memcpy(result->cells, answer.cells, sizeof result->cells);
    if (settings.proposalFilter != nullptr)
        settings.proposalFilter(result->cells);
    result->changes = CountChangedSquares(given, result->cells);
    result->properties = CountChangedProperties(given, result->cells);
    result->stopped = answer.stopped;
    result->finerCut = answer.finerCut;
    EvalContext own;
    EvalContext& check = settings.check != nullptr ? *settings.check : own;
    if (!CheckWorld(check, result->cells, goals, count, result->detail, sizeof result->detail)) {
        memset(result->cells, 0, sizeof result->cells);
        result->changes = 0;
        result->properties = 0;
        result->outcome = WORLD_FAULT;
    }
    return result->outcome;
}
