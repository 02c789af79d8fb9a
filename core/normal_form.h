// SPDX-License-Identifier: GPL-3.0-or-later
// Formulas in normal form: a parsed formula rewritten into a table of nodes
// (atoms, ∧, ∨, ↔ and quantifiers, negations only on atoms), and the
// rewritings that keep its meaning which the world engine and grading use:
// negation normal form, flattening of ∧ and ∨, quantifiers pushed inward
// past the parts that do not use their variable, distribution within a
// budget of nodes, and a text of a formula that is the same for two
// formulas that differ only in the names of their bound variables, the
// order and repetition of the parts of ∧ and ∨ and the spelling of
// converse predicates. The rules that the fast evaluator's rewriting
// applies too are stated once below (see "The rules stated once").
//
// A table is a value: it keeps no global state and refers to the parsed
// trees it was built from (an atom keeps its predicate's node), which must
// outlive it. Each caller chooses its rules (NormalFormRules) once, when it
// makes the table. Beyond the parser's trees and the symbol and predicate
// tables (constant), the standard library only; nothing here reads a world,
// reports or windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/parser.h"
#include "core/predicates.h"
#include "core/symbols.h"

// What a node says.
enum NormalOp : int {
    NORMAL_ATOM,   // the predicate at atom, or its negation
    NORMAL_SOME,   // the board holds an object, or (negated) holds none
    NORMAL_AND,    // every child holds
    NORMAL_OR,     // some child holds
    NORMAL_IFF,    // the two children have the same value
    NORMAL_FORALL, // the child holds for every object as variable
    NORMAL_EXISTS, // the child holds for some object as variable
};

struct NormalNode {
    NormalOp op = NORMAL_ATOM;
    bool negated = false;              // NORMAL_ATOM, NORMAL_SOME: the negation is meant;
                                       // NORMAL_IFF: the right side is meant negated (its child
                                       // is already that negation; the flag says how it was built)
    const FormulaNode* atom = nullptr; // NORMAL_ATOM: the predicate's parsed node; NORMAL_IFF: the ↔'s
    int predicate = 0;                 // NORMAL_ATOM: its symbol, spelled as the rules say
    int arguments[MAX_CHILDREN] = {};  // NORMAL_ATOM: variable and constant symbols, in the spelling's order
    int arity = 0;                     // NORMAL_ATOM: how many arguments
    int variable = -1;                 // NORMAL_FORALL, NORMAL_EXISTS: the variable bound (SYM_X..SYM_W)
    std::vector<int> children;         // indexes of the child nodes (a quantifier's body is its one child)
    unsigned freeMask = 0;             // the variables free in the node: bit v - SYM_X for variable v
};

// The rules stated once
// ---------------------------------------------------------------------------
// The rewritings below are shared with the fast evaluator (its rewriting
// stage, core/fast_eval_rewrite.cpp), which works on a graph of its own:
// nodes made once and shared, a formula's operands in the order that its
// planning reads, undone by cutting its tables back, and every step within
// its budgets of steps, growth and comparisons. What both sides do alike is
// stated here once and both call it: how a negation goes through each
// connective and quantifier (NegationThrough, QuantifierThrough), the one
// spelling of an atom (SpellAtom), which junction a quantifier spreads over
// and which it leaves (SpreadOf, LeavesOf, MaskMentions), and the
// comparison of two formulas up to the names of their bound variables
// (SameStructure, over an accessor of either side's nodes). What stays each
// side's own is how a node is made and kept, because the fast evaluator
// compiles a sentence on every evaluation and cannot afford this table's
// vector of children per node, its sorting or its texts: its flattening
// folds constants and absorbs repeated and opposite operands in the same
// pass, keeps the order given and charges every comparison to its fuel; its
// quantifier pushing adds the one-point and identity rules and bounds
// distribution by growth it can undo; this table sorts and shares junctions
// when its rules say so, tests the board for an empty quantifier and keeps
// no budget but distribution's. Each side pins its own choices in its tests
// (the spelled member of a converse pair, the order of symmetric ends).

// How a negation goes through a binary connective: `symbol` (SYM_AND,
// SYM_OR, SYM_IMPLIES, SYM_IFF) written where `positive` is wanted becomes
// the junction op with its left and right sides built with the polarities
// given: ∼(A ∧ B) is ∼A ∨ ∼B, ∼(A ∨ B) is ∼A ∧ ∼B, A → B is ∼A ∨ B,
// ∼(A → B) is A ∧ ∼B, and ∼(A ↔ B) is A ↔ B negated (both sides positive;
// `negated` says it). A symbol of no binary connective gives NORMAL_ATOM.
struct NegationStep {
    NormalOp op;        // NORMAL_AND, NORMAL_OR, NORMAL_IFF; NORMAL_ATOM: no such connective
    bool leftPositive;  // the polarity the left side is built with
    bool rightPositive; // the same for the right side
    bool negated;       // NORMAL_IFF: the ↔ is meant negated
};

constexpr NegationStep NegationThrough(int symbol, bool positive)
{
    return symbol == SYM_AND       ? NegationStep{positive ? NORMAL_AND : NORMAL_OR, positive, positive, false}
           : symbol == SYM_OR      ? NegationStep{positive ? NORMAL_OR : NORMAL_AND, positive, positive, false}
           : symbol == SYM_IMPLIES ? NegationStep{positive ? NORMAL_OR : NORMAL_AND, !positive, positive, false}
           : symbol == SYM_IFF     ? NegationStep{NORMAL_IFF, true, true, !positive}
                                   : NegationStep{NORMAL_ATOM, positive, positive, false};
}

// How a negation goes through a quantifier: ∀ (SYM_FORALL) or ∃ written
// where `positive` is wanted; ∼∀x φ is ∃x ∼φ, and the body keeps the
// polarity.
constexpr NormalOp QuantifierThrough(int symbol, bool positive)
{
    return (symbol == SYM_FORALL) == positive ? NORMAL_FORALL : NORMAL_EXISTS;
}

// The junction a quantifier (NORMAL_FORALL or NORMAL_EXISTS) spreads over
// (∀x (A ∧ B) is ∀x A ∧ ∀x B, and ∃ likewise over ∨) ...
constexpr NormalOp SpreadOf(NormalOp quantifier)
{
    return quantifier == NORMAL_FORALL ? NORMAL_AND : NORMAL_OR;
}

// ... and the one out of which the parts without its variable leave
// (∀x (P ∨ A(x)) is P ∨ ∀x A(x), and ∃ likewise out of ∧).
constexpr NormalOp LeavesOf(NormalOp quantifier)
{
    return quantifier == NORMAL_FORALL ? NORMAL_OR : NORMAL_AND;
}

// Whether a part whose free variables are `mask` (bit b for the variable
// numbered b) mentions the variable numbered `bit`: a quantifier of that
// variable may move past a part that does not.
constexpr bool MaskMentions(uint64_t mask, int bit)
{
    return ((mask >> bit) & 1) != 0;
}

// The one spelling of an atom: ≠ as ＝ negated; of a predicate and its
// converse (the predicate table's converse column: they say the same of the
// ends reversed) the member listed in `spelled`, its first and last
// arguments exchanged; with `orderEnds`, the two ends of a predicate that is
// its own converse (＝, 가운데) in ascending order. Terms are whatever the
// caller numbers them by; `predicate` outside the predicate table is left
// as it is. Returns nothing: the atom is respelled in place.
template <typename Term, typename Flag>
inline void SpellAtom(int* predicate, Flag* negated, Term* terms, const int* spelled, size_t spelledCount, bool orderEnds)
{
    if (*predicate == SYM_NOT_EQUAL) {
        *predicate = SYM_EQUAL;
        *negated = !*negated;
    }
    if (*predicate < FIRST_PREDICATE || *predicate >= FIRST_PREDICATE + PREDICATE_COUNT)
        return;
    const PredicateRow& row = PredicateTable[*predicate - FIRST_PREDICATE];
    if (row.converse == NO_SYMBOL)
        return;
    const int last = row.arity - 1;
    if (row.converse == *predicate) {
        if (orderEnds && terms[0] > terms[last]) {
            Term first = terms[0];
            terms[0] = terms[last];
            terms[last] = first;
        }
        return;
    }
    for (size_t i = 0; i < spelledCount; i++)
        if (spelled[i] == row.converse) {
            *predicate = row.converse;
            Term first = terms[0];
            terms[0] = terms[last];
            terms[last] = first;
            return;
        }
}

// The bound variables that correspond while two formulas are compared: the
// one's a[i] is the other's b[i], the innermost last.
struct BoundRenaming {
    static constexpr int MOST = 64;
    int a[MOST];
    int b[MOST];
    int count = 0;
};

// Whether term ta of one formula and tb of the other denote the same object
// under the renaming: the innermost binder of either decides; a term bound
// by neither is the same only as itself.
inline bool SameBoundTerm(int ta, int tb, const BoundRenaming& r)
{
    for (int i = r.count - 1; i >= 0; i--)
        if (r.a[i] == ta || r.b[i] == tb)
            return r.a[i] == ta && r.b[i] == tb;
    return ta == tb;
}

// What SameStructure asks of a node.
enum StructureKind {
    STRUCTURE_CONSTANT,   // true or false: the op says which
    STRUCTURE_ATOM,       // a predicate of terms, or its negation
    STRUCTURE_IFF,        // two sides, either order; a negation flag
    STRUCTURE_QUANTIFIER, // one body under a bound variable
    STRUCTURE_JUNCTION,   // ∧ or ∨ of any number of parts, any order
};

// 1 when the formulas at a and b say the same (opposite 0), or the one the
// negation of the other (opposite 1), read alike up to the names of their
// bound variables, the order of the parts of ∧, ∨ and ↔ and the order of
// the ends of a symmetric predicate. 0 says nothing: the parts are matched
// greedily (the part at the same place first), and the accessor may refuse
// any pair (Admit: its own quick tests and its fuel). Nodes is an accessor
// of one side's nodes:
//   Op(i), Dual(op) (∧↔∨, ∀↔∃, true↔false), Kind(op) → StructureKind,
//   Count(i), Child(i, k), Negated(i), Predicate(i), Arity(i), Term(i, k),
//   Symmetric(predicate) (its first and last ends may be exchanged),
//   Variable(i), and Admit(a, b), asked once the ops and counts agree.
template <typename Nodes>
int SameStructure(Nodes& nodes, int a, int b, int opposite, BoundRenaming* r)
{
    if (a == b && !opposite && r->count == 0)
        return 1;
    const auto op = nodes.Op(a);
    if (nodes.Op(b) != (opposite ? nodes.Dual(op) : op) || nodes.Count(a) != nodes.Count(b) || !nodes.Admit(a, b))
        return 0;
    const int count = nodes.Count(a);
    switch (nodes.Kind(op)) {
    case STRUCTURE_CONSTANT: {
        return 1;
    }
    case STRUCTURE_ATOM: {
        const int predicate = nodes.Predicate(a);
        if (predicate != nodes.Predicate(b) || ((nodes.Negated(a) != 0) != (nodes.Negated(b) != 0)) != (opposite != 0))
            return 0;
        const int arity = nodes.Arity(a);
        int same = 1;
        for (int i = 0; i < arity && same; i++)
            same = SameBoundTerm(nodes.Term(a, i), nodes.Term(b, i), *r);
        if (same || !nodes.Symmetric(predicate))
            return same;
        // The ends of a symmetric predicate, whose order by the names of
        // bound variables may differ between the two formulas.
        const int last = arity - 1;
        return SameBoundTerm(nodes.Term(a, 0), nodes.Term(b, last), *r) &&
               SameBoundTerm(nodes.Term(a, last), nodes.Term(b, 0), *r) &&
               (arity == 2 || SameBoundTerm(nodes.Term(a, 1), nodes.Term(b, 1), *r));
    }
    case STRUCTURE_IFF: {
        if (((nodes.Negated(a) != 0) != (nodes.Negated(b) != 0)) != (opposite != 0))
            return 0;
        const int a0 = nodes.Child(a, 0), a1 = nodes.Child(a, 1), b0 = nodes.Child(b, 0), b1 = nodes.Child(b, 1);
        return (SameStructure(nodes, a0, b0, 0, r) && SameStructure(nodes, a1, b1, 0, r)) ||
               (SameStructure(nodes, a0, b1, 0, r) && SameStructure(nodes, a1, b0, 0, r));
    }
    case STRUCTURE_QUANTIFIER: {
        if (r->count >= BoundRenaming::MOST)
            return 0;
        r->a[r->count] = nodes.Variable(a);
        r->b[r->count] = nodes.Variable(b);
        r->count++;
        int same = SameStructure(nodes, nodes.Child(a, 0), nodes.Child(b, 0), opposite, r);
        r->count--;
        return same;
    }
    case STRUCTURE_JUNCTION: { // each part of a matches one of b not matched yet
        uint64_t used = 0;
        if (count > 64)
            return 0;
        for (int i = 0; i < count; i++) {
            const int part = nodes.Child(a, i);
            int found = -1;
            if (SameStructure(nodes, part, nodes.Child(b, i), opposite, r) && !((used >> i) & 1))
                found = i;
            for (int k = 0; k < count && found < 0; k++)
                if (k != i && !((used >> k) & 1) && SameStructure(nodes, part, nodes.Child(b, k), opposite, r))
                    found = k;
            if (found < 0)
                return 0;
            used |= 1ull << found;
        }
        return 1;
    }
    }
    return 0;
}

// How a table writes what it builds. Each field is one choice a caller makes.
struct NormalFormRules {
    // ↔ stays a node of its own (its two sides built once each; ∼(A ↔ B) as
    // A ↔ ∼B), or is written out as (∼A ∨ B) ∧ (A ∨ ∼B).
    bool iffKept = false;
    // Atoms in one spelling of each meaning: ≠ as ∼ ＝, and of a two-place
    // predicate and its converse the one listed first in the predicate table
    // (더작다 as 더크다, 오른쪽 as 왼쪽, 뒤 as 앞, with the arguments swapped).
    // Otherwise an atom keeps the predicate and arguments it was written with.
    bool oneSpelling = false;
    // The parts of ∧ and ∨ in the order of their nodes' indexes, each once,
    // and an ∧ or ∨ of the same parts one node; otherwise in the order given,
    // repetitions kept, each junction a node of its own.
    bool junctionsSorted = false;
    // Build pushes each quantifier inward as it builds it (Quantify);
    // otherwise a quantifier stands where it was written.
    bool pushWhileBuilding = false;
    // A quantifier over a body without its variable still asks whether the
    // board has an object (∀x P is "no object, or P"; ∃x P is "an object,
    // and P"): the body joined with a NORMAL_SOME node. Otherwise such a
    // quantifier is dropped inside another quantifier's scope (where the
    // board has an object) and kept outside.
    bool boardTested = false;
    // Under a quantifier, a ↔ with one side free of its variable is split
    // into the junctions the quantifier goes through (needs iffKept).
    bool iffSplit = false;
    // Under a quantifier, a junction that stops it is distributed over a
    // part of the kind it goes through when that frees a part of its
    // variable, as long as the table has fewer nodes than this (the copies
    // share their parts); 0 never distributes.
    size_t distributionBudget = 0;
};

class NormalForm {
public:
    explicit NormalForm(const NormalFormRules& rules) : rules_(rules) {}

    // Negation normal form: the node that holds exactly when the formula at
    // node (a parsed tree or a subtree) has the value `positive`; ∼ goes
    // down to the atoms (∼∀ as ∃∼, ∼(A ∧ B) as ∼A ∨ ∼B, A → B as ∼A ∨ B),
    // ↔ as the rules say, ∧ and ∨ flattened (Junction). Quantifiers are
    // pushed inward as built with pushWhileBuilding. The same node and
    // polarity give the same index when the rules sort junctions.
    int Build(const FormulaNode* node, bool positive);

    // Flattening: ∧ or ∨ (op) of the children, a child of the same kind
    // giving its own children instead, ordered and kept once when the rules
    // sort junctions; a single child stands for itself.
    int Junction(NormalOp op, const std::vector<int>& children);

    // The quantifier over the body as it stands.
    int Quantifier(NormalOp op, int variable, int body);

    // Pushing a quantifier inward: a node that says what `op variable body`
    // says, the quantifier moved down as far as it goes. ∀ spreads over ∧
    // and leaves out of an ∨ the parts without its variable; ∃ spreads over
    // ∨ and leaves out of an ∧ the parts without it. A body without the
    // variable is handled as boardTested says; nonEmpty says that the
    // quantifier stands inside another's scope (the board has an object).
    // With iffSplit a ↔ with one side free of the variable is split, and
    // within distributionBudget a junction is distributed:
    // ∃x ((P ∨ Q(x)) ∧ R(x)) as ∃x (P ∧ R(x)) ∨ ∃x (Q(x) ∧ R(x)), from which
    // P then leaves. Equal arguments give the same index when the rules
    // sort junctions.
    int Quantify(NormalOp op, int variable, int body, bool nonEmpty = false);

    // Quantifiers moved outward out of junctions where that always keeps
    // the meaning (∀ out of ∨, ∃ out of ∧, past parts without the variable),
    // so that the same quantifier nested through junctions becomes one row
    // of quantifiers (∀x ∀y ...) for PushQuantifiersIn to order.
    int PullQuantifiersOut(int node);

    // Every quantifier of the formula pushed inward (Quantify), a row of the
    // same quantifier in the order of its variables that leaves the atoms
    // under the fewest quantifiers (the least Text among those; rows of more
    // than MOST_ORDERED_ROW variables in their own order). nonEmpty as for
    // Quantify. For tables whose ↔ is written out.
    int PushQuantifiersIn(int node, bool nonEmpty);

    // The formula's text up to the names of its bound variables: each bound
    // variable named by its depth (v0 outermost), a row of the same
    // quantifier in the order of its variables that gives the least text; the
    // parts of ∧ and ∨ sorted and each once, the two sides of ＝ and ↔ in
    // order; atoms as spelled (predicate and constants by symbol index, a
    // free variable v-1). Two formulas with the same text are true on the
    // same boards; with oneSpelling the text ignores converse spellings too.
    //   A2(...) ∀ row of two   E1(...) ∃   &(...) ∧   |(...) ∨   ~ negation
    //   <>(a,b,) ↔             S  the board holds an object
    std::string Text(int node) const;

    // Whether the two formulas are the same up to the names of their bound
    // variables (and what Text leaves out): their Texts are equal. The two
    // are first compared node by node (SameStructure), which finds most
    // equal pairs without writing their texts; what it finds, Text finds too.
    bool SameUpToBoundNames(int a, int b) const;

    // Comparisons SameUpToBoundNames makes node by node before it writes texts.
    static constexpr int COMPARE_FUEL = 4096;

    const NormalNode& operator[](int index) const { return nodes_[(size_t)index]; }
    int Count() const { return (int)nodes_.size(); }

    // Rows of more of the same quantifier than this are ordered as written
    // only (the orders tried grow as the factorial).
    static constexpr size_t MOST_ORDERED_ROW = 4;

private:
    int Add(NormalNode node);
    int BuildNew(const FormulaNode* node, bool positive);
    int Atom(const FormulaNode* node, bool positive);
    int QuantifyNew(NormalOp op, int variable, int body, bool nonEmpty);
    int Distribute(NormalOp op, int variable, const std::vector<int>& with);
    int QuantifyRow(NormalOp op, const std::vector<int>& row, int core, bool nonEmpty);
    int ScopeWeight(int node, int depth) const;
    std::string Write(int node, const std::map<int, int>& names, int depth) const;

    NormalFormRules rules_;
    std::vector<NormalNode> nodes_;
    // The answers given so far, so that an equal node is one node (kept
    // when the rules sort junctions; otherwise a node is never shared, and
    // remembering would cost more than it saves).
    std::map<std::pair<const FormulaNode*, bool>, int> built_;           // Build's
    std::map<std::pair<int, std::vector<int>>, int> junctions_;          // Junction's when sorted
    std::map<std::tuple<int, int, int, bool>, int> quantified_;          // Quantify's
};
