// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator's first stage: a sentence's tree compiled into the
// nodes of E, renamed apart, in negation normal form, flattened, its
// quantifiers pushed inward, constants absorbed, and the rewritings that copy
// (one-point, identity, distribution, ↔ spread out) within their budgets.
// Planning, evaluation and search are in the other fast_eval_*.cpp files.
#include "core/fast_eval_internal.h"
#include "core/normal_form.h"

namespace fasteval {

// Building and rewriting
// ---------------------------------------------------------------------------

// A hash of what a formula looks like that its negation, the names of its
// bound variables and the order of operands leave unchanged: formulas that
// SameFormula finds alike or opposite have the same, so that different
// shapes are told apart at once.
static uint64_t Shape(FastState& E, int index);

static uint64_t ShapeOf(FastState& E, const FastNode& node)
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
            sum += Shape(E, E.operands[node.first + i]);
        const uint64_t kind = node.op == OP_IFF ? 3 : node.op == OP_AND || node.op == OP_OR ? 5 : 11;
        uint64_t h = (sum ^ (kind << 56) ^ (uint64_t)node.count) * MIX;
        return h ^ (h >> 31);
    }
    }
}


int NewNode(FastState& E, const FastNode& node)
{
    E.growth -= E.copying != 0; // a node made by a rewriting that copies is charged as it is made
    if (E.copying != 0 && GROWTH_MOST - E.growth == PLAIN_AFTER_GROWTH)
        TryPlain(E);
    E.shapes.push_back(0); // not known yet: see Shape
    E.sizes.push_back(0);
    E.nodes.push_back(node);
    return (int)E.nodes.size() - 1;
}

// ShapeOf the formula at index, worked out when first asked (never 0).
static uint64_t Shape(FastState& E, int index)
{
    uint64_t& shape = E.shapes[(size_t)index];
    if (shape == 0)
        shape = ShapeOf(E, E.nodes[index]) | 1;
    return shape;
}

// Whether one more pair of formulas may be compared: each comparison, of
// atoms as of formulas, costs one unit of E.compareFuel, and none is made
// once the fuel is spent (the two are then taken as different, which is
// never wrong, only less thorough).
static inline int Compares(FastState& E)
{
    if (E.compareFuel <= 0)
        return 0;
    E.compareFuel--;
    if (COMPARE_MOST - E.compareFuel == PLAIN_AFTER_COMPARES)
        TryPlain(E);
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

static Undo StartCopying(FastState& E)
{
    E.copying++;
    return Undo{E.nodes.size(), E.operands.size()};
}

// A rewriting that copies is taken; when it is the outermost one under
// way, what it made since `undo` stays in the formula.
static void EndCopying(FastState& E, const Undo& undo)
{
    E.copying--;
    if (E.copying == 0)
        E.growthKept += (long)(E.nodes.size() - undo.nodes);
}

// Whether a rewriting that copies may start.
static inline int MayCopy(FastState& E)
{
    return E.growth > 0 && !E.growthSpent;
}

static void UndoCopying(FastState& E, const Undo& undo)
{
    if (E.growth <= 0)
        E.growthSpent = 1;
    E.nodes.resize(undo.nodes);
    E.shapes.resize(undo.nodes);
    E.sizes.resize(undo.nodes);
    E.operands.resize(undo.operands);
    E.copying--;
}

// The fast evaluator's op for a normal form's (of those both have), and back.
static constexpr FastOp FastOpOf(NormalOp op)
{
    return op == NORMAL_AND ? OP_AND : op == NORMAL_OR ? OP_OR : op == NORMAL_IFF ? OP_IFF
         : op == NORMAL_FORALL ? OP_FORALL : op == NORMAL_EXISTS ? OP_EXISTS : OP_ATOM;
}

static constexpr NormalOp NormalOpOf(FastOp op)
{
    return op == OP_AND ? NORMAL_AND : op == OP_OR ? NORMAL_OR : op == OP_IFF ? NORMAL_IFF
         : op == OP_FORALL ? NORMAL_FORALL : op == OP_EXISTS ? NORMAL_EXISTS : NORMAL_ATOM;
}

FastNode BlankNode(FastOp op)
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

int NewConstant(FastState& E, int value)
{
    return NewNode(E, BlankNode(value ? OP_TRUE : OP_FALSE));
}

static int IsConstant(FastState& E, int node)
{
    return E.nodes[node].op == OP_TRUE || E.nodes[node].op == OP_FALSE;
}

// Of each pair of predicates that say the same of their arguments reversed
// (the predicate table's converse column), the one that atoms are spelled
// with: 더크다(a, b) is 더작다(b, a), 오른쪽(a, b) is 왼쪽(b, a), 뒤(a, b) is
// 앞(b, a). With ≠ as ＝ negated (SpellAtom, core/normal_form.h) an atom and
// its negation look alike but for the flag; the two ends of a predicate
// that is its own converse (＝, 가운데) are put in ascending order of ids.
constexpr int SPELLED_CONVERSE[] = {SYM_SMALLER, SYM_LEFT, SYM_FRONT};

// The node of an atom whose predicate, negation and terms are set: its free
// variables from its terms. An atom of names only is decided now; so is one
// that repeats a variable: x ＝ x always holds, ≠, the strict orders and
// 가운데 never.
static int FinishAtom(FastState& E, FastNode n)
{
    int arity = Arity(n.predicate);
    n.freeVars = 0;
    for (int i = 0; i < arity; i++)
        if (n.terms[i] >= 0)
            n.freeVars |= 1ull << n.terms[i];
    if (E.knobs.rewrites & REWRITE_ABSORB)
        SpellAtom(&n.predicate, &n.negated, n.terms, SPELLED_CONVERSE,
                  sizeof SPELLED_CONVERSE / sizeof SPELLED_CONVERSE[0], true);
    if (n.freeVars == 0 && n.predicate < SYMBOL_COUNT)
        return NewConstant(E, AtomMask(E, n, NO_VECTOR) != 0);
    int repeated = (arity >= 2 && n.terms[0] == n.terms[1] && n.terms[0] >= 0) ||
                   (arity == 3 && n.terms[2] >= 0 && (n.terms[2] == n.terms[0] || n.terms[2] == n.terms[1]));
    if (repeated)
        return NewConstant(E, (n.predicate == SYM_EQUAL) != (n.negated != 0));
    return NewNode(E, n);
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

// SameStructure's view of E (core/normal_form.h): a pair is compared only
// when its depths and shapes agree, and each comparison costs one unit of
// E.compareFuel; ＝ and the ends of 가운데 are symmetric.
struct FastCompared {
    FastState& E;

    FastOp Op(int i) const { return E.nodes[i].op; }
    static FastOp Dual(FastOp op) { return fasteval::Dual(op); }
    static StructureKind Kind(FastOp op)
    {
        switch (op) {
        case OP_TRUE:
        case OP_FALSE: return STRUCTURE_CONSTANT;
        case OP_ATOM: return STRUCTURE_ATOM;
        case OP_IFF: return STRUCTURE_IFF;
        case OP_FORALL:
        case OP_EXISTS: return STRUCTURE_QUANTIFIER;
        default: return STRUCTURE_JUNCTION;
        }
    }
    int Count(int i) const { return E.nodes[i].count; }
    int Child(int i, int k) const { return E.operands[E.nodes[i].first + k]; }
    int Negated(int i) const { return E.nodes[i].negated; }
    int Predicate(int i) const { return E.nodes[i].predicate; }
    int Arity(int i) const { return fasteval::Arity(E.nodes[i].predicate); }
    int Term(int i, int k) const { return E.nodes[i].terms[k]; }
    static bool Symmetric(int predicate) { return predicate == SYM_EQUAL || predicate == SYM_BETWEEN; }
    int Variable(int i) const { return E.nodes[i].variable; }
    bool Admit(int a, int b)
    {
        if (E.nodes[a].depth != E.nodes[b].depth || Shape(E, a) != Shape(E, b) || !Compares(E))
            return false;
        E.compared++;
        return true;
    }
};

// 1 when the formulas at a and b say the same (opposite 0) or the one the
// negation of the other (opposite 1), read alike up to the names of their
// bound variables and the order of the operands of ∧, ∨ and ↔
// (SameStructure). 0 says nothing: the matching of operands is greedy, and
// E.compareFuel bounds the work for one sentence.
static int SameFormula(FastState& E, int a, int b, int opposite, BoundRenaming* r)
{
    FastCompared nodes{E};
    return SameStructure(nodes, a, b, opposite, r);
}

// The same for two formulas with no bound variables around them: 1 when they
// say the same, 2 when the one is the negation of the other, 0 when neither
// is seen. Atoms are told apart at once; a pair of compound formulas only
// once their shapes agree.
[[gnu::noinline]] static int SameOrOppositeFormula(FastState& E, int a, int b)
{
    const FastNode& x = E.nodes[a];
    const FastNode& y = E.nodes[b];
    BoundRenaming r;
    if (y.op == x.op && SameFormula(E, a, b, 0, &r))
        return 1;
    if (y.op == Dual(x.op) && SameFormula(E, a, b, 1, &r))
        return 2;
    return 0;
}

[[gnu::always_inline]] static inline int SameOrOpposite(FastState& E, int a, int b)
{
    if (a == b)
        return 1;
    const FastNode& x = E.nodes[a];
    const FastNode& y = E.nodes[b];
    if (!Compares(E))
        return 0;
    E.compared++;
    if (x.op == OP_ATOM || y.op == OP_ATOM) {
        if (!SameAtom(x, y))
            return 0;
        return x.negated == y.negated ? 1 : 2;
    }
    if (x.freeVars != y.freeVars || x.depth != y.depth || x.count != y.count)
        return 0;
    return SameOrOppositeFormula(E, a, b);
}

// A node with the given operands (op is OP_AND, OP_OR or OP_IFF); parts may
// lie in E.scratch. An operand of the same ∧ or ∨ gives its own operands
// instead; a true operand of ∧ and a false one of ∨ are left out, a false
// operand of ∧ or a true one of ∨ decides it; an operand met again is left
// out, and one met with its negation decides it too (A ∧ ∼A fails, A ∨ ∼A
// holds), as A ↔ A and A ↔ ∼A are decided; a ∧ or ∨ of one operand is that
// operand, of none the constant.
int NewJunction(FastState& E, FastOp op, const int* parts, int count, int negated)
{
    FastNode n = BlankNode(op);
    n.negated = negated;
    if (op == OP_IFF) {
        if (IsConstant(E, parts[0]) && IsConstant(E, parts[1]))
            return NewConstant(E, (E.nodes[parts[0]].op == E.nodes[parts[1]].op) != (negated != 0));
        // A ↔ A holds and A ↔ ∼A fails.
        if (parts[0] == parts[1])
            return NewConstant(E, !negated);
        if (E.knobs.rewrites & REWRITE_ABSORB) {
            int same = SameOrOpposite(E, parts[0], parts[1]);
            if (same != 0)
                return NewConstant(E, (same == 1) != (negated != 0));
        }
        n.first = (int)E.operands.size();
        for (int i = 0; i < count; i++) {
            E.operands.push_back(parts[i]);
            n.freeVars |= E.nodes[parts[i]].freeVars;
            n.depth = std::max(n.depth, E.nodes[parts[i]].depth);
        }
        n.count = count;
        return NewNode(E, n);
    }
    const FastOp neutral = op == OP_AND ? OP_TRUE : OP_FALSE;
    const int absorb = (E.knobs.rewrites & REWRITE_ABSORB) != 0;
    E.flat.clear();
    for (int i = 0; i < count; i++) {
        const FastNode& part = E.nodes[parts[i]];
        if (part.op == neutral)
            continue;
        if (part.op == OP_TRUE || part.op == OP_FALSE)
            return NewConstant(E, part.op == OP_TRUE);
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
            for (size_t k = 0; k < kept && same == 0 && Compares(E); k++) {
                E.compared++;
                const FastNode& o = E.nodes[E.flat[k]];
                if (o.op == OP_ATOM && o.predicate == p.predicate && SameAtom(o, p))
                    same = o.negated == p.negated ? 1 : 2;
            }
        } else if (absorb && p.depth > 0) { // formulas with quantifiers, costly to evaluate twice, against their like
            for (size_t k = 0; k < kept && same == 0 && Compares(E); k++) {
                E.compared++;
                const int other = E.flat[k];
                const FastNode& o = E.nodes[other];
                if (other == part)
                    same = 1;
                else if (o.depth == p.depth && o.freeVars == p.freeVars && o.count == p.count)
                    same = SameOrOppositeFormula(E, other, part);
            }
        } else {
            for (size_t k = 0; k < kept && same == 0 && Compares(E); k++, E.compared++)
                same = E.flat[k] == part;
        }
        if (same == 2)
            return NewConstant(E, neutral != OP_TRUE);
        if (same == 0)
            E.flat[kept++] = part;
    }
    if (kept == 0)
        return NewConstant(E, neutral == OP_TRUE);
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
    return NewNode(E, n);
}

static int NewQuantifier(FastState& E, FastOp op, int variable, int body)
{
    FastNode n = BlankNode(op);
    n.variable = variable;
    n.first = (int)E.operands.size();
    n.count = 1;
    E.operands.push_back(body);
    n.freeVars = E.nodes[body].freeVars & ~(1ull << variable);
    n.depth = E.nodes[body].depth + 1;
    return NewNode(E, n);
}

int CountBits(uint64_t v)
{
    int n = 0;
    for (; v != 0; v &= v - 1)
        n++;
    return n;
}

int Mentions(FastState& E, int node, int variable)
{
    return MaskMentions(E.nodes[node].freeVars, variable);
}

static int PushQuantifier(FastState& E, FastOp op, int variable, int body, int* moved);

// Whether the node is an identity between variable and another term:
// 1 variable ＝ term, 0 variable ≠ term, -1 neither; *term is then set.
static int IdentityWith(FastState& E, int node, int variable, int* term)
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
static int Substitute(FastState& E, int index, int variable, int term)
{
    if (!Mentions(E, index, variable))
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
        result = FinishAtom(E, atom);
    } else if (n.op == OP_FORALL || n.op == OP_EXISTS) {
        int m = 0;
        int body = Substitute(E, E.operands[n.first], variable, term);
        result = PushQuantifier(E, n.op, n.variable, body, &m);
    } else {
        const size_t base = E.scratch.size(); // each call below leaves E.scratch as it found it
        for (int i = 0; i < n.count; i++) {
            int part = Substitute(E, E.operands[n.first + i], variable, term);
            E.scratch.push_back(part);
        }
        result = NewJunction(E, n.op, &E.scratch[base], n.count, n.negated);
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
int SubstituteOnce(FastState& E, int index, int variable, int term)
{
    int result = Substitute(E, index, variable, term);
    for (int node : E.substitutedNodes)
        E.substituted[(size_t)node] = -1;
    E.substitutedNodes.clear();
    return result;
}

// The negation of the formula at index, negations pushed to the atoms. A
// quantifier keeps its variable: the copy stands beside the original, never
// inside it.
static int Negate(FastState& E, int index)
{
    const FastNode n = E.nodes[index]; // a copy: the node list grows below
    switch (n.op) {
    case OP_ATOM: {
        FastNode atom = n;
        atom.negated = !n.negated;
        atom.planned = 0;
        return NewNode(E, atom);
    }
    case OP_TRUE:
    case OP_FALSE: {
        return NewConstant(E, n.op == OP_FALSE);
    }
    case OP_IFF: {
        const int parts[2] = {E.operands[n.first], E.operands[n.first + 1]};
        return NewJunction(E, OP_IFF, parts, 2, !n.negated);
    }
    case OP_FORALL:
    case OP_EXISTS: {
        return NewQuantifier(E, n.op == OP_FORALL ? OP_EXISTS : OP_FORALL, n.variable, Negate(E, E.operands[n.first]));
    }
    default: {
        std::vector<int> parts;
        for (int i = 0; i < n.count; i++)
            parts.push_back(Negate(E, E.operands[n.first + i]));
        return NewJunction(E, n.op == OP_AND ? OP_OR : OP_AND, parts.data(), n.count, 0);
    }
    }
}

// The nodes of the formula at index as it was made, read as a tree (up to
// SIZE_MOST), worked out once for each node: while the sentence is compiled
// no node changes once made.
int SizeOf(FastState& E, int index)
{
    int& size = E.sizes[(size_t)index];
    if (size == 0) {
        const FastNode& n = E.nodes[index];
        long sum = 1;
        for (int i = 0; i < n.count; i++)
            sum += SizeOf(E, E.operands[n.first + i]);
        size = (int)std::min(sum, (long)SIZE_MOST);
    }
    return size;
}

// Nodes in the formula at index read as a tree, counted up to `most`.
int TreeSize(FastState& E, int index, int most)
{
    const FastNode& n = E.nodes[index];
    int size = 1;
    for (int i = 0; i < n.count && size <= most; i++)
        size += TreeSize(E, E.operands[n.first + i], most - size);
    return size;
}

// Whether a ↔ lies below the node (the node itself aside).
static int IffInside(const FastState& E, int index)
{
    const FastNode& n = E.nodes[index];
    for (int i = 0; i < n.count; i++) {
        const int part = E.operands[n.first + i];
        if (E.nodes[part].op == OP_IFF || IffInside(E, part))
            return 1;
    }
    return 0;
}

// A ↔ B as the junction that the quantifier `op` spreads over: (∼A ∨ B) ∧
// (A ∨ ∼B) under ∀, (A ∧ B) ∨ (∼A ∧ ∼B) under ∃ (with ∼B for B when the ↔ is
// negated); -1 when the ↔ is no small formula (IFF_MOST nodes), whose copies
// stay few. A ↔ with quantifiers is spread only when it mentions at least
// SEARCH_WIDEST variables (no memo can key its parts), and only when
// `quantified` allows: ∀…(A ↔ B) is then ∀…(∼A ∨ B) ∧ ∀…(A ∨ ∼B), two
// searches for a counterexample, each over the atoms of one side with the
// other side checked where its variables have objects (see MakeSearch).
static int SpreadIff(FastState& E, FastOp op, int index, int quantified)
{
    const FastNode n = E.nodes[index];
    if (n.op != OP_IFF || !(E.knobs.rewrites & REWRITE_DISTRIBUTE) || !MayCopy(E) ||
        (n.depth > 0 && (!quantified || !(E.knobs.rewrites & REWRITE_SEARCH) ||
                         __builtin_popcountll(n.freeVars) < SEARCH_WIDEST)) ||
        SizeOf(E, index) > IFF_MOST)
        return -1;
    // A ↔ inside: written out, its copies are written out in turn, each
    // doubling the formula; SemVal often decides such a sentence sooner.
    if (!E.plain.tried && !E.plain.early && IffInside(E, index)) {
        E.plain.early = 1;
        TryPlain(E);
        if (!MayCopy(E))
            return -1;
    }
    const Undo undo = StartCopying(E);
    int a = E.operands[n.first];
    int b = n.negated ? Negate(E, E.operands[n.first + 1]) : E.operands[n.first + 1];
    int notA = Negate(E, a), notB = Negate(E, b);
    const FastOp inner = FastOpOf(LeavesOf(NormalOpOf(op)));
    const int first[2] = {op == OP_FORALL ? notA : a, b};
    const int second[2] = {a, op == OP_FORALL ? notB : notA};
    int both[2] = {NewJunction(E, inner, first, 2, 0), 0};
    if (op == OP_EXISTS) {
        const int neither[2] = {notA, notB};
        both[1] = NewJunction(E, inner, neither, 2, 0);
    } else {
        both[1] = NewJunction(E, inner, second, 2, 0);
    }
    int result = NewJunction(E, FastOpOf(SpreadOf(NormalOpOf(op))), both, 2, 0);
    if (E.growth <= 0) {
        UndoCopying(E, undo);
        return -1;
    }
    EndCopying(E, undo);
    E.shared = 1;
    return result;
}

// 1 when, under a quantifier of variable whose body is the node, something
// leaves the quantifier's scope or the body is decided: it is a constant,
// does not mention variable, or is a `split` junction with an operand that
// does not mention it.
static int SomethingLeaves(FastState& E, int node, int variable, FastOp split)
{
    const FastNode& n = E.nodes[node];
    if (IsConstant(E, node) || !Mentions(E, node, variable))
        return 1;
    if (n.op != split)
        return 0;
    for (int i = 0; i < n.count; i++)
        if (!Mentions(E, E.operands[n.first + i], variable))
            return 1;
    return 0;
}

// ∀y (R ∨ (C1 ∧ … ∧ Ck)) as ∀y (R ∨ C1) ∧ … ∧ ∀y (R ∨ Ck), and ∃y (R ∧ (C1 ∨
// … ∨ Ck)) likewise with ∧ and ∨ exchanged, for the first operand C of
// `parts` (all of which mention y) with which that lets some part of some
// R ∨ Ci leave y's scope; -1 when none does. C has at most DISTRIBUTE_MOST
// operands, so that R is not copied without bound.
static int Distribute(FastState& E, FastOp op, int variable, const std::vector<int>& parts)
{
    if (!MayCopy(E))
        return -1;
    const FastOp spread = FastOpOf(SpreadOf(NormalOpOf(op)));
    const FastOp split = FastOpOf(LeavesOf(NormalOpOf(op)));
    long before = 0; // the formula as a tree, for GROWTH_FACTOR
    for (int part : parts)
        before += SizeOf(E, part);
    for (size_t d = 0; d < parts.size(); d++) {
        const FastNode c = E.nodes[parts[d]];
        if (c.op != spread || c.count > DISTRIBUTE_MOST)
            continue;
        const Undo undo = StartCopying(E);
        std::vector<int> clauses, clause;
        int leaves = 0;
        for (int i = 0; i < c.count; i++) {
            clause.clear();
            for (size_t k = 0; k < parts.size(); k++)
                if (k != d)
                    clause.push_back(parts[k]);
            clause.push_back(E.operands[c.first + i]);
            clauses.push_back(NewJunction(E, split, clause.data(), (int)clause.size(), 0));
            // Something leaves the scope, or the conjunct is a quantifier of
            // the same kind over many variables, with which the clause makes
            // one block that a search may take.
            const FastNode& conjunct = E.nodes[E.operands[c.first + i]];
            leaves |= SomethingLeaves(E, clauses.back(), variable, split) ||
                      (conjunct.op == op && CountBits(conjunct.freeVars) >= SEARCH_TENTATIVE);
        }
        // Over GROWTH_FACTOR already before the quantifier goes into the
        // clauses: not taken, and nothing spent on pushing it.
        const long most = GROWTH_FACTOR * (before + 1);
        long spreadSize = 1;
        for (int clause : clauses)
            spreadSize += SizeOf(E, clause);
        if (!leaves || spreadSize > most) {
            UndoCopying(E, undo);
            continue;
        }
        int result = -1;
        for (size_t i = 0; i < clauses.size() && E.growth > 0; i++) {
            int m = 0;
            clauses[i] = PushQuantifier(E, op, variable, clauses[i], &m);
            if (i + 1 == clauses.size())
                result = NewJunction(E, spread, clauses.data(), (int)clauses.size(), 0);
        }
        // Over the budget, or a tree more than GROWTH_FACTOR times the size
        // of what it replaces: not taken.
        if (result < 0 || E.growth <= 0 || SizeOf(E, result) > most) {
            UndoCopying(E, undo);
            return -1;
        }
        EndCopying(E, undo);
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
static int PushQuantifier(FastState& E, FastOp op, int variable, int body, int* moved)
{
    if (!Mentions(E, body, variable)) { // ∀x φ and ∃x φ are φ when x is not in φ
        *moved = 1;
        return body;
    }
    if (E.fuel <= 0 || (E.copying && E.growth <= 0)) // out of steps, or inside a copy out of growth
        return NewQuantifier(E, op, variable, body);
    E.fuel--;
    const FastOp spread = FastOpOf(SpreadOf(NormalOpOf(op))); // ∀ over ∧, ∃ over ∨
    const FastOp split = FastOpOf(LeavesOf(NormalOpOf(op)));  // operands without x leave
    const FastNode b = E.nodes[body]; // a copy: the node list grows below
    int term = 0;
    if (E.knobs.rewrites & REWRITE_IDENTITY) {
        int sense = IdentityWith(E, body, variable, &term);
        if (sense >= 0) {
            *moved = 1;
            if (op == OP_FORALL)
                return NewConstant(E, sense == 1 && E.count == 1);
            return NewConstant(E, sense == 1 || E.count >= 2);
        }
    }
    if (b.op == split && (E.knobs.rewrites & REWRITE_ONE_POINT) && MayCopy(E)) {
        const int point = op == OP_FORALL ? 0 : 1; // the identity that φ needs only at y = t
        for (int i = 0; i < b.count; i++)
            if (IdentityWith(E, E.operands[b.first + i], variable, &term) == point) {
                const size_t base = E.scratch.size();
                for (int k = 0; k < b.count; k++)
                    if (k != i)
                        E.scratch.push_back(E.operands[b.first + k]);
                const Undo undo = StartCopying(E);
                int joined = NewJunction(E, split, &E.scratch[base], b.count - 1, 0);
                E.scratch.resize(base);
                int result = SubstituteOnce(E, joined, variable, term);
                if (E.growth <= 0) { // over the budget: not taken
                    UndoCopying(E, undo);
                    break;
                }
                EndCopying(E, undo);
                *moved = 1;
                E.shared = 1;
                return result;
            }
    }
    if (b.op == OP_IFF) {
        int spreadForm = SpreadIff(E, op, body, 1);
        if (spreadForm >= 0) {
            int m = 0;
            int result = PushQuantifier(E, op, variable, spreadForm, &m);
            *moved |= m;
            return result;
        }
    }
    const size_t base = E.scratch.size();
    int result;
    if (b.op == spread) {
        for (int i = 0; i < b.count; i++) {
            int m = 0;
            int part = PushQuantifier(E, op, variable, E.operands[b.first + i], &m);
            E.scratch.push_back(part);
        }
        *moved = 1;
        result = NewJunction(E, spread, &E.scratch[base], b.count, 0);
    } else if (b.op == split) {
        // The operands without x first, then those with x.
        int outside = 0;
        for (int i = 0; i < b.count; i++)
            if (!Mentions(E, E.operands[b.first + i], variable)) {
                E.scratch.push_back(E.operands[b.first + i]);
                outside++;
            }
        for (int i = 0; i < b.count; i++)
            if (Mentions(E, E.operands[b.first + i], variable))
                E.scratch.push_back(E.operands[b.first + i]);
        int inside = b.count - outside;
        int distributed = -1, spreadable = 0;
        for (int i = 0; i < inside && (E.knobs.rewrites & REWRITE_DISTRIBUTE); i++) {
            const FastNode& part = E.nodes[E.scratch[base + outside + i]];
            spreadable |= part.op == spread || (part.op == OP_IFF && part.depth == 0);
        }
        if (inside >= 2 && spreadable) {
            std::vector<int> parts(E.scratch.begin() + (long)(base + outside), E.scratch.end());
            for (int& part : parts) {
                int spreadForm = SpreadIff(E, op, part, 0);
                if (spreadForm >= 0 && E.nodes[spreadForm].op == spread)
                    part = spreadForm;
            }
            distributed = Distribute(E, op, variable, parts);
        }
        if (distributed >= 0) {
            E.scratch.resize(base + outside);
            E.scratch.push_back(distributed);
            *moved = 1;
            result = NewJunction(E, split, &E.scratch[base], outside + 1, 0);
        } else if (outside == 0) {
            result = NewQuantifier(E, op, variable, body);
        } else {
            int m = 0, rest;
            if (inside == 1) {
                rest = PushQuantifier(E, op, variable, E.scratch[base + outside], &m);
            } else {
                int joined = NewJunction(E, split, &E.scratch[base + outside], inside, 0);
                rest = NewQuantifier(E, op, variable, joined);
            }
            E.scratch.resize(base + outside);
            E.scratch.push_back(rest);
            *moved = 1;
            result = NewJunction(E, split, &E.scratch[base], outside + 1, 0);
        }
    } else if (b.op == op) { // ∀x∀y φ is ∀y∀x φ: try x inside, then place y again
        int m = 0;
        int inner = PushQuantifier(E, op, variable, E.operands[b.first], &m);
        if (!m) {
            result = NewQuantifier(E, op, variable, body);
        } else {
            *moved = 1;
            int again = 0;
            result = PushQuantifier(E, op, b.variable, inner, &again);
        }
    } else {
        result = NewQuantifier(E, op, variable, body);
    }
    E.scratch.resize(base);
    return result;
}

// The rewritten form of the formula at node, or of its negation when
// positive is 0; -1 for a shape the parser never builds, a free variable or
// a name that denotes no object (SemVal then handles the whole sentence).
int Compile(FastState& E, const FormulaNode* node, int positive)
{
    if (node == nullptr || node->symbol < 0 || node->symbol >= SYMBOL_COUNT || E.plain.decided)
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
                CellIndex c = E.binding[ConstantLabel(leaf->symbol)];
                if (c < 0 || c >= GRID_CELLS || E.kind[c] < 1 || E.kind[c] > KIND_MAX)
                    return -1;
                n.terms[i] = ConstantTerm(c);
            } else {
                return -1;
            }
        }
        if (leaf != nullptr || symbol.arity < 1 || symbol.arity > 3)
            return -1;
        return FinishAtom(E, n);
    }
    case SC_CONNECTIVE: {
        if (first == nullptr)
            return -1;
        if (node->symbol == SYM_NOT)
            return first->nextSibling == nullptr ? Compile(E, first, !positive) : -1;
        const FormulaNode* second = first->nextSibling;
        if (second == nullptr || second->nextSibling != nullptr)
            return -1;
        // The operands' polarities, and the node that joins them, by connective
        // and polarity (NegationThrough, core/normal_form.h): ∼(A ∧ B) = ∼A ∨ ∼B,
        // A → B = ∼A ∨ B, ∼(A → B) = A ∧ ∼B, ∼(A ↔ B) = A ↔ B negated.
        const NegationStep step = NegationThrough(node->symbol, positive != 0);
        if (step.op != NORMAL_AND && step.op != NORMAL_OR && step.op != NORMAL_IFF)
            return -1;
        const FastOp op = FastOpOf(step.op);
        const int leftPositive = step.leftPositive, rightPositive = step.rightPositive, negated = step.negated;
        int a = Compile(E, first, leftPositive);
        if (a < 0)
            return -1;
        int b = Compile(E, second, rightPositive);
        if (b < 0)
            return -1;
        const int parts[2] = {a, b};
        return NewJunction(E, op, parts, 2, negated);
    }
    case SC_QUANTIFIER: {
        if (first == nullptr || first->nextSibling != nullptr || first->symbol < SYM_X ||
            first->symbol > SYM_W || first->firstChild == nullptr ||
            first->firstChild->nextSibling != nullptr || E.variables >= MAX_FAST_VARIABLES)
            return -1;
        FastOp op = FastOpOf(QuantifierThrough(node->symbol, positive != 0));
        int id = E.variables++;
        E.variableSymbol[id] = first->symbol;
        int outer = E.scope[first->symbol];
        E.scope[first->symbol] = id;
        int body = Compile(E, first->firstChild, positive);
        E.scope[first->symbol] = outer;
        if (body < 0)
            return -1;
        int moved = 0;
        return PushQuantifier(E, op, id, body, &moved);
    }
    default: {
        return -1;
    }
    }
}

} // namespace fasteval
