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
//    atom of names only) become constants, which ∧ and ∨ absorb;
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
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "core/symbols.h"
#include "core/world.h"

unsigned long long FastEvalSteps = 0;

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

// A name among an atom's terms: the cell it denotes, below -1 so that it
// never equals a variable id nor NO_VECTOR.
static inline int ConstantTerm(CellIndex c) { return -2 - c; }
static inline CellIndex TermCell(int term) { return -2 - term; }

struct FastNode {
    FastOp op;
    int predicate;     // OP_ATOM: the SymbolTable index of the predicate
    int negated;       // OP_ATOM, OP_IFF: the value is inverted
    int terms[3];      // OP_ATOM: a variable id (>= 0), or ConstantTerm(cell) for a name
    int variable;      // quantifiers: the id of the bound variable
    int first, count;  // operands: E.operands[first] .. E.operands[first + count - 1]
    int filter;        // quantifiers over a set: the operands of the body that ignore the
                       // set's variable, as a set over the bound one; -1 none (see Plan)
    uint64_t freeVars; // bit i: variable id i occurs free
    int depth;         // quantifiers nested in it, at most
    int vector;        // the variable its value ranges over, or NO_VECTOR
    int memo;          // its entry in E.memos, or NO_MEMO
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
};
constexpr size_t MEMO_NODE_ENTRIES = 1u << 18;  // combinations one node may remember
constexpr size_t MEMO_TOTAL_WORDS = 1u << 21;   // words all nodes together may use
constexpr int PUSH_FUEL = 20000;                // rewriting steps for one sentence

// What the caller of an evaluation wants to know about the care cells.
enum CareMode : int {
    MODE_EXACT, // the value of every care cell
    MODE_ALL,   // only whether it holds for every care cell: all-ones if so, else 0
    MODE_ANY,   // only whether it holds for some care cell: all-ones if so, else 0
};

constexpr unsigned long long POLL_EVERY = 4096; // steps between two polls (a power of 2)

// The evaluator's state, rebuilt for each sentence.
static struct {
    std::vector<FastNode> nodes;  // the rewritten formula, its nodes by index
    std::vector<int> operands;    // operand lists of the nodes
    std::vector<int> scratch;     // a stack of node lists while rewriting
    std::vector<FastMemo> memos;  // the remembering nodes
    std::vector<uint64_t> words;  // their remembered values
    int scope[VARIABLE_COUNT];    // while compiling: the id each of x..w stands for, or -1
    int variables;                // ids given out so far
    int fuel;                     // rewriting steps left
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
} E;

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
static uint64_t AtomMask(const FastNode& node, int vector)
{
    int arity = SymbolTable[node.predicate].arity;
    CellIndex cells[3] = {0, 0, 0};
    int pos = -1, occurrences = 0;
    for (int i = 0; i < arity; i++) {
        int t = node.terms[i];
        if (t == vector) {
            pos = i;
            occurrences++;
        } else {
            cells[i] = t >= 0 ? E.value[t] : TermCell(t);
        }
    }
    uint64_t mask;
    if (occurrences >= 2) {
        // x＝x holds of every object; ≠, the strict orders and 가운데 with a
        // repeated argument of none.
        mask = node.predicate == SYM_EQUAL ? ~0ull : 0;
    } else if (arity == 1) {
        mask = E.unary[node.predicate];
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

// ---------------------------------------------------------------------------
// Building and rewriting
// ---------------------------------------------------------------------------

static int NewNode(const FastNode& node)
{
    E.nodes.push_back(node);
    return (int)E.nodes.size() - 1;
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

// A node with the given operands (op is OP_AND, OP_OR or OP_IFF); parts may
// lie in E.scratch. An operand of the same ∧ or ∨ gives its own operands
// instead; a true operand of ∧ and a false one of ∨ are left out, a false
// operand of ∧ or a true one of ∨ decides it; a ∧ or ∨ of one operand is that
// operand, of none the constant.
static int NewJunction(FastOp op, const int* parts, int count, int negated)
{
    if (op == OP_IFF) {
        if (IsConstant(parts[0]) && IsConstant(parts[1]))
            return NewConstant((E.nodes[parts[0]].op == E.nodes[parts[1]].op) != (negated != 0));
    } else {
        const FastOp neutral = op == OP_AND ? OP_TRUE : OP_FALSE;
        int kept = 0, last = -1;
        for (int i = 0; i < count; i++) {
            FastOp partOp = E.nodes[parts[i]].op;
            if (partOp == neutral)
                continue;
            if (partOp == OP_TRUE || partOp == OP_FALSE)
                return NewConstant(partOp == OP_TRUE);
            kept++;
            last = parts[i];
        }
        if (kept == 0)
            return NewConstant(neutral == OP_TRUE);
        if (kept == 1)
            return last;
    }
    FastNode n = BlankNode(op);
    n.negated = negated;
    n.first = (int)E.operands.size();
    for (int i = 0; i < count; i++) {
        const FastNode part = E.nodes[parts[i]];
        if (op != OP_IFF && (part.op == OP_TRUE || part.op == OP_FALSE))
            continue;
        if (op != OP_IFF && part.op == op) {
            for (int k = 0; k < part.count; k++) {
                int inner = E.operands[part.first + k];
                E.operands.push_back(inner);
            }
        } else {
            E.operands.push_back(parts[i]);
        }
        n.freeVars |= part.freeVars;
        n.depth = std::max(n.depth, part.depth);
    }
    n.count = (int)E.operands.size() - n.first;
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

static int Mentions(int node, int variable)
{
    return (int)((E.nodes[node].freeVars >> variable) & 1);
}

// A formula that says what `op variable body` says, with the quantifier
// pushed as far into the body as it goes. *moved is set to 1 when anything
// left the quantifier's scope (else the result is the quantifier over the
// body as it stands). Every step holds in a world with at least one object.
// Uses E.scratch above its present size as a stack, and leaves it as found.
static int PushQuantifier(FastOp op, int variable, int body, int* moved)
{
    if (!Mentions(body, variable)) { // ∀x φ and ∃x φ are φ when x is not in φ
        *moved = 1;
        return body;
    }
    if (E.fuel <= 0)
        return NewQuantifier(op, variable, body);
    E.fuel--;
    const FastOp spread = op == OP_FORALL ? OP_AND : OP_OR; // ∀ over ∧, ∃ over ∨
    const FastOp split = op == OP_FORALL ? OP_OR : OP_AND;  // operands without x leave
    const FastNode b = E.nodes[body]; // a copy: the node list grows below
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
        if (outside == 0) {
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
    if (node == nullptr || node->symbol < 0 || node->symbol >= SYMBOL_COUNT)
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
        // An atom of names only is decided now; so is one that repeats a
        // variable: x ＝ x always holds, ≠, the strict orders and 가운데 never.
        if (n.freeVars == 0)
            return NewConstant(AtomMask(n, NO_VECTOR) != 0);
        int repeated = (symbol.arity >= 2 && n.terms[0] == n.terms[1] && n.terms[0] >= 0) ||
                       (symbol.arity == 3 && n.terms[2] >= 0 && (n.terms[2] == n.terms[0] || n.terms[2] == n.terms[1]));
        if (repeated)
            return NewConstant((n.predicate == SYM_EQUAL) != (n.negated != 0));
        return NewNode(n);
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

static int CountBits(uint64_t v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        n++;
    return n;
}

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

// Gives node and everything below it its vector variable (the caller's, when
// the node mentions it; else the node has one truth value and a quantifier
// there ranges its body over its own variable), adds the quantifiers'
// filters, puts cheap operands first, and chooses the quantified formulas to
// remember: those whose free variables are fewer than the variables bound
// around them, so that the same question comes again. bound: the ids bound
// by the enclosing quantifiers.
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
    if (node.depth > 0 && keyCount < CountBits(bound & ~vectorBit) && keyCount <= MAX_MEMO_KEYS) {
        size_t entries = 1;
        for (int i = 0; i < keyCount; i++)
            entries *= (size_t)E.count;
        size_t words = entries * (vector != NO_VECTOR ? 2 : 1);
        if (entries <= MEMO_NODE_ENTRIES && E.words.size() + words <= MEMO_TOTAL_WORDS) {
            FastMemo memo;
            memo.keyCount = 0;
            for (int v = 0; v < MAX_FAST_VARIABLES; v++)
                if ((key >> v) & 1)
                    memo.keys[memo.keyCount++] = v;
            memo.base = E.words.size();
            E.words.resize(E.words.size() + words, 0);
            node.memo = (int)E.memos.size();
            E.memos.push_back(memo);
        }
    }
    int first = node.first, count = node.count, variable = node.variable, filter = node.filter;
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
    if ((++FastEvalSteps & (POLL_EVERY - 1)) == 0 && E.watch.poll != nullptr && !E.stopped)
        Poll();
    return E.stopped;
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
    const FastMemo& memo = E.memos[node.memo];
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
        return QuantifierTruth<0>(node);
    }
    case OP_EXISTS: {
        return QuantifierTruth<1>(node);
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
    const FastMemo& memo = E.memos[node.memo];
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

int FastSemVal(const FormulaNode* root)
{
    if (root == nullptr)
        return 0;
    MakePositionTables();
    E.nodes.clear();
    E.operands.clear();
    E.memos.clear();
    E.words.clear();
    E.scratch.clear();
    for (int v = 0; v < VARIABLE_COUNT; v++)
        E.scope[v] = -1;
    E.variables = 0;
    E.fuel = PUSH_FUEL;
    if (OccupiedCells.count <= 0 || OccupiedCells.count > GRID_CELLS || !ReadWorld())
        return PlainValue(root);
    int top = Compile(root, 1);
    if (top < 0 || E.nodes[top].freeVars != 0)
        return PlainValue(root);
    Plan(top, NO_VECTOR, 0);
    for (int v = 0; v < MAX_FAST_VARIABLES; v++)
        E.value[v] = E.cells[0]; // every id is bound by a loop before it is read
    E.start = ReadClock();
    E.polled = 0;
    E.stopped = 0;
    int value = Truth(top);
    if (E.polled && E.watch.done != nullptr)
        E.watch.done();
    return E.stopped ? EVALUATION_STOPPED : value;
}
