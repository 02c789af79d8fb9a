// SPDX-License-Identifier: GPL-3.0-or-later
// The normal form that grading trusts (tools/normal_form.h) against the
// evaluator and the world engine: whenever two sentences get the same normal
// form, no board may give them different truth values, for a wrong "same"
// is a wrong grade.
//
// Each input makes a pair of sentences by a small grammar over the
// language's symbols, so that nearly every input is a pair of sentences: the
// first from the input, the second either rewritten from it (by rewritings
// that keep the meaning, as a student's other wording of a key does, and by
// near misses that do not: a quantifier swapped with another kind, moved
// over a part that uses its variable, dropped or added where the board may
// be empty, a variable captured, arguments swapped) or made independently
// from a small vocabulary. When the two forms are the same, both sentences
// are evaluated on boards drawn from the input (the empty board and every
// board of one object among them, as the names allow), and, for pairs small
// enough, the world engine is asked for a board on which they differ, under
// a resource limit of the solver's own (counted work, not time): for 1 in
// ENGINE_SHARE_NEAR_MISS of the pairs that a near miss made and 1 in
// ENGINE_SHARE of the others (chosen by a hash of the input, so that a run
// of one input repeats it).
//
// Also checked: the form is "" exactly when the line is no sentence, the
// same sentence written with other spacing and redundant parentheses has
// the same form, and the fast evaluator agrees with the evaluator.
//
// Work per input is bounded by counts: at most MOST_NODES nodes in each
// sentence, quantifiers nested at most MOST_NESTING deep, boards with at
// most so many objects that objects^nesting stays under EVALUATION_BUDGET,
// and the engine only for pairs of at most ENGINE_NESTING nested quantifiers
// and ENGINE_MOST_TOKENS symbols, with Z3's resource limit ENGINE_RLIMIT.
// At the end of a run it prints how many pairs had the same form and what
// the boards and the engine made of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <z3.h>

#include "core/context.h"
#include "core/evaluator.h"
#include "core/fast_eval.h"
#include "core/inspect.h"
#include "core/lexer.h"
#include "core/parser.h"
#include "document/user_report.h"
#include "core/symbols.h"
#include "core/world.h"
#include "document/system_text.h"
#include "tools/normal_form.h"
#include "worlds/find_world.h"

// The target's own evaluation context.
static EvalContext Fuzz;

namespace {

constexpr int MOST_NODES = 24;
constexpr int MOST_NESTING = 5;
constexpr double EVALUATION_BUDGET = 2000;
constexpr int RANDOM_BOARDS = 6;
constexpr int ENGINE_NESTING = 2;
constexpr int ENGINE_MOST_TOKENS = 48;
constexpr const char* ENGINE_RLIMIT = "2000000";
constexpr uint32_t ENGINE_SHARE_NEAR_MISS = 4; // 1 in this many pairs that a near miss made, with the same form
constexpr uint32_t ENGINE_SHARE = 64;          // 1 in this many of the other pairs with the same form

// The input, read a byte at a time; zeros once it is used up.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned Next() { return at < size ? data[at++] : 0; }
    unsigned Pick(unsigned n) { return n == 0 ? 0 : Next() % n; }
    bool Done() const { return at >= size; }
};

// A formula of the grammar.
enum Kind { ATOM, NOT, AND, OR, IMPLIES, IFF, FORALL, EXISTS };

struct Formula {
    Kind kind = ATOM;
    int predicate = SYM_CIRCLE; // ATOM
    std::vector<int> terms;     // ATOM: variable and constant symbols
    int variable = SYM_X;       // FORALL, EXISTS
    std::vector<Formula> parts; // NOT: 1; AND .. IFF: 2; FORALL, EXISTS: 1
};

bool IsQuantifier(Kind kind) { return kind == FORALL || kind == EXISTS; }
bool IsVariable(int symbol) { return symbol >= SYM_X && symbol <= SYM_W; }

unsigned Bit(int variable) { return 1u << (variable - SYM_X); }

unsigned FreeVariables(const Formula& f)
{
    if (f.kind == ATOM) {
        unsigned set = 0;
        for (int t : f.terms)
            set |= IsVariable(t) ? Bit(t) : 0;
        return set;
    }
    unsigned set = 0;
    for (const Formula& part : f.parts)
        set |= FreeVariables(part);
    return IsQuantifier(f.kind) ? set & ~Bit(f.variable) : set;
}

// Every variable that occurs in f, bound or free.
unsigned Occurring(const Formula& f)
{
    unsigned set = IsQuantifier(f.kind) ? Bit(f.variable) : 0;
    if (f.kind == ATOM)
        for (int t : f.terms)
            set |= IsVariable(t) ? Bit(t) : 0;
    for (const Formula& part : f.parts)
        set |= Occurring(part);
    return set;
}

int Nodes(const Formula& f)
{
    int n = 1;
    for (const Formula& part : f.parts)
        n += Nodes(part);
    return n;
}

int Nesting(const Formula& f)
{
    int most = 0;
    for (const Formula& part : f.parts)
        most = std::max(most, Nesting(part));
    return most + (IsQuantifier(f.kind) ? 1 : 0);
}

// The vocabulary of one input: a few predicates, variables and names, so
// that the parts of a pair meet.
struct Vocabulary {
    std::vector<int> predicates;
    int variables = 2; // x, y, ... of these
    int constants = 0; // a, b, ... of these
};

Vocabulary MakeVocabulary(Bytes& in)
{
    static const int PREDICATES[] = {SYM_CIRCLE,  SYM_SQUARE, SYM_TRIANGLE, SYM_LARGE, SYM_MEDIUM,
                                     SYM_SMALL,   SYM_LARGER, SYM_SMALLER,  SYM_LEFT,  SYM_RIGHT,
                                     SYM_FRONT,   SYM_BACK,   SYM_BETWEEN,  SYM_EQUAL, SYM_NOT_EQUAL};
    Vocabulary v;
    int count = 1 + (int)in.Pick(4);
    for (int i = 0; i < count; i++)
        v.predicates.push_back(PREDICATES[in.Pick(sizeof PREDICATES / sizeof *PREDICATES)]);
    // Often a predicate with its converse: 더크다 with 더작다, 왼쪽 with 오른쪽, 앞 with 뒤.
    unsigned converse = in.Next();
    if (converse % 2 == 0) {
        static const int PAIRS[][2] = {{SYM_LARGER, SYM_SMALLER}, {SYM_LEFT, SYM_RIGHT}, {SYM_FRONT, SYM_BACK}};
        v.predicates.push_back(PAIRS[(converse / 2) % 3][0]);
        v.predicates.push_back(PAIRS[(converse / 2) % 3][1]);
    }
    unsigned flags = in.Next();
    v.variables = 1 + (int)(flags % 4);
    v.constants = (flags >> 2) % 4 == 3 ? 2 : (flags >> 2) % 4 == 2 ? 1 : 0;
    return v;
}

// A term for an atom: a variable in scope, or a name.
int MakeTerm(Bytes& in, const Vocabulary& v, unsigned scope)
{
    std::vector<int> terms;
    for (int x = SYM_X; x < SYM_X + VARIABLE_COUNT; x++)
        if (scope & Bit(x))
            terms.push_back(x);
    for (int c = 0; c < v.constants; c++)
        terms.push_back(SYM_A + c);
    if (terms.empty())
        return SYM_A; // a sentence needs a name here
    return terms[in.Pick((unsigned)terms.size())];
}

Formula MakeFormula(Bytes& in, const Vocabulary& v, unsigned scope, int depth, int* budget)
{
    Formula f;
    unsigned choice = in.Next() % 12;
    --*budget;
    if (*budget <= 0 || depth >= MOST_NESTING + 2 || in.Done())
        choice = 0;
    // A formula with no variable in scope and no names must begin with a
    // quantifier to be a sentence.
    if (choice <= 2 && scope == 0 && v.constants == 0 && *budget > -4 && depth < MOST_NESTING)
        choice = 8 + in.Pick(2);
    if (choice <= 2) {
        f.kind = ATOM;
        f.predicate = v.predicates[in.Pick((unsigned)v.predicates.size())];
        for (int i = 0; i < SymbolTable[f.predicate].arity; i++)
            f.terms.push_back(MakeTerm(in, v, scope));
        return f;
    }
    if (choice == 3) {
        f.kind = NOT;
        f.parts.push_back(MakeFormula(in, v, scope, depth + 1, budget));
        return f;
    }
    if (choice <= 7) {
        static const Kind BINARY[] = {AND, OR, IMPLIES, IFF};
        f.kind = BINARY[choice - 4];
        f.parts.push_back(MakeFormula(in, v, scope, depth + 1, budget));
        f.parts.push_back(MakeFormula(in, v, scope, depth + 1, budget));
        return f;
    }
    f.kind = choice % 2 ? FORALL : EXISTS;
    f.variable = SYM_X + (int)in.Pick((unsigned)v.variables);
    f.parts.push_back(MakeFormula(in, v, scope | Bit(f.variable), depth + 1, budget));
    return f;
}

// f with the free occurrences of variable `from` as `to`.
Formula Renamed(const Formula& f, int from, int to)
{
    Formula g = f;
    if (f.kind == ATOM) {
        for (int& t : g.terms)
            if (t == from)
                t = to;
        return g;
    }
    if (IsQuantifier(f.kind) && f.variable == from)
        return g;
    for (Formula& part : g.parts)
        part = Renamed(part, from, to);
    return g;
}

Formula Make(Kind kind, std::vector<Formula> parts, int variable = SYM_X)
{
    Formula f;
    f.kind = kind;
    f.parts = std::move(parts);
    f.variable = variable;
    return f;
}

Formula Negated(const Formula& f) { return Make(NOT, {f}); }

// The rewritings of one node. Those up to LAST_KEEPING keep the meaning on
// every board, the empty one included; the rest are near misses. Each
// returns false when it does not apply to the node.
enum Rewrite {
    IMPLIES_AS_OR,
    CONTRAPOSITIVE,
    IFF_AS_TWO_IMPLIES,
    SWAP_OPERANDS,
    REGROUP,
    DOUBLE_NEGATION,
    DE_MORGAN,
    NEGATION_THROUGH_QUANTIFIER,
    CONVERSE,
    SWAP_SAME_QUANTIFIERS,
    RENAME_FRESH,
    SPREAD_OVER_JUNCTION,
    JOIN_SPREAD,
    MOVE_OUT_PART,
    MOVE_IN_PART,
    DOUBLE_PART,
    LAST_KEEPING = DOUBLE_PART,
    SWAP_MIXED_QUANTIFIERS,
    SPREAD_WRONG_JUNCTION,
    MOVE_OUT_USED_PART,
    MOVE_IN_CAPTURING,
    RENAME_CAPTURING,
    DROP_UNUSED_QUANTIFIER,
    ADD_UNUSED_QUANTIFIER,
    SWAP_ARGUMENTS,
    FLIP_QUANTIFIER,
    FLIP_JUNCTION,
    NEGATE_ATOM,
    REVERSE_IMPLIES,
    OTHER_TERM,
    OTHER_PREDICATE,
    REWRITE_COUNT
};

bool Apply(Rewrite rewrite, Formula& f, Bytes& in, const Vocabulary& v)
{
    switch (rewrite) {
    case IMPLIES_AS_OR:
        if (f.kind != IMPLIES)
            return false;
        f = Make(OR, {Negated(f.parts[0]), f.parts[1]});
        return true;
    case CONTRAPOSITIVE:
        if (f.kind != IMPLIES)
            return false;
        f = Make(IMPLIES, {Negated(f.parts[1]), Negated(f.parts[0])});
        return true;
    case IFF_AS_TWO_IMPLIES:
        if (f.kind != IFF)
            return false;
        f = Make(AND, {Make(IMPLIES, {f.parts[0], f.parts[1]}), Make(IMPLIES, {f.parts[1], f.parts[0]})});
        return true;
    case SWAP_OPERANDS:
        if (f.kind != AND && f.kind != OR && f.kind != IFF)
            return false;
        std::swap(f.parts[0], f.parts[1]);
        return true;
    case REGROUP:
        if ((f.kind != AND && f.kind != OR) || f.parts[1].kind != f.kind)
            return false;
        f = Make(f.kind, {Make(f.kind, {f.parts[0], f.parts[1].parts[0]}), f.parts[1].parts[1]});
        return true;
    case DOUBLE_NEGATION:
        if (f.kind == NOT && f.parts[0].kind == NOT) {
            Formula inner = f.parts[0].parts[0];
            f = inner;
        } else {
            f = Negated(Negated(f));
        }
        return true;
    case DE_MORGAN:
        if (f.kind != NOT || (f.parts[0].kind != AND && f.parts[0].kind != OR))
            return false;
        f = Make(f.parts[0].kind == AND ? OR : AND, {Negated(f.parts[0].parts[0]), Negated(f.parts[0].parts[1])});
        return true;
    case NEGATION_THROUGH_QUANTIFIER:
        if (f.kind != NOT || !IsQuantifier(f.parts[0].kind))
            return false;
        f = Make(f.parts[0].kind == FORALL ? EXISTS : FORALL, {Negated(f.parts[0].parts[0])}, f.parts[0].variable);
        return true;
    case CONVERSE: {
        if (f.kind != ATOM)
            return false;
        static const int PAIRS[][2] = {{SYM_LARGER, SYM_SMALLER}, {SYM_LEFT, SYM_RIGHT}, {SYM_FRONT, SYM_BACK},
                                       {SYM_EQUAL, SYM_EQUAL}};
        for (const auto& pair : PAIRS)
            for (int side = 0; side < 2; side++)
                if (f.predicate == pair[side]) {
                    f.predicate = pair[1 - side];
                    std::swap(f.terms[0], f.terms[1]);
                    return true;
                }
        if (f.predicate == SYM_NOT_EQUAL) {
            f.predicate = SYM_EQUAL;
            f = Negated(f);
            return true;
        }
        return false;
    }
    case SWAP_SAME_QUANTIFIERS:
        if (!IsQuantifier(f.kind) || f.parts[0].kind != f.kind || f.parts[0].variable == f.variable)
            return false;
        std::swap(f.variable, f.parts[0].variable);
        return true;
    case RENAME_FRESH: {
        if (!IsQuantifier(f.kind))
            return false;
        unsigned used = Occurring(f);
        for (int to = SYM_X; to <= SYM_W; to++)
            if (!(used & Bit(to))) {
                f = Make(f.kind, {Renamed(f.parts[0], f.variable, to)}, to);
                return true;
            }
        return false;
    }
    case SPREAD_OVER_JUNCTION: {
        // ∀x (P ∧ Q) as (∀x P ∧ ∀x Q), ∃x (P ∨ Q) as (∃x P ∨ ∃x Q).
        Kind spreads = f.kind == FORALL ? AND : OR;
        if (!IsQuantifier(f.kind) || f.parts[0].kind != spreads)
            return false;
        const Formula& body = f.parts[0];
        f = Make(spreads, {Make(f.kind, {body.parts[0]}, f.variable), Make(f.kind, {body.parts[1]}, f.variable)});
        return true;
    }
    case JOIN_SPREAD: {
        // (∀x P ∧ ∀x Q) as ∀x (P ∧ Q), and the dual.
        if ((f.kind != AND && f.kind != OR) || !IsQuantifier(f.parts[0].kind) ||
            f.parts[0].kind != f.parts[1].kind || f.parts[0].variable != f.parts[1].variable ||
            (f.kind == AND) != (f.parts[0].kind == FORALL))
            return false;
        f = Make(f.parts[0].kind, {Make(f.kind, {f.parts[0].parts[0], f.parts[1].parts[0]})}, f.parts[0].variable);
        return true;
    }
    case MOVE_OUT_PART:
    case MOVE_OUT_USED_PART: {
        // ∀x (P ∨ Q) as (∀x P ∨ Q), ∃x (P ∧ Q) as (∃x P ∧ Q): only when Q
        // does not use x (the near miss moves it out all the same).
        Kind splits = f.kind == FORALL ? OR : AND;
        if (!IsQuantifier(f.kind) || f.parts[0].kind != splits)
            return false;
        int side = (int)in.Pick(2);
        const Formula& leaving = f.parts[0].parts[(size_t)side];
        bool uses = FreeVariables(leaving) & Bit(f.variable);
        if (uses != (rewrite == MOVE_OUT_USED_PART))
            return false;
        Formula staying = Make(f.kind, {f.parts[0].parts[(size_t)(1 - side)]}, f.variable);
        f = Make(splits, side ? std::vector<Formula>{staying, leaving} : std::vector<Formula>{leaving, staying});
        return true;
    }
    case MOVE_IN_PART:
    case MOVE_IN_CAPTURING: {
        // (∀x P ∨ Q) as ∀x (P ∨ Q), (∃x P ∧ Q) as ∃x (P ∧ Q): only when Q
        // does not use x (else x in Q is captured).
        if (f.kind != OR && f.kind != AND)
            return false;
        int side = (int)in.Pick(2);
        const Formula& quantified = f.parts[(size_t)side];
        Kind moves = f.kind == OR ? FORALL : EXISTS;
        if (quantified.kind != moves)
            return false;
        const Formula& other = f.parts[(size_t)(1 - side)];
        bool captures = FreeVariables(other) & Bit(quantified.variable);
        if (captures != (rewrite == MOVE_IN_CAPTURING))
            return false;
        Formula body = Make(f.kind, side ? std::vector<Formula>{other, quantified.parts[0]}
                                         : std::vector<Formula>{quantified.parts[0], other});
        f = Make(moves, {body}, quantified.variable);
        return true;
    }
    case DOUBLE_PART:
        f = Make(in.Pick(2) ? AND : OR, {f, f});
        return true;
    case SWAP_MIXED_QUANTIFIERS:
        if (!IsQuantifier(f.kind) || !IsQuantifier(f.parts[0].kind) || f.parts[0].kind == f.kind)
            return false;
        std::swap(f.kind, f.parts[0].kind);
        std::swap(f.variable, f.parts[0].variable);
        return true;
    case SPREAD_WRONG_JUNCTION: {
        // ∀x (P ∨ Q) as (∀x P ∨ ∀x Q), ∃x (P ∧ Q) as (∃x P ∧ ∃x Q).
        Kind splits = f.kind == FORALL ? OR : AND;
        if (!IsQuantifier(f.kind) || f.parts[0].kind != splits)
            return false;
        const Formula& body = f.parts[0];
        f = Make(splits, {Make(f.kind, {body.parts[0]}, f.variable), Make(f.kind, {body.parts[1]}, f.variable)});
        return true;
    }
    case RENAME_CAPTURING: {
        // ∀x P as ∀y P[x := y] where y is free in P already.
        if (!IsQuantifier(f.kind))
            return false;
        unsigned free = FreeVariables(f.parts[0]) & ~Bit(f.variable);
        for (int to = SYM_X; to <= SYM_W; to++)
            if (free & Bit(to)) {
                f = Make(f.kind, {Renamed(f.parts[0], f.variable, to)}, to);
                return true;
            }
        return false;
    }
    case DROP_UNUSED_QUANTIFIER:
        if (!IsQuantifier(f.kind) || (FreeVariables(f.parts[0]) & Bit(f.variable)))
            return false;
        {
            Formula body = f.parts[0];
            f = body;
        }
        return true;
    case ADD_UNUSED_QUANTIFIER: {
        unsigned free = FreeVariables(f);
        for (int x = SYM_X; x < SYM_X + v.variables; x++)
            if (!(free & Bit(x))) {
                f = Make(in.Pick(2) ? FORALL : EXISTS, {f}, x);
                return true;
            }
        return false;
    }
    case SWAP_ARGUMENTS:
        if (f.kind != ATOM || f.terms.size() < 2)
            return false;
        std::swap(f.terms[0], f.terms[f.terms.size() == 3 ? 1 + in.Pick(2) : 1]);
        return true;
    case FLIP_QUANTIFIER:
        if (!IsQuantifier(f.kind))
            return false;
        f.kind = f.kind == FORALL ? EXISTS : FORALL;
        return true;
    case FLIP_JUNCTION:
        if (f.kind != AND && f.kind != OR)
            return false;
        f.kind = f.kind == AND ? OR : AND;
        return true;
    case NEGATE_ATOM:
        if (f.kind != ATOM)
            return false;
        f = Negated(f);
        return true;
    case REVERSE_IMPLIES:
        if (f.kind != IMPLIES)
            return false;
        std::swap(f.parts[0], f.parts[1]);
        return true;
    case OTHER_TERM: {
        if (f.kind != ATOM)
            return false;
        size_t i = in.Pick((unsigned)f.terms.size());
        int old = f.terms[i];
        f.terms[i] = IsVariable(old) ? (old == SYM_X ? SYM_Y : SYM_X) : (old == SYM_A ? SYM_B : SYM_A);
        return true;
    }
    case OTHER_PREDICATE: {
        // Another predicate of the same number of places: the converse
        // without its arguments swapped, or one of the vocabulary.
        if (f.kind != ATOM)
            return false;
        static const int CONVERSES[][2] = {{SYM_LARGER, SYM_SMALLER}, {SYM_LEFT, SYM_RIGHT}, {SYM_FRONT, SYM_BACK},
                                           {SYM_EQUAL, SYM_NOT_EQUAL}};
        for (const auto& pair : CONVERSES)
            for (int side = 0; side < 2; side++)
                if (f.predicate == pair[side] && in.Pick(2) == 0) {
                    f.predicate = pair[1 - side];
                    return true;
                }
        for (int p : v.predicates)
            if (p != f.predicate && SymbolTable[p].arity == SymbolTable[f.predicate].arity) {
                f.predicate = p;
                return true;
            }
        return false;
    }
    default:
        return false;
    }
}

// The node of f at pre-order index *index (0 for f itself); null when f has
// fewer nodes (*index then less by their number).
Formula* NodeAt(Formula& f, int* index)
{
    if ((*index)-- == 0)
        return &f;
    for (Formula& part : f.parts) {
        Formula* found = NodeAt(part, index);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Rewrites of f chosen by the input; keeping says whether all of them keep
// the meaning. Each step takes a rewriting that applies somewhere in the
// formula (half of the time one that keeps the meaning), each such
// rewriting alike however many nodes it applies to, then one of those
// nodes: so the rare ones (a quantifier moved in over a part that uses its
// variable) come as often as the common ones. Rewritings are tried on
// copies, with the input's bytes as they stand.
Formula Rewritten(const Formula& f, Bytes& in, const Vocabulary& v, bool* keeping)
{
    Formula g = f;
    *keeping = true;
    int steps = 1 + (int)in.Pick(4);
    for (int s = 0; s < steps; s++) {
        bool keep = in.Pick(2) != 0;
        int nodes = Nodes(g);
        std::vector<std::vector<int>> where(REWRITE_COUNT);
        std::vector<int> kinds;
        for (int r = 0; r < REWRITE_COUNT; r++) {
            if ((r <= LAST_KEEPING) != keep)
                continue;
            for (int n = 0; n < nodes; n++) {
                int index = n;
                Formula trial = *NodeAt(g, &index);
                Bytes bytes = in;
                if (Apply((Rewrite)r, trial, bytes, v))
                    where[(size_t)r].push_back(n);
            }
            if (!where[(size_t)r].empty())
                kinds.push_back(r);
        }
        if (kinds.empty())
            continue;
        Rewrite rewrite = (Rewrite)kinds[in.Pick((unsigned)kinds.size())];
        const std::vector<int>& nodesOf = where[(size_t)rewrite];
        int index = nodesOf[in.Pick((unsigned)nodesOf.size())];
        Apply(rewrite, *NodeAt(g, &index), in, v);
        *keeping = *keeping && rewrite <= LAST_KEEPING;
        if (Nodes(g) > 3 * MOST_NODES)
            break;
    }
    return g;
}

// The formula as a line, with spacing and redundant parentheses chosen by
// `style` (0: the usual spacing, no more parentheses than needed).
void Write(const Formula& f, std::string& out, unsigned& style)
{
    auto draw = [&](unsigned n) {
        unsigned pick = style % n;
        style = style / n + (style % 7) * 131;
        return pick;
    };
    bool wrap = style != 0 && draw(5) == 0;
    if (wrap)
        out += "(";
    const char* space = style != 0 && draw(3) == 0 ? "" : " ";
    switch (f.kind) {
    case ATOM:
        if (f.predicate == SYM_EQUAL || f.predicate == SYM_NOT_EQUAL) {
            out += SymbolTable[f.terms[0]].text;
            out += space;
            out += SymbolTable[f.predicate].text;
            out += space;
            out += SymbolTable[f.terms[1]].text;
        } else {
            out += SymbolTable[f.predicate].text;
            out += "(";
            for (size_t i = 0; i < f.terms.size(); i++)
                out += std::string(i > 0 ? "," : "") + (i > 0 ? space : "") + SymbolTable[f.terms[i]].text;
            out += ")";
        }
        break;
    case NOT:
        out += SymbolTable[SYM_NOT].text;
        Write(f.parts[0], out, style);
        break;
    case FORALL:
    case EXISTS:
        out += SymbolTable[f.kind == FORALL ? SYM_FORALL : SYM_EXISTS].text;
        out += SymbolTable[f.variable].text;
        out += " ";
        Write(f.parts[0], out, style);
        break;
    default: {
        static const int CONNECTIVE[] = {0, 0, SYM_AND, SYM_OR, SYM_IMPLIES, SYM_IFF};
        out += "(";
        Write(f.parts[0], out, style);
        out += space;
        out += SymbolTable[CONNECTIVE[f.kind]].text;
        out += space;
        Write(f.parts[1], out, style);
        out += ")";
        break;
    }
    }
    if (wrap)
        out += ")";
}

std::string Text(const Formula& f, unsigned style)
{
    std::string out;
    Write(f, out, style);
    return out;
}

// A line's tokens, or an empty list when it does not lex.
std::vector<int> Tokens(const std::string& text)
{
    TokenList list;
    int count = Lex(Fuzz, text.c_str(), &list);
    if (count <= 0)
        return {};
    return std::vector<int>(list.tokens, list.tokens + count);
}

std::string Readable(const std::string& text)
{
    std::vector<char> out(text.size() * 3 + 1);
    Cp949ToUtf8(text.c_str(), out.data(), (int)out.size());
    return out.data();
}

void Report(const char* what, const std::string& a, const std::string& b, const Cell* board)
{
    fprintf(stderr, "fuzz_normal_form: %s\n  A: %s\n  B: %s\n", what, Readable(a).c_str(), Readable(b).c_str());
    if (board != nullptr) {
        fprintf(stderr, "  board (column, row: kind label):");
        for (int c = 0; c < GRID_CELLS; c++)
            if (board[c].kind != KIND_EMPTY)
                fprintf(stderr, " (%d,%d: %d %d)", CellColumn(c), CellRow(c), board[c].kind, board[c].label);
        fprintf(stderr, "\n");
    }
    abort();
}

void DropReport(int, const char*) {}

// What the runs did, printed at the end of a run.
struct {
    long inputs, pairs, same, sameAfterNearMiss, boards, engineAsked, engineNone, engineLimit;
} Counts;

void PrintCounts()
{
    fprintf(stderr,
            "fuzz_normal_form: %ld inputs, %ld pairs of sentences, %ld with the same form (%ld of them after a "
            "near miss), %ld boards evaluated (%llu evaluator calls); the engine asked %ld times: %ld proved "
            "no board, %ld reached its limit\n",
            Counts.inputs, Counts.pairs, Counts.same, Counts.sameAfterNearMiss, Counts.boards, Fuzz.semValCalls,
            Counts.engineAsked, Counts.engineNone, Counts.engineLimit);
}

// The truth value of the line on the current Fuzz.world.cells by the evaluator and
// by the fast evaluator (they must agree); BindConstants has run.
int Evaluate(const std::vector<int>& tokens, const std::string& text, const Cell* board)
{
    FormulaNode* tree = Parse(Fuzz, tokens.data(), (int)tokens.size());
    if (tree == nullptr)
        Report("a sentence no longer parses", text, "", board);
    VariableAssignment assignment;
    for (CellIndex& slot : assignment.slot)
        slot = NO_CELL;
    int value = SemVal(Fuzz, &assignment, tree);
    int fast = FastSemVal(Fuzz, tree);
    FreeTree(tree);
    if (fast != value)
        Report("the fast evaluator differs from the evaluator", text, "", board);
    return value;
}

// The names that either line uses, as labels.
std::vector<int> NamesUsed(const std::vector<int>& a, const std::vector<int>& b)
{
    bool used[LABEL_MAX + 1] = {};
    for (const std::vector<int>* tokens : {&a, &b})
        for (int t : *tokens)
            if (t >= SYM_A && t <= SYM_C9)
                used[ConstantLabel(t)] = true;
    std::vector<int> labels;
    for (int label = 1; label <= LABEL_MAX; label++)
        if (used[label])
            labels.push_back(label);
    return labels;
}

// Boards on which both lines can be inspected: every name they use borne by
// one object. The empty board when no name is used; every board of one
// object when at most one is; then boards drawn from the input.
std::vector<std::vector<Cell>> Boards(Bytes& in, const std::vector<int>& names, int nesting)
{
    int most = 1;
    for (int n = 2; n <= 8; n++) {
        double cost = 1;
        for (int k = 0; k < nesting; k++)
            cost *= n;
        if (cost > EVALUATION_BUDGET)
            break;
        most = n;
    }
    std::vector<std::vector<Cell>> boards;
    if (names.empty())
        boards.emplace_back(GRID_CELLS, Cell{KIND_EMPTY, LABEL_NONE});
    if (names.size() <= 1)
        for (ObjectKind kind = 1; kind <= KIND_MAX; kind++) {
            std::vector<Cell> board(GRID_CELLS, Cell{KIND_EMPTY, LABEL_NONE});
            board[(size_t)MakeCellIndex(3, 3)] = {kind, (int16_t)(names.empty() ? LABEL_NONE : names[0])};
            boards.push_back(board);
        }
    uint32_t state = in.Next() | in.Next() << 8 | in.Next() << 16 | 0x9E370000u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int b = 0; b < RANDOM_BOARDS; b++) {
        int objects = std::max((int)names.size(), 2 + (int)(next() % 4));
        objects = std::min(objects, std::max(most, (int)names.size()));
        std::vector<Cell> board(GRID_CELLS, Cell{KIND_EMPTY, LABEL_NONE});
        // Mostly a corner of 4 x 4 squares, so that objects share rows and
        // columns and lie between others.
        int span = b % 3 == 2 ? 8 : 4;
        for (int i = 0; i < objects;) {
            CellIndex c = MakeCellIndex((int)(next() % (unsigned)span), (int)(next() % (unsigned)span));
            if (board[(size_t)c].kind != KIND_EMPTY)
                continue;
            board[(size_t)c].kind = 1 + (int)(next() % KIND_MAX);
            board[(size_t)c].label = (int16_t)(i < (int)names.size() ? names[(size_t)i] : LABEL_NONE);
            i++;
        }
        boards.push_back(board);
    }
    return boards;
}

// A board on which a and b differ, sought by the engine from the empty
// board; false when it finds none (or gives up within its limit).
bool EngineTellsApart(const std::string& a, const std::string& b, WorldSearchResult* result)
{
    Counts.engineAsked++;
    for (int aTrue = 1; aTrue >= 0; aTrue--) {
        WorldGoal goals[2] = {{a.c_str(), aTrue}, {b.c_str(), 1 - aTrue}};
        Cell empty[GRID_CELLS] = {};
        // Any board with the least objects will do: the descent to the fewest
        // properties changed is not what is tested here.
        WorldSearchSettings settings;
        settings.finerWork = 1;
        WorldSearchOutcome outcome = FindNearestWorld(empty, goals, 2, nullptr, result, settings);
        if (outcome == WORLD_FOUND)
            return true;
        if (outcome != WORLD_NONE) {
            Counts.engineLimit++;
            return false;
        }
        // The solver's limit shows as no answer, or as its exception.
        if (outcome == WORLD_FAULT && strstr(result->detail, "gave no answer") == nullptr &&
            strstr(result->detail, "resource") == nullptr && strstr(result->detail, "canceled") == nullptr)
            Report(("the world engine failed: " + std::string(result->detail)).c_str(), a, b, nullptr);
    }
    Counts.engineNone++;
    return false;
}

// FNV-1a of the input: which inputs also go to the engine, the same on
// every run of an input.
uint32_t InputHash(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

void SetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The solver's own count of work bounds each of its checks.
    Z3_global_param_set("rlimit", ENGINE_RLIMIT);
    atexit(PrintCounts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    SetUp();
    ReportSink previousSink = SetReportSink(DropReport);
    Counts.inputs++;
    Bytes in = {data, size};
    unsigned mode = in.Next();
    Vocabulary vocabulary = MakeVocabulary(in);
    int budget = MOST_NODES;
    Formula a = MakeFormula(in, vocabulary, 0, 0, &budget);
    bool keeping = false;
    Formula b;
    if (mode % 4 == 0) {
        budget = MOST_NODES;
        b = MakeFormula(in, vocabulary, 0, 0, &budget);
    } else {
        b = Rewritten(a, in, vocabulary, &keeping);
    }
    std::string textA = Text(a, 0), textB = Text(b, 0);
    std::vector<int> tokensA = Tokens(textA), tokensB = Tokens(textB);
    int nesting = std::max(Nesting(a), Nesting(b));
    if (tokensA.empty() || tokensB.empty() || nesting > MOST_NESTING) {
        SetReportSink(previousSink);
        return 0; // too long for a line, or too deep to evaluate cheaply
    }

    Counts.pairs++;
    std::string formA = SentenceNormalForm(textA.c_str());
    std::string formB = SentenceNormalForm(textB.c_str());
    // "" exactly for what is no sentence.
    if (formA.empty() != (IsSentenceLine(textA.c_str()) == 0) || formA.empty() != (FreeVariables(a) != 0))
        Report("the form is empty for a sentence, or not for a line that is none", textA, "", nullptr);
    if (formB.empty() != (IsSentenceLine(textB.c_str()) == 0) || formB.empty() != (FreeVariables(b) != 0))
        Report("the form is empty for a sentence, or not for a line that is none", textB, "", nullptr);
    // The same sentence in other spacing and parentheses has the same form.
    std::string styled = Text(a, 1 + in.Next() * 977u);
    if (!Tokens(styled).empty() && SentenceNormalForm(styled.c_str()) != formA)
        Report("the same sentence written otherwise has another form", textA, styled, nullptr);

    if (formA.empty() || formA != formB) {
        SetReportSink(previousSink);
        return 0; // different forms prove nothing
    }

    Counts.same++;
    Counts.sameAfterNearMiss += !keeping && mode % 4 != 0;
    std::vector<int> names = NamesUsed(tokensA, tokensB);
    std::vector<int> both = tokensA;
    both.insert(both.end(), tokensB.begin(), tokensB.end());
    Cell saved[GRID_CELLS];
    memcpy(saved, Fuzz.world.cells, sizeof saved);
    for (const std::vector<Cell>& board : Boards(in, names, nesting)) {
        memcpy(Fuzz.world.cells, board.data(), sizeof Fuzz.world.cells);
        Counts.boards++;
        if (!BindConstants(Fuzz, both.data(), (int)both.size()))
            Report("a board for the pair does not bear its names", textA, textB, board.data());
        if (Evaluate(tokensA, textA, board.data()) != Evaluate(tokensB, textB, board.data()))
            Report("the same normal form, but a board tells the sentences apart", textA, textB, board.data());
    }
    memcpy(Fuzz.world.cells, saved, sizeof Fuzz.world.cells);

    // The engine, for small pairs: often where a near miss gave the same
    // form, now and then for the others (each call costs tens of
    // milliseconds, the boards above a fraction of one).
    bool small = nesting <= ENGINE_NESTING && tokensA.size() <= (size_t)ENGINE_MOST_TOKENS &&
                 tokensB.size() <= (size_t)ENGINE_MOST_TOKENS;
    bool nearMiss = !keeping && mode % 4 != 0;
    uint32_t hash = InputHash(data, size);
    if (small && hash % (nearMiss ? ENGINE_SHARE_NEAR_MISS : ENGINE_SHARE) == 0 && textA != textB) {
        static WorldSearchResult result;
        if (EngineTellsApart(textA, textB, &result))
            Report("the same normal form, but the world engine tells the sentences apart", textA, textB,
                   result.cells);
    }
    SetReportSink(previousSink);
    return 0;
}
