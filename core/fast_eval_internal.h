// SPDX-License-Identifier: GPL-3.0-or-later
// What the stages of the fast evaluator share, and nothing else includes:
// the rewritten formula's nodes, the memos and the searched blocks, the
// evaluator's state record (FastState, with its plain try, knobs and
// counters: every stage takes it as E), the limits, and the helpers that
// more than one stage calls. The stages are
// fast_eval_rewrite.cpp (building and rewriting), fast_eval_plan.cpp
// (vector variables, memos, searched blocks), fast_eval_sets.cpp (the
// world's masks and the evaluation over object sets) and
// fast_eval_search.cpp (the search over object sets); fast_eval.cpp holds
// the entry points. The public face is core/fast_eval.h.
#pragma once

#include "core/fast_eval.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "core/predicates.h"
#include "core/symbols.h"
#include "core/world.h"

namespace fasteval {

// ---------------------------------------------------------------------------
// The tunable limits, one row each. Every row gives the name and the value,
// what the limit holds, what a larger value trades for a smaller one, and
// the benchmark (bench/) whose figures show the trade. None of them changes
// an answer: each decides only how much work a rewriting, a memo or a search
// may take before the evaluator goes a slower but sure way. The knobs that
// tests move (FastEvalKnobs, fast_eval.h) start from the *_DEFAULT rows.
//
//   name = value;               holds
//                               trades (larger: ... / smaller: ...)       bench
// ---------------------------------------------------------------------------

// -- Rewriting (fast_eval_rewrite.cpp) --
constexpr int PUSH_FUEL = 20000;            // rewriting steps for one sentence
                                            // more sentences fully rewritten / a bound on the preparation   bench_budgets
constexpr long GROWTH_MOST = 500;           // nodes the rewritings that copy may add for one sentence, kept or undone
                                            // more copies kept (faster evaluations) / longer preparations   bench_budgets
constexpr long COMPARE_MOST = 5000;         // node pairs the comparison of formulas visits for one sentence
                                            // more twins and negations found (absorb) / compare time         bench_budgets
constexpr int IFF_MOST = 40;                // nodes of a ↔ that is spread into ∧ and ∨
                                            // larger ↔ let parts leave a scope / copies that double a ↔      bench_budgets
constexpr int DISTRIBUTE_MOST = 16;         // operands of a ∧ (∨) that one distribution copies the rest to
                                            // wider distributions / a product of wide junctions             bench_budgets
constexpr long GROWTH_FACTOR = 4;           // times its size (as a tree) that one distribution may make a formula
                                            // more distributions kept / formulas that blow up as trees       bench_budgets
constexpr int SIZE_MOST = 1 << 28;          // nodes of a formula as a tree that SizeOf counts up to
                                            // an overflow guard only: no trade                               -
constexpr size_t TREE_MOST = 1u << 18;      // nodes of the rewritten formula as a tree
                                            // copies kept on big sentences / work of a shared part done again bench_worst
constexpr long SENTENCE_GROWTH_FACTOR = 32; // times its size that the rewritings that copy may make a sentence
                                            // copies kept / tree growth (then the uncopied form is evaluated) bench_budgets
constexpr long SENTENCE_GROWTH_SLACK = 64;  // nodes they may add to any sentence, however small
                                            // small sentences rewritten freely / nothing measurable          bench_budgets
constexpr double WORK_MARGIN = 4;           // times its work bound a rewritten sentence may pass the original's
                                            // copies kept on a guess / a rewriting that costs more than it saves bench_budgets
constexpr double WORK_CHECKED_FROM = 1e6;   // a work bound below which the copies are kept unweighed
                                            // less weighing of small sentences / a slow copy let through     bench_budgets
constexpr long PLAIN_AFTER_GROWTH = 64;     // nodes copied, and
constexpr long PLAIN_AFTER_COMPARES = 256;  // pairs compared, past which SemVal is tried first (see TryPlain)
                                            // fewer plain tries / long rewritings of sentences SemVal decides fast bench_budgets
constexpr long PLAIN_EARLY_PER_OBJECT = 48; // calls per object SemVal is given when tried before a ↔ with a ↔ inside is
                                            // written out (see SpreadIff), at most knobs.plainCalls
                                            // more sentences SemVal decides early / time lost when it does not bench_budgets
// knobs.plainCalls starts from FAST_EVAL_PLAIN_CALLS (fast_eval.h, 4096): the calls SemVal is given when tried
//                                          // more sentences SemVal decides / time lost when it does not     bench_budgets

// -- Memos (fast_eval_plan.cpp, fast_eval_sets.cpp) --
constexpr int MAX_MEMO_KEYS = 4;            // key variables of one memo (free variables but the vector one)
                                            // more parts remembered / memory: entries grow as objects^keys    bench_fasteval
constexpr size_t MEMO_NODE_ENTRIES = 1u << 18; // combinations one node may remember
                                            // more parts remembered / memory and clearing time               bench_fasteval
constexpr size_t MEMO_TOTAL_WORDS = 1u << 21;  // words all nodes together may use (16 MB)
                                            // more parts remembered / memory                                 bench_fasteval

// -- Searched blocks (fast_eval_plan.cpp, fast_eval_search.cpp) --
constexpr int SEARCH_FEWEST = 4;            // variables of a block worth a search
                                            // fewer searches (the loops, with memos) / searches of small blocks bench_worst
constexpr int SEARCH_MOST = 32;             // variables a search handles (bits of a block's masks)
                                            // larger blocks searched / wider search records                  bench_worst
constexpr int SEARCH_WIDEST = 5;            // free variables of an inner quantifier that no memo can key
                                            // blocks searched only when memos fail them / loops that memos cannot help bench_worst
constexpr int SEARCH_TENTATIVE = 4;         // free variables of one that a memo may key: a search if the loops run long
                                            // more blocks tried by loops first / a lost attempt before the search bench_worst
constexpr int DERIVED_MOST = 64;            // formulas of one free variable that one sentence makes into predicates
                                            // more constraints prune the search / their sets' evaluation      bench_worst
constexpr int INSTANCE_TERMS = 2;           // instances of one check added to the constraints
constexpr int INSTANCES_MOST = 8;           // instances added to one block
                                            // earlier pruning before the checks are asked / more constraints to test bench_worst
constexpr unsigned long long ATTEMPT_STEPS_DEFAULT = FAST_EVAL_ATTEMPT_STEPS; // knobs.attemptSteps: steps a tentative block runs its loops
                                            // chains the loops finish / time lost before the search takes over bench_worst
constexpr unsigned long long SEARCH_ALONE_DEFAULT = FAST_EVAL_SEARCH_ALONE; // knobs.searchAlone: nodes tried on one thread first
                                            // no thread start for small searches / later sharing of long ones bench_worst
constexpr unsigned long long SEARCH_CHECKED_TIMES = 4; // times knobs.searchAlone nodes a search with checks tries on one
                                            // thread first: shared out, each thread gets a copy of the state and asks the
                                            // checks with memos of its own, empty (see MakeHelperState)
                                            // no copies, no checks asked again for searches that end soon (f7_witness_4:
                                            // 15 % slower at 1, f7_witness_3: 9 % at 2) / later sharing of long ones bench_worst
constexpr unsigned long long COMPARE_AFTER_DEFAULT = FAST_EVAL_COMPARE_AFTER; // knobs.compareAfter: nodes before objects are told apart
                                            // cheaper small searches / alike objects tried again in long ones bench_worst
constexpr int COMPARE_LEFT = 2;             // variables left below one worth comparing objects for
                                            // comparing where it saves little / alike objects tried again     bench_worst
constexpr unsigned COMPARE_TRIAL = 2048;    // objects compared at one depth before it judges the gain
                                            // a surer judgement / time spent comparing where it does not pay bench_worst
constexpr int SEARCH_MOST_THREADS = 64;     // threads a search is shared out among, at most (knobs.threads 0: one per core)
                                            // use of large machines / threads started                        bench_worst
constexpr int SEARCH_WAIT_MS = 2;           // between two polls while the threads search
                                            // fewer wake-ups / a later 취소                                   -

// -- The watch (fast_eval_sets.cpp) --
constexpr unsigned long long POLL_EVERY = 4096; // steps between two polls (a power of 2)
                                            // less clock reading / a later 취소 and progress                  bench_inspect
constexpr unsigned long long ABORT_EVERY = 256; // steps between two looks at E.abortAt (a power of 2, at most POLL_EVERY)
                                            // less checking / a tentative attempt that overruns its steps     bench_worst

// ---------------------------------------------------------------------------
// The rewritten formula
// ---------------------------------------------------------------------------

enum FastOp : int {
    OP_ATOM,   // a predicate applied to terms, possibly negated
    OP_AND,    // every operand holds
    OP_OR,     // some operand holds
    OP_IFF,    // the two operands agree (negated: they differ)
    OP_FORALL, // the body holds for every object
    OP_EXISTS, // the body holds for some object
    OP_TRUE,   // holds, whatever the objects (x ＝ x, an atom of names only)
    OP_FALSE,  // fails, whatever the objects (x ≠ x, 왼쪽(x, x))
};

constexpr int MAX_FAST_VARIABLES = 64; // bits of a free-variable set
constexpr int NO_VECTOR = -1;          // the node has one truth value, not a set
constexpr int NO_MEMO = -1;
constexpr int NO_SEARCH = -1;

// A name among an atom's terms: the cell it denotes, below -1 so that it
// never equals a variable id nor NO_VECTOR.
static inline int ConstantTerm(CellIndex c) { return -2 - c; }
static inline CellIndex TermCell(int term) { return -2 - term; }

struct FastNode {
    FastOp op;
    int predicate;     // OP_ATOM: the SymbolTable index of the predicate
    int terms[3];      // OP_ATOM: a variable id (>= 0), or ConstantTerm(cell) for a name
    int variable;      // quantifiers: the id of the bound variable
    int first, count;  // operands: E.operands[first] .. E.operands[first + count - 1]
    int filter;        // quantifiers over a set: the operands of the body that ignore the
                       // set's variable, as a set over the bound one; -1 none (see Plan)
    uint64_t freeVars; // bit i: variable id i occurs free
    int depth;         // quantifiers nested in it, at most
    int vector;        // the variable its value ranges over, or NO_VECTOR
    int memo;          // its entry in E.memos, or NO_MEMO
    int search;        // quantifiers: its entry in E.searches, or NO_SEARCH (see MakeSearch)
    int8_t negated;    // OP_ATOM, OP_IFF: the value is inverted
    int8_t planned;    // Unshare has met it (small fields last: a node fills one cache line)
};


// A remembered quantified formula: its value for each combination of the
// objects its key variables (its free ones but the vector variable) denote,
// at E.words[base + ...]. For a node with a vector variable each combination
// has two words (the cells known so far, then their values); otherwise one
// word (0 not yet known, 1 false, 2 true).
struct FastMemo {
    int keyCount;              // 0..MAX_MEMO_KEYS
    int keys[MAX_MEMO_KEYS];   // variable ids of the key, in order
    size_t base;               // first word in E.words
    size_t size;               // its words
    int cleared;               // its words are set to 0: done when it is first asked, as many never are
};
// A memo given to a copy of a formula (see Unshare), for the other copies
// planned alike: they have one value, remembered once.
struct TwinMemo {
    int origin;     // the formula they are copies of
    int vector;     // their vector variable
    int memo;       // the memo in E.memos
};

// A block of quantifiers of one kind over formulas without quantifiers,
// evaluated as a search for objects (see MakeSearch): ∃ blocks look for
// objects that make every constraint hold, ∀ blocks for objects that make
// every constraint fail (a counterexample).
struct FastSearch {
    int exists;                     // 1 ∃, 0 ∀
    int variableCount;
    int widest;                     // the most free variables of a quantifier inside the block
    int relaxed;                    // the block without its checks in E.searches (see AddInstances), or NO_SEARCH
    int tentative;                  // tried quantifier by quantifier first (see BlockTruth)
    int variables[SEARCH_MOST];     // the ids the block binds
    std::vector<int> constraints;   // the nodes that must hold (∃) or fail (∀)
    std::vector<uint32_t> uses;     // per constraint: bit i when it mentions variables[i]
    std::vector<int> checks;        // the same with quantifiers: asked once one variable of theirs is left
    std::vector<uint32_t> checkUses;
    std::vector<int> checkSets;     // [k * SEARCH_MOST + i]: check k planned as a set over variables[i]
    // The atoms that mention each variable, in the constraints and the
    // checks, for telling its objects apart (see AlikeTried): those of
    // variables[i] at atoms[atomFirst[i]] .. atoms[atomFirst[i + 1] - 1].
    // Gathered once the search has gone on for a while (see SearchFrom).
    mutable std::vector<struct SearchAtom> atoms;
    mutable std::vector<int> atomFirst;
    mutable int atomsReady;
    std::vector<int> derived;       // the predicates made of formulas that its constraints use (see Derive)
    int narrowing[SEARCH_MOST];     // per variable: its constraints that few objects meet (see MakeSearch)
};

// An allocator that leaves the elements it makes without a value, for the
// memos' words: a memo's words are set when it is first asked (see MemoOf),
// so that the pages of those never asked are never touched (a thread's copy
// of the state, see MakeHelperState, asks few of them).
template <typename T>
struct UnsetAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        typedef UnsetAllocator<U> other;
    };
    UnsetAllocator() = default;
    template <typename U>
    UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// What each term of an atom stands for, seen from the search.
enum TermRole : int8_t {
    ROLE_FIXED,  // a name, or a variable bound outside the block: known throughout
    ROLE_BLOCK,  // a variable of the block (its index in `block`)
    ROLE_INNER,  // a variable bound inside a check: ranges over every object
};
struct SearchAtom {
    int node;
    TermRole role[3];
    int8_t block[3]; // ROLE_BLOCK: the variable's index in the block
};

// What the caller of an evaluation wants to know about the care cells.
enum CareMode : int {
    MODE_EXACT, // the value of every care cell
    MODE_ALL,   // only whether it holds for every care cell: all-ones if so, else 0
    MODE_ANY,   // only whether it holds for some care cell: all-ones if so, else 0
};


// The plain evaluation tried first on a sentence whose rewriting runs long
// (see TryPlain), rebuilt for each sentence.
struct PlainTry {
    const FormulaNode* root; // the sentence being prepared
    int tried;               // SemVal was tried on it with knobs.plainCalls (once a sentence at most)
    int early;               // the last try is the shorter one before a ↔ with a ↔ inside is written out:
                             // 1 asked for (see SpreadIff), 2 made (see TryPlain)
    int decided;             // and decided it within knobs.plainCalls calls: the rewriting stops
    int value;               // what it found
    long calls;              // the calls it took, or was given when it did not decide
    long grown;              // nodes the rewritings that copy had made when it decided
};

// The masks of the three-place predicate, from the predicate table
// (core/predicates.h) by way of the constant table of the squares' masks
// (see MakePositionTables), and what the predicates of kinds say of each
// kind, from which each world's masks are made (see ReadWorld). Rows by
// their index in PredicateTable.
struct PredicateMasks {
    const uint64_t (*betweenOuter)[GRID_CELLS];      // [m][e]: o with 가운데(o, m, e) (a constant table, fast_eval_sets.cpp)
    const uint64_t (*betweenMiddle)[GRID_CELLS];     // [a][e]: o with 가운데(a, o, e)
    int8_t ofKinds[PREDICATE_COUNT];                 // the row reads the objects' kinds
    int8_t kindHolds[PREDICATE_COUNT][KIND_MAX + 1][KIND_MAX + 1]; // [p][a][b]: p holds of an object of kind a
                                                     // (one place), or of one of kind a and one of kind b (two)
};

// The world as ReadWorld last read it, so that a sentence inspected in the
// world of the one before does not read it again.
struct WorldCopy {
    int valid;                    // the copies below are those ReadWorld read
    int readable;                 // what ReadWorld returned for them
    Cell cells[GRID_CELLS];
    OccupiedCellList occupied;
};

// The evaluator's state: its knobs and counters, the world it reads, the
// masks, and what it builds for each sentence. One per context (see
// FastEvalState); nothing of it is shared with another context. A search
// shared out among threads gives each thread a record of its own and lets
// them only read this one while they search; a search with checks gives
// each a copy of this state besides, which its checks write
// (fast_eval_search.cpp).
struct FastState {
    FastEvalKnobs knobs;          // what the tests and the grading may set (fast_eval.h)
    FastEvalCounters counters;    // what it counts, over the state's life
    FastPrepareStats lastPrepare; // what the last preparation of a sentence did
    PlainTry plain;               // the plain try of the sentence being prepared
    const Cell* world;                // the board, set at each entry
    const OccupiedCellList* occupied; // its objects (the domain of the quantifiers), set at each entry
    const CellIndex* binding;         // for each label the cell of the object bearing it, set at each entry
    EvalContext* ctx;                 // the entry's context, for the calls of SemVal
    WorldCopy lastWorld;          // the world ReadWorld last read
    PredicateMasks tables;        // the masks of the predicates of squares, made with the state
    std::vector<FastNode> nodes;  // the rewritten formula, its nodes by index
    std::vector<uint64_t> shapes; // by node: ShapeOf it as it was made, once asked (0 before)
    std::vector<int> sizes;       // by node: its nodes as a tree as it was made, once asked (0 before; see SizeOf)
    std::vector<int> operands;    // operand lists of the nodes
    std::vector<int> scratch;     // a stack of node lists while rewriting
    std::vector<int> flat;        // NewJunction's operands before they are stored
    std::vector<int> substituted; // by node: what Substitute made of it, or -1
    std::vector<int> substitutedNodes; // the nodes whose entry is set
    std::vector<FastMemo> memos;  // the remembering nodes
    std::vector<int> origin;      // by node: the node Unshare copied it from (first of the copies), or -1
    std::vector<int8_t> copied;   // by node: Unshare made copies of it
    std::vector<struct TwinMemo> twinMemos; // the memos that copies of one formula share
    std::vector<FastSearch> searches; // the blocks evaluated as searches
    std::vector<uint64_t, UnsetAllocator<uint64_t>> words; // their remembered values; it only grows
    size_t wordsUsed;             // words given out to this sentence's memos
    int scope[VARIABLE_COUNT];    // while compiling: the id each of x..w stands for, or -1
    int variables;                // ids given out so far
    int variableSymbol[MAX_FAST_VARIABLES]; // by id: the variable (SYM_X..SYM_W) it was written as, for ExplainFastSemVal
    int fuel;                     // rewriting steps left
    long growth;                  // nodes that distribution, ↔ and substitution may still add
    long compareFuel;             // pairs of formulas that may still be compared (see Compares)
    long compared;                // pairs of formulas compared, counted where they are (see FastPrepareStats)
    int copying;                  // rewritings that copy are under way: each node made is charged to growth
    int growthSpent;              // one of them ran out of growth and was undone: no other one starts
    long growthKept;              // nodes made by them that the formula keeps (see EndCopying)
    int widestJunction;           // operands of the widest ∧ or ∨ made
    int shared;                   // they ran: a node may have several parents (see Unshare)
    CellIndex value[MAX_FAST_VARIABLES]; // while evaluating: the cell each bound id denotes
    uint64_t domain;              // the cells of the occupied cells
    int count;                    // how many objects
    CellIndex cells[GRID_CELLS];  // the objects, in the order of the occupied cells
    int position[GRID_CELLS];     // a cell's place in cells, for memo keys
    ObjectKind kind[GRID_CELLS];  // the kind standing on each cell
    uint64_t unary[SYMBOL_COUNT]; // one-place predicates: the cells they hold of
    uint64_t binary[PREDICATE_COUNT][2][GRID_CELLS]; // [p][pos][other]: o with p(o, other) (pos 0), p(other, o)
                                  // (pos 1), p a row of PredicateTable: those of squares made with the state,
                                  // those of kinds for the objects of each world (see MakePositionTables)
    EvaluationWatch watch;        // the context's, copied at each entry; empty poll: nothing watches
    EvaluationClock clock;        // the context's, copied at each entry; empty: SteadyMilliseconds
    double start;                 // the clock when the evaluation began
    int polled;                   // the watch has been asked during this evaluation
    int stopped;                  // the watch said stop: every loop unwinds
    unsigned long long abortAt;   // while a tentative block runs its loops: counters.steps where it gives up, else 0
    int aborted;                  // it gave up: `stopped` is its doing, not the watch's
    int derivedCount;             // one-place predicates made of formulas (see Derive)
    int derivedRoot[DERIVED_MOST];  // the formula, planned as a set over its variable
    int derivedKnown[DERIVED_MOST]; // its set is in derived[k]
    uint64_t derived[DERIVED_MOST]; // the cells where it holds
    int helper;                   // a thread's copy (see MakeHelperState): its searches are never shared out again
};



// ---------------------------------------------------------------------------
// What one stage calls of another (each is described where it is defined)
// ---------------------------------------------------------------------------

[[gnu::noinline, gnu::cold]] void TryPlain(FastState& E); // fast_eval.cpp
// The rewritten formula under top and its plan, as ExplainFastSemVal gives them (fast_eval_explain.cpp).
void WriteExplanation(FastState& E, int top, std::string* text);
void MakePositionTables(FastState& E);
int WorldRead(FastState& E);
uint64_t AtomMaskIn(const FastState& E, const FastNode& node, int vector, const CellIndex* value);
int NewNode(FastState& E, const FastNode& node);
FastNode BlankNode(FastOp op);
int NewConstant(FastState& E, int value);
int NewJunction(FastState& E, FastOp op, const int* parts, int count, int negated);
int CountBits(uint64_t v);
int Mentions(FastState& E, int node, int variable);
int SubstituteOnce(FastState& E, int index, int variable, int term);
int SizeOf(FastState& E, int index);
int TreeSize(FastState& E, int index, int most);
int Compile(FastState& E, const FormulaNode* node, int positive);
int Unshare(FastState& E, int index);
void CollectSearchAtoms(FastState& E, const FastSearch* search);
void Plan(FastState& E, int index, int vector, uint64_t bound);
double SteadyMilliseconds();
void Poll(FastState& E);
[[gnu::noinline]] void ClearMemo(FastState& E, FastMemo* memo);
size_t MemoEntry(FastState& E, const FastMemo& memo);
uint64_t EvaluateSet(FastState& E, int index, uint64_t care, CareMode mode);
[[gnu::noinline]] int SearchTruth(FastState& E, int index);
int Truth(FastState& E, int index);

// The places of a predicate: a one-place predicate made of a formula (see
// Derive) is numbered after the language's own.
static inline int Arity(int predicate)
{
    return predicate >= SYMBOL_COUNT ? 1 : SymbolTable[predicate].arity;
}

// The same with the objects that the evaluation's variables denote.
static inline uint64_t AtomMask(FastState& E, const FastNode& node, int vector)
{
    return AtomMaskIn(E, node, vector, E.value);
}

// 1 when a and b are atoms of one predicate over the same terms (either
// may be negated).
[[gnu::always_inline]] static inline int SameAtom(const FastNode& a, const FastNode& b)
{
    if (a.op != OP_ATOM || b.op != OP_ATOM || a.predicate != b.predicate)
        return 0;
    for (int i = 0; i < Arity(a.predicate); i++)
        if (a.terms[i] != b.terms[i])
            return 0;
    return 1;
}

static inline double ReadClock(FastState& E)
{
    return E.clock ? E.clock() : SteadyMilliseconds();
}

// Counts a step; asks the watch every POLL_EVERY steps. 1 once it said stop.
static inline int Tick(FastState& E)
{
    if ((++E.counters.steps & (ABORT_EVERY - 1)) == 0 && !E.stopped) {
        if ((E.counters.steps & (POLL_EVERY - 1)) == 0 && E.watch.poll != nullptr)
            Poll(E);
        if (E.abortAt != 0 && E.counters.steps >= E.abortAt && !E.stopped)
            E.stopped = E.aborted = 1; // unwinds as a stop does; BlockTruth takes it back
    }
    return E.stopped;
}

// The memo of a node that has one, its words cleared on the first ask.
static inline const FastMemo& MemoOf(FastState& E, const FastNode& node)
{
    FastMemo& memo = E.memos[node.memo];
    if (__builtin_expect(!memo.cleared, 0))
        ClearMemo(E, &memo);
    return memo;
}

// The value of any node: a set over its vector variable, or its one truth
// value as all ones or 0.
static inline uint64_t Evaluate(FastState& E, int index, uint64_t care, CareMode mode)
{
    const FastNode& node = E.nodes[index];
    if (node.vector == NO_VECTOR)
        return Truth(E, index) ? ~0ull : 0;
    if (care == 0)
        return 0;
    if (node.memo == NO_MEMO)
        return EvaluateSet(E, index, care, mode);
    const FastMemo& memo = MemoOf(E, node);
    uint64_t* entry = &E.words[memo.base + 2 * MemoEntry(E, memo)];
    uint64_t wanted = care & ~entry[0];
    if (wanted != 0) {
        uint64_t found = EvaluateSet(E, index, wanted, MODE_EXACT);
        if (E.stopped)
            return 0;
        entry[1] = (entry[1] & entry[0]) | (found & wanted);
        entry[0] |= wanted;
    }
    return entry[1];
}

} // namespace fasteval

// A context's fast evaluator (core/context.h): made on its first use there.
struct FastEvalState {
    fasteval::FastState E;
};

// The state of ctx, made when it has none.
void MakeFastState(EvalContext& ctx);
inline fasteval::FastState& FastStateOf(EvalContext& ctx)
{
    if (__builtin_expect(!ctx.fast, 0))
        MakeFastState(ctx);
    return ctx.fast->E;
}
