// SPDX-License-Identifier: GPL-3.0-or-later
// A small generator of random sentences of the shapes that the rewritings of
// the fast evaluator copy most: quantifiers nested in each other, ↔ under
// them, ∨ and ∧ mixed (so that distribution has something to take apart) and
// identities (so that the one-point rules substitute into the copies). The
// same seed gives the same sentences on every machine. Used by
// bench/bench_budgets.cpp to hunt for sentences where the fast evaluation is
// slower than the plain one. Readable UTF-8; the users turn it into cp949.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HuntRandom {
    uint64_t state;
    unsigned Next(unsigned bound) // 0 .. bound - 1
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (unsigned)((state >> 33) % bound);
    }
};

// Appends a formula whose variables are all bound: `bound` the variables in
// scope (indexes into x..w), `quantifiers` how many more may be nested,
// `size` the connectives still allowed.
inline void HuntFormula(HuntRandom* random, std::vector<int>& bound, int quantifiers, int* size, std::string* out)
{
    static const char* const VARIABLES[6] = {"x", "y", "z", "u", "v", "w"};
    static const char* const PREDICATES[15] = {"＝", "≠", "원", "사각형", "삼각형", "크다", "중간", "작다",
                                               "더크다", "더작다", "왼쪽", "오른쪽", "앞", "뒤", "가운데"};
    static const int ARITY[15] = {2, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3};
    static const char* const NAMES[3] = {"a", "b", "c"};
    // ↔ and ∨ most often: the shapes that are written out and distributed.
    static const char* const CONNECTIVES[8] = {" ↔ ", " ↔ ", " ↔ ", " ∨ ", " ∨ ", " ∧ ", " ∧ ", " → "};
    auto term = [&]() -> std::string {
        if (!bound.empty() && random->Next(6) != 0)
            return VARIABLES[bound[random->Next((unsigned)bound.size())]];
        return NAMES[random->Next(3)];
    };
    const unsigned choice = random->Next(20);
    if (quantifiers > 0 && (choice < 7 || bound.empty())) {
        // A variable not in scope yet, most of the time.
        int v = (int)random->Next(6);
        for (int tries = 0; tries < 6 && random->Next(8) != 0; tries++) {
            int inScope = 0;
            for (int b : bound)
                inScope |= b == v;
            if (!inScope)
                break;
            v = (v + 1) % 6;
        }
        *out += random->Next(2) ? "∀" : "∃";
        *out += VARIABLES[v];
        *out += " ";
        bound.push_back(v);
        HuntFormula(random, bound, quantifiers - 1, size, out);
        bound.pop_back();
    } else if (*size > 0 && choice < 17) {
        (*size)--;
        *out += "(";
        HuntFormula(random, bound, quantifiers, size, out);
        *out += CONNECTIVES[random->Next(8)];
        HuntFormula(random, bound, quantifiers, size, out);
        *out += ")";
    } else if (*size > 0 && choice < 18) {
        (*size)--;
        *out += "∼";
        HuntFormula(random, bound, quantifiers, size, out);
    } else {
        // Identities a third of the time: the one-point rules' material.
        int p = random->Next(3) == 0 ? (int)random->Next(2) : (int)random->Next(15);
        if (p < 2) {
            *out += term() + " " + PREDICATES[p] + " " + term();
        } else {
            *out += PREDICATES[p];
            *out += "(";
            for (int i = 0; i < ARITY[p]; i++)
                *out += (i ? ", " : "") + term();
            *out += ")";
        }
    }
}

// One sentence of `quantifiers` nested quantifiers at most and `connectives`
// connectives at most.
inline std::string HuntSentence(HuntRandom* random, int quantifiers, int connectives)
{
    std::vector<int> bound;
    std::string line;
    HuntFormula(random, bound, quantifiers, &connectives, &line);
    return line;
}
