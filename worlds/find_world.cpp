// The world engine's encoding. Each square c has Booleans: occupied, one of
// three shapes and one of three sizes (exactly one each when occupied, none
// when empty). Each name the sentences use has a Boolean for each square it
// may be borne on (exactly one, on an occupied square, at most one used name
// a square), and from those its column, row, shape and size. A name the
// sentences do not use stays where it was or goes (at most one of the squares
// that bore it keeps it). A quantifier is unrolled over the 64 squares,
// guarded by their occupancy, and every atom becomes a formula over those
// Booleans; an atom about two squares' places is a constant. Each subformula
// is built once for each value of the variables free in it. The optimiser
// then keeps as many squares as it can unchanged (one soft constraint each).
#include "worlds/find_world.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <z3++.h>

#include "core/evaluator.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "core/report.h"
#include "core/symbols.h"

namespace {

// Subformula instances the engine builds at most before it gives up on a
// sentence as too large (each costs the solver memory and time).
constexpr long INSTANCE_BUDGET = 3000000;

struct SearchStopped {};
struct SearchTooLarge {};

// One parsed goal.
struct ParsedGoal {
    FormulaNode* tree = nullptr;
    int wanted = 1;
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
    Encoder(z3::context& ctx, const Cell* given, const std::atomic<int>& stop)
        : ctx_(ctx), given_(given), stop_(stop), true_(ctx.bool_val(true)), false_(ctx.bool_val(false))
    {
    }

    // Builds the board's variables and rules for the names in usedNames.
    void Board(const std::vector<int>& usedNames, z3::optimize& opt);
    // The formula at node under the squares chosen for the variables.
    z3::expr Formula(const FormulaNode* node, const int* chosen);
    // The soft constraints: each square as it was.
    void Nearness(z3::optimize& opt);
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
    void ExactlyOneWhen(const z3::expr& when, const std::vector<z3::expr>& options, z3::optimize& opt);
    TermView Term(const FormulaNode* leaf, const int* chosen);
    z3::expr Atom(const FormulaNode* node, const int* chosen);
    z3::expr Quantifier(const FormulaNode* node, const int* chosen);
    unsigned FreeMask(const FormulaNode* node);

    z3::context& ctx_;
    const Cell* given_;
    const std::atomic<int>& stop_;
    z3::expr true_, false_;
    std::vector<z3::expr> occupied_;
    std::vector<std::vector<z3::expr>> shape_, size_;
    // For each label 1..15 used by the sentences: its squares, columns, rows,
    // shape and size; empty for the others.
    std::vector<std::vector<z3::expr>> at_[LABEL_MAX + 1];
    std::vector<z3::expr> keep_; // per square: keeps a name the sentences do not use
    std::vector<int> usedNames_;
    std::unordered_map<const FormulaNode*, unsigned> freeMasks_;
    std::unordered_map<const FormulaNode*, int> nodeIds_;
    std::unordered_map<uint64_t, z3::expr> memo_;
    long instances_ = 0;
};

// at_[label] holds: [0] the 64 square literals, [1] 8 column literals,
// [2] 8 row literals, [3] 3 shape literals, [4] 3 size literals.
enum { AT_SQUARE = 0, AT_COLUMN, AT_ROW, AT_SHAPE, AT_SIZE };

void Encoder::ExactlyOneWhen(const z3::expr& when, const std::vector<z3::expr>& options, z3::optimize& opt)
{
    z3::expr_vector all(ctx_);
    for (const z3::expr& e : options)
        all.push_back(e);
    opt.add(z3::implies(when, z3::mk_or(all)));
    opt.add(z3::atmost(all, 1));
}

void Encoder::Board(const std::vector<int>& usedNames, z3::optimize& opt)
{
    usedNames_ = usedNames;
    for (int c = 0; c < GRID_CELLS; c++) {
        occupied_.push_back(Bool("occupied", c));
        shape_.emplace_back();
        size_.emplace_back();
        for (int i = 0; i < 3; i++) {
            shape_[c].push_back(Bool("shape", c, i));
            size_[c].push_back(Bool("size", c, i));
            opt.add(z3::implies(shape_[c][i], occupied_[c]));
            opt.add(z3::implies(size_[c][i], occupied_[c]));
        }
        ExactlyOneWhen(occupied_[c], shape_[c], opt);
        ExactlyOneWhen(occupied_[c], size_[c], opt);
    }
    for (int label : usedNames) {
        auto& at = at_[label];
        at.assign(5, {});
        for (int c = 0; c < GRID_CELLS; c++) {
            at[AT_SQUARE].push_back(Bool("name", label, c));
            opt.add(z3::implies(at[AT_SQUARE][c], occupied_[c]));
        }
        ExactlyOneWhen(true_, at[AT_SQUARE], opt);
        for (int i = 0; i < 8; i++) {
            at[AT_COLUMN].push_back(Bool("column", label, i));
            at[AT_ROW].push_back(Bool("row", label, i));
            z3::expr_vector inColumn(ctx_), inRow(ctx_);
            for (int k = 0; k < 8; k++) {
                inColumn.push_back(at[AT_SQUARE][MakeCellIndex(i, k)]);
                inRow.push_back(at[AT_SQUARE][MakeCellIndex(k, i)]);
            }
            opt.add(at[AT_COLUMN][i] == z3::mk_or(inColumn));
            opt.add(at[AT_ROW][i] == z3::mk_or(inRow));
        }
        for (int i = 0; i < 3; i++) {
            at[AT_SHAPE].push_back(Bool("nameshape", label, i));
            at[AT_SIZE].push_back(Bool("namesize", label, i));
            for (int c = 0; c < GRID_CELLS; c++) {
                opt.add(z3::implies(at[AT_SQUARE][c], at[AT_SHAPE][i] == shape_[c][i]));
                opt.add(z3::implies(at[AT_SQUARE][c], at[AT_SIZE][i] == size_[c][i]));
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
            opt.add(z3::implies(keep_[c], occupied_[c]));
            names.push_back(keep_[c]);
            keepers[label].push_back(keep_[c]);
        }
        if (names.size() > 1) {
            z3::expr_vector all(ctx_);
            for (const z3::expr& e : names)
                all.push_back(e);
            opt.add(z3::atmost(all, 1));
        }
    }
    for (auto& group : keepers)
        if (group.size() > 1) {
            z3::expr_vector all(ctx_);
            for (const z3::expr& e : group)
                all.push_back(e);
            opt.add(z3::atmost(all, 1));
        }
}

void Encoder::Nearness(z3::optimize& opt)
{
    for (int c = 0; c < GRID_CELLS; c++) {
        const Cell& was = given_[c];
        if (was.kind == KIND_EMPTY) {
            opt.add_soft(!occupied_[c], 1);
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
        opt.add_soft(same, 1);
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

unsigned Encoder::FreeMask(const FormulaNode* node)
{
    auto found = freeMasks_.find(node);
    if (found != freeMasks_.end())
        return found->second;
    unsigned mask = 0;
    int symbolClass = SymbolTable[node->symbol].symbolClass;
    if (symbolClass == SC_VARIABLE) {
        mask = 1u << node->symbol;
    } else if (symbolClass == SC_QUANTIFIER) {
        mask = FreeMask(node->firstChild->firstChild) & ~(1u << node->firstChild->symbol);
    } else {
        for (const FormulaNode* child = node->firstChild; child; child = child->nextSibling)
            mask |= FreeMask(child);
    }
    nodeIds_.emplace(node, (int)nodeIds_.size());
    freeMasks_.emplace(node, mask);
    return mask;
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

z3::expr Encoder::Atom(const FormulaNode* node, const int* chosen)
{
    TermView t[MAX_CHILDREN];
    int arity = SymbolTable[node->symbol].arity;
    const FormulaNode* leaf = node->firstChild;
    for (int i = 0; i < arity; i++, leaf = leaf->nextSibling)
        t[i] = Term(leaf, chosen);
    bool known = true;
    for (int i = 0; i < arity; i++)
        known = known && t[i].cell >= 0;
    auto constant = [&](bool value) { return value ? true_ : false_; };
    switch (node->symbol) {
    case SYM_EQUAL:
    case SYM_NOT_EQUAL: {
        z3::expr same = known ? constant(t[0].cell == t[1].cell)
                              : And(PlacesPair(ctx_, t[0].column, t[1].column, [](int i, int j) { return i == j; }),
                                    PlacesPair(ctx_, t[0].row, t[1].row, [](int i, int j) { return i == j; }));
        return node->symbol == SYM_EQUAL ? same : Not(same);
    }
    case SYM_CIRCLE: return t[0].shape[SHAPE_CIRCLE];
    case SYM_SQUARE: return t[0].shape[SHAPE_SQUARE];
    case SYM_TRIANGLE: return t[0].shape[SHAPE_TRIANGLE];
    case SYM_LARGE: return t[0].size[SIZE_LARGE];
    case SYM_MEDIUM: return t[0].size[SIZE_MEDIUM];
    case SYM_SMALL: return t[0].size[SIZE_SMALL];
    case SYM_LARGER:
    case SYM_SMALLER: {
        // Larger: a size of lower rank (large 0 before small 2).
        z3::expr_vector any(ctx_);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                if (node->symbol == SYM_LARGER ? i < j : i > j)
                    any.push_back(Both(t[0].size[i], t[1].size[j]));
        return Any(ctx_, any);
    }
    case SYM_LEFT: return PlacesPair(ctx_, t[0].column, t[1].column, [](int i, int j) { return i < j; });
    case SYM_RIGHT: return PlacesPair(ctx_, t[0].column, t[1].column, [](int i, int j) { return i > j; });
    case SYM_FRONT: return PlacesPair(ctx_, t[0].row, t[1].row, [](int i, int j) { return i > j; });
    case SYM_BACK: return PlacesPair(ctx_, t[0].row, t[1].row, [](int i, int j) { return i < j; });
    case SYM_BETWEEN: {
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

z3::expr Encoder::Quantifier(const FormulaNode* node, const int* chosen)
{
    int variable = node->firstChild->symbol;
    const FormulaNode* body = node->firstChild->firstChild;
    bool forall = node->symbol == SYM_FORALL;
    int inner[VARIABLE_COUNT];
    memcpy(inner, chosen, sizeof inner);
    z3::expr_vector parts(ctx_);
    for (int c = 0; c < GRID_CELLS; c++) {
        inner[variable] = c;
        z3::expr value = Formula(body, inner);
        // ∀: every occupied square satisfies the body; ∃: some occupied square does.
        z3::expr part = forall ? Or(Not(occupied_[c]), value) : And(occupied_[c], value);
        if (forall ? part.is_false() : part.is_true())
            return part;
        if (!(forall ? part.is_true() : part.is_false()))
            parts.push_back(part);
    }
    if (parts.empty())
        return forall ? true_ : false_;
    if (parts.size() == 1)
        return parts[0];
    return forall ? z3::mk_and(parts) : z3::mk_or(parts);
}

z3::expr Encoder::Formula(const FormulaNode* node, const int* chosen)
{
    unsigned mask = FreeMask(node);
    uint64_t key = (uint64_t)nodeIds_[node];
    for (int v = 0; v < VARIABLE_COUNT; v++)
        key = key * 65 + ((mask & (1u << v)) ? (unsigned)chosen[v] : 64u);
    auto found = memo_.find(key);
    if (found != memo_.end())
        return found->second;
    if (++instances_ > INSTANCE_BUDGET)
        throw SearchTooLarge();
    if ((instances_ & 1023) == 0 && stop_.load())
        throw SearchStopped();
    z3::expr value = false_;
    const FormulaNode* left = node->firstChild;
    switch (SymbolTable[node->symbol].symbolClass) {
    case SC_PREDICATE: {
        value = Atom(node, chosen);
        break;
    }
    case SC_QUANTIFIER: {
        value = Quantifier(node, chosen);
        break;
    }
    default: {
        switch (node->symbol) {
        case SYM_NOT: value = Not(Formula(left, chosen)); break;
        case SYM_AND: value = And(Formula(left, chosen), Formula(left->nextSibling, chosen)); break;
        case SYM_OR: value = Or(Formula(left, chosen), Formula(left->nextSibling, chosen)); break;
        case SYM_IMPLIES: value = Or(Not(Formula(left, chosen)), Formula(left->nextSibling, chosen)); break;
        case SYM_IFF: value = Iff(Formula(left, chosen), Formula(left->nextSibling, chosen)); break;
        }
    }
    }
    memo_.emplace(key, value);
    return value;
}

// Reports are dropped while the engine lexes its goals: a goal that is no
// sentence is the caller's to name.
void DropReport(int, const char*) {}

FormulaNode* ParseSentence(const char* text, TokenList* list)
{
    ReportSink previous = SetReportSink(DropReport);
    int count = Lex(text, list);
    SetReportSink(previous);
    if (count <= 0)
        return nullptr;
    FormulaNode* tree = Parse(list->tokens, count);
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
    char detail[200] = "";
};

void Solve(z3::context& ctx, const Cell* given, const std::vector<ParsedGoal>& goals,
           const std::vector<int>& usedNames, const std::atomic<int>& stop, SolverAnswer* answer)
{
    try {
        z3::optimize opt(ctx);
        Encoder encoder(ctx, given, stop);
        encoder.Board(usedNames, opt);
        int unassigned[VARIABLE_COUNT] = {NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL, NO_CELL};
        for (const ParsedGoal& goal : goals) {
            z3::expr value = encoder.Formula(goal.tree, unassigned);
            opt.add(goal.wanted ? value : !value);
        }
        encoder.Nearness(opt);
        if (stop.load()) {
            answer->outcome = WORLD_STOPPED;
            return;
        }
        switch (opt.check()) {
        case z3::unsat: {
            answer->outcome = WORLD_NONE;
            return;
        }
        case z3::sat: {
            encoder.ReadModel(opt.get_model(), answer->cells);
            answer->outcome = WORLD_FOUND;
            return;
        }
        default: {
            if (stop.load()) {
                answer->outcome = WORLD_STOPPED;
                return;
            }
            snprintf(answer->detail, sizeof answer->detail, "the solver gave no answer");
            answer->outcome = WORLD_FAULT;
            return;
        }
        }
    } catch (const SearchStopped&) {
        answer->outcome = WORLD_STOPPED;
    } catch (const SearchTooLarge&) {
        answer->outcome = WORLD_TOO_LARGE;
    } catch (const z3::exception& e) {
        answer->outcome = stop.load() ? WORLD_STOPPED : WORLD_FAULT;
        snprintf(answer->detail, sizeof answer->detail, "the solver failed: %s", e.msg());
    }
}

// The world's state that an inspection rebuilds, kept to be put back.
struct SavedWorld {
    Cell grid[GRID_CELLS];
    OccupiedCellList occupied;
    CellIndex binding[LABEL_MAX + 1];
    SavedWorld()
    {
        memcpy(grid, RurAvezo, sizeof grid);
        occupied = OccupiedCells;
        memcpy(binding, ConstantBinding, sizeof binding);
    }
    ~SavedWorld()
    {
        memcpy(RurAvezo, grid, sizeof grid);
        OccupiedCells = occupied;
        memcpy(ConstantBinding, binding, sizeof binding);
    }
};

// The check of a proposed world by the inspection itself: every goal is a
// sentence there with its wanted value. 1 when it passes; else 0 with the
// reason in detail.
int CheckWorld(const Cell* cells, const WorldGoal* goals, int count, char* detail, size_t capacity)
{
    SavedWorld saved;
    memcpy(RurAvezo, cells, sizeof RurAvezo);
    ReportSink previous = SetReportSink(DropReport);
    int passed = 1;
    for (int i = 0; i < count && passed; i++) {
        InspectionResult result = {0, 0, 0};
        if (!InspectLine(goals[i].text, &result) || !result.sentence || result.isTrue != (goals[i].wanted != 0)) {
            snprintf(detail, capacity, "the proposed world fails the inspection of sentence %d", i + 1);
            passed = 0;
        }
    }
    SetReportSink(previous);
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

int IsSentenceLine(const char* text)
{
    TokenList list;
    FormulaNode* tree = ParseSentence(text, &list);
    FreeTree(tree);
    return tree != nullptr;
}

const char* WorldSolverVersion()
{
    static char text[40];
    unsigned major = 0, minor = 0, build = 0, revision = 0;
    Z3_get_version(&major, &minor, &build, &revision);
    snprintf(text, sizeof text, "Z3 %u.%u.%u", major, minor, build);
    return text;
}

WorldSearchOutcome FindNearestWorld(const Cell given[GRID_CELLS], const WorldGoal* goals, int count,
                                    const EvaluationWatch* watch, WorldSearchResult* result)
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
            if (list.tokens[t] >= SYM_A && list.tokens[t] <= SYM_C9)
                used[ConstantLabel(list.tokens[t])] = true;
    }
    std::vector<int> usedNames;
    for (int label = 1; label <= LABEL_MAX; label++)
        if (used[label])
            usedNames.push_back(label);

    z3::context ctx;
    std::atomic<int> stop{0};
    SolverAnswer answer;
    if (watch == nullptr || watch->poll == nullptr) {
        Solve(ctx, given, parsed, usedNames, stop, &answer);
    } else {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread solver([&]() {
            Solve(ctx, given, parsed, usedNames, stop, &answer);
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            finished.notify_all();
        });
        auto start = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex);
        while (!finished.wait_for(lock, std::chrono::milliseconds(20), [&]() { return done; })) {
            if (stop.load())
                continue;
            lock.unlock();
            int elapsed = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
            if (watch->poll(elapsed)) {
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
    if (answer.outcome != WORLD_FOUND)
        return result->outcome;
    memcpy(result->cells, answer.cells, sizeof result->cells);
    result->changes = CountChangedSquares(given, result->cells);
    if (!CheckWorld(result->cells, goals, count, result->detail, sizeof result->detail)) {
        memset(result->cells, 0, sizeof result->cells);
        result->changes = 0;
        result->outcome = WORLD_FAULT;
    }
    return result->outcome;
}
