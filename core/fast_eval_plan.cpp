// SPDX-License-Identifier: GPL-3.0-or-later
// The fast evaluator's second stage: for the rewritten formula, each node's
// vector variable, the order of operands, which quantified parts remember
// their values (memos, shared among copies), and which blocks of quantifiers
// are evaluated as searches over object sets (with their checks, instances
// and derived predicates). Nothing here evaluates.
#include "core/fast_eval_internal.h"

namespace fasteval {

// ---------------------------------------------------------------------------
// Planning: vector variables, the order of operands, what to remember
// ---------------------------------------------------------------------------

// A quantifier whose value is a set over another variable v, with a body of
// operands joined by ∨ (∀) or ∧ (∃): the operands without quantifiers that
// do not mention v become its filter, evaluated once as a set over the bound
// variable w: ∀w (F(w) ∨ R(v, w)) needs R only where F fails, ∃w (F(w) ∧
// R(v, w)) only where F holds.
static void AddFilter(FastState& E, int index, int vector)
{
    const FastNode q = E.nodes[index];
    int body = E.operands[q.first];
    const FastNode b = E.nodes[body];
    if (b.op != (q.op == OP_FORALL ? OP_OR : OP_AND))
        return;
    const size_t base = E.scratch.size();
    for (int i = 0; i < b.count; i++) {
        int part = E.operands[b.first + i];
        if (!Mentions(E, part, vector) && E.nodes[part].depth == 0)
            E.scratch.push_back(part);
    }
    int filtered = (int)(E.scratch.size() - base);
    if (filtered > 0) {
        for (int i = 0; i < b.count; i++) {
            int part = E.operands[b.first + i];
            if (Mentions(E, part, vector) || E.nodes[part].depth != 0)
                E.scratch.push_back(part);
        }
        int filter = NewJunction(E, b.op, &E.scratch[base], filtered, 0);
        int rest = NewJunction(E, b.op, &E.scratch[base + filtered], b.count - filtered, 0);
        E.nodes[index].filter = filter;
        E.operands[q.first] = rest;
    }
    E.scratch.resize(base);
}

// Orders the operands of a ∧ or ∨ by the quantifiers nested in them, the
// cheap ones first (they may decide before the costly ones are asked).
static void OrderOperands(FastState& E, const FastNode& node)
{
    int* operand = E.operands.data() + node.first; // no element to refer to when a node has no operands
    for (int i = 1; i < node.count; i++)
        for (int k = i; k > 0 && E.nodes[operand[k - 1]].depth > E.nodes[operand[k]].depth; k--)
            std::swap(operand[k - 1], operand[k]);
}

// The node that the node at index is a copy of (see Unshare), or index.
static int OriginOf(FastState& E, int index)
{
    return (size_t)index < E.origin.size() && E.origin[(size_t)index] >= 0 ? E.origin[(size_t)index] : index;
}

// The rewriting shares a node among several formulas where that is the same
// formula; the plan gives each place its own vector variable and its own
// remembered values, so that before it each place gets a node of its own:
// the formula at index as a tree. -1 when the tree would pass TREE_MOST
// nodes (the sentence is then compiled again without the rewritings that
// share).
int Unshare(FastState& E, int index)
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
        const int origin = OriginOf(E, index);
        index = NewNode(E, copy);
        E.origin.resize(E.nodes.size(), -1);
        E.copied.resize(E.nodes.size(), 0);
        E.origin[(size_t)index] = origin;
        E.copied[(size_t)origin] = 1;
    }
    E.nodes[index].planned = 1;
    const int first = E.nodes[index].first;
    for (int i = 0; i < n.count; i++) {
        int operand = Unshare(E, E.operands[first + i]);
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
static int Derive(FastState& E, int index, int* k)
{
    if (E.derivedCount >= DERIVED_MOST)
        return -1;
    const int copy = Unshare(E, index);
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
    return NewNode(E, atom);
}

static int GatherBlock(FastState& E, int index, FastOp q, FastOp join, FastSearch* search)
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
        return GatherBlock(E, E.operands[n.first], q, join, search);
    }
    if (n.op == join) {
        for (int i = 0; i < n.count; i++)
            if (!GatherBlock(E, E.operands[n.first + i], q, join, search))
                return 0;
        return 1;
    }
    if (n.depth == 0) {
        search->constraints.push_back(index);
        return 1;
    }
    int k = 0;
    const int atom = CountBits(n.freeVars) == 1 ? Derive(E, index, &k) : -1;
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
static int WideBlock(FastState& E, int index)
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
static uint32_t BlockVariablesIn(FastState& E, const FastSearch& search, int node)
{
    uint32_t uses = 0;
    for (int i = 0; i < search.variableCount; i++)
        if (Mentions(E, node, search.variables[i]))
            uses |= 1u << i;
    return uses;
}

// The atoms below node with the roles of their terms; inner: the ids bound
// between the block and node.
static void GatherAtoms(FastState& E, const FastSearch& search, int node, uint64_t inner,
                        std::vector<SearchAtom>* atoms)
{
    const FastNode& n = E.nodes[node];
    if (n.op == OP_FORALL || n.op == OP_EXISTS)
        inner |= 1ull << n.variable;
    if (n.op != OP_ATOM) {
        for (int i = 0; i < n.count; i++)
            GatherAtoms(E, search, E.operands[n.first + i], inner, atoms);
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
void CollectSearchAtoms(FastState& E, const FastSearch* search)
{
    std::vector<SearchAtom> all;
    for (int c : search->constraints)
        GatherAtoms(E, *search, c, 0, &all);
    for (int c : search->checks)
        GatherAtoms(E, *search, c, 0, &all);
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
static int Assume(FastState& E, int index, const std::vector<int>& literals, int holds)
{
    const FastNode n = E.nodes[index]; // a copy: the node list grows below
    if (n.op == OP_ATOM) {
        for (int l : literals)
            if (SameAtom(E.nodes[l], n))
                return NewConstant(E, (holds != 0) != (E.nodes[l].negated != n.negated));
        return index;
    }
    if (n.op != OP_AND && n.op != OP_OR && n.op != OP_IFF)
        return index;
    std::vector<int> parts;
    int changed = 0;
    for (int i = 0; i < n.count; i++) {
        const int part = E.operands[n.first + i];
        parts.push_back(Assume(E, part, literals, holds));
        changed |= parts.back() != part;
    }
    return changed ? NewJunction(E, n.op, parts.data(), n.count, n.negated) : index;
}

// The body of a check's quantifier over variable, at index, without
// quantifiers: as it stands, or with its operands that have quantifiers and
// no other free variable made into predicates (Derive), which the search
// then evaluates first; -1 when some other operand has quantifiers.
static int QuantifierFree(FastState& E, int index, int variable, FastSearch* search)
{
    const FastNode n = E.nodes[index]; // a copy: Derive adds nodes
    if (n.depth == 0)
        return index;
    const uint64_t only = 1ull << variable;
    if (n.op != OP_AND && n.op != OP_OR) {
        int k = 0;
        const int atom = n.freeVars == only && n.op != OP_IFF ? Derive(E, index, &k) : -1;
        if (atom >= 0)
            search->derived.push_back(k);
        return atom;
    }
    std::vector<int> parts;
    for (int i = 0; i < n.count; i++) {
        const int part = E.operands[n.first + i];
        const FastNode p = E.nodes[part];
        int k = 0;
        const int atom = p.depth == 0 ? part : p.freeVars == only ? Derive(E, part, &k) : -1;
        if (atom < 0)
            return -1;
        if (p.depth > 0)
            search->derived.push_back(k);
        parts.push_back(atom);
    }
    return NewJunction(E, n.op, parts.data(), n.count, 0);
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
static int AddInstances(FastState& E, FastSearch* search, const std::vector<int>& literals)
{
    const FastOp dual = search->exists ? OP_FORALL : OP_EXISTS;
    const size_t checks = search->checks.size();
    std::vector<int> earlier;
    int added = 0;
    for (size_t k = 0; k < checks && added < INSTANCES_MOST; k++) {
        const FastNode c = E.nodes[search->checks[k]];
        if (c.op != dual || TreeSize(E, E.operands[c.first], IFF_MOST) > IFF_MOST)
            continue;
        int body = QuantifierFree(E, E.operands[c.first], c.variable, search);
        if (body < 0)
            body = E.operands[c.first];
        const int mentioned = __builtin_popcount(BlockVariablesIn(E, *search, search->checks[k]));
        for (int i = 0, terms = 0; i < search->variableCount && terms < INSTANCE_TERMS && added < INSTANCES_MOST; i++) {
            const int t = search->variables[i];
            if ((c.freeVars >> t) & 1)
                continue;
            terms++;
            const int raw = SubstituteOnce(E, body, c.variable, t);
            const int instance = Assume(E, raw, literals, search->exists);
            // One that the atoms given leave as it was is of a variable in
            // another role than the check's: it prunes little and costs.
            if (instance == raw && !literals.empty())
                continue;
            if (E.nodes[instance].depth == 0) {
                search->constraints.push_back(instance);
                search->uses.push_back(BlockVariablesIn(E, *search, instance));
                added++;
            } else if (__builtin_popcount(BlockVariablesIn(E, *search, instance)) < mentioned) {
                earlier.push_back(instance);
            }
        }
    }
    search->checks.insert(search->checks.begin(), earlier.begin(), earlier.end());
    return added;
}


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
static int MakeSearch(FastState& E, int index)
{
    if (!(E.knobs.rewrites & REWRITE_SEARCH) || !WideBlock(E, index))
        return 0;
    const FastNode& n = E.nodes[index];
    FastSearch search;
    search.exists = n.op == OP_EXISTS;
    search.variableCount = 0;
    search.widest = 0;
    search.relaxed = NO_SEARCH;
    search.tentative = 0;
    search.atomsReady = 0;
    if (!GatherBlock(E, index, n.op, search.exists ? OP_AND : OP_OR, &search) || search.variableCount < SEARCH_FEWEST ||
        search.widest < SEARCH_TENTATIVE)
        return 0;
    search.tentative = search.widest < SEARCH_WIDEST;
    uint32_t constrained = 0;
    for (int c : search.constraints) {
        uint32_t uses = BlockVariablesIn(E, search, c);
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
    const int instances = AddInstances(E, &search, literals);
    for (size_t k = 0; k < search.constraints.size() && !literals.empty(); k++)
        if (E.nodes[search.constraints[k]].op != OP_ATOM) {
            search.constraints[k] = Assume(E, search.constraints[k], literals, search.exists);
            search.uses[k] = BlockVariablesIn(E, search, search.constraints[k]);
        }
    for (int k : search.derived)
        Plan(E, E.derivedRoot[k], __builtin_ctzll(E.nodes[E.derivedRoot[k]].freeVars),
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
        search.checkUses.push_back(BlockVariablesIn(E, search, c));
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
void Plan(FastState& E, int index, int vector, uint64_t bound)
{
    if (vector != NO_VECTOR && !Mentions(E, index, vector))
        vector = NO_VECTOR;
    FastOp op = E.nodes[index].op;
    if (vector != NO_VECTOR && (op == OP_FORALL || op == OP_EXISTS))
        AddFilter(E, index, vector); // may add nodes: no reference into E.nodes before this
    FastNode& node = E.nodes[index];
    node.vector = vector;
    if (op == OP_ATOM || op == OP_TRUE || op == OP_FALSE)
        return;
    if (op == OP_AND || op == OP_OR)
        OrderOperands(E, node);
    uint64_t vectorBit = vector != NO_VECTOR ? 1ull << vector : 0;
    uint64_t key = node.freeVars & ~vectorBit;
    int keyCount = CountBits(key);
    // Copies of one formula (see Unshare) planned over the same vector
    // variable have one value: the first one's memo serves them all, as
    // each copy is asked with the same values of the key. (Copies that no
    // memo would serve on their own get none: its upkeep in the loops cost
    // more than the copies asked alike saved.)
    const int origin = OriginOf(E, index);
    const int twin = (size_t)origin < E.copied.size() && E.copied[(size_t)origin];
    int twinMemo = NO_MEMO;
    for (size_t t = 0; twin && t < E.twinMemos.size() && twinMemo == NO_MEMO; t++)
        if (E.twinMemos[t].origin == origin && E.twinMemos[t].vector == vector)
            twinMemo = E.twinMemos[t].memo;
    if (twinMemo != NO_MEMO) {
        node.memo = twinMemo;
        E.lastPrepare.sharedMemos++;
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
    if (vector == NO_VECTOR && (op == OP_FORALL || op == OP_EXISTS) && MakeSearch(E, index)) {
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
                Plan(E, checks[k], NO_VECTOR, inner);
                continue;
            }
            for (int i = 0; i < SEARCH_MOST; i++) {
                if (!((uses[k] >> i) & 1))
                    continue;
                int copy = Unshare(E, checks[k]);
                if (copy < 0) { // too large to copy: the block is evaluated quantifier by quantifier
                    E.nodes[index].search = NO_SEARCH;
                    break;
                }
                Plan(E, copy, E.searches[at].variables[i], inner);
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
        Plan(E, E.operands[first], vector != NO_VECTOR ? vector : variable, inner);
        if (filter >= 0)
            Plan(E, filter, variable, inner);
        return;
    }
    for (int i = 0; i < count; i++)
        Plan(E, E.operands[first + i], vector, bound);
}

} // namespace fasteval
