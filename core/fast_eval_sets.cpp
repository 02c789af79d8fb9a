// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator's third stage: the world read into masks (the
// predicates' cells), and the evaluation of the planned formula for all
// objects at once over its vector variable, with the care cells, the
// watch's polls and the memos; also the one truth value of a node, which
// hands searched blocks to fast_eval_search.cpp. No rewriting or planning.
#include "core/fast_eval_internal.h"

namespace fasteval {

// ---------------------------------------------------------------------------
// The predicates' masks, read from the predicate table
// ---------------------------------------------------------------------------

static inline uint64_t CellBit(CellIndex c) { return 1ull << c; }

// Whether a row reads the objects' kinds (its masks are made for each
// world) rather than the squares alone (made once).
static int OfKinds(const PredicateRow& row)
{
    return row.attribute == ATTRIBUTE_SHAPE || row.attribute == ATTRIBUTE_SIZE;
}

// What the predicates of squares say of the 64 squares, which no world
// changes: the masks of the two-place ones (by argument and other square)
// and of 가운데 (by its two other squares), from PredicateMask. A constant
// table, made once in the program's life at its first use (the longest step
// of making an evaluator's state otherwise: about 2 ms, paid by every new
// context) and only read after.
struct SquareMasks {
    uint64_t binary[PREDICATE_COUNT][2][GRID_CELLS]; // [p][pos][other], rows of two-place predicates of squares
    uint64_t betweenOuter[GRID_CELLS][GRID_CELLS];   // [m][e]: o with 가운데(o, m, e)
    uint64_t betweenMiddle[GRID_CELLS][GRID_CELLS];  // [a][e]: o with 가운데(a, o, e)
};

static SquareMasks MakeSquareMasks()
{
    SquareMasks t = {};
    const Cell board[GRID_CELLS] = {}; // empty: the predicates of squares do not read it
    for (int p = 0; p < PREDICATE_COUNT; p++) {
        const PredicateRow& row = PredicateTable[p];
        if (OfKinds(row) || row.arity != 2)
            continue;
        for (CellIndex other = 0; other < GRID_CELLS; other++) {
            const CellIndex cells[2] = {other, other};
            t.binary[p][0][other] = PredicateMask(board, row.symbol, 0, cells);
            t.binary[p][1][other] = PredicateMask(board, row.symbol, 1, cells);
        }
    }
    for (CellIndex a = 0; a < GRID_CELLS; a++)
        for (CellIndex b = 0; b < GRID_CELLS; b++) {
            const CellIndex outer[3] = {0, a, b}, middle[3] = {a, 0, b};
            t.betweenOuter[a][b] = PredicateMask(board, SYM_BETWEEN, 0, outer);
            t.betweenMiddle[a][b] = PredicateMask(board, SYM_BETWEEN, 1, middle);
        }
    return t;
}

static const SquareMasks& TheSquareMasks()
{
    static const SquareMasks masks = MakeSquareMasks(); // made once; the language makes that safe across threads
    return masks;
}

// What PredicateMask and PredicateHolds (core/predicates.h) say, made when
// the state is made: the masks of the two-place predicates of squares (from
// the constant table above), and what the predicates of kinds say of each
// kind (or pair of kinds), read on a board that holds the kinds asked about.
// The predicate table alone says what a predicate means; these are its
// answers kept at hand.
void MakePositionTables(FastState& E)
{
    PredicateMasks& t = E.tables;
    const SquareMasks& squares = TheSquareMasks();
    Cell board[GRID_CELLS] = {};
    const CellIndex first[3] = {0, 1, 2}; // a third square for a test that reads three
    for (int p = 0; p < PREDICATE_COUNT; p++) {
        const PredicateRow& row = PredicateTable[p];
        t.ofKinds[p] = (int8_t)OfKinds(row);
        if (t.ofKinds[p]) {
            for (ObjectKind a = 1; a <= KIND_MAX; a++) {
                board[0].kind = a;
                for (ObjectKind b = 1; b <= KIND_MAX; b++) {
                    board[1].kind = b;
                    t.kindHolds[p][a][b] = (int8_t)PredicateHolds(board, row.symbol, first);
                }
            }
            board[0].kind = board[1].kind = KIND_EMPTY;
        } else if (row.arity == 2) {
            memcpy(E.binary[p], squares.binary[p], sizeof E.binary[p]);
        }
    }
    t.betweenOuter = squares.betweenOuter;
    t.betweenMiddle = squares.betweenMiddle;
}

// The world as the evaluation sees it: the objects, their kinds, and the
// masks of the predicates of kinds, from what each says of kinds (see
// MakePositionTables). 0 when some object bears a kind outside 1..9 (only a
// damaged world could), which SemVal then handles.
static int ReadWorld(FastState& E)
{
    E.domain = 0;
    E.count = E.occupied->count;
    for (int p = SYM_EQUAL; p <= SYM_BETWEEN; p++)
        E.unary[p] = 0;
    for (CellIndex c = 0; c < GRID_CELLS; c++) {
        E.kind[c] = E.world[c].kind;
        E.position[c] = 0;
    }
    for (int i = 0; i < E.count; i++) {
        CellIndex c = E.occupied->cells[i];
        if (c < 0 || c >= GRID_CELLS || E.kind[c] < 1 || E.kind[c] > KIND_MAX)
            return 0;
        E.cells[i] = c;
        E.position[c] = i;
        E.domain |= CellBit(c);
    }
    uint64_t ofKind[KIND_MAX + 1] = {}; // the objects of each kind
    for (int i = 0; i < E.count; i++)
        ofKind[E.kind[E.cells[i]]] |= CellBit(E.cells[i]);
    const PredicateMasks& t = E.tables;
    for (int p = 0; p < PREDICATE_COUNT; p++) {
        if (!t.ofKinds[p])
            continue;
        const PredicateRow& row = PredicateTable[p];
        if (row.arity == 1) {
            for (ObjectKind a = 1; a <= KIND_MAX; a++)
                if (t.kindHolds[p][a][1]) // one place: the second kind is not read
                    E.unary[row.symbol] |= ofKind[a];
            continue;
        }
        // By the kind b of the other argument: the objects o, of kind a,
        // with p(o, other) (pos 0) or p(other, o) (pos 1).
        uint64_t byKind[2][KIND_MAX + 1] = {};
        for (ObjectKind b = 1; b <= KIND_MAX; b++)
            for (ObjectKind a = 1; a <= KIND_MAX; a++) {
                if (t.kindHolds[p][a][b])
                    byKind[0][b] |= ofKind[a];
                if (t.kindHolds[p][b][a])
                    byKind[1][b] |= ofKind[a];
            }
        for (int i = 0; i < E.count; i++) {
            const CellIndex c = E.cells[i];
            E.binary[p][0][c] = byKind[0][E.kind[c]];
            E.binary[p][1][c] = byKind[1][E.kind[c]];
        }
    }
    return 1;
}

// ReadWorld's answer, reading the world only when it is not the one read last.
int WorldRead(FastState& E)
{
    const size_t occupiedBytes = sizeof(int) + sizeof(CellIndex) * (size_t)E.occupied->count;
    if (E.lastWorld.valid && E.lastWorld.occupied.count == E.occupied->count &&
        memcmp(E.lastWorld.cells, E.world, sizeof E.lastWorld.cells) == 0 &&
        memcmp(&E.lastWorld.occupied, E.occupied, occupiedBytes) == 0)
        return E.lastWorld.readable;
    memcpy(E.lastWorld.cells, E.world, sizeof E.lastWorld.cells);
    memcpy(&E.lastWorld.occupied, E.occupied, occupiedBytes);
    E.lastWorld.readable = ReadWorld(E);
    E.lastWorld.valid = 1;
    return E.lastWorld.readable;
}

// ---------------------------------------------------------------------------
// Atoms
// ---------------------------------------------------------------------------

// The objects o for which the two-place predicate holds of (o, other) when
// pos is 0, or of (other, o) when pos is 1.
static inline uint64_t BinaryMask(const FastState& E, int predicate, int pos, CellIndex other)
{
    return E.binary[predicate - FIRST_PREDICATE][pos][other]; // Compile admits no other two-place predicate
}

// The objects o for which the atom holds when every occurrence of variable
// `vector` denotes o (vector may be NO_VECTOR: then the atom's one truth
// value is reported through the bit of the first argument's cell).
uint64_t AtomMaskIn(const FastState& E, const FastNode& node, int vector, const CellIndex* value)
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
        mask = pos == 1 ? BinaryMask(E, node.predicate, 1, cells[0]) : BinaryMask(E, node.predicate, 0, cells[1]);
    } else if (pos == 1) {
        mask = E.tables.betweenMiddle[cells[0]][cells[2]];
    } else if (pos == 2) {
        mask = E.tables.betweenOuter[cells[1]][cells[0]]; // 가운데(a, m, o) = 가운데(o, m, a)
    } else {
        mask = E.tables.betweenOuter[cells[1]][cells[2]];
    }
    if (occurrences == 0) // every argument is known: the first one's bit says it
        mask = (mask >> cells[0]) & 1 ? ~0ull : 0;
    return node.negated ? ~mask : mask;
}


// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Evaluation
// ---------------------------------------------------------------------------

// The clock of the standard library, in milliseconds.
double SteadyMilliseconds()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(now).count();
}


// Asks the watch, with the whole milliseconds since the evaluation began.
void Poll(FastState& E)
{
    E.polled = 1;
    int ms = (int)(ReadClock(E) - E.start);
    if (E.watch.poll(ms))
        E.stopped = 1;
}


[[gnu::noinline]] void ClearMemo(FastState& E, FastMemo* memo)
{
    std::fill_n(E.words.begin() + (long)memo->base, memo->size, 0ull);
    memo->cleared = 1;
}


size_t MemoEntry(FastState& E, const FastMemo& memo)
{
    size_t index = 0;
    for (int i = memo.keyCount - 1; i >= 0; i--)
        index = index * (size_t)E.count + (size_t)E.position[E.value[memo.keys[i]]];
    return index;
}


// The value of the node whose vector variable is set, right at least on the
// care cells as mode asks.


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
static uint64_t EvaluateJunction(FastState& E, const FastNode& node, uint64_t care, CareMode mode)
{
    const int* operand = E.operands.data() + node.first;
    constexpr uint64_t stopSet = StopSet(STOP);
    if (mode == StopMode(STOP)) {
        for (int i = 0; i < node.count; i++)
            if (StopsSomewhere(Evaluate(E, operand[i], care, mode), care, stopSet))
                return stopSet;
        return ~stopSet;
    }
    uint64_t open = care; // the cells that no operand has decided yet
    for (int i = 0; i < node.count && open != 0; i++) {
        uint64_t m = Evaluate(E, operand[i], open, i == node.count - 1 ? mode : MODE_EXACT);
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
static uint64_t EvaluateQuantifier(FastState& E, const FastNode& node, uint64_t care, CareMode mode)
{
    const int body = E.operands[node.first];
    const int variable = node.variable;
    constexpr uint64_t stopSet = StopSet(STOP);
    uint64_t tried =
        node.filter < 0 ? E.domain : E.domain & ~(Evaluate(E, node.filter, E.domain, MODE_EXACT) ^ stopSet);
    // The objects stay as they are during the evaluation: read once, so that
    // the loops can keep them in registers.
    const int count = E.count;
    const CellIndex* cells = E.cells;
    if (mode == StopMode(STOP)) {
        for (int i = 0; i < count; i++) {
            if (!((tried >> cells[i]) & 1))
                continue;
            if (Tick(E))
                return 0;
            E.value[variable] = cells[i];
            if (StopsSomewhere(Evaluate(E, body, care, mode), care, stopSet))
                return stopSet;
        }
        return ~stopSet;
    }
    uint64_t open = care; // the cells that no object has decided yet
    for (int i = 0; i < count && open != 0; i++) {
        if (!((tried >> cells[i]) & 1))
            continue;
        if (Tick(E))
            return 0;
        E.value[variable] = cells[i];
        open &= Evaluate(E, body, open, MODE_EXACT) ^ stopSet;
    }
    return open ^ stopSet;
}

uint64_t EvaluateSet(FastState& E, int index, uint64_t care, CareMode mode)
{
    const FastNode& node = E.nodes[index];
    const int* operand = E.operands.data() + node.first; // no element to refer to when a node has no operands
    switch (node.op) {
    case OP_ATOM: {
        return AtomMask(E, node, node.vector);
    }
    case OP_AND: {
        return EvaluateJunction<0>(E, node, care, mode);
    }
    case OP_OR: {
        return EvaluateJunction<1>(E, node, care, mode);
    }
    case OP_IFF: {
        uint64_t a = Evaluate(E, operand[0], care, MODE_EXACT);
        uint64_t b = Evaluate(E, operand[1], care, MODE_EXACT);
        return node.negated ? a ^ b : ~(a ^ b);
    }
    case OP_TRUE: {
        return ~0ull; // never reached: a constant has no vector variable
    }
    case OP_FALSE: {
        return 0;
    }
    case OP_FORALL: {
        return EvaluateQuantifier<0>(E, node, care, mode);
    }
    case OP_EXISTS: {
        return EvaluateQuantifier<1>(E, node, care, mode);
    }
    }
    return 0;
}

// The one truth value of a ∧ (STOP 0) or a ∨ (STOP 1) without a vector
// variable: the first operand with the stop value decides.
template <int STOP>
static int JunctionTruth(FastState& E, const FastNode& node)
{
    const int* operand = E.operands.data() + node.first;
    for (int i = 0; i < node.count; i++)
        if (Truth(E, operand[i]) == STOP)
            return STOP;
    return !STOP;
}

// The one truth value of a ∀ (STOP 0) or an ∃ (STOP 1) without a vector
// variable: its body as a set over the bound variable, asked only whether
// some object gives it the stop value.
template <int STOP>
static int QuantifierTruth(FastState& E, const FastNode& node)
{
    uint64_t body = Evaluate(E, E.operands[node.first], E.domain, StopMode(STOP));
    return StopsSomewhere(body, E.domain, StopSet(STOP)) ? STOP : !STOP;
}



// The truth value of a quantifier that heads a searched block. A tentative
// block, whose inner quantifiers a memo may key, first runs its loops (the
// faster way for chains) for knobs.attemptSteps steps; if they run
// longer, the search takes over. Inside such an attempt every block runs its
// loops: there is one attempt at a time.
template <int STOP>
static int BlockTruth(FastState& E, const FastNode& node)
{
    if (!E.searches[node.search].tentative)
        return SearchTruth(E, node.search);
    if (E.abortAt != 0)
        return QuantifierTruth<STOP>(E, node);
    E.abortAt = E.counters.steps + std::max(E.knobs.attemptSteps, 1ull);
    const int value = QuantifierTruth<STOP>(E, node);
    const int aborted = E.aborted;
    E.abortAt = 0;
    E.aborted = 0;
    if (!aborted)
        return value;
    E.stopped = 0; // the attempt stopped, not the watch: nothing was remembered from its unwinding
    return SearchTruth(E, node.search);
}

// The one truth value of a node without a vector variable, 1 or 0.
static int TruthOnce(FastState& E, int index)
{
    const FastNode& node = E.nodes[index];
    const int* operand = E.operands.data() + node.first; // no element to refer to when a node has no operands
    switch (node.op) {
    case OP_ATOM: {
        return AtomMask(E, node, NO_VECTOR) != 0;
    }
    case OP_AND: {
        return JunctionTruth<0>(E, node);
    }
    case OP_OR: {
        return JunctionTruth<1>(E, node);
    }
    case OP_IFF: {
        int a = Truth(E, operand[0]);
        int b = Truth(E, operand[1]);
        return (a == b) != (node.negated != 0);
    }
    case OP_FORALL: {
        return node.search != NO_SEARCH ? BlockTruth<0>(E, node) : QuantifierTruth<0>(E, node);
    }
    case OP_EXISTS: {
        return node.search != NO_SEARCH ? BlockTruth<1>(E, node) : QuantifierTruth<1>(E, node);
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

int Truth(FastState& E, int index)
{
    const FastNode& node = E.nodes[index];
    if (node.memo == NO_MEMO)
        return TruthOnce(E, index);
    const FastMemo& memo = MemoOf(E, node);
    uint64_t* entry = &E.words[memo.base + MemoEntry(E, memo)];
    if (*entry == 0) {
        int value = TruthOnce(E, index);
        if (E.stopped)
            return 0;
        *entry = value ? 2 : 1;
    }
    return *entry == 2;
}

} // namespace fasteval
