// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded random sentences and worlds for the tests and the benches: one
// generator, whose record of parameters says which sentences and boards a
// user draws. The same seed gives the same sentences and boards on every
// machine; each user's parameters keep the draws its figures were measured
// on (a change of a parameter, or of the order of draws, changes every
// sentence after it). Sentences are readable UTF-8; the users turn them into
// code page 949 (tests/support/cp949.h).
//
// Header only, on the core's world alone, so that the benches include it as
// the tests do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/world.h"

// A linear congruential generator (Knuth's MMIX constants): small, the same
// everywhere, and good enough to vary test input.
struct Random {
    uint64_t state;
    unsigned Next(unsigned bound) // 0 .. bound - 1
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (unsigned)((state >> 33) % bound);
    }
};

// How an identity (＝, ≠) is written.
enum IdentityForm {
    IDENTITY_PREFIX, // ＝(x, y), like every other predicate
    IDENTITY_INFIX,  // x ＝ y
    IDENTITY_EITHER, // one or the other, even odds
};

// What a generated sentence is made of. Each formula draws a choice of
// 0 .. choices - 1: below `quantifierBelow` a quantifier (while quantifiers
// are left), below `binaryBelow` a binary connective and below
// `negationBelow` a negation (while connectives are left), else an atom.
struct SentenceShape {
    int variables = 6;         // the first of x, y, z, u, v, w a quantifier binds
    unsigned nameOdds = 5;     // a term is a name one time in nameOdds where variables are in scope
    unsigned choices = 10;
    unsigned quantifierBelow = 4;
    unsigned binaryBelow = 7;
    unsigned negationBelow = 8;
    // A formula with quantifiers left and no variable in scope is quantified
    // (not only when nothing could be named either).
    bool quantifyUnbound = false;
    // A quantifier mostly binds a variable not yet in scope.
    bool preferFresh = false;
    // The binary connectives to draw from, each entry equally likely (repeat
    // one to weight it).
    std::vector<const char*> connectives = {" ∧ ", " ∨ ", " → ", " ↔ "};
    // The connective is drawn after both of its sides, not between them.
    bool connectiveLast = false;
    IdentityForm identity = IDENTITY_EITHER;
    // An atom is an identity one time in identityOdds before the predicate
    // draw (0: the identities are two predicates of fifteen like the others).
    unsigned identityOdds = 0;
};

namespace random_corpus {

inline const char* const VARIABLES[6] = {"x", "y", "z", "u", "v", "w"};
// The predicates in the symbol table's order, ＝ and ≠ first, with their arities.
inline const char* const PREDICATES[15] = {"＝", "≠", "원", "사각형", "삼각형", "크다", "중간", "작다",
                                           "더크다", "더작다", "왼쪽", "오른쪽", "앞", "뒤", "가운데"};
inline const int ARITY[15] = {2, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3};

} // namespace random_corpus

// Appends a random formula whose variables are all bound: `bound` lists the
// variables in scope (indices into x..w), `quantifiers` how many more may be
// nested, `size` the connectives still allowed. With nothing bound and no
// name, an atom cannot be closed: the formula is then ∀x 원(x).
inline void RandomFormula(Random* random, const SentenceShape& shape, const std::vector<std::string>& names,
                          std::vector<int>& bound, int quantifiers, int* size, std::string* out)
{
    using namespace random_corpus;
    auto term = [&]() -> std::string {
        if (!bound.empty() && (names.empty() || random->Next(shape.nameOdds) != 0))
            return VARIABLES[bound[random->Next((unsigned)bound.size())]];
        if (!names.empty())
            return names[random->Next((unsigned)names.size())];
        return "";
    };
    const unsigned choice = random->Next(shape.choices);
    bool unbound = shape.quantifyUnbound ? bound.empty() : bound.empty() && names.empty();
    if (quantifiers > 0 && (choice < shape.quantifierBelow || unbound)) {
        int v = (int)random->Next((unsigned)shape.variables);
        if (shape.preferFresh) {
            for (int tries = 0; tries < shape.variables && random->Next(8) != 0; tries++) {
                int inScope = 0;
                for (int b : bound)
                    inScope |= b == v;
                if (!inScope)
                    break;
                v = (v + 1) % shape.variables;
            }
        }
        *out += random->Next(2) ? "∀" : "∃";
        *out += VARIABLES[v];
        *out += " ";
        bound.push_back(v);
        RandomFormula(random, shape, names, bound, quantifiers - 1, size, out);
        bound.pop_back();
    } else if (*size > 0 && choice < shape.binaryBelow) {
        (*size)--;
        if (shape.connectiveLast) {
            std::string left, right;
            RandomFormula(random, shape, names, bound, quantifiers, size, &left);
            RandomFormula(random, shape, names, bound, quantifiers, size, &right);
            *out += "(" + left + shape.connectives[random->Next((unsigned)shape.connectives.size())] + right + ")";
        } else {
            *out += "(";
            RandomFormula(random, shape, names, bound, quantifiers, size, out);
            *out += shape.connectives[random->Next((unsigned)shape.connectives.size())];
            RandomFormula(random, shape, names, bound, quantifiers, size, out);
            *out += ")";
        }
    } else if (*size > 0 && choice < shape.negationBelow) {
        (*size)--;
        *out += "∼";
        RandomFormula(random, shape, names, bound, quantifiers, size, out);
    } else if (bound.empty() && names.empty()) {
        *out += "∀x 원(x)";
    } else {
        int p = shape.identityOdds && random->Next(shape.identityOdds) == 0 ? (int)random->Next(2)
                                                                          : (int)random->Next(15);
        bool infix = p < 2 && (shape.identity == IDENTITY_INFIX ||
                               (shape.identity == IDENTITY_EITHER && random->Next(2)));
        if (infix) {
            // The right term is drawn first: the order in which these
            // sentences have always been drawn, now stated, so that every
            // compiler draws the same.
            std::string right = term();
            std::string left = term();
            *out += left + " " + PREDICATES[p] + " " + right;
        } else {
            *out += PREDICATES[p];
            *out += "(";
            for (int i = 0; i < ARITY[p]; i++)
                *out += (i ? ", " : "") + term();
            *out += ")";
        }
    }
}

// A sentence of at most `quantifiers` nested quantifiers and `connectives`
// connectives over the given names.
inline std::string RandomSentence(Random* random, const SentenceShape& shape, const std::vector<std::string>& names,
                                  int quantifiers, int connectives)
{
    std::vector<int> bound;
    std::string line;
    RandomFormula(random, shape, names, bound, quantifiers, &connectives, &line);
    return line;
}

// The sentences of the shapes that the fast evaluator's rewritings copy most:
// quantifiers nested in each other and a quantifier first, each binding a
// variable not in scope yet most of the time; ↔ under them, ∨ and ∧ mixed
// (so that distribution has something to take apart) and identities a third
// of the atoms, written between their terms (so that the one-point rules
// substitute into the copies); the names a, b and c one term in six. The
// hunt of bench_budgets draws its sentences here, and the budgets' tests
// the same ones.
inline SentenceShape RewriteHuntShape()
{
    SentenceShape shape;
    shape.nameOdds = 6;
    shape.choices = 20;
    shape.quantifierBelow = 7;
    shape.binaryBelow = 17;
    shape.negationBelow = 18;
    shape.quantifyUnbound = true;
    shape.preferFresh = true;
    shape.connectives = {" ↔ ", " ↔ ", " ↔ ", " ∨ ", " ∨ ", " ∧ ", " ∧ ", " → "};
    shape.identity = IDENTITY_INFIX;
    shape.identityOdds = 3;
    return shape;
}

// One sentence of the hunt: at most `quantifiers` nested quantifiers and
// `connectives` connectives, over the names a, b and c.
inline std::string HuntSentence(Random* random, int quantifiers, int connectives)
{
    static const SentenceShape shape = RewriteHuntShape();
    static const std::vector<std::string> names = {"a", "b", "c"};
    return RandomSentence(random, shape, names, quantifiers, connectives);
}

// How a random board is filled. Objects go on distinct cells, each of a kind
// drawn from all nine; an object bears the next label one time in nameOdds
// while labels up to lastLabel are left.
struct BoardShape {
    unsigned nameOdds = 3;
    int lastLabel = 8;
    // Labels skipped after each one given: 0 none, else 0 .. labelGap - 1 more.
    unsigned labelGap = 0;
    // The odds are drawn before the labels left are looked at (a draw for
    // every object, labels left or not).
    bool drawOddsFirst = false;
    // Labels lastLabel + 1 .. lastLabel + strayLabels tried on random cells
    // and left where the cell is empty: labels that name nothing.
    int strayLabels = 0;
};

// Fills `board` (cleared first) with `objects` objects; returns the names
// they bear, in the order given.
inline std::vector<std::string> RandomBoard(Random* random, const BoardShape& shape, int objects,
                                            Cell* board)
{
    for (int c = 0; c < GRID_CELLS; c++) {
        board[c].kind = KIND_EMPTY;
        board[c].label = LABEL_NONE;
    }
    std::vector<std::string> names;
    int label = 1;
    for (int placed = 0; placed < objects;) {
        CellIndex c = (CellIndex)random->Next(GRID_CELLS);
        if (board[c].kind != KIND_EMPTY)
            continue;
        board[c].kind = 1 + (int)random->Next(KIND_MAX);
        bool named = shape.drawOddsFirst ? random->Next(shape.nameOdds) == 0 && label <= shape.lastLabel
                                         : label <= shape.lastLabel && random->Next(shape.nameOdds) == 0;
        if (named) {
            board[c].label = (int16_t)label;
            names.push_back(LabelText(label));
            label += shape.labelGap ? 1 + (int)random->Next(shape.labelGap) : 1;
        }
        placed++;
    }
    for (int i = 0; i < shape.strayLabels; i++) {
        CellIndex c = (CellIndex)random->Next(GRID_CELLS);
        if (board[c].kind == KIND_EMPTY)
            board[c].label = (int16_t)(shape.lastLabel + 1 + i);
    }
    return names;
}
