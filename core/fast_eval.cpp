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
#include "core/fast_eval.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "core/symbols.h"
#include "core/world.h"

unsigned long long FastEvalSteps = 0;
unsigned FastEvalRewrites = REWRITE_ALL;
int FastEvalThreads = 0;
unsigned long long FastEvalSearchAlone = 1u << 14;
unsigned long long FastEvalAttemptSteps = 1u << 17;
unsigned long long FastEvalCompareAfter = 256;
unsigned long long FastEvalPlainCalls = FAST_EVAL_PLAIN_CALLS;
unsigned long long FastEvalSearches = 0;
unsigned long long FastEvalSharedSearches = 0;
FastPrepareStats FastEvalLastPrepare;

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

constexpr int MAX_MEMO_KEYS = 4;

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
constexpr size_t MEMO_NODE_ENTRIES = 1u << 18;  // combinations one node may remember
constexpr size_t MEMO_TOTAL_WORDS = 1u << 21;   // words all nodes together may use
constexpr int PUSH_FUEL = 20000;                // rewriting steps for one sentence
constexpr long GROWTH_MOST = 500;               // nodes the rewritings that copy may add for one sentence
constexpr size_t TREE_MOST = 1u << 18;          // nodes of the rewritten formula as a tree
constexpr long COMPARE_MOST = 5000;             // node pairs the comparison of formulas visits for one sentence
constexpr int IFF_MOST = 40;                    // nodes of a ↔ that is spread into ∧ and ∨
constexpr int DISTRIBUTE_MOST = 16;             // operands of a ∧ (∨) that one distribution copies the rest to
constexpr long GROWTH_FACTOR = 4;               // times its size (as a tree) that one distribution may make a formula
constexpr int SIZE_MOST = 1 << 28;              // nodes of a formula as a tree that SizeOf counts up to
constexpr long SENTENCE_GROWTH_FACTOR = 32;     // times its size that the rewritings that copy may make a sentence
constexpr long SENTENCE_GROWTH_SLACK = 64;      // nodes they may add to any sentence, however small
constexpr double WORK_MARGIN = 4;               // times its work bound a rewritten sentence may pass the original's
constexpr double WORK_CHECKED_FROM = 1e6;       // a work bound below which the copies are kept unweighed
constexpr long PLAIN_AFTER_GROWTH = 64;         // nodes copied, and
constexpr long PLAIN_AFTER_COMPARES = 256;      // pairs compared, past which SemVal is tried first (see TryPlain)

// A block of quantifiers of one kind over formulas without quantifiers,
// evaluated as a search for objects (see MakeSearch): ∃ blocks look for
// objects that make every constraint hold, ∀ blocks for objects that make
// every constraint fail (a counterexample).
constexpr int SEARCH_FEWEST = 4;  // variables of a block worth a search
constexpr int SEARCH_MOST = 32;   // variables a search handles
constexpr int SEARCH_WIDEST = 5;  // free variables of an inner quantifier that no memo can key
constexpr int SEARCH_TENTATIVE = 4; // free variables of one that a memo may key: a search if the loops run long
constexpr int DERIVED_MOST = 64;  // formulas of one free variable that one sentence makes into predicates
constexpr int INSTANCE_TERMS = 2; // instances of one check added to the constraints
constexpr int INSTANCES_MOST = 8; // instances added to one block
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

constexpr unsigned long long POLL_EVERY = 4096; // steps between two polls (a power of 2)
constexpr unsigned long long ABORT_EVERY = 256; // steps between two looks at E.abortAt (a power of 2, at most POLL_EVERY)

// The evaluator's state, rebuilt for each sentence.
static struct {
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
    std::vector<uint64_t> words;  // their remembered values; it only grows
    size_t wordsUsed;             // words given out to this sentence's memos
    int scope[VARIABLE_COUNT];    // while compiling: the id each of x..w stands for, or -1
    int variables;                // ids given out so far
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
    uint64_t domain;              // the cells of OccupiedCells
    int count;                    // how many objects
    CellIndex cells[GRID_CELLS];  // the objects, in the order of OccupiedCells
    int position[GRID_CELLS];     // a cell's place in cells, for memo keys
    ObjectKind kind[GRID_CELLS];  // the kind standing on each cell
    uint64_t unary[SYMBOL_COUNT]; // one-place predicates: the cells they hold of
    uint64_t sizeBelow[3];        // cells whose size rank is below r (larger objects)
    uint64_t sizeAbove[3];        // cells whose size rank is above r (smaller objects)
    EvaluationWatch watch;        // installed by SetEvaluationWatch
    EvaluationClock clock;        // installed by SetEvaluationClock; null: SteadyMilliseconds
    double start;                 // the clock when the evaluation began
    int polled;                   // the watch has been asked during this evaluation
    int stopped;                  // the watch said stop: every loop unwinds
    unsigned long long abortAt;   // while a tentative block runs its loops: FastEvalSteps where it gives up, else 0
    int aborted;                  // it gave up: `stopped` is its doing, not the watch's
    int derivedCount;             // one-place predicates made of formulas (see Derive)
    int derivedRoot[DERIVED_MOST];  // the formula, planned as a set over its variable
    int derivedKnown[DERIVED_MOST]; // its set is in derived[k]
    uint64_t derived[DERIVED_MOST]; // the cells where it holds
} E;

// The plain evaluation tried first on a sentence whose rewriting runs long
// (see TryPlain), rebuilt for each sentence.
static struct {
    const FormulaNode* root; // the sentence being prepared
    int tried;               // SemVal was tried on it (once a sentence at most)
    int decided;             // and decided it within FastEvalPlainCalls calls: the rewriting stops
    int value;               // what it found
    long calls;              // the calls it took, or was given when it did not decide
    long grown;              // nodes the rewritings that copy had made when it decided
} Plain;

// ---------------------------------------------------------------------------
// Masks of the predicates that depend on positions only, made once
// ---------------------------------------------------------------------------

static struct {
    int ready;
    uint64_t columnsLeftOf[GRID_COLUMNS];  // cells in a column left of k
    uint64_t columnsRightOf[GRID_COLUMNS]; // cells in a column right of k
    uint64_t rowsBehind[GRID_ROWS];        // cells in a row above (behind) r
    uint64_t rowsFrontOf[GRID_ROWS];       // cells in a row below (in front of) r
    uint64_t betweenOuter[GRID_CELLS][GRID_CELLS];  // [m][e]: o with 가운데(o, m, e)
    uint64_t betweenMiddle[GRID_CELLS][GRID_CELLS]; // [a][e]: o with 가운데(a, o, e)
} T;

static inline uint64_t CellBit(CellIndex c) { return 1ull << c; }

// The places of a predicate: a one-place predicate made of a formula (see
// Derive) is numbered after the language's own.
static inline int Arity(int predicate)
{
    return predicate >= SYMBOL_COUNT ? 1 : SymbolTable[predicate].arity;
}

static void MakePositionTables()
{
    if (T.ready)
        return;
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        for (int k = 0; k < GRID_COLUMNS; k++) {
            if (CellColumn(c) < k)
                T.columnsLeftOf[k] |= CellBit(c);
            if (CellColumn(c) > k)
                T.columnsRightOf[k] |= CellBit(c);
        }
        for (int r = 0; r < GRID_ROWS; r++) {
            if (CellRow(c) < r)
                T.rowsBehind[r] |= CellBit(c);
            if (CellRow(c) > r)
                T.rowsFrontOf[r] |= CellBit(c);
        }
    }
    for (CellIndex a = 0; a < GRID_CELLS; a++)
        for (CellIndex b = 0; b < GRID_CELLS; b++)
            for (CellIndex o = 0; o < GRID_CELLS; o++) {
                if (CellBetween(o, a, b))
                    T.betweenOuter[a][b] |= CellBit(o);
                if (CellBetween(a, o, b))
                    T.betweenMiddle[a][b] |= CellBit(o);
            }
    T.ready = 1;
}

// The world as the evaluation sees it: the objects, their kinds, and the
// masks of the predicates that depend on kinds. 0 when some object bears a
// kind outside 1..9 (only a damaged world could), which SemVal then handles.
static int ReadWorld()
{
    E.domain = 0;
    E.count = OccupiedCells.count;
    for (int p = SYM_EQUAL; p <= SYM_BETWEEN; p++)
        E.unary[p] = 0;
    for (int r = 0; r < 3; r++)
        E.sizeBelow[r] = E.sizeAbove[r] = 0;
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        E.kind[c] = RurAvezo[c].kind;
        E.position[c] = 0;
    }
    for (int i = 0; i < E.count; i++) {
        CellIndex c = OccupiedCells.cells[i];
        if (c < 0 || c >= GRID_CELLS || E.kind[c] < 1 || E.kind[c] > KIND_MAX)
            return 0;
        E.cells[i] = c;
        E.position[c] = i;
        E.domain |= CellBit(c);
    }
    for (int i = 0; i < E.count; i++) {
        CellIndex c = E.cells[i];
        ObjectKind k = E.kind[c];
        static const int SHAPE_PREDICATE[3] = {SYM_CIRCLE, SYM_SQUARE, SYM_TRIANGLE}; // by shape number
        static const int SIZE_PREDICATE[3] = {SYM_LARGE, SYM_MEDIUM, SYM_SMALL};      // by size rank
        E.unary[SHAPE_PREDICATE[KindShape(k)]] |= CellBit(c);
        E.unary[SIZE_PREDICATE[KindSize(k)]] |= CellBit(c);
        for (int r = 0; r < 3; r++) {
            if (KindSize(k) < r)
                E.sizeBelow[r] |= CellBit(c);
            if (KindSize(k) > r)
                E.sizeAbove[r] |= CellBit(c);
        }
    }
    return 1;
}

// The world as ReadWorld last read it, so that a sentence inspected in the
// world of the one before does not read it again.
static struct {
    int valid;                    // the copies below are those ReadWorld read
    int readable;                 // what ReadWorld returned for them
    Cell cells[GRID_CELLS];
    OccupiedCellList occupied;
} LastWorld;

// ReadWorld's answer, reading the world only when it is not the one read last.
static int WorldRead()
{
    const size_t occupiedBytes = sizeof(int) + sizeof(CellIndex) * (size_t)OccupiedCells.count;
    if (LastWorld.valid && LastWorld.occupied.count == OccupiedCells.count &&
        memcmp(LastWorld.cells, RurAvezo, sizeof LastWorld.cells) == 0 &&
        memcmp(&LastWorld.occupied, &OccupiedCells, occupiedBytes) == 0)
        return LastWorld.readable;
    memcpy(LastWorld.cells, RurAvezo, sizeof LastWorld.cells);
    memcpy(&LastWorld.occupied, &OccupiedCells, occupiedBytes);
    LastWorld.readable = ReadWorld();
    LastWorld.valid = 1;
    return LastWorld.readable;
}

// ---------------------------------------------------------------------------
// Atoms
// ---------------------------------------------------------------------------

// The objects o for which the two-place predicate holds of (o, other) when
// pos is 0, or of (other, o) when pos is 1.
static uint64_t BinaryMask(int predicate, int pos, CellIndex other)
{
    int column = CellColumn(other), row = CellRow(other);
    int size = KindSize(E.kind[other]);
    switch (predicate) {
    case SYM_EQUAL: {
        return CellBit(other);
    }
    case SYM_NOT_EQUAL: {
        return ~CellBit(other);
    }
    case SYM_LARGER: {
        return pos == 0 ? E.sizeBelow[size] : E.sizeAbove[size];
    }
    case SYM_SMALLER: {
        return pos == 0 ? E.sizeAbove[size] : E.sizeBelow[size];
    }
    case SYM_LEFT: {
        return pos == 0 ? T.columnsLeftOf[column] : T.columnsRightOf[column];
    }
    case SYM_RIGHT: {
        return pos == 0 ? T.columnsRightOf[column] : T.columnsLeftOf[column];
    }
    case SYM_FRONT: {
        return pos == 0 ? T.rowsFrontOf[row] : T.rowsBehind[row];
    }
    case SYM_BACK: {
        return pos == 0 ? T.rowsBehind[row] : T.rowsFrontOf[row];
    }
    }
    return 0; // Compile admits no other two-place predicate
}

// The objects o for which the atom holds when every occurrence of variable
// `vector` denotes o (vector may be NO_VECTOR: then the atom's one truth
// value is reported through the bit of the first argument's cell).
static uint64_t AtomMaskIn(const FastNode& node, int vector, const CellIndex* value)
{
    int arity = Arity(node.predicate);
    CellIndex cells[3] = {0, 0, 0};
    int pos = -1, occurrences = 0;
    for (int i = 0; i < arity; i++) {
        int t = node.terms[i];
        if (t == vector) {
            pos = i;
            occurrences++;
        } else {
            cells[i] = t >= 0 ? value[t] : TermCell(t);
        }
    }
    uint64_t mask;
    if (occurrences >= 2) {
        // x＝x holds of every object; ≠, the strict orders and 가운데 with a
        // repeated argument of none.
        mask = node.predicate == SYM_EQUAL ? ~0ull : 0;
    } else if (arity == 1) {
        mask = node.predicate < SYMBOL_COUNT ? E.unary[node.predicate] : E.derived[node.predicate - SYMBOL_COUNT];
    } else if (arity == 2) {
        mask = pos == 1 ? BinaryMask(node.predicate, 1, cells[0]) : BinaryMask(node.predicate, 0, cells[1]);
    } else if (pos == 1) {
        mask = T.betweenMiddle[cells[0]][cells[2]];
    } else if (pos == 2) {
        mask = T.betweenOuter[cells[1]][cells[0]]; // 가운데(a, m, o) = 가운데(o, m, a)
    } else {
        mask = T.betweenOuter[cells[1]][cells[2]];
    }
    if (occurrences == 0) // every argument is known: the first one's bit says it
        mask = (mask >> cells[0]) & 1 ? ~0ull : 0;
    return node.negated ? ~mask : mask;
}

// The same with the objects that the evaluation's variables denote.
static inline uint64_t AtomMask(const FastNode& node, int vector)
{
    return AtomMaskIn(node, vector, E.value);
}

// ---------------------------------------------------------------------------
// Building and rewriting
// ---------------------------------------------------------------------------

// A hash of what a formula looks like that its negation, the names of its
// bound variables and the order of operands leave unchanged: formulas that
// SameFormula finds alike or opposite have the same, so that different
// shapes are told apart at once.
static uint64_t Shape(int index);

static uint64_t ShapeOf(const FastNode& node)
{
    constexpr uint64_t MIX = 0x9E3779B97F4A7C15ull;
    switch (node.op) {
    case OP_ATOM: {
        return ((uint64_t)node.predicate + 1) * MIX;
    }
    case OP_TRUE:
    case OP_FALSE: {
        return 7 * MIX;
    }
    default: {
        uint64_t sum = 0; // the same in any order
        for (int i = 0; i < node.count; i++)
            sum += Shape(E.operands[node.first + i]);
        const uint64_t kind = node.op == OP_IFF ? 3 : node.op == OP_AND || node.op == OP_OR ? 5 : 11;
        uint64_t h = (sum ^ (kind << 56) ^ (uint64_t)node.count) * MIX;
        return h ^ (h >> 31);
    }
    }
}

[[gnu::noinline, gnu::cold]] static void TryPlain();

static int NewNode(const FastNode& node)
{
    E.growth -= E.copying != 0; // a node made by a rewriting that copies is charged as it is made
    if (E.copying != 0 && GROWTH_MOST - E.growth == PLAIN_AFTER_GROWTH)
        TryPlain();
    E.shapes.push_back(0); // not known yet: see Shape
    E.sizes.push_back(0);
    E.nodes.push_back(node);
    return (int)E.nodes.size() - 1;
}

// ShapeOf the formula at index, worked out when first asked (never 0).
static uint64_t Shape(int index)
{
    uint64_t& shape = E.shapes[(size_t)index];
    if (shape == 0)
        shape = ShapeOf(E.nodes[index]) | 1;
    return shape;
}

// Whether one more pair of formulas may be compared: each comparison, of
// atoms as of formulas, costs one unit of E.compareFuel, and none is made
// once the fuel is spent (the two are then taken as different, which is
// never wrong, only less thorough).
static inline int Compares()
{
    if (E.compareFuel <= 0)
        return 0;
    E.compareFuel--;
    if (COMPARE_MOST - E.compareFuel == PLAIN_AFTER_COMPARES)
        TryPlain();
    return 1;
}

// Where the nodes and operand lists stood when a rewriting that copies
// began, so that it can be undone: everything made since is dropped (nothing
// older refers to it), but stays charged to E.growth, which bounds the work
// of the attempts as well as what they leave. Once the growth is spent, the
// rewritings under way stop at their next step and are undone, and no other
// one starts.
struct Undo {
    size_t nodes, operands;
};

static Undo StartCopying()
{
    E.copying++;
    return Undo{E.nodes.size(), E.operands.size()};
}

// A rewriting that copies is taken; when it is the outermost one under
// way, what it made since `undo` stays in the formula.
static void EndCopying(const Undo& undo)
{
    E.copying--;
    if (E.copying == 0)
        E.growthKept += (long)(E.nodes.size() - undo.nodes);
}

// Whether a rewriting that copies may start.
static inline int MayCopy()
{
    return E.growth > 0 && !E.growthSpent;
}

static void UndoCopying(const Undo& undo)
{
    if (E.growth <= 0)
        E.growthSpent = 1;
    E.nodes.resize(undo.nodes);
    E.shapes.resize(undo.nodes);
    E.sizes.resize(undo.nodes);
    E.operands.resize(undo.operands);
    E.copying--;
}

static FastNode BlankNode(FastOp op)
{
    FastNode n;
    n.op = op;
    n.predicate = 0;
    n.negated = 0;
    n.terms[0] = n.terms[1] = n.terms[2] = 0;
    n.variable = -1;
    n.first = 0;
    n.count = 0;
    n.filter = -1;
    n.freeVars = 0;
    n.depth = 0;
    n.vector = NO_VECTOR;
    n.memo = NO_MEMO;
    n.planned = 0;
    n.search = NO_SEARCH;
    return n;
}

static int NewConstant(int value)
{
    return NewNode(BlankNode(value ? OP_TRUE : OP_FALSE));
}

static int IsConstant(int node)
{
    return E.nodes[node].op == OP_TRUE || E.nodes[node].op == OP_FALSE;
}

// The atom in one spelling of each meaning, so that an atom and its
// negation look alike but for the flag: ≠ is ＝ negated, 더크다(a, b) is
// 더작다(b, a), 오른쪽(a, b) is 왼쪽(b, a), 뒤(a, b) is 앞(b, a), the two
// sides of ＝ and the two ends of 가운데 in ascending order.
static void SpellAtom(FastNode* n)
{
    switch (n->predicate) {
    case SYM_NOT_EQUAL: {
        n->predicate = SYM_EQUAL;
        n->negated = !n->negated;
        break;
    }
    case SYM_LARGER: {
        n->predicate = SYM_SMALLER;
        std::swap(n->terms[0], n->terms[1]);
        break;
    }
    case SYM_RIGHT: {
        n->predicate = SYM_LEFT;
        std::swap(n->terms[0], n->terms[1]);
        break;
    }
    case SYM_BACK: {
        n->predicate = SYM_FRONT;
        std::swap(n->terms[0], n->terms[1]);
        break;
    }
    }
    if (n->predicate == SYM_EQUAL && n->terms[0] > n->terms[1])
        std::swap(n->terms[0], n->terms[1]);
    if (n->predicate == SYM_BETWEEN && n->terms[0] > n->terms[2])
        std::swap(n->terms[0], n->terms[2]);
}

// The node of an atom whose predicate, negation and terms are set: its free
// variables from its terms. An atom of names only is decided now; so is one
// that repeats a variable: x ＝ x always holds, ≠, the strict orders and
// 가운데 never.
static int FinishAtom(FastNode n)
{
    int arity = Arity(n.predicate);
    n.freeVars = 0;
    for (int i = 0; i < arity; i++)
        if (n.terms[i] >= 0)
            n.freeVars |= 1ull << n.terms[i];
    if (FastEvalRewrites & REWRITE_ABSORB)
        SpellAtom(&n);
    if (n.freeVars == 0 && n.predicate < SYMBOL_COUNT)
        return NewConstant(AtomMask(n, NO_VECTOR) != 0);
    int repeated = (arity >= 2 && n.terms[0] == n.terms[1] && n.terms[0] >= 0) ||
                   (arity == 3 && n.terms[2] >= 0 && (n.terms[2] == n.terms[0] || n.terms[2] == n.terms[1]));
    if (repeated)
        return NewConstant((n.predicate == SYM_EQUAL) != (n.negated != 0));
    return NewNode(n);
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

// The bound variables that correspond while two formulas are compared: the
// one's a[i] is the other's b[i], the innermost last.
struct Renaming {
    int a[MAX_FAST_VARIABLES];
    int b[MAX_FAST_VARIABLES];
    int count;
};

// Whether term ta of one formula and tb of the other denote the same object
// under the renaming: the innermost binder of either decides.
static int SameTerm(int ta, int tb, const Renaming& r)
{
    for (int i = r.count - 1; i >= 0; i--)
        if (r.a[i] == ta || r.b[i] == tb)
            return r.a[i] == ta && r.b[i] == tb;
    return ta == tb;
}

static int SameTerms(const FastNode& a, const FastNode& b, const Renaming& r)
{
    const int arity = Arity(a.predicate);
    int same = 1;
    for (int i = 0; i < arity && same; i++)
        same = SameTerm(a.terms[i], b.terms[i], r);
    if (same || (a.predicate != SYM_EQUAL && a.predicate != SYM_BETWEEN))
        return same;
    // ＝ and the ends of 가운데 are symmetric, and their order by id may differ
    // between two formulas whose bound variables differ.
    const int last = arity - 1;
    return SameTerm(a.terms[0], b.terms[last], r) && SameTerm(a.terms[last], b.terms[0], r) &&
           (arity == 2 || SameTerm(a.terms[1], b.terms[1], r));
}

static FastOp Dual(FastOp op)
{
    switch (op) {
    case OP_AND: return OP_OR;
    case OP_OR: return OP_AND;
    case OP_FORALL: return OP_EXISTS;
    case OP_EXISTS: return OP_FORALL;
    case OP_TRUE: return OP_FALSE;
    case OP_FALSE: return OP_TRUE;
    default: return op;
    }
}

// 1 when the formulas at a and b say the same (opposite 0) or the one the
// negation of the other (opposite 1), read alike up to the names of their
// bound variables and the order of the operands of ∧, ∨ and ↔. 0 says
// nothing: the matching of operands is greedy, and E.compareFuel bounds the
// work for one sentence.
static int SameFormula(int a, int b, int opposite, Renaming* r)
{
    if (a == b && !opposite && r->count == 0)
        return 1;
    const FastNode& x = E.nodes[a];
    const FastNode& y = E.nodes[b];
    if (y.op != (opposite ? Dual(x.op) : x.op) || x.depth != y.depth || x.count != y.count ||
        Shape(a) != Shape(b) || !Compares())
        return 0;
    E.compared++;
    const int* xs = E.operands.data() + x.first;
    const int* ys = E.operands.data() + y.first;
    switch (x.op) {
    case OP_TRUE:
    case OP_FALSE: {
        return 1;
    }
    case OP_ATOM: {
        return x.predicate == y.predicate && (x.negated != y.negated) == (opposite != 0) && SameTerms(x, y, *r);
    }
    case OP_IFF: {
        if ((x.negated != y.negated) != (opposite != 0))
            return 0;
        return (SameFormula(xs[0], ys[0], 0, r) && SameFormula(xs[1], ys[1], 0, r)) ||
               (SameFormula(xs[0], ys[1], 0, r) && SameFormula(xs[1], ys[0], 0, r));
    }
    case OP_FORALL:
    case OP_EXISTS: {
        r->a[r->count] = x.variable;
        r->b[r->count] = y.variable;
        r->count++;
        int same = SameFormula(xs[0], ys[0], opposite, r);
        r->count--;
        return same;
    }
    default: { // ∧ and ∨: each operand of a matches one of b not matched yet
        uint64_t used = 0;
        if (x.count > 64)
            return 0;
        for (int i = 0; i < x.count; i++) {
            int found = -1;
            if (SameFormula(xs[i], ys[i], opposite, r) && !((used >> i) & 1))
                found = i;
            for (int k = 0; k < y.count && found < 0; k++)
                if (k != i && !((used >> k) & 1) && SameFormula(xs[i], ys[k], opposite, r))
                    found = k;
            if (found < 0)
                return 0;
            used |= 1ull << found;
        }
        return 1;
    }
    }
}

// The same for two formulas with no bound variables around them: 1 when they
// say the same, 2 when the one is the negation of the other, 0 when neither
// is seen. Atoms are told apart at once; a pair of compound formulas only
// once their shapes agree.
[[gnu::noinline]] static int SameOrOppositeFormula(int a, int b)
{
    const FastNode& x = E.nodes[a];
    const FastNode& y = E.nodes[b];
    Renaming r;
    r.count = 0;
    if (y.op == x.op && SameFormula(a, b, 0, &r))
        return 1;
    if (y.op == Dual(x.op) && SameFormula(a, b, 1, &r))
        return 2;
    return 0;
}

[[gnu::always_inline]] static inline int SameOrOpposite(int a, int b)
{
    if (a == b)
        return 1;
    const FastNode& x = E.nodes[a];
    const FastNode& y = E.nodes[b];
    if (!Compares())
        return 0;
    E.compared++;
    if (x.op == OP_ATOM || y.op == OP_ATOM) {
        if (!SameAtom(x, y))
            return 0;
        return x.negated == y.negated ? 1 : 2;
    }
    if (x.freeVars != y.freeVars || x.depth != y.depth || x.count != y.count)
        return 0;
    return SameOrOppositeFormula(a, b);
}

// A node with the given operands (op is OP_AND, OP_OR or OP_IFF); parts may
// lie in E.scratch. An operand of the same ∧ or ∨ gives its own operands
// instead; a true operand of ∧ and a false one of ∨ are left out, a false
// operand of ∧ or a true one of ∨ decides it; an operand met again is left
// out, and one met with its negation decides it too (A ∧ ∼A fails, A ∨ ∼A
// holds), as A ↔ A and A ↔ ∼A are decided; a ∧ or ∨ of one operand is that
// operand, of none the constant.
static int NewJunction(FastOp op, const int* parts, int count, int negated)
{
    FastNode n = BlankNode(op);
    n.negated = negated;
    if (op == OP_IFF) {
        if (IsConstant(parts[0]) && IsConstant(parts[1]))
            return NewConstant((E.nodes[parts[0]].op == E.nodes[parts[1]].op) != (negated != 0));
        // A ↔ A holds and A ↔ ∼A fails.
        if (parts[0] == parts[1])
            return NewConstant(!negated);
        if (FastEvalRewrites & REWRITE_ABSORB) {
            int same = SameOrOpposite(parts[0], parts[1]);
            if (same != 0)
                return NewConstant((same == 1) != (negated != 0));
        }
        n.first = (int)E.operands.size();
        for (int i = 0; i < count; i++) {
            E.operands.push_back(parts[i]);
            n.freeVars |= E.nodes[parts[i]].freeVars;
            n.depth = std::max(n.depth, E.nodes[parts[i]].depth);
        }
        n.count = count;
        return NewNode(n);
    }
    const FastOp neutral = op == OP_AND ? OP_TRUE : OP_FALSE;
    const int absorb = (FastEvalRewrites & REWRITE_ABSORB) != 0;
    E.flat.clear();
    for (int i = 0; i < count; i++) {
        const FastNode& part = E.nodes[parts[i]];
        if (part.op == neutral)
            continue;
        if (part.op == OP_TRUE || part.op == OP_FALSE)
            return NewConstant(part.op == OP_TRUE);
        if (part.op == op)
            for (int k = 0; k < part.count; k++)
                E.flat.push_back(E.operands[part.first + k]);
        else
            E.flat.push_back(parts[i]);
    }
    size_t kept = 0;
    for (size_t i = 0; i < E.flat.size(); i++) {
        const int part = E.flat[i];
        const FastNode& p = E.nodes[part];
        int same = 0;
        if (absorb && p.op == OP_ATOM) { // atoms against atoms
            for (size_t k = 0; k < kept && same == 0 && Compares(); k++) {
                E.compared++;
                const FastNode& o = E.nodes[E.flat[k]];
                if (o.op == OP_ATOM && o.predicate == p.predicate && SameAtom(o, p))
                    same = o.negated == p.negated ? 1 : 2;
            }
        } else if (absorb && p.depth > 0) { // formulas with quantifiers, costly to evaluate twice, against their like
            for (size_t k = 0; k < kept && same == 0 && Compares(); k++) {
                E.compared++;
                const int other = E.flat[k];
                const FastNode& o = E.nodes[other];
                if (other == part)
                    same = 1;
                else if (o.depth == p.depth && o.freeVars == p.freeVars && o.count == p.count)
                    same = SameOrOppositeFormula(other, part);
            }
        } else {
            for (size_t k = 0; k < kept && same == 0 && Compares(); k++, E.compared++)
                same = E.flat[k] == part;
        }
        if (same == 2)
            return NewConstant(neutral != OP_TRUE);
        if (same == 0)
            E.flat[kept++] = part;
    }
    if (kept == 0)
        return NewConstant(neutral == OP_TRUE);
    if (kept == 1)
        return E.flat[0];
    n.first = (int)E.operands.size();
    for (size_t i = 0; i < kept; i++) {
        const FastNode& part = E.nodes[E.flat[i]];
        E.operands.push_back(E.flat[i]);
        n.freeVars |= part.freeVars;
        n.depth = std::max(n.depth, part.depth);
    }
    n.count = (int)kept;
    E.widestJunction = std::max(E.widestJunction, n.count);
    return NewNode(n);
}

static int NewQuantifier(FastOp op, int variable, int body)
{
    FastNode n = BlankNode(op);
    n.variable = variable;
    n.first = (int)E.operands.size();
    n.count = 1;
    E.operands.push_back(body);
    n.freeVars = E.nodes[body].freeVars & ~(1ull << variable);
    n.depth = E.nodes[body].depth + 1;
    return NewNode(n);
}

static int CountBits(uint64_t v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        n++;
    return n;
}

static int Mentions(int node, int variable)
{
    return (int)((E.nodes[node].freeVars >> variable) & 1);
}

static int PushQuantifier(FastOp op, int variable, int body, int* moved);

// Whether the node is an identity between variable and another term:
// 1 variable ＝ term, 0 variable ≠ term, -1 neither; *term is then set.
static int IdentityWith(int node, int variable, int* term)
{
    const FastNode& n = E.nodes[node];
    if (n.op != OP_ATOM || (n.predicate != SYM_EQUAL && n.predicate != SYM_NOT_EQUAL))
        return -1;
    if (n.terms[0] == variable && n.terms[1] != variable)
        *term = n.terms[1];
    else if (n.terms[1] == variable && n.terms[0] != variable)
        *term = n.terms[0];
    else
        return -1;
    return (n.predicate == SYM_EQUAL) != (n.negated != 0);
}

// The formula at index with term (a variable id or a name's ConstantTerm) in
// place of every free occurrence of variable, rewritten again where that
// decides atoms or lets quantifiers move. Every quantifier has a variable of
// its own, so term is never captured. E.substituted maps the nodes already
// done (see SubstituteOnce).
static int Substitute(int index, int variable, int term)
{
    if (!Mentions(index, variable))
        return index;
    if ((size_t)index < E.substituted.size() && E.substituted[(size_t)index] >= 0)
        return E.substituted[(size_t)index];
    if (E.growth <= 0) // out of growth: the one-point rule that called it is undone
        return index;
    const FastNode n = E.nodes[index]; // a copy: the node list grows below
    int result;
    if (n.op == OP_ATOM) {
        FastNode atom = n;
        for (int i = 0; i < 3; i++)
            if (atom.terms[i] == variable)
                atom.terms[i] = term;
        result = FinishAtom(atom);
    } else if (n.op == OP_FORALL || n.op == OP_EXISTS) {
        int m = 0;
        int body = Substitute(E.operands[n.first], variable, term);
        result = PushQuantifier(n.op, n.variable, body, &m);
    } else {
        const size_t base = E.scratch.size(); // each call below leaves E.scratch as it found it
        for (int i = 0; i < n.count; i++) {
            int part = Substitute(E.operands[n.first + i], variable, term);
            E.scratch.push_back(part);
        }
        result = NewJunction(n.op, &E.scratch[base], n.count, n.negated);
        E.scratch.resize(base);
    }
    if (E.substituted.size() <= (size_t)index)
        E.substituted.resize((size_t)index + 1, -1);
    E.substituted[(size_t)index] = result;
    E.substitutedNodes.push_back(index);
    return result;
}

// Substitute for one rewriting step: what it did is forgotten afterwards, as
// the next step substitutes another variable.
static int SubstituteOnce(int index, int variable, int term)
{
    int result = Substitute(index, variable, term);
    for (int node : E.substitutedNodes)
        E.substituted[(size_t)node] = -1;
    E.substitutedNodes.clear();
    return result;
}

// The negation of the formula at index, negations pushed to the atoms. A
// quantifier keeps its variable: the copy stands beside the original, never
// inside it.
static int Negate(int index)
{
    const FastNode n = E.nodes[index]; // a copy: the node list grows below
    switch (n.op) {
    case OP_ATOM: {
        FastNode atom = n;
        atom.negated = !n.negated;
        atom.planned = 0;
        return NewNode(atom);
    }
    case OP_TRUE:
    case OP_FALSE: {
        return NewConstant(n.op == OP_FALSE);
    }
    case OP_IFF: {
        const int parts[2] = {E.operands[n.first], E.operands[n.first + 1]};
        return NewJunction(OP_IFF, parts, 2, !n.negated);
    }
    case OP_FORALL:
    case OP_EXISTS: {
        return NewQuantifier(n.op == OP_FORALL ? OP_EXISTS : OP_FORALL, n.variable, Negate(E.operands[n.first]));
    }
    default: {
        std::vector<int> parts;
        for (int i = 0; i < n.count; i++)
            parts.push_back(Negate(E.operands[n.first + i]));
        return NewJunction(n.op == OP_AND ? OP_OR : OP_AND, parts.data(), n.count, 0);
    }
    }
}

// The nodes of the formula at index as it was made, read as a tree (up to
// SIZE_MOST), worked out once for each node: while the sentence is compiled
// no node changes once made.
static int SizeOf(int index)
{
    int& size = E.sizes[(size_t)index];
    if (size == 0) {
        const FastNode& n = E.nodes[index];
        long sum = 1;
        for (int i = 0; i < n.count; i++)
            sum += SizeOf(E.operands[n.first + i]);
        size = (int)std::min(sum, (long)SIZE_MOST);
    }
    return size;
}

// Nodes in the formula at index read as a tree, counted up to `most`.
static int TreeSize(int index, int most)
{
    const FastNode& n = E.nodes[index];
    int size = 1;
    for (int i = 0; i < n.count && size <= most; i++)
        size += TreeSize(E.operands[n.first + i], most - size);
    return size;
}

// A ↔ B as the junction that the quantifier `op` spreads over: (∼A ∨ B) ∧
// (A ∨ ∼B) under ∀, (A ∧ B) ∨ (∼A ∧ ∼B) under ∃ (with ∼B for B when the ↔ is
// negated); -1 when the ↔ is no small formula (IFF_MOST nodes), whose copies
// stay few. A ↔ with quantifiers is spread only when it mentions at least
// SEARCH_WIDEST variables (no memo can key its parts), and only when
// `quantified` allows: ∀…(A ↔ B) is then ∀…(∼A ∨ B) ∧ ∀…(A ∨ ∼B), two
// searches for a counterexample, each over the atoms of one side with the
// other side checked where its variables have objects (see MakeSearch).
static int SpreadIff(FastOp op, int index, int quantified)
{
    const FastNode n = E.nodes[index];
    if (n.op != OP_IFF || !(FastEvalRewrites & REWRITE_DISTRIBUTE) || !MayCopy() ||
        (n.depth > 0 && (!quantified || !(FastEvalRewrites & REWRITE_SEARCH) ||
                         __builtin_popcountll(n.freeVars) < SEARCH_WIDEST)) ||
        SizeOf(index) > IFF_MOST)
        return -1;
    const Undo undo = StartCopying();
    int a = E.operands[n.first];
    int b = n.negated ? Negate(E.operands[n.first + 1]) : E.operands[n.first + 1];
    int notA = Negate(a), notB = Negate(b);
    const FastOp inner = op == OP_FORALL ? OP_OR : OP_AND;
    const int first[2] = {op == OP_FORALL ? notA : a, b};
    const int second[2] = {a, op == OP_FORALL ? notB : notA};
    int both[2] = {NewJunction(inner, first, 2, 0), 0};
    if (op == OP_EXISTS) {
        const int neither[2] = {notA, notB};
        both[1] = NewJunction(inner, neither, 2, 0);
    } else {
        both[1] = NewJunction(inner, second, 2, 0);
    }
    int result = NewJunction(op == OP_FORALL ? OP_AND : OP_OR, both, 2, 0);
    if (E.growth <= 0) {
        UndoCopying(undo);
        return -1;
    }
    EndCopying(undo);
    E.shared = 1;
    return result;
}

// 1 when, under a quantifier of variable whose body is the node, something
// leaves the quantifier's scope or the body is decided: it is a constant,
// does not mention variable, or is a `split` junction with an operand that
// does not mention it.
static int SomethingLeaves(int node, int variable, FastOp split)
{
    const FastNode& n = E.nodes[node];
    if (IsConstant(node) || !Mentions(node, variable))
        return 1;
    if (n.op != split)
        return 0;
    for (int i = 0; i < n.count; i++)
        if (!Mentions(E.operands[n.first + i], variable))
            return 1;
    return 0;
}

// ∀y (R ∨ (C1 ∧ … ∧ Ck)) as ∀y (R ∨ C1) ∧ … ∧ ∀y (R ∨ Ck), and ∃y (R ∧ (C1 ∨
// … ∨ Ck)) likewise with ∧ and ∨ exchanged, for the first operand C of
// `parts` (all of which mention y) with which that lets some part of some
// R ∨ Ci leave y's scope; -1 when none does. C has at most DISTRIBUTE_MOST
// operands, so that R is not copied without bound.
static int Distribute(FastOp op, int variable, const std::vector<int>& parts)
{
    if (!MayCopy())
        return -1;
    const FastOp spread = op == OP_FORALL ? OP_AND : OP_OR;
    const FastOp split = op == OP_FORALL ? OP_OR : OP_AND;
    long before = 0; // the formula as a tree, for GROWTH_FACTOR
    for (int part : parts)
        before += SizeOf(part);
    for (size_t d = 0; d < parts.size(); d++) {
        const FastNode c = E.nodes[parts[d]];
        if (c.op != spread || c.count > DISTRIBUTE_MOST)
            continue;
        const Undo undo = StartCopying();
        std::vector<int> clauses, clause;
        int leaves = 0;
        for (int i = 0; i < c.count; i++) {
            clause.clear();
            for (size_t k = 0; k < parts.size(); k++)
                if (k != d)
                    clause.push_back(parts[k]);
            clause.push_back(E.operands[c.first + i]);
            clauses.push_back(NewJunction(split, clause.data(), (int)clause.size(), 0));
            // Something leaves the scope, or the conjunct is a quantifier of
            // the same kind over many variables, with which the clause makes
            // one block that a search may take.
            const FastNode& conjunct = E.nodes[E.operands[c.first + i]];
            leaves |= SomethingLeaves(clauses.back(), variable, split) ||
                      (conjunct.op == op && CountBits(conjunct.freeVars) >= SEARCH_TENTATIVE);
        }
        // Over GROWTH_FACTOR already before the quantifier goes into the
        // clauses: not taken, and nothing spent on pushing it.
        const long most = GROWTH_FACTOR * (before + 1);
        long spreadSize = 1;
        for (int clause : clauses)
            spreadSize += SizeOf(clause);
        if (!leaves || spreadSize > most) {
            UndoCopying(undo);
            continue;
        }
        int result = -1;
        for (size_t i = 0; i < clauses.size() && E.growth > 0; i++) {
            int m = 0;
            clauses[i] = PushQuantifier(op, variable, clauses[i], &m);
            if (i + 1 == clauses.size())
                result = NewJunction(spread, clauses.data(), (int)clauses.size(), 0);
        }
        // Over the budget, or a tree more than GROWTH_FACTOR times the size
        // of what it replaces: not taken.
        if (result < 0 || E.growth <= 0 || SizeOf(result) > most) {
            UndoCopying(undo);
            return -1;
        }
        EndCopying(undo);
        E.shared = 1;
        return result;
    }
    return -1;
}

// A formula that says what `op variable body` says, with the quantifier
// pushed as far into the body as it goes. *moved is set to 1 when anything
// left the quantifier's scope (else the result is the quantifier over the
// body as it stands). Every step holds in a world with at least one object:
//  - ∀ spreads over ∧ and ∃ over ∨; operands of ∨ under ∀ (of ∧ under ∃)
//    that do not mention the variable leave its scope;
//  - ∀y y ≠ t fails and ∃y y ＝ t holds (t is one of the objects); ∀y y ＝ t
//    holds with one object only, ∃y y ≠ t with two or more;
//  - ∀y (y ≠ t ∨ φ) is φ[t/y] and ∃y (y ＝ t ∧ φ) is φ[t/y]: only y = t can
//    make a difference;
//  - ∨ is distributed over a ∧ under ∀ (∧ over ∨ under ∃) where that lets a
//    part leave the scope (see Distribute).
// Uses E.scratch above its present size as a stack, and leaves it as found.
static int PushQuantifier(FastOp op, int variable, int body, int* moved)
{
    if (!Mentions(body, variable)) { // ∀x φ and ∃x φ are φ when x is not in φ
        *moved = 1;
        return body;
    }
    if (E.fuel <= 0 || (E.copying && E.growth <= 0)) // out of steps, or inside a copy out of growth
        return NewQuantifier(op, variable, body);
    E.fuel--;
    const FastOp spread = op == OP_FORALL ? OP_AND : OP_OR; // ∀ over ∧, ∃ over ∨
    const FastOp split = op == OP_FORALL ? OP_OR : OP_AND;  // operands without x leave
    const FastNode b = E.nodes[body]; // a copy: the node list grows below
    int term = 0;
    if (FastEvalRewrites & REWRITE_IDENTITY) {
        int sense = IdentityWith(body, variable, &term);
        if (sense >= 0) {
            *moved = 1;
            if (op == OP_FORALL)
                return NewConstant(sense == 1 && E.count == 1);
            return NewConstant(sense == 1 || E.count >= 2);
        }
    }
    if (b.op == split && (FastEvalRewrites & REWRITE_ONE_POINT) && MayCopy()) {
        const int point = op == OP_FORALL ? 0 : 1; // the identity that φ needs only at y = t
        for (int i = 0; i < b.count; i++)
            if (IdentityWith(E.operands[b.first + i], variable, &term) == point) {
                const size_t base = E.scratch.size();
                for (int k = 0; k < b.count; k++)
                    if (k != i)
                        E.scratch.push_back(E.operands[b.first + k]);
                const Undo undo = StartCopying();
                int joined = NewJunction(split, &E.scratch[base], b.count - 1, 0);
                E.scratch.resize(base);
                int result = SubstituteOnce(joined, variable, term);
                if (E.growth <= 0) { // over the budget: not taken
                    UndoCopying(undo);
                    break;
                }
                EndCopying(undo);
                *moved = 1;
                E.shared = 1;
                return result;
            }
    }
    if (b.op == OP_IFF) {
        int spreadForm = SpreadIff(op, body, 1);
        if (spreadForm >= 0) {
            int m = 0;
            int result = PushQuantifier(op, variable, spreadForm, &m);
            *moved |= m;
            return result;
        }
    }
    const size_t base = E.scratch.size();
    int result;
    if (b.op == spread) {
        for (int i = 0; i < b.count; i++) {
            int m = 0;
            int part = PushQuantifier(op, variable, E.operands[b.first + i], &m);
            E.scratch.push_back(part);
        }
        *moved = 1;
        result = NewJunction(spread, &E.scratch[base], b.count, 0);
    } else if (b.op == split) {
        // The operands without x first, then those with x.
        int outside = 0;
        for (int i = 0; i < b.count; i++)
            if (!Mentions(E.operands[b.first + i], variable)) {
                E.scratch.push_back(E.operands[b.first + i]);
                outside++;
            }
        for (int i = 0; i < b.count; i++)
            if (Mentions(E.operands[b.first + i], variable))
                E.scratch.push_back(E.operands[b.first + i]);
        int inside = b.count - outside;
        int distributed = -1, spreadable = 0;
        for (int i = 0; i < inside && (FastEvalRewrites & REWRITE_DISTRIBUTE); i++) {
            const FastNode& part = E.nodes[E.scratch[base + outside + i]];
            spreadable |= part.op == spread || (part.op == OP_IFF && part.depth == 0);
        }
        if (inside >= 2 && spreadable) {
            std::vector<int> parts(E.scratch.begin() + (long)(base + outside), E.scratch.end());
            for (int& part : parts) {
                int spreadForm = SpreadIff(op, part, 0);
                if (spreadForm >= 0 && E.nodes[spreadForm].op == spread)
                    part = spreadForm;
            }
            distributed = Distribute(op, variable, parts);
        }
        if (distributed >= 0) {
            E.scratch.resize(base + outside);
            E.scratch.push_back(distributed);
            *moved = 1;
            result = NewJunction(split, &E.scratch[base], outside + 1, 0);
        } else if (outside == 0) {
            result = NewQuantifier(op, variable, body);
        } else {
            int m = 0, rest;
            if (inside == 1) {
                rest = PushQuantifier(op, variable, E.scratch[base + outside], &m);
            } else {
                int joined = NewJunction(split, &E.scratch[base + outside], inside, 0);
                rest = NewQuantifier(op, variable, joined);
            }
            E.scratch.resize(base + outside);
            E.scratch.push_back(rest);
            *moved = 1;
            result = NewJunction(split, &E.scratch[base], outside + 1, 0);
        }
    } else if (b.op == op) { // ∀x∀y φ is ∀y∀x φ: try x inside, then place y again
        int m = 0;
        int inner = PushQuantifier(op, variable, E.operands[b.first], &m);
        if (!m) {
            result = NewQuantifier(op, variable, body);
        } else {
            *moved = 1;
            int again = 0;
            result = PushQuantifier(op, b.variable, inner, &again);
        }
    } else {
        result = NewQuantifier(op, variable, body);
    }
    E.scratch.resize(base);
    return result;
}

// The rewritten form of the formula at node, or of its negation when
// positive is 0; -1 for a shape the parser never builds, a free variable or
// a name that denotes no object (SemVal then handles the whole sentence).
static int Compile(const FormulaNode* node, int positive)
{
    if (node == nullptr || node->symbol < 0 || node->symbol >= SYMBOL_COUNT || Plain.decided)
        return -1;
    const Symbol& symbol = SymbolTable[node->symbol];
    const FormulaNode* first = node->firstChild;
    switch (symbol.symbolClass) {
    case SC_PREDICATE: {
        FastNode n = BlankNode(OP_ATOM);
        n.predicate = node->symbol;
        n.negated = !positive;
        const FormulaNode* leaf = first;
        for (int i = 0; i < symbol.arity; i++, leaf = leaf->nextSibling) {
            if (leaf == nullptr || leaf->firstChild != nullptr)
                return -1;
            if (leaf->symbol >= SYM_X && leaf->symbol <= SYM_W) {
                int id = E.scope[leaf->symbol];
                if (id < 0)
                    return -1;
                n.terms[i] = id;
                n.freeVars |= 1ull << id;
            } else if (leaf->symbol >= SYM_A && leaf->symbol <= SYM_C9) {
                CellIndex c = ConstantBinding[ConstantLabel(leaf->symbol)];
                if (c < 0 || c >= GRID_CELLS || E.kind[c] < 1 || E.kind[c] > KIND_MAX)
                    return -1;
                n.terms[i] = ConstantTerm(c);
            } else {
                return -1;
            }
        }
        if (leaf != nullptr || symbol.arity < 1 || symbol.arity > 3)
            return -1;
        return FinishAtom(n);
    }
    case SC_CONNECTIVE: {
        if (first == nullptr)
            return -1;
        if (node->symbol == SYM_NOT)
            return first->nextSibling == nullptr ? Compile(first, !positive) : -1;
        const FormulaNode* second = first->nextSibling;
        if (second == nullptr || second->nextSibling != nullptr)
            return -1;
        // The operands' polarities, and the node that joins them, by connective
        // and polarity: ∼(A ∧ B) = ∼A ∨ ∼B, A → B = ∼A ∨ B, ∼(A → B) = A ∧ ∼B,
        // ∼(A ↔ B) = A ↔ B negated.
        int leftPositive = positive, rightPositive = positive, negated = 0;
        FastOp op;
        switch (node->symbol) {
        case SYM_AND: {
            op = positive ? OP_AND : OP_OR;
            break;
        }
        case SYM_OR: {
            op = positive ? OP_OR : OP_AND;
            break;
        }
        case SYM_IMPLIES: {
            op = positive ? OP_OR : OP_AND;
            leftPositive = !positive;
            break;
        }
        case SYM_IFF: {
            op = OP_IFF;
            leftPositive = rightPositive = 1;
            negated = !positive;
            break;
        }
        default: {
            return -1;
        }
        }
        int a = Compile(first, leftPositive);
        if (a < 0)
            return -1;
        int b = Compile(second, rightPositive);
        if (b < 0)
            return -1;
        const int parts[2] = {a, b};
        return NewJunction(op, parts, 2, negated);
    }
    case SC_QUANTIFIER: {
        if (first == nullptr || first->nextSibling != nullptr || first->symbol < SYM_X ||
            first->symbol > SYM_W || first->firstChild == nullptr ||
            first->firstChild->nextSibling != nullptr || E.variables >= MAX_FAST_VARIABLES)
            return -1;
        FastOp op = (node->symbol == SYM_FORALL) == (positive != 0) ? OP_FORALL : OP_EXISTS;
        int id = E.variables++;
        int outer = E.scope[first->symbol];
        E.scope[first->symbol] = id;
        int body = Compile(first->firstChild, positive);
        E.scope[first->symbol] = outer;
        if (body < 0)
            return -1;
        int moved = 0;
        return PushQuantifier(op, id, body, &moved);
    }
    default: {
        return -1;
    }
    }
}

// ---------------------------------------------------------------------------
// Planning: vector variables, the order of operands, what to remember
// ---------------------------------------------------------------------------

// A quantifier whose value is a set over another variable v, with a body of
// operands joined by ∨ (∀) or ∧ (∃): the operands without quantifiers that
// do not mention v become its filter, evaluated once as a set over the bound
// variable w: ∀w (F(w) ∨ R(v, w)) needs R only where F fails, ∃w (F(w) ∧
// R(v, w)) only where F holds.
static void AddFilter(int index, int vector)
{
    const FastNode q = E.nodes[index];
    int body = E.operands[q.first];
    const FastNode b = E.nodes[body];
    if (b.op != (q.op == OP_FORALL ? OP_OR : OP_AND))
        return;
    const size_t base = E.scratch.size();
    for (int i = 0; i < b.count; i++) {
        int part = E.operands[b.first + i];
        if (!Mentions(part, vector) && E.nodes[part].depth == 0)
            E.scratch.push_back(part);
    }
    int filtered = (int)(E.scratch.size() - base);
    if (filtered > 0) {
        for (int i = 0; i < b.count; i++) {
            int part = E.operands[b.first + i];
            if (Mentions(part, vector) || E.nodes[part].depth != 0)
                E.scratch.push_back(part);
        }
        int filter = NewJunction(b.op, &E.scratch[base], filtered, 0);
        int rest = NewJunction(b.op, &E.scratch[base + filtered], b.count - filtered, 0);
        E.nodes[index].filter = filter;
        E.operands[q.first] = rest;
    }
    E.scratch.resize(base);
}

// Orders the operands of a ∧ or ∨ by the quantifiers nested in them, the
// cheap ones first (they may decide before the costly ones are asked).
static void OrderOperands(const FastNode& node)
{
    int* operand = E.operands.data() + node.first; // no element to refer to when a node has no operands
    for (int i = 1; i < node.count; i++)
        for (int k = i; k > 0 && E.nodes[operand[k - 1]].depth > E.nodes[operand[k]].depth; k--)
            std::swap(operand[k - 1], operand[k]);
}

// The node that the node at index is a copy of (see Unshare), or index.
static int OriginOf(int index)
{
    return (size_t)index < E.origin.size() && E.origin[(size_t)index] >= 0 ? E.origin[(size_t)index] : index;
}

// The rewriting shares a node among several formulas where that is the same
// formula; the plan gives each place its own vector variable and its own
// remembered values, so that before it each place gets a node of its own:
// the formula at index as a tree. -1 when the tree would pass TREE_MOST
// nodes (the sentence is then compiled again without the rewritings that
// share).
static int Unshare(int index)
{
    const FastNode n = E.nodes[index]; // a copy: the node list grows below
    if (n.op == OP_TRUE || n.op == OP_FALSE)
        return index;
    if (E.nodes.size() >= TREE_MOST)
        return -1;
    if (n.planned) { // met before: a copy with an operand list of its own
        FastNode copy = n;
        copy.first = (int)E.operands.size();
        for (int i = 0; i < n.count; i++) {
            int operand = E.operands[n.first + i];
            E.operands.push_back(operand);
        }
        const int origin = OriginOf(index);
        index = NewNode(copy);
        E.origin.resize(E.nodes.size(), -1);
        E.copied.resize(E.nodes.size(), 0);
        E.origin[(size_t)index] = origin;
        E.copied[(size_t)origin] = 1;
    }
    E.nodes[index].planned = 1;
    const int first = E.nodes[index].first;
    for (int i = 0; i < n.count; i++) {
        int operand = Unshare(E.operands[first + i]);
        if (operand < 0)
            return -1;
        E.operands[first + i] = operand;
    }
    return index;
}

// Gathers the block under a quantifier node: the variables of the
// quantifiers of kind q met through q and `join` nodes (∧ under ∃, ∨ under
// ∀), and the formulas below them as constraints, those with quantifiers of
// their own as checks. 0 when the block is too large. Every quantifier has a
// variable of its own, so ∃x (A ∧ ∃y B) is ∃x ∃y (A ∧ B) as the world has
// objects.
// A formula of one free variable with quantifiers, at index, as a one-place
// predicate: an atom over that variable, whose set (a copy of the formula
// planned as a set over it) a search that reads the atom evaluates once per
// sentence before it starts (see SearchTruth). The search can then prune
// with it as with any constraint. -1 when no more can be made; *k is set to
// the predicate's number.
static int Derive(int index, int* k)
{
    if (E.derivedCount >= DERIVED_MOST)
        return -1;
    const int copy = Unshare(index);
    if (copy < 0)
        return -1;
    *k = E.derivedCount++;
    const int variable = __builtin_ctzll(E.nodes[index].freeVars);
    E.derivedRoot[*k] = copy;
    E.derivedKnown[*k] = 0;
    FastNode atom = BlankNode(OP_ATOM);
    atom.predicate = SYMBOL_COUNT + *k;
    atom.terms[0] = variable;
    atom.freeVars = 1ull << variable;
    return NewNode(atom);
}

static int GatherBlock(int index, FastOp q, FastOp join, FastSearch* search)
{
    const FastNode n = E.nodes[index]; // a copy: Derive adds nodes
    if (n.op == q) {
        if (search->variableCount == SEARCH_MOST || n.filter >= 0)
            return 0;
        for (int i = 0; i < search->variableCount; i++)
            if (search->variables[i] == n.variable) // bound again beside: a copy made by the rewriting
                return 0;
        if (search->variableCount > 0)
            search->widest = std::max(search->widest, CountBits(n.freeVars));
        search->variables[search->variableCount++] = n.variable;
        return GatherBlock(E.operands[n.first], q, join, search);
    }
    if (n.op == join) {
        for (int i = 0; i < n.count; i++)
            if (!GatherBlock(E.operands[n.first + i], q, join, search))
                return 0;
        return 1;
    }
    if (n.depth == 0) {
        search->constraints.push_back(index);
        return 1;
    }
    int k = 0;
    const int atom = CountBits(n.freeVars) == 1 ? Derive(index, &k) : -1;
    if (atom >= 0) {
        search->constraints.push_back(atom);
        search->derived.push_back(k);
    } else {
        search->checks.push_back(index);
    }
    return 1;
}

// Whether the quantifier at index heads a block of SEARCH_FEWEST quantifiers
// or more of its kind with one inside that has SEARCH_TENTATIVE free
// variables: the cheap test before GatherBlock, which most sentences fail.
static int WideBlock(int index)
{
    const FastNode& top = E.nodes[index];
    // The innermost of the block has SEARCH_TENTATIVE free variables: bound
    // by the block or free in it.
    if (top.depth < 2 || CountBits(top.freeVars) + top.depth < SEARCH_TENTATIVE + 1)
        return 0;
    const FastOp join = top.op == OP_EXISTS ? OP_AND : OP_OR;
    int stack[64], depth = 0, quantifiers = 0, wide = 0;
    stack[depth++] = index;
    while (depth > 0) {
        const FastNode& n = E.nodes[stack[--depth]];
        if (n.op == top.op) {
            quantifiers++;
            if (&n != &top && CountBits(n.freeVars) >= SEARCH_TENTATIVE)
                wide = 1;
        } else if (n.op != join) {
            continue;
        }
        for (int i = 0; i < n.count && depth < 64; i++)
            if (E.nodes[E.operands[n.first + i]].depth > 0)
                stack[depth++] = E.operands[n.first + i];
    }
    return wide && quantifiers >= SEARCH_FEWEST;
}

// The block's variables that a node mentions: bit i for variables[i].
static uint32_t BlockVariablesIn(const FastSearch& search, int node)
{
    uint32_t uses = 0;
    for (int i = 0; i < search.variableCount; i++)
        if (Mentions(node, search.variables[i]))
            uses |= 1u << i;
    return uses;
}

// The atoms below node with the roles of their terms; inner: the ids bound
// between the block and node.
static void GatherAtoms(const FastSearch& search, int node, uint64_t inner, std::vector<SearchAtom>* atoms)
{
    const FastNode& n = E.nodes[node];
    if (n.op == OP_FORALL || n.op == OP_EXISTS)
        inner |= 1ull << n.variable;
    if (n.op != OP_ATOM) {
        for (int i = 0; i < n.count; i++)
            GatherAtoms(search, E.operands[n.first + i], inner, atoms);
        return;
    }
    SearchAtom atom;
    atom.node = node;
    for (int t = 0; t < 3; t++) {
        const int term = n.terms[t];
        atom.role[t] = ROLE_FIXED;
        atom.block[t] = -1;
        if (t >= Arity(n.predicate) || term < 0)
            continue;
        if ((inner >> term) & 1) {
            atom.role[t] = ROLE_INNER;
            continue;
        }
        for (int i = 0; i < search.variableCount; i++)
            if (search.variables[i] == term) {
                atom.role[t] = ROLE_BLOCK;
                atom.block[t] = (int8_t)i;
            }
    }
    atoms->push_back(atom);
}

// Fills search.atoms and search.atomFirst: for each variable of the block
// the atoms in which it stands for itself (not for a variable of a check
// that binds its id again).
static void CollectSearchAtoms(const FastSearch* search)
{
    std::vector<SearchAtom> all;
    for (int c : search->constraints)
        GatherAtoms(*search, c, 0, &all);
    for (int c : search->checks)
        GatherAtoms(*search, c, 0, &all);
    search->atoms.clear();
    search->atomFirst.assign(1, 0);
    for (int i = 0; i < search->variableCount; i++) {
        for (const SearchAtom& atom : all)
            if ((atom.role[0] == ROLE_BLOCK && atom.block[0] == i) || (atom.role[1] == ROLE_BLOCK && atom.block[1] == i) ||
                (atom.role[2] == ROLE_BLOCK && atom.block[2] == i))
                search->atoms.push_back(atom);
        search->atomFirst.push_back((int)search->atoms.size());
    }
    search->atomsReady = 1;
}

// The formula without quantifiers at index where the atoms of `literals`
// have the value `holds` (and their negations the other): in a ∀ block,
// A ∨ φ is A ∨ φ[A := false], since only where A fails does φ matter; in a ∃
// block A ∧ φ is A ∧ φ[A := true].
static int Assume(int index, const std::vector<int>& literals, int holds)
{
    const FastNode n = E.nodes[index]; // a copy: the node list grows below
    if (n.op == OP_ATOM) {
        for (int l : literals)
            if (SameAtom(E.nodes[l], n))
                return NewConstant((holds != 0) != (E.nodes[l].negated != n.negated));
        return index;
    }
    if (n.op != OP_AND && n.op != OP_OR && n.op != OP_IFF)
        return index;
    std::vector<int> parts;
    int changed = 0;
    for (int i = 0; i < n.count; i++) {
        const int part = E.operands[n.first + i];
        parts.push_back(Assume(part, literals, holds));
        changed |= parts.back() != part;
    }
    return changed ? NewJunction(n.op, parts.data(), n.count, n.negated) : index;
}

// The body of a check's quantifier over variable, at index, without
// quantifiers: as it stands, or with its operands that have quantifiers and
// no other free variable made into predicates (Derive), which the search
// then evaluates first; -1 when some other operand has quantifiers.
static int QuantifierFree(int index, int variable, FastSearch* search)
{
    const FastNode n = E.nodes[index]; // a copy: Derive adds nodes
    if (n.depth == 0)
        return index;
    const uint64_t only = 1ull << variable;
    if (n.op != OP_AND && n.op != OP_OR) {
        int k = 0;
        const int atom = n.freeVars == only && n.op != OP_IFF ? Derive(index, &k) : -1;
        if (atom >= 0)
            search->derived.push_back(k);
        return atom;
    }
    std::vector<int> parts;
    for (int i = 0; i < n.count; i++) {
        const int part = E.operands[n.first + i];
        const FastNode p = E.nodes[part];
        int k = 0;
        const int atom = p.depth == 0 ? part : p.freeVars == only ? Derive(part, &k) : -1;
        if (atom < 0)
            return -1;
        if (p.depth > 0)
            search->derived.push_back(k);
        parts.push_back(atom);
    }
    return NewJunction(n.op, parts.data(), n.count, 0);
}

// A check of a ∀ block that is ∃y Q holds whenever Q holds of one object, in
// particular of the one that another variable t of the block denotes: φ ∨
// ∃y Q is φ ∨ ∃y Q ∨ Q[t/y] (under ∃, φ ∧ ∀y Q is φ ∧ ∀y Q ∧ Q[t/y]). Such
// instances, for the variables of the block that the check does not
// mention (in a ↔ split in two, the other side's witness), are read with
// the atoms among the constraints given (see Assume) and join the block:
// as constraints when they have no quantifiers (parts of one free variable
// made into predicates), else as checks asked before the others when they
// mention fewer of the block's variables than the check. The search then
// prunes with them before it asks the check. The number of constraints
// added.
static int AddInstances(FastSearch* search, const std::vector<int>& literals)
{
    const FastOp dual = search->exists ? OP_FORALL : OP_EXISTS;
    const size_t checks = search->checks.size();
    std::vector<int> earlier;
    int added = 0;
    for (size_t k = 0; k < checks && added < INSTANCES_MOST; k++) {
        const FastNode c = E.nodes[search->checks[k]];
        if (c.op != dual || TreeSize(E.operands[c.first], IFF_MOST) > IFF_MOST)
            continue;
        int body = QuantifierFree(E.operands[c.first], c.variable, search);
        if (body < 0)
            body = E.operands[c.first];
        const int mentioned = __builtin_popcount(BlockVariablesIn(*search, search->checks[k]));
        for (int i = 0, terms = 0; i < search->variableCount && terms < INSTANCE_TERMS && added < INSTANCES_MOST; i++) {
            const int t = search->variables[i];
            if ((c.freeVars >> t) & 1)
                continue;
            terms++;
            const int raw = SubstituteOnce(body, c.variable, t);
            const int instance = Assume(raw, literals, search->exists);
            // One that the atoms given leave as it was is of a variable in
            // another role than the check's: it prunes little and costs.
            if (instance == raw && !literals.empty())
                continue;
            if (E.nodes[instance].depth == 0) {
                search->constraints.push_back(instance);
                search->uses.push_back(BlockVariablesIn(*search, instance));
                added++;
            } else if (__builtin_popcount(BlockVariablesIn(*search, instance)) < mentioned) {
                earlier.push_back(instance);
            }
        }
    }
    search->checks.insert(search->checks.begin(), earlier.begin(), earlier.end());
    return added;
}

static void Plan(int index, int vector, uint64_t bound);

// A block of at least SEARCH_FEWEST quantifiers of one kind at index, over
// formulas without quantifiers that the miniscoping could not take apart,
// with a quantifier inside that has SEARCH_WIDEST free variables or more:
// its variables are so tied to each other that no remembered value helps,
// and trying the objects quantifier by quantifier in the order written goes
// through up to n^(k-1) sets. Such a block is evaluated as a search instead
// (SearchTruth): 1 when it is, with the block in E.searches. Where the ties
// are fewer (chains, say), the quantifier-by-quantifier evaluation
// remembers what it found and is the faster one: a block whose widest inner
// quantifier has SEARCH_TENTATIVE free variables is searched only when its
// loops run long (tentative, see BlockTruth).
static int MakeSearch(int index)
{
    if (!(FastEvalRewrites & REWRITE_SEARCH) || !WideBlock(index))
        return 0;
    const FastNode& n = E.nodes[index];
    FastSearch search;
    search.exists = n.op == OP_EXISTS;
    search.variableCount = 0;
    search.widest = 0;
    search.relaxed = NO_SEARCH;
    search.tentative = 0;
    search.atomsReady = 0;
    if (!GatherBlock(index, n.op, search.exists ? OP_AND : OP_OR, &search) || search.variableCount < SEARCH_FEWEST ||
        search.widest < SEARCH_TENTATIVE)
        return 0;
    search.tentative = search.widest < SEARCH_WIDEST;
    uint32_t constrained = 0;
    for (int c : search.constraints) {
        uint32_t uses = BlockVariablesIn(search, c);
        search.uses.push_back(uses);
        constrained |= uses;
    }
    // Checks are asked only where objects were found for their variables:
    // every variable must then be narrowed by constraints without
    // quantifiers, or the search would try every combination; but for one,
    // which comes last and is asked of the checks for all its objects at once.
    const uint32_t free = ((1u << search.variableCount) - 1) & ~constrained;
    if (!search.checks.empty() && (free & (free - 1)) != 0)
        return 0;
    // Every object the search finds gives the atoms among the constraints
    // their value (true under ∃, false under ∀): the others read them so.
    std::vector<int> literals;
    int compound = !search.checks.empty();
    for (int c : search.constraints)
        compound |= E.nodes[c].op != OP_ATOM;
    for (size_t k = 0; k < search.constraints.size() && compound; k++)
        if (E.nodes[search.constraints[k]].op == OP_ATOM)
            literals.push_back(search.constraints[k]);
    const int instances = AddInstances(&search, literals);
    for (size_t k = 0; k < search.constraints.size() && !literals.empty(); k++)
        if (E.nodes[search.constraints[k]].op != OP_ATOM) {
            search.constraints[k] = Assume(search.constraints[k], literals, search.exists);
            search.uses[k] = BlockVariablesIn(search, search.constraints[k]);
        }
    for (int k : search.derived)
        Plan(E.derivedRoot[k], __builtin_ctzll(E.nodes[E.derivedRoot[k]].freeVars),
             E.nodes[E.derivedRoot[k]].freeVars);
    // Where the candidates tie (at the start, where all have every object),
    // the variable in the most constraints that few objects meet comes
    // first: those that need a 가운데 or an identity to hold, which leave the
    // next variables few objects, where the others leave many.
    std::fill(search.narrowing, search.narrowing + SEARCH_MOST, 0);
    for (size_t k = 0; k < search.constraints.size(); k++) {
        const FastNode& c = E.nodes[search.constraints[k]];
        if (c.op == OP_ATOM && (c.predicate == SYM_BETWEEN || c.predicate == SYM_EQUAL) &&
            (c.negated != 0) != (search.exists != 0))
            for (int i = 0; i < search.variableCount; i++)
                search.narrowing[i] += (search.uses[k] >> i) & 1;
    }
    for (int c : search.checks)
        search.checkUses.push_back(BlockVariablesIn(search, c));
    E.nodes[index].search = (int)E.searches.size();
    if (instances > 0) {
        FastSearch relaxed = search;
        relaxed.checks.clear();
        relaxed.checkUses.clear();
        search.relaxed = (int)E.searches.size() + 1;
        E.searches.push_back(std::move(search));
        E.searches.push_back(std::move(relaxed));
    } else {
        E.searches.push_back(std::move(search));
    }
    return 1;
}

// Gives node and everything below it its vector variable (the caller's, when
// the node mentions it; else the node has one truth value and a quantifier
// there ranges its body over its own variable), adds the quantifiers'
// filters, puts cheap operands first, and chooses the quantified formulas to
// remember: those whose free variables are fewer than the variables bound
// around them, so that the same question comes again. bound: the ids bound
// by the enclosing quantifiers. The formula is a tree (see Unshare).
static void Plan(int index, int vector, uint64_t bound)
{
    if (vector != NO_VECTOR && !Mentions(index, vector))
        vector = NO_VECTOR;
    FastOp op = E.nodes[index].op;
    if (vector != NO_VECTOR && (op == OP_FORALL || op == OP_EXISTS))
        AddFilter(index, vector); // may add nodes: no reference into E.nodes before this
    FastNode& node = E.nodes[index];
    node.vector = vector;
    if (op == OP_ATOM || op == OP_TRUE || op == OP_FALSE)
        return;
    if (op == OP_AND || op == OP_OR)
        OrderOperands(node);
    uint64_t vectorBit = vector != NO_VECTOR ? 1ull << vector : 0;
    uint64_t key = node.freeVars & ~vectorBit;
    int keyCount = CountBits(key);
    // Copies of one formula (see Unshare) planned over the same vector
    // variable have one value: the first one's memo serves them all, as
    // each copy is asked with the same values of the key. (Copies that no
    // memo would serve on their own get none: its upkeep in the loops cost
    // more than the copies asked alike saved.)
    const int origin = OriginOf(index);
    const int twin = (size_t)origin < E.copied.size() && E.copied[(size_t)origin];
    int twinMemo = NO_MEMO;
    for (size_t t = 0; twin && t < E.twinMemos.size() && twinMemo == NO_MEMO; t++)
        if (E.twinMemos[t].origin == origin && E.twinMemos[t].vector == vector)
            twinMemo = E.twinMemos[t].memo;
    if (twinMemo != NO_MEMO) {
        node.memo = twinMemo;
        FastEvalLastPrepare.sharedMemos++;
    } else if (node.depth > 0 && keyCount < CountBits(bound & ~vectorBit) && keyCount <= MAX_MEMO_KEYS) {
        size_t entries = 1;
        for (int i = 0; i < keyCount; i++)
            entries *= (size_t)E.count;
        size_t words = entries * (vector != NO_VECTOR ? 2 : 1);
        if (entries <= MEMO_NODE_ENTRIES && E.wordsUsed + words <= MEMO_TOTAL_WORDS) {
            FastMemo memo;
            memo.keyCount = 0;
            for (int v = 0; v < MAX_FAST_VARIABLES; v++)
                if ((key >> v) & 1)
                    memo.keys[memo.keyCount++] = v;
            memo.base = E.wordsUsed;
            memo.size = words;
            memo.cleared = 0;
            E.wordsUsed += words;
            if (E.words.size() < E.wordsUsed)
                E.words.resize(E.wordsUsed);
            node.memo = (int)E.memos.size();
            E.memos.push_back(memo);
            if (twin)
                E.twinMemos.push_back(TwinMemo{origin, vector, node.memo});
        }
    }
    int first = node.first, count = node.count, variable = node.variable, filter = node.filter;
    if (vector == NO_VECTOR && (op == OP_FORALL || op == OP_EXISTS) && MakeSearch(index)) {
        // The search reads the constraints as they stand; its checks are
        // evaluated as formulas of one truth value each.
        // A check is asked when one of its variables is left, for all the
        // objects of that variable at once: a copy of it for each of its
        // variables, planned as a set over that one.
        const int at = E.nodes[index].search;
        uint64_t inner = bound;
        for (int i = 0; i < E.searches[at].variableCount; i++)
            inner |= 1ull << E.searches[at].variables[i];
        const std::vector<int> checks = E.searches[at].checks; // Plan may add searches
        const std::vector<uint32_t> uses = E.searches[at].checkUses;
        std::vector<int> sets(checks.size() * SEARCH_MOST, -1);
        for (size_t k = 0; k < checks.size(); k++) {
            if (uses[k] == 0) {
                Plan(checks[k], NO_VECTOR, inner);
                continue;
            }
            for (int i = 0; i < SEARCH_MOST; i++) {
                if (!((uses[k] >> i) & 1))
                    continue;
                int copy = Unshare(checks[k]);
                if (copy < 0) { // too large to copy: the block is evaluated quantifier by quantifier
                    E.nodes[index].search = NO_SEARCH;
                    break;
                }
                Plan(copy, E.searches[at].variables[i], inner);
                sets[k * SEARCH_MOST + i] = copy;
            }
            if (E.nodes[index].search == NO_SEARCH)
                break;
        }
        if (E.nodes[index].search != NO_SEARCH) {
            E.searches[at].checkSets = std::move(sets);
            if (!E.searches[at].tentative)
                return;
            // A tentative block is planned for its loops too: it runs them first.
        }
    }
    if (op == OP_FORALL || op == OP_EXISTS) {
        uint64_t inner = bound | (1ull << variable);
        Plan(E.operands[first], vector != NO_VECTOR ? vector : variable, inner);
        if (filter >= 0)
            Plan(filter, variable, inner);
        return;
    }
    for (int i = 0; i < count; i++)
        Plan(E.operands[first + i], vector, bound);
}

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

// The clock of the standard library, in milliseconds.
static double SteadyMilliseconds()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}

static inline double ReadClock()
{
    return E.clock != nullptr ? E.clock() : SteadyMilliseconds();
}

// Asks the watch, with the whole milliseconds since the evaluation began.
static void Poll()
{
    E.polled = 1;
    int ms = (int)(ReadClock() - E.start);
    if (E.watch.poll(ms))
        E.stopped = 1;
}

// Counts a step; asks the watch every POLL_EVERY steps. 1 once it said stop.
static inline int Tick()
{
    if ((++FastEvalSteps & (ABORT_EVERY - 1)) == 0 && !E.stopped) {
        if ((FastEvalSteps & (POLL_EVERY - 1)) == 0 && E.watch.poll != nullptr)
            Poll();
        if (E.abortAt != 0 && FastEvalSteps >= E.abortAt && !E.stopped)
            E.stopped = E.aborted = 1; // unwinds as a stop does; BlockTruth takes it back
    }
    return E.stopped;
}

[[gnu::noinline]] static void ClearMemo(FastMemo* memo)
{
    std::fill_n(E.words.begin() + (long)memo->base, memo->size, 0ull);
    memo->cleared = 1;
}

// The memo of a node that has one, its words cleared on the first ask.
static inline const FastMemo& MemoOf(const FastNode& node)
{
    FastMemo& memo = E.memos[node.memo];
    if (__builtin_expect(!memo.cleared, 0))
        ClearMemo(&memo);
    return memo;
}

static size_t MemoEntry(const FastMemo& memo)
{
    size_t index = 0;
    for (int i = memo.keyCount - 1; i >= 0; i--)
        index = index * (size_t)E.count + (size_t)E.position[E.value[memo.keys[i]]];
    return index;
}

static int Truth(int index);

// The value of the node whose vector variable is set, right at least on the
// care cells as mode asks.
static uint64_t EvaluateSet(int index, uint64_t care, CareMode mode);

// The value of any node: a set over its vector variable, or its one truth
// value as all ones or 0.
static inline uint64_t Evaluate(int index, uint64_t care, CareMode mode)
{
    const FastNode& node = E.nodes[index];
    if (node.vector == NO_VECTOR)
        return Truth(index) ? ~0ull : 0;
    if (care == 0)
        return 0;
    if (node.memo == NO_MEMO)
        return EvaluateSet(index, care, mode);
    const FastMemo& memo = MemoOf(node);
    uint64_t* entry = &E.words[memo.base + 2 * MemoEntry(memo)];
    uint64_t wanted = care & ~entry[0];
    if (wanted != 0) {
        uint64_t found = EvaluateSet(index, wanted, MODE_EXACT);
        if (E.stopped)
            return 0;
        entry[1] = (entry[1] & entry[0]) | (found & wanted);
        entry[0] |= wanted;
    }
    return entry[1];
}

// ∧ and ∀ are decided by one false value, ∨ and ∃ by one true value: the
// value that stops the search. Each of the two pairs is one routine below,
// given that value as STOP (0 for ∧ and ∀, 1 for ∨ and ∃); a template
// parameter, so that each of them is compiled for its stop value, as fast as
// a routine of its own. StopSet is the stop value for every cell at once.
static constexpr uint64_t StopSet(int stop) { return stop ? ~0ull : 0; }

// The mode in which the caller wants to know only whether some care cell
// has the stop value: the short circuit of the whole search (MODE_ALL for ∧
// and ∀, MODE_ANY for ∨ and ∃).
static constexpr CareMode StopMode(int stop) { return stop ? MODE_ANY : MODE_ALL; }

// Whether value has the stop value on some care cell.
static inline int StopsSomewhere(uint64_t value, uint64_t care, uint64_t stopSet)
{
    return ((value ^ stopSet) & care) != care;
}

// A ∧ (STOP 0) or a ∨ (STOP 1) over the care cells. When the caller asks
// only whether some care cell has the stop value, the first operand that has
// it somewhere answers. Otherwise each operand is asked only where the ones
// before it left the value open (held for ∧, failed for ∨), and the last one
// is asked what the caller asks.
template <int STOP>
static uint64_t EvaluateJunction(const FastNode& node, uint64_t care, CareMode mode)
{
    const int* operand = E.operands.data() + node.first;
    constexpr uint64_t stopSet = StopSet(STOP);
    if (mode == StopMode(STOP)) {
        for (int i = 0; i < node.count; i++)
            if (StopsSomewhere(Evaluate(operand[i], care, mode), care, stopSet))
                return stopSet;
        return ~stopSet;
    }
    uint64_t open = care; // the cells that no operand has decided yet
    for (int i = 0; i < node.count && open != 0; i++) {
        uint64_t m = Evaluate(operand[i], open, i == node.count - 1 ? mode : MODE_EXACT);
        open &= m ^ stopSet;
    }
    return open ^ stopSet; // the decided care cells have the stop value, the open ones the other
}

// A ∀ (STOP 0) or an ∃ (STOP 1) over the care cells: the body for each object
// of the bound variable, intersected (∀) or united (∃), the same short
// circuits as above. The filter, a part of the body's ∨ (∀) or ∧ (∃), gives
// the body the value that does not stop wherever the filter itself has it:
// only the objects where the filter has the stop value are tried.
template <int STOP>
static uint64_t EvaluateQuantifier(const FastNode& node, uint64_t care, CareMode mode)
{
    const int body = E.operands[node.first];
    const int variable = node.variable;
    constexpr uint64_t stopSet = StopSet(STOP);
    uint64_t tried = node.filter < 0 ? E.domain : E.domain & ~(Evaluate(node.filter, E.domain, MODE_EXACT) ^ stopSet);
    // The objects stay as they are during the evaluation: read once, so that
    // the loops can keep them in registers.
    const int count = E.count;
    const CellIndex* cells = E.cells;
    if (mode == StopMode(STOP)) {
        for (int i = 0; i < count; i++) {
            if (!((tried >> cells[i]) & 1))
                continue;
            if (Tick())
                return 0;
            E.value[variable] = cells[i];
            if (StopsSomewhere(Evaluate(body, care, mode), care, stopSet))
                return stopSet;
        }
        return ~stopSet;
    }
    uint64_t open = care; // the cells that no object has decided yet
    for (int i = 0; i < count && open != 0; i++) {
        if (!((tried >> cells[i]) & 1))
            continue;
        if (Tick())
            return 0;
        E.value[variable] = cells[i];
        open &= Evaluate(body, open, MODE_EXACT) ^ stopSet;
    }
    return open ^ stopSet;
}

static uint64_t EvaluateSet(int index, uint64_t care, CareMode mode)
{
    const FastNode& node = E.nodes[index];
    const int* operand = E.operands.data() + node.first; // no element to refer to when a node has no operands
    switch (node.op) {
    case OP_ATOM: {
        return AtomMask(node, node.vector);
    }
    case OP_AND: {
        return EvaluateJunction<0>(node, care, mode);
    }
    case OP_OR: {
        return EvaluateJunction<1>(node, care, mode);
    }
    case OP_IFF: {
        uint64_t a = Evaluate(operand[0], care, MODE_EXACT);
        uint64_t b = Evaluate(operand[1], care, MODE_EXACT);
        return node.negated ? a ^ b : ~(a ^ b);
    }
    case OP_TRUE: {
        return ~0ull; // never reached: a constant has no vector variable
    }
    case OP_FALSE: {
        return 0;
    }
    case OP_FORALL: {
        return EvaluateQuantifier<0>(node, care, mode);
    }
    case OP_EXISTS: {
        return EvaluateQuantifier<1>(node, care, mode);
    }
    }
    return 0;
}

// The one truth value of a ∧ (STOP 0) or a ∨ (STOP 1) without a vector
// variable: the first operand with the stop value decides.
template <int STOP>
static int JunctionTruth(const FastNode& node)
{
    const int* operand = E.operands.data() + node.first;
    for (int i = 0; i < node.count; i++)
        if (Truth(operand[i]) == STOP)
            return STOP;
    return !STOP;
}

// The one truth value of a ∀ (STOP 0) or an ∃ (STOP 1) without a vector
// variable: its body as a set over the bound variable, asked only whether
// some object gives it the stop value.
template <int STOP>
static int QuantifierTruth(const FastNode& node)
{
    uint64_t body = Evaluate(E.operands[node.first], E.domain, StopMode(STOP));
    return StopsSomewhere(body, E.domain, StopSet(STOP)) ? STOP : !STOP;
}

// ---------------------------------------------------------------------------
// The search over object sets
// ---------------------------------------------------------------------------

constexpr int SEARCH_WAIT_MS = 2;                     // between two polls while the threads search
constexpr int COMPARE_LEFT = 2;                       // variables left below one worth comparing objects for
constexpr unsigned COMPARE_TRIAL = 2048;              // objects compared at one depth before it judges the gain
constexpr unsigned COMPARING_OFF = ~0u;               // compared[]: no longer at this depth
constexpr int SEARCH_MOST_THREADS = 64;

// One thread's search: its own objects for the variables, and what it
// counts. The block and the world are only read while threads search.
struct SearchState {
    const FastSearch* search;
    CellIndex value[MAX_FAST_VARIABLES];
    unsigned long long steps;     // nodes tried
    unsigned long long budget;    // give up after this many (0: never)
    int alone;                    // on the evaluation's own thread: ticks and polls
    int gaveUp;                   // the budget ran out
    std::atomic<int>* over;       // shared: a thread found objects, or the watch said stop
    // By the number of variables with objects: the objects whose atoms were
    // compared and those left out as alike; where too few are left out for
    // the comparing to pay, it stops there (see SearchFrom).
    unsigned compared[SEARCH_MOST];
    unsigned alike[SEARCH_MOST];
};

// A fresh state for a search of s, the outer variables' objects from value.
static void StartState(SearchState* state, const FastSearch* s, const CellIndex* value)
{
    state->search = s;
    std::copy(value, value + MAX_FAST_VARIABLES, state->value);
    state->steps = 0;
    state->budget = 0;
    state->alone = 0;
    state->gaveUp = 0;
    state->over = nullptr;
    std::fill(state->compared, state->compared + SEARCH_MOST, 0u);
    std::fill(state->alike, state->alike + SEARCH_MOST, 0u);
}

// The objects o for which the formula without quantifiers holds when
// variable `vector` denotes o and the others what value says.
static uint64_t FreeMask(int index, int vector, const CellIndex* value)
{
    const FastNode& n = E.nodes[index];
    const int* operand = E.operands.data() + n.first;
    switch (n.op) {
    case OP_ATOM: {
        return AtomMaskIn(n, vector, value);
    }
    case OP_AND: {
        uint64_t m = ~0ull;
        for (int i = 0; i < n.count && m != 0; i++)
            m &= FreeMask(operand[i], vector, value);
        return m;
    }
    case OP_OR: {
        uint64_t m = 0;
        for (int i = 0; i < n.count && m != ~0ull; i++)
            m |= FreeMask(operand[i], vector, value);
        return m;
    }
    case OP_IFF: {
        uint64_t a = FreeMask(operand[0], vector, value);
        uint64_t b = FreeMask(operand[1], vector, value);
        return n.negated ? a ^ b : ~(a ^ b);
    }
    case OP_TRUE: {
        return ~0ull;
    }
    default: {
        return 0;
    }
    }
}

// The objects that variable i of the block may still denote, given those of
// the variables in `assigned`: the AND of the sets that each constraint
// whose other variables are all assigned allows (holding under ∃, failing
// under ∀).
static uint64_t Candidates(const SearchState& state, uint32_t assigned, int i)
{
    const FastSearch& s = *state.search;
    uint64_t set = E.domain;
    const uint32_t wanted = 1u << i;
    for (size_t k = 0; k < s.constraints.size() && set != 0; k++)
        if ((s.uses[k] & ~assigned) == wanted) {
            uint64_t m = FreeMask(s.constraints[k], s.variables[i], state.value);
            set &= s.exists ? m : ~m;
        }
    return set;
}

// Whether variable i, once it has an object, narrows no other variable: no
// constraint without quantifiers mentions it and another unassigned one.
static int NarrowsNothing(const FastSearch& s, uint32_t assigned, int i)
{
    const uint32_t bit = 1u << i;
    for (size_t k = 0; k < s.constraints.size(); k++)
        if ((s.uses[k] & bit) && (s.uses[k] & ~assigned & ~bit) != 0)
            return 0;
    return 1;
}

// The unassigned variable with the fewest candidates (the most constrained;
// see below), and its candidates; -1 when none is left.
// In a search with checks, the variables that narrow nothing come last: a
// check is then asked for all the objects of such a variable at once.
static int MostConstrained(const SearchState& state, uint32_t assigned, uint64_t* candidates)
{
    const FastSearch& s = *state.search;
    uint32_t later = 0;
    if (!s.checks.empty()) {
        for (int i = 0; i < s.variableCount; i++)
            if (!((assigned >> i) & 1) && NarrowsNothing(s, assigned, i))
                later |= 1u << i;
        const uint32_t all = s.variableCount == 32 ? ~0u : (1u << s.variableCount) - 1;
        if ((later | assigned) == all)
            later = 0;
    }
    // The fewest candidates; among counts within an eighth of each other
    // (all of them at the start), the most narrowing constraints, which leave
    // the variables after it few objects.
    int best = -1, fewest = GRID_CELLS + 1;
    for (int i = 0; i < state.search->variableCount && fewest > 0; i++) {
        if (((assigned | later) >> i) & 1)
            continue;
        uint64_t set = Candidates(state, assigned, i);
        int count = __builtin_popcountll(set);
        int better;
        if (best < 0 || 8 * count < 7 * fewest)
            better = 1;
        else if (8 * fewest < 7 * count)
            better = 0;
        else
            better = s.narrowing[i] != s.narrowing[best] ? s.narrowing[i] > s.narrowing[best] : count < fewest;
        if (better) {
            best = i;
            fewest = count;
            *candidates = set;
        }
    }
    return best;
}

// Whether every check of no variable of the block holds (∃) or fails (∀)
// under the outer objects.
static int OuterChecksPass(const SearchState& state)
{
    const FastSearch& s = *state.search;
    for (size_t k = 0; k < s.checks.size(); k++)
        if (s.checkUses[k] == 0 && (Truth(s.checks[k]) != s.exists || E.stopped))
            return 0;
    return 1;
}

// The candidates of variable i narrowed by the checks of which it is the
// last variable without an object: each evaluated as a set over i, with
// E.value holding the objects of the block chosen so far. A check is an
// ordinary formula, evaluated on this thread: a search with checks is never
// shared out.
static uint64_t CheckedCandidates(const SearchState& state, uint32_t assigned, int i, uint64_t set)
{
    const FastSearch& s = *state.search;
    for (size_t k = 0; k < s.checks.size() && set != 0; k++) {
        if ((s.checkUses[k] & ~assigned) != (1u << i))
            continue;
        // Again for each check: one that binds a copy of a block variable
        // of its own leaves another object there.
        for (int j = 0; j < s.variableCount; j++)
            if ((assigned >> j) & 1)
                E.value[s.variables[j]] = state.value[s.variables[j]];
        uint64_t m = Evaluate(s.checkSets[k * SEARCH_MOST + i], set, MODE_EXACT);
        if (E.stopped)
            return 0;
        set &= s.exists ? m : ~m;
    }
    return set;
}

// Objects of one variable whose subtrees of the search were gone through at
// one node and found nothing, with the hash of what each gives its atoms.
struct TriedObjects {
    uint64_t hash[GRID_CELLS];
    CellIndex object[GRID_CELLS];
    int count;
};

// Whether the objects of variable i can be told apart at this node by what
// they give each of its atoms alone: so when every atom of i has at most one
// other term still open (a variable of the block without an object, or one
// that a check binds). An atom with two (가운데 of three variables) relates
// i to pairs of objects, which one set cannot say.
// Whether term t of an atom of variable i is still open: a variable of the
// block other than i without an object, or one that a check binds.
static inline int OpenTerm(const SearchAtom& atom, int t, uint32_t assigned, int i)
{
    return atom.role[t] == ROLE_INNER ||
           (atom.role[t] == ROLE_BLOCK && atom.block[t] != i && !((assigned >> atom.block[t]) & 1));
}

static int Comparable(const FastSearch& s, uint32_t assigned, int i)
{
    for (int k = s.atomFirst[i]; k < s.atomFirst[i + 1]; k++) {
        const SearchAtom& atom = s.atoms[k];
        int open = NO_VECTOR;
        for (int t = 0; t < 3; t++) {
            const int term = E.nodes[atom.node].terms[t];
            if (!OpenTerm(atom, t, assigned, i) || term == open)
                continue;
            if (open != NO_VECTOR)
                return 0;
            open = term;
        }
    }
    return 1;
}

// What the k-th atom of variable i says when i denotes object o: the set of
// objects of its one open term for which it holds, or all or none when it
// has none. Only objects count: the cells without one are left out.
static uint64_t AtomPart(SearchState* state, uint32_t assigned, int i, int k, CellIndex o)
{
    const FastSearch& s = *state->search;
    const SearchAtom& atom = s.atoms[k];
    const FastNode& node = E.nodes[atom.node];
    int open = NO_VECTOR;
    for (int t = 0; t < 3; t++)
        if (OpenTerm(atom, t, assigned, i))
            open = node.terms[t];
    const int variable = s.variables[i];
    const CellIndex kept = state->value[variable];
    state->value[variable] = o;
    uint64_t mask = AtomMaskIn(node, open, state->value);
    state->value[variable] = kept;
    return open == NO_VECTOR ? mask : mask & E.domain;
}

static uint64_t PartsHash(SearchState* state, uint32_t assigned, int i, CellIndex o)
{
    const FastSearch& s = *state->search;
    uint64_t hash = 0;
    for (int k = s.atomFirst[i]; k < s.atomFirst[i + 1]; k++)
        hash = (hash ^ AtomPart(state, assigned, i, k, o)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

// 1 when object o of variable i gives every atom of i what an object tried
// before gave it: every formula of the block then has the same value for o
// as for that object, whatever the other variables denote, and o's subtree
// would find nothing either. *hash is set for Remember.
static int AlikeTried(SearchState* state, uint32_t assigned, int i, CellIndex o, const TriedObjects& tried,
                      uint64_t* hash)
{
    const FastSearch& s = *state->search;
    *hash = PartsHash(state, assigned, i, o);
    for (int t = 0; t < tried.count; t++) {
        if (tried.hash[t] != *hash)
            continue;
        int same = 1;
        for (int k = s.atomFirst[i]; k < s.atomFirst[i + 1] && same; k++)
            same = AtomPart(state, assigned, i, k, o) == AtomPart(state, assigned, i, k, tried.object[t]);
        if (same)
            return 1;
    }
    return 0;
}

static void Remember(TriedObjects* tried, CellIndex o, uint64_t hash)
{
    tried->hash[tried->count] = hash;
    tried->object[tried->count] = o;
    tried->count++;
}

// 1 when objects for the unassigned variables make every constraint hold
// (∃) or fail (∀), given those of `assigned`; 0 when none do, or when the
// search is over elsewhere or its budget ran out (see the state). depth:
// the number of variables in `assigned`.
static int SearchFrom(SearchState* state, uint32_t assigned, int depth)
{
    if (state->alone ? Tick() : state->over->load(std::memory_order_relaxed) != 0)
        return 0;
    if (state->budget != 0 && state->steps >= state->budget) {
        state->gaveUp = 1;
        return 0;
    }
    state->steps++;
    uint64_t candidates = 0;
    int i = MostConstrained(*state, assigned, &candidates);
    if (i < 0)
        return 1; // every variable has an object, and every constraint had its say
    if (!state->search->checks.empty()) {
        candidates = CheckedCandidates(*state, assigned, i, candidates);
        if (E.stopped)
            return 0;
    }
    const FastSearch& s = *state->search;
    const int variable = s.variables[i];
    // Objects alike for every atom of i lead to the same subtree: one of them
    // is tried (not worth it where the subtrees are small: the last
    // variables below, or a depth where few objects turn out alike).
    if (!s.atomsReady && state->alone && state->steps >= FastEvalCompareAfter && FastEvalCompareAfter != COMPARE_NEVER)
        CollectSearchAtoms(&s); // on this thread only: the threads start after it
    const int compare = s.atomsReady && s.variableCount - depth - 1 >= COMPARE_LEFT &&
                        (candidates & (candidates - 1)) != 0 && state->compared[depth] != COMPARING_OFF &&
                        Comparable(s, assigned, i);
    TriedObjects tried;
    tried.count = 0;
    for (; candidates != 0; candidates &= candidates - 1) {
        const CellIndex o = (CellIndex)__builtin_ctzll(candidates);
        uint64_t hash = 0;
        if (compare && AlikeTried(state, assigned, i, o, tried, &hash)) {
            state->alike[depth]++;
            continue;
        }
        state->value[variable] = o;
        if (SearchFrom(state, assigned | (1u << i), depth + 1))
            return 1;
        if (state->gaveUp || (state->alone ? E.stopped : state->over->load(std::memory_order_relaxed)) != 0)
            return 0;
        if (compare) {
            Remember(&tried, o, hash);
            // Fewer objects alike than tried here: compare no more at this depth.
            if (state->compared[depth] != COMPARING_OFF && ++state->compared[depth] >= COMPARE_TRIAL &&
                state->alike[depth] < state->compared[depth])
                state->compared[depth] = COMPARING_OFF;
        }
    }
    return 0;
}

// The threads of a search shared out: each takes the next object of the
// first variable and searches below it, until one finds or all are taken.
struct SharedSearch {
    const FastSearch* search;
    int first;                    // the block's first variable chosen
    CellIndex objects[GRID_CELLS];
    int count;
    std::atomic<int> next;        // the next object to take
    std::atomic<int> over;        // found, or stopped by the watch
    std::atomic<int> found;
    std::atomic<unsigned long long> steps;
    std::mutex lock;
    std::condition_variable ended;
    int running;                  // threads not yet finished, under lock
};

static void SearchThread(SharedSearch* shared, const CellIndex* outer)
{
    SearchState state;
    StartState(&state, shared->search, outer);
    state.over = &shared->over;
    for (;;) {
        int k = shared->next.fetch_add(1);
        if (k >= shared->count || shared->over.load() != 0)
            break;
        state.value[shared->search->variables[shared->first]] = shared->objects[k];
        if (SearchFrom(&state, 1u << shared->first, 1)) {
            shared->found.store(1);
            shared->over.store(1);
        }
    }
    shared->steps.fetch_add(state.steps);
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->running--;
    shared->ended.notify_all();
}

// How many threads share a search out.
static int SearchThreads()
{
    int threads = FastEvalThreads > 0 ? FastEvalThreads : (int)std::thread::hardware_concurrency();
    return std::clamp(threads, 1, SEARCH_MOST_THREADS);
}

// The truth value of the block of E.searches[index] under the objects that
// E.value gives the variables outside it. Tried first on this thread for
// FastEvalSearchAlone nodes (most searches end there); a longer one starts again
// with the candidates of the most constrained variable shared out among
// the threads, while this thread asks the watch every SEARCH_WAIT_MS. Which
// thread finds does not matter: the value is whether any does.
[[gnu::noinline]] static int SearchTruth(int index)
{
    const FastSearch& s = E.searches[index];
    for (int k : s.derived) {
        if (E.derivedKnown[k])
            continue;
        uint64_t set = Evaluate(E.derivedRoot[k], E.domain, MODE_EXACT);
        if (E.stopped)
            return 0;
        E.derived[k] = set;
        E.derivedKnown[k] = 1;
    }
    if (s.relaxed != NO_SEARCH) {
        // Without its checks a ∀ block is harder to satisfy (a ∃ block
        // easier): a relaxed block that holds (fails) decides. It has no
        // checks, so that its objects can be told apart by the constraints
        // alone and a long search is shared out.
        int relaxed = SearchTruth(s.relaxed);
        if (E.stopped)
            return 0;
        if (relaxed != s.exists)
            return relaxed;
    }
    FastEvalSearches++;
    SearchState state;
    StartState(&state, &s, E.value);
    state.budget = s.checks.empty() ? std::max(FastEvalSearchAlone, 1ull) : 0; // checks: never shared out
    state.alone = 1;
    std::atomic<int> over(0);
    state.over = &over;
    // Constraints of no variable of the block: decided by the outer objects.
    for (size_t k = 0; k < s.constraints.size(); k++)
        if (s.uses[k] == 0 && (FreeMask(s.constraints[k], NO_VECTOR, state.value) != 0) != (s.exists != 0))
            return !s.exists;
    if (!s.checks.empty() && !OuterChecksPass(state))
        return E.stopped ? 0 : !s.exists;
    // The first variable's candidates one by one on this thread, while the
    // search stays short; the rest (from the one that ran out of budget) are
    // shared out.
    uint64_t candidates = 0;
    const int first = MostConstrained(state, 0, &candidates);
    if (first < 0) // never: a block has variables
        return s.exists;
    if (!s.checks.empty()) {
        candidates = CheckedCandidates(state, 0, first, candidates);
        if (E.stopped)
            return 0;
    }
    for (; candidates != 0; candidates &= candidates - 1) {
        state.value[s.variables[first]] = (CellIndex)__builtin_ctzll(candidates);
        if (SearchFrom(&state, 1u << first, 1))
            return s.exists;
        if (E.stopped)
            return 0;
        if (state.gaveUp)
            break;
    }
    if (candidates == 0)
        return !s.exists;
    // Only a search without checks gets here, so no search runs inside it:
    // the one record of a shared-out search is free.
    if (!s.atomsReady && FastEvalCompareAfter != COMPARE_NEVER)
        CollectSearchAtoms(&s);
    static SharedSearch shared;
    shared.search = &s;
    shared.first = first;
    shared.count = 0;
    for (; candidates != 0; candidates &= candidates - 1)
        shared.objects[shared.count++] = (CellIndex)__builtin_ctzll(candidates);
    const int k = 0;
    FastEvalSharedSearches++;
    shared.next.store(k);
    shared.over.store(0);
    shared.found.store(0);
    shared.steps.store(0);
    int threads = std::min(SearchThreads(), shared.count - k);
    shared.running = threads;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        try {
            workers.emplace_back(SearchThread, &shared, E.value);
        } catch (const std::system_error&) { // no more threads to be had: those started do the work
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.running -= threads - t;
            break;
        }
    }
    if (workers.empty()) { // not even one: this thread searches, unwatched
        shared.running = 1;
        SearchThread(&shared, E.value);
    }
    {
        std::unique_lock<std::mutex> guard(shared.lock);
        while (!shared.ended.wait_for(guard, std::chrono::milliseconds(SEARCH_WAIT_MS),
                                      [] { return shared.running <= 0; })) {
            if (E.watch.poll == nullptr || E.stopped)
                continue;
            guard.unlock();
            Poll();
            if (E.stopped)
                shared.over.store(1);
            guard.lock();
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    FastEvalSteps += shared.steps.load();
    if (E.stopped)
        return 0;
    return shared.found.load() == s.exists;
}

// The truth value of a quantifier that heads a searched block. A tentative
// block, whose inner quantifiers a memo may key, first runs its loops (the
// faster way for chains) for FastEvalAttemptSteps steps; if they run
// longer, the search takes over. Inside such an attempt every block runs its
// loops: there is one attempt at a time.
template <int STOP>
static int BlockTruth(const FastNode& node)
{
    if (!E.searches[node.search].tentative)
        return SearchTruth(node.search);
    if (E.abortAt != 0)
        return QuantifierTruth<STOP>(node);
    E.abortAt = FastEvalSteps + std::max(FastEvalAttemptSteps, 1ull);
    const int value = QuantifierTruth<STOP>(node);
    const int aborted = E.aborted;
    E.abortAt = 0;
    E.aborted = 0;
    if (!aborted)
        return value;
    E.stopped = 0; // the attempt stopped, not the watch: nothing was remembered from its unwinding
    return SearchTruth(node.search);
}

// The one truth value of a node without a vector variable, 1 or 0.
static int TruthOnce(int index)
{
    const FastNode& node = E.nodes[index];
    const int* operand = E.operands.data() + node.first; // no element to refer to when a node has no operands
    switch (node.op) {
    case OP_ATOM: {
        return AtomMask(node, NO_VECTOR) != 0;
    }
    case OP_AND: {
        return JunctionTruth<0>(node);
    }
    case OP_OR: {
        return JunctionTruth<1>(node);
    }
    case OP_IFF: {
        int a = Truth(operand[0]);
        int b = Truth(operand[1]);
        return (a == b) != (node.negated != 0);
    }
    case OP_FORALL: {
        return node.search != NO_SEARCH ? BlockTruth<0>(node) : QuantifierTruth<0>(node);
    }
    case OP_EXISTS: {
        return node.search != NO_SEARCH ? BlockTruth<1>(node) : QuantifierTruth<1>(node);
    }
    case OP_TRUE: {
        return 1;
    }
    case OP_FALSE: {
        return 0;
    }
    }
    return 0;
}

static int Truth(int index)
{
    const FastNode& node = E.nodes[index];
    if (node.memo == NO_MEMO)
        return TruthOnce(index);
    const FastMemo& memo = MemoOf(node);
    uint64_t* entry = &E.words[memo.base + MemoEntry(memo)];
    if (*entry == 0) {
        int value = TruthOnce(index);
        if (E.stopped)
            return 0;
        *entry = value ? 2 : 1;
    }
    return *entry == 2;
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

EvaluationWatch SetEvaluationWatch(const EvaluationWatch* watch)
{
    EvaluationWatch previous = E.watch;
    E.watch = watch != nullptr ? *watch : EvaluationWatch{nullptr, nullptr};
    return previous;
}

EvaluationClock SetEvaluationClock(EvaluationClock clock)
{
    EvaluationClock previous = E.clock;
    E.clock = clock;
    return previous;
}

// SemVal itself, with every variable unassigned.
static int PlainValue(const FormulaNode* root)
{
    VariableAssignment assignment;
    for (int v = 0; v < VARIABLE_COUNT; v++)
        assignment.slot[v] = NO_CELL;
    return SemVal(&assignment, root);
}

// Whether SemVal evaluates the formula at node without a report: its
// connectives and quantifiers well formed, each atom's terms variables that
// `bound` holds (bit i: SymbolTable index i) or names of objects, as Compile
// asks of the sentences it takes.
static int PlainTakes(const FormulaNode* node, unsigned bound)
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
                CellIndex c = ConstantBinding[ConstantLabel(leaf->symbol)];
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
            return first->nextSibling == nullptr && PlainTakes(first, bound);
        const FormulaNode* second = first->nextSibling;
        if (second == nullptr || second->nextSibling != nullptr)
            return 0;
        if (node->symbol != SYM_AND && node->symbol != SYM_OR && node->symbol != SYM_IMPLIES &&
            node->symbol != SYM_IFF)
            return 0;
        return PlainTakes(first, bound) && PlainTakes(second, bound);
    }
    case SC_QUANTIFIER: {
        if (first == nullptr || first->nextSibling != nullptr || first->symbol < SYM_X ||
            first->symbol > SYM_W || first->firstChild == nullptr || first->firstChild->nextSibling != nullptr)
            return 0;
        return PlainTakes(first->firstChild, bound | 1u << first->symbol);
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
// gets FastEvalPlainCalls calls, about what the rest of the rewriting may
// cost; when it decides within them, its value is the answer and the
// rewriting stops at its next step; when not, what it found is thrown away
// and the preparation goes on, having lost at most that much.
[[gnu::noinline, gnu::cold]] static void TryPlain()
{
    if (Plain.tried || Plain.root == nullptr || FastEvalPlainCalls == 0)
        return;
    Plain.tried = 1;
    if (!PlainTakes(Plain.root, 0))
        return;
    const SemValBound outer = SemValLimit;
    const unsigned long long before = SemValCalls;
    SemValLimit.until = std::min(outer.until, before + FastEvalPlainCalls);
    SemValLimit.spent = 0;
    const int value = PlainValue(Plain.root);
    const int spent = SemValLimit.spent;
    SemValLimit = outer;
    if (spent) { // the calls that end the loops at once are not counted
        Plain.calls = (long)FastEvalPlainCalls;
        return;
    }
    Plain.calls = (long)(SemValCalls - before);
    Plain.decided = 1;
    Plain.value = value;
    Plain.grown = GROWTH_MOST - E.growth;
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
static double WorkBound(int index, std::vector<double>* known)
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
        work += WorkBound(E.operands[n.first + i], known);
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
static int CompileSentence(const FormulaNode* root, unsigned rewrites)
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
    const unsigned chosen = FastEvalRewrites;
    FastEvalRewrites = rewrites;
    int top = Compile(root, 1);
    FastEvalRewrites = chosen;
    FastPrepareStats& stats = FastEvalLastPrepare;
    stats.growth = std::max(stats.growth, Plain.decided ? Plain.grown : GROWTH_MOST - E.growth);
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
// sentence (its value in Plain.value).
constexpr int PREPARE_DECIDED = -2;

// The record of a preparation that SemVal ended (see TryPlain).
[[gnu::noinline, gnu::cold]] static int PlainDecided(std::chrono::steady_clock::time_point began)
{
    FastPrepareStats& stats = FastEvalLastPrepare;
    stats.plainDecided = 1;
    stats.plainCalls = Plain.calls;
    stats.widest = E.widestJunction;
    stats.nodesMade = (long)E.nodes.size();
    stats.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    return PREPARE_DECIDED;
}

static int Prepare(const FormulaNode* root)
{
    const auto began = std::chrono::steady_clock::now();
    FastPrepareStats& stats = FastEvalLastPrepare;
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
    Plain.root = root;
    Plain.tried = 0;
    Plain.decided = 0;
    Plain.calls = 0;
    const unsigned copying = REWRITE_ONE_POINT | REWRITE_DISTRIBUTE;
    int top = CompileSentence(root, FastEvalRewrites);
    if (Plain.decided)
        return PlainDecided(began);
    if (top < 0)
        return -1;
    const int rewritten = E.shared;
    stats.treeNodes = SizeOf(top);
    stats.originalNodes = stats.treeNodes;
    if (rewritten && (FastEvalRewrites & copying)) {
        // The formula without the copies is compiled only when the one
        // with them may be costly: most sentences decide in microseconds.
        std::vector<double> known(E.nodes.size(), -1.0);
        stats.rewrittenWork = WorkBound(top, &known);
        const long written = SentenceNodes(root);
        int original = -1;
        if (stats.treeNodes > SENTENCE_GROWTH_FACTOR * written + SENTENCE_GROWTH_SLACK ||
            stats.rewrittenWork > WORK_CHECKED_FROM) {
            original = CompileSentence(root, FastEvalRewrites & ~copying);
            if (Plain.decided)
                return PlainDecided(began);
            if (original < 0)
                return -1;
            stats.originalNodes = SizeOf(original);
            known.resize(E.nodes.size(), -1.0);
            stats.originalWork = WorkBound(original, &known);
            stats.treeBudget = SENTENCE_GROWTH_FACTOR * stats.originalNodes + SENTENCE_GROWTH_SLACK;
            stats.workBudget = stats.originalWork * WORK_MARGIN;
        } else {
            stats.treeBudget = SENTENCE_GROWTH_FACTOR * written + SENTENCE_GROWTH_SLACK;
            stats.workBudget = WORK_CHECKED_FROM;
        }
        if (stats.treeNodes > stats.treeBudget || stats.rewrittenWork > stats.workBudget)
            top = -1;
        else
            top = Unshare(top); // -1 when the tree passes TREE_MOST nodes
        if (top < 0 && original < 0)
            original = CompileSentence(root, FastEvalRewrites & ~copying);
        if (Plain.decided)
            return PlainDecided(began);
        if (top < 0) {
            if (original < 0)
                return -1;
            top = original;
            stats.original = 1;
            stats.treeNodes = stats.originalNodes = SizeOf(original);
        }
    }
    Plan(top, NO_VECTOR, 0);
    stats.widest = E.widestJunction;
    stats.nodesMade = (long)E.nodes.size();
    stats.plainCalls = Plain.calls;
    stats.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    return top;
}

int FastSemVal(const FormulaNode* root)
{
    if (root == nullptr)
        return 0;
    MakePositionTables();
    if (OccupiedCells.count <= 0 || OccupiedCells.count > GRID_CELLS || !WorldRead())
        return PlainValue(root);
    int top = Prepare(root);
    Plain.root = nullptr;
    if (top == PREPARE_DECIDED)
        return Plain.value;
    if (top < 0)
        return PlainValue(root);
    for (int v = 0; v < MAX_FAST_VARIABLES; v++)
        E.value[v] = E.cells[0]; // every id is bound by a loop before it is read
    for (int k = 0; k < E.derivedCount; k++)
        E.derivedKnown[k] = 0;
    E.start = ReadClock();
    E.polled = 0;
    E.stopped = 0;
    E.abortAt = 0;
    E.aborted = 0;
    int value = Truth(top);
    if (E.polled && E.watch.done != nullptr)
        E.watch.done();
    return E.stopped ? EVALUATION_STOPPED : value;
}
