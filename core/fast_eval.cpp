// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator. A sentence is first rewritten into an equivalent form
// that is cheaper to evaluate, then evaluated for many objects at a time:
//  - every quantifier gets a variable of its own (an x bound again inside the
//    scope of another x becomes a new variable), negations are pushed down to
//    the atoms, → becomes ∨, and chains of ∧ or ∨ become one node with many
//    operands;
//  - every quantifier is pushed as far inward as it goes: ∀ spreads over the
//    operands of ∧ and ∃ over those of ∨, operands that do not mention the
//    quantified variable leave its scope, and a quantifier whose body does
//    not mention its variable disappears. With at least one object in the
//    world each of these steps keeps the truth value; an empty world goes to
//    SemVal. Atoms that cannot depend on the objects (x ＝ x, 왼쪽(x, x), an
//    atom of names only) become constants, which ∧ and ∨ absorb; so do a
//    formula met twice in one ∧ or ∨ and one met with its negation, and
//    A ↔ A (alike up to the names of bound variables, see SameFormula);
//  - on the way in, a quantifier whose body is an identity with it decides
//    by the number of objects (∀y y ≠ x fails, ∃y y ＝ x holds); ∀y (y ≠ t ∨
//    φ) and ∃y (y ＝ t ∧ φ) become φ with t for y (the one-point rules); ∨
//    is distributed over ∧ under ∀ (∧ over ∨ under ∃), and a small ↔
//    written out in ∧ and ∨, where that lets a part leave the scope. These
//    copy formulas, within budgets that hold however they nest: each node
//    they make is charged as it is made (GROWTH_MOST for the sentence, kept
//    or undone), each comparison of two formulas costs fuel (COMPARE_MOST)
//    and none is made without, and a distribution that makes its formula
//    more than GROWTH_FACTOR times as large is undone. The copies of one
//    part share its memo. When the copies make the sentence much larger, or
//    bound to much more work, than it is without them, it is evaluated
//    without them (see Prepare). A rewriting that runs past what most
//    sentences need first gives SemVal a bounded number of calls, about what
//    the rest of the rewriting would cost; when SemVal decides within them,
//    its value is the answer and the rewriting stops (see TryPlain);
//  - a block of quantifiers of one kind whose variables are all tied to each
//    other (no remembered value can help) is evaluated as a search: the
//    next variable's candidates are the AND of the masks that the objects
//    already chosen give, the most constrained variable first, one object
//    tried of those that every atom of the variable sees alike, a long
//    search shared out among threads. A quantified part of such a block
//    (a check) is asked once one of its variables is left; it gives the
//    block its instances for the block's other variables (∃y Q holds where
//    Q holds of a variable's object), read with the block's atoms given,
//    so that the search prunes before it asks, and the block without its
//    checks, when it decides, spares the checks altogether. A block whose
//    inner quantifiers a memo may still key runs its loops first and is
//    searched only when they run long;
//  - a formula is evaluated for all objects at once over one of its free
//    variables (its "vector" variable): the value is a 64-bit set of cells,
//    bit c for cell c, built from per-predicate masks; ∀ and ∃ over another
//    variable intersect or unite the bodies' sets, trying only the objects
//    that the body's parts without the vector variable leave open;
//  - every evaluation is told which cells still matter ("care"): the others
//    are decided already. ∧, ∨ and the quantifiers narrow it as they go and
//    stop when nothing matters any more: the short circuits of SemVal, for
//    64 objects at once;
//  - a quantified formula that will be asked again with the same values of
//    its free variables remembers its value.
// Nothing here reports: whatever the rewriting does not expect goes to the
// plain SemVal (evaluator.cpp), the reference that the tests compare with.
//
// The stages are files of their own (see fast_eval_internal.h); this one
// holds the entry points: taking the context's world, watch and clock, the
// preparation of a
// sentence (rewriting, the plain try, planning), FastSemVal and
// ExplainFastSemVal (whose printer is fast_eval_explain.cpp).
#include "core/fast_eval_internal.h"

using namespace fasteval;

// SemVal itself, with every variable unassigned.
static int PlainValue(EvalContext& ctx, const FormulaNode* root)
{
    VariableAssignment assignment;
    for (int v = 0; v < VARIABLE_COUNT; v++)
        assignment.slot[v] = NO_CELL;
    return SemVal(ctx, &assignment, root);
}

// Whether SemVal evaluates the formula at node without a report: its
// connectives and quantifiers well formed, each atom's terms variables that
// `bound` holds (bit i: SymbolTable index i) or names of objects, as Compile
// asks of the sentences it takes.
static int PlainTakes(FastState& E, const FormulaNode* node, unsigned bound)
{
    if (node == nullptr || node->symbol < 0 || node->symbol >= SYMBOL_COUNT)
        return 0;
    const Symbol& symbol = SymbolTable[node->symbol];
    const FormulaNode* first = node->firstChild;
    switch (symbol.symbolClass) {
    case SC_PREDICATE: {
        const FormulaNode* leaf = first;
        for (int i = 0; i < symbol.arity; i++, leaf = leaf->nextSibling) {
            if (leaf == nullptr || leaf->firstChild != nullptr)
                return 0;
            if (leaf->symbol >= SYM_X && leaf->symbol <= SYM_W) {
                if (!(bound & (1u << leaf->symbol)))
                    return 0;
            } else if (leaf->symbol >= SYM_A && leaf->symbol <= SYM_C9) {
                CellIndex c = E.binding[ConstantLabel(leaf->symbol)];
                if (c < 0 || c >= GRID_CELLS || E.kind[c] < 1 || E.kind[c] > KIND_MAX)
                    return 0;
            } else {
                return 0;
            }
        }
        return leaf == nullptr && symbol.arity >= 1 && symbol.arity <= 3;
    }
    case SC_CONNECTIVE: {
        if (first == nullptr)
            return 0;
        if (node->symbol == SYM_NOT)
            return first->nextSibling == nullptr && PlainTakes(E, first, bound);
        const FormulaNode* second = first->nextSibling;
        if (second == nullptr || second->nextSibling != nullptr)
            return 0;
        if (node->symbol != SYM_AND && node->symbol != SYM_OR && node->symbol != SYM_IMPLIES &&
            node->symbol != SYM_IFF)
            return 0;
        return PlainTakes(E, first, bound) && PlainTakes(E, second, bound);
    }
    case SC_QUANTIFIER: {
        if (first == nullptr || first->nextSibling != nullptr || first->symbol < SYM_X ||
            first->symbol > SYM_W || first->firstChild == nullptr || first->firstChild->nextSibling != nullptr)
            return 0;
        return PlainTakes(E, first->firstChild, bound | 1u << first->symbol);
    }
    default: {
        return 0;
    }
    }
}

// SemVal tried on the sentence being prepared, once its rewriting has run
// past what most sentences need (PLAIN_AFTER_GROWTH nodes copied or
// PLAIN_AFTER_COMPARES pairs compared): such a rewriting may cost tens of
// microseconds, and many of these sentences SemVal decides in a few. It
// gets knobs.plainCalls calls, about what the rest of the rewriting may
// cost; when it decides within them, its value is the answer and the
// rewriting stops at its next step; when not, what it found is thrown away
// and the preparation goes on, having lost at most that much.
// Asked for by SpreadIff (E.plain.early 1), before a ↔ with a ↔ inside is
// written out, it is tried sooner with PLAIN_EARLY_PER_OBJECT calls per
// object: enough for a sentence that a pass or two over the objects
// decides, and less than the rewriting's first microseconds, which such a
// ↔ makes long. When that try gives up, the full one may still follow.
[[gnu::noinline, gnu::cold]] void fasteval::TryPlain(FastState& E)
{
    if (E.plain.tried || E.plain.root == nullptr || E.knobs.plainCalls == 0)
        return;
    unsigned long long calls = E.knobs.plainCalls;
    if (E.plain.early == 1) { // asked for by SpreadIff: a shorter try, which the full one may follow
        E.plain.early = 2;
        calls = std::min(calls, (unsigned long long)PLAIN_EARLY_PER_OBJECT * (unsigned long long)E.count);
    } else {
        E.plain.early = 0;
    }
    E.plain.tried = calls == E.knobs.plainCalls;
    if (!PlainTakes(E, E.plain.root, 0)) {
        E.plain.tried = 1;
        return;
    }
    EvalContext& ctx = *E.ctx;
    const SemValBound outer = ctx.semValLimit;
    const unsigned long long before = ctx.semValCalls;
    ctx.semValLimit.until = std::min(outer.until, before + calls);
    ctx.semValLimit.spent = 0;
    const int value = PlainValue(ctx, E.plain.root);
    const int spent = ctx.semValLimit.spent;
    ctx.semValLimit = outer;
    if (spent) { // the calls that end the loops at once are not counted
        E.plain.calls = (long)calls;
        return;
    }
    E.plain.calls = (long)(ctx.semValCalls - before);
    E.plain.decided = 1;
    E.plain.value = value;
    E.plain.grown = GROWTH_MOST - E.growth;
    E.fuel = 0; // every rewriting under way stops at its next step, and no other one starts
    E.growth = 0;
    E.growthSpent = 1;
    E.compareFuel = 0;
}

// A bound on the work of evaluating the formula at index, in node visits:
// each node, as often as its free variables (and, for a quantifier, its
// own) take values, n^(free + 1), read as a tree (a node shared by several
// formulas counts once for each). Long runs of the loops below are cut
// short by the memos and the searches, but a formula that the bound finds
// larger is seldom cheaper. `known` holds the bounds of the nodes already
// met (a negative value: not yet).
static double WorkBound(FastState& E, int index, std::vector<double>* known)
{
    double& bound = (*known)[(size_t)index];
    if (bound >= 0)
        return bound;
    const FastNode n = E.nodes[index];
    double work = 1;
    const int exponent = CountBits(n.freeVars) + (n.op == OP_FORALL || n.op == OP_EXISTS);
    for (int i = 0; i < exponent; i++)
        work *= E.count;
    for (int i = 0; i < n.count; i++)
        work += WorkBound(E, E.operands[n.first + i], known);
    return (*known)[(size_t)index] = work;
}

// The nodes of the sentence as written (its terms too), at least as many
// as its compilation without the rewritings that copy has.
static long SentenceNodes(const FormulaNode* node)
{
    long count = 0;
    for (; node != nullptr; node = node->nextSibling)
        count += 1 + SentenceNodes(node->firstChild);
    return count;
}

// The sentence compiled with the rewritings of `rewrites`: its top node, or
// -1 for a sentence that SemVal handles. Each compilation has budgets of
// its own; the nodes of one made before stay as they are.
static int CompileSentence(FastState& E, const FormulaNode* root, unsigned rewrites)
{
    for (int v = 0; v < VARIABLE_COUNT; v++)
        E.scope[v] = -1;
    E.variables = 0;
    E.fuel = PUSH_FUEL;
    E.growth = GROWTH_MOST;
    E.compareFuel = COMPARE_MOST;
    E.compared = 0;
    E.copying = 0;
    E.growthSpent = 0;
    E.growthKept = 0;
    E.shared = 0;
    const unsigned chosen = E.knobs.rewrites;
    E.knobs.rewrites = rewrites;
    int top = Compile(E, root, 1);
    E.knobs.rewrites = chosen;
    FastPrepareStats& stats = E.lastPrepare;
    stats.growth = std::max(stats.growth, E.plain.decided ? E.plain.grown : GROWTH_MOST - E.growth);
    stats.growthKept = std::max(stats.growthKept, E.growthKept);
    stats.compared = std::max(stats.compared, E.compared);
    stats.steps = std::max(stats.steps, (long)(PUSH_FUEL - E.fuel));
    if (top < 0 || E.nodes[top].freeVars != 0)
        return -1;
    return top;
}

// The sentence rewritten and planned: its top node, or -1 for a sentence
// that SemVal handles. When the rewritings that copy (one-point,
// distribution, ↔ written out) copied something and made the formula more
// than SENTENCE_GROWTH_FACTOR times as large as the sentence, or its work
// bound passes WORK_CHECKED_FROM, the sentence is compiled again without
// them, and that form is taken instead when the copies made the formula more
// than SENTENCE_GROWTH_FACTOR times as large as it, or when its work bound is
// lower by more than WORK_MARGIN (see WorkBound: the bound does not see the
// searches that the copies may open, as a ↔ written out into two blocks, so
// a small difference decides nothing).
// What Prepare returns when SemVal, tried during the rewriting, decided the
// sentence (its value in E.plain.value).
constexpr int PREPARE_DECIDED = -2;

// The record of a preparation that SemVal ended (see TryPlain).
[[gnu::noinline, gnu::cold]] static int PlainDecided(FastState& E, std::chrono::steady_clock::time_point began)
{
    FastPrepareStats& stats = E.lastPrepare;
    stats.plainDecided = 1;
    stats.plainCalls = E.plain.calls;
    stats.widest = E.widestJunction;
    stats.nodesMade = (long)E.nodes.size();
    stats.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    return PREPARE_DECIDED;
}

static int Prepare(FastState& E, const FormulaNode* root)
{
    const auto began = std::chrono::steady_clock::now();
    FastPrepareStats& stats = E.lastPrepare;
    stats = FastPrepareStats{};
    stats.growthBudget = GROWTH_MOST;
    stats.compareBudget = COMPARE_MOST;
    stats.stepBudget = PUSH_FUEL;
    E.widestJunction = 0;
    E.nodes.clear();
    E.shapes.clear();
    E.sizes.clear();
    E.operands.clear();
    E.origin.clear();
    E.copied.clear();
    E.twinMemos.clear();
    E.memos.clear();
    E.searches.clear();
    E.wordsUsed = 0;
    E.scratch.clear();
    E.derivedCount = 0;
    E.plain.root = root;
    E.plain.tried = 0;
    E.plain.early = 0;
    E.plain.decided = 0;
    E.plain.calls = 0;
    const unsigned copying = REWRITE_ONE_POINT | REWRITE_DISTRIBUTE;
    int top = CompileSentence(E, root, E.knobs.rewrites);
    if (E.plain.decided)
        return PlainDecided(E, began);
    if (top < 0)
        return -1;
    const int rewritten = E.shared;
    stats.treeNodes = SizeOf(E, top);
    stats.originalNodes = stats.treeNodes;
    if (rewritten && (E.knobs.rewrites & copying)) {
        // The formula without the copies is compiled only when the one
        // with them may be costly: most sentences decide in microseconds.
        std::vector<double> known(E.nodes.size(), -1.0);
        stats.rewrittenWork = WorkBound(E, top, &known);
        const long written = SentenceNodes(root);
        int original = -1;
        if (stats.treeNodes > SENTENCE_GROWTH_FACTOR * written + SENTENCE_GROWTH_SLACK ||
            stats.rewrittenWork > WORK_CHECKED_FROM) {
            original = CompileSentence(E, root, E.knobs.rewrites & ~copying);
            if (E.plain.decided)
                return PlainDecided(E, began);
            if (original < 0)
                return -1;
            stats.originalNodes = SizeOf(E, original);
            known.resize(E.nodes.size(), -1.0);
            stats.originalWork = WorkBound(E, original, &known);
            stats.treeBudget = SENTENCE_GROWTH_FACTOR * stats.originalNodes + SENTENCE_GROWTH_SLACK;
            stats.workBudget = stats.originalWork * WORK_MARGIN;
        } else {
            stats.treeBudget = SENTENCE_GROWTH_FACTOR * written + SENTENCE_GROWTH_SLACK;
            stats.workBudget = WORK_CHECKED_FROM;
        }
        if (stats.treeNodes > stats.treeBudget || stats.rewrittenWork > stats.workBudget)
            top = -1;
        else
            top = Unshare(E, top); // -1 when the tree passes TREE_MOST nodes
        if (top < 0 && original < 0)
            original = CompileSentence(E, root, E.knobs.rewrites & ~copying);
        if (E.plain.decided)
            return PlainDecided(E, began);
        if (top < 0) {
            if (original < 0)
                return -1;
            top = original;
            stats.original = 1;
            stats.treeNodes = stats.originalNodes = SizeOf(E, original);
        }
    }
    Plan(E, top, NO_VECTOR, 0);
    stats.widest = E.widestJunction;
    stats.nodesMade = (long)E.nodes.size();
    stats.plainCalls = E.plain.calls;
    stats.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    return top;
}

// The evaluation of the sentence at root with the world, the watch and the
// clock that the caller set in E.
static int Evaluation(FastState& E, const FormulaNode* root)
{
    if (root == nullptr)
        return 0;
    if (E.occupied->count <= 0 || E.occupied->count > GRID_CELLS || !WorldRead(E))
        return PlainValue(*E.ctx, root);
    int top = Prepare(E, root);
    E.plain.root = nullptr;
    if (top == PREPARE_DECIDED)
        return E.plain.value;
    if (top < 0)
        return PlainValue(*E.ctx, root);
    std::fill(E.value, E.value + MAX_FAST_VARIABLES, E.cells[0]); // every id is bound by a loop before it is read
    for (int k = 0; k < E.derivedCount; k++)
        E.derivedKnown[k] = 0;
    E.start = ReadClock(E);
    E.polled = 0;
    E.stopped = 0;
    E.abortAt = 0;
    E.aborted = 0;
    int value = Truth(E, top);
    if (E.polled && E.watch.done != nullptr)
        E.watch.done();
    return E.stopped ? EVALUATION_STOPPED : value;
}

static std::string Explanation(FastState& E, const FormulaNode* root)
{
    if (root == nullptr)
        return std::string();
    if (E.occupied->count <= 0 || E.occupied->count > GRID_CELLS || !WorldRead(E))
        return "plan: SemVal, object by object (the world has no objects)\n";
    int top = Prepare(E, root);
    E.plain.root = nullptr;
    if (top == PREPARE_DECIDED && E.plain.early == 2)
        return std::string("plan: SemVal, tried before a ") + SymbolTable[SYM_IFF].text + " with a " +
               SymbolTable[SYM_IFF].text + " inside was written out, decided it within " +
               std::to_string(E.lastPrepare.plainCalls) + " calls\n";
    if (top == PREPARE_DECIDED)
        return "plan: SemVal, tried as the rewriting ran long, decided it within " +
               std::to_string(E.lastPrepare.plainCalls) + " calls\n";
    if (top < 0)
        return "plan: SemVal, object by object (the rewriting does not take this sentence)\n";
    std::string text;
    WriteExplanation(E, top, &text);
    if (E.lastPrepare.original)
        text += "plan: the rewritings that copy passed their budget: the form without them is evaluated\n";
    return text;
}

// ---------------------------------------------------------------------------
// The context's state
// ---------------------------------------------------------------------------

void FastEvalStateDeleter::operator()(FastEvalState* state) const
{
    delete state;
}

void MakeFastState(EvalContext& ctx)
{
    ctx.fast.reset(new FastEvalState());
    MakePositionTables(ctx.fast->E);
}

// E's copy of one of the context's functions. An empty one is not copied
// over an empty one: most evaluations have neither watch nor clock, and the
// shortest take a fraction of a microsecond.
template <typename Function>
[[gnu::noinline, gnu::cold]] static void CopyFunction(Function* copy, const Function& original)
{
    *copy = original;
}

// The world, watch and clock that E reads during one evaluation: those of
// the context, whose SemVal it calls when it tries the plain evaluation.
static FastState& EnterContext(EvalContext& ctx)
{
    FastState& E = FastStateOf(ctx);
    E.ctx = &ctx;
    E.world = ctx.world.cells;
    E.occupied = &ctx.occupied;
    E.binding = ctx.binding;
    if (E.watch.poll || ctx.watch.poll)
        CopyFunction(&E.watch.poll, ctx.watch.poll);
    if (E.watch.done || ctx.watch.done)
        CopyFunction(&E.watch.done, ctx.watch.done);
    if (E.clock || ctx.clock)
        CopyFunction(&E.clock, ctx.clock);
    return E;
}

int FastSemVal(EvalContext& ctx, const FormulaNode* root)
{
    return Evaluation(EnterContext(ctx), root);
}

std::string ExplainFastSemVal(EvalContext& ctx, const FormulaNode* root)
{
    return Explanation(EnterContext(ctx), root);
}

FastEvalKnobs& FastKnobsOf(EvalContext& ctx)
{
    return FastStateOf(ctx).knobs;
}

FastEvalKnobs FastKnobsIn(const EvalContext& ctx)
{
    return ctx.fast ? ctx.fast->E.knobs : FastEvalKnobs{};
}

const FastEvalCounters& FastCountersOf(const EvalContext& ctx)
{
    static constexpr FastEvalCounters NONE = {};
    return ctx.fast ? ctx.fast->E.counters : NONE;
}

const FastPrepareStats& FastLastPrepareOf(const EvalContext& ctx)
{
    static constexpr FastPrepareStats NONE = {};
    return ctx.fast ? ctx.fast->E.lastPrepare : NONE;
}
