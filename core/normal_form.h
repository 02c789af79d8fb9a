// SPDX-License-Identifier: GPL-3.0-or-later
// Formulas in normal form: a parsed formula rewritten into a table of nodes
// (atoms, ∧, ∨, ↔ and quantifiers, negations only on atoms), and the
// rewritings that keep its meaning which the world engine and grading use:
// negation normal form, flattening of ∧ and ∨, quantifiers pushed inward
// past the parts that do not use their variable, distribution within a
// budget of nodes, and a text of a formula that is the same for two
// formulas that differ only in the names of their bound variables, the
// order and repetition of the parts of ∧ and ∨ and the spelling of
// converse predicates.
//
// A table is a value: it keeps no global state and refers to the parsed
// trees it was built from (an atom keeps its predicate's node), which must
// outlive it. Each caller chooses its rules (NormalFormRules) once, when it
// makes the table. Standard library only; nothing here knows of the world,
// reports or windows.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/parser.h"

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
    // variables (and what Text leaves out): their Texts are equal.
    bool SameUpToBoundNames(int a, int b) const { return Text(a) == Text(b); }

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
