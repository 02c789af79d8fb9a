// SPDX-License-Identifier: GPL-3.0-or-later
// A sentence's normal form, for telling quickly that two lines say the
// same: two sentences with the same normal form are true on the same boards
// (the empty board included). Different normal forms prove nothing.
//
// The form: → and ↔ written with ∼, ∧ and ∨; negations moved down to the
// atoms; ≠ as ∼ ＝, 더작다, 오른쪽 and 뒤 as 더크다, 왼쪽 and 앞 with the
// arguments swapped, the two sides of ＝ in order; ∧ and ∨ flattened, their
// parts in order and each once; each quantifier moved down to the parts that
// use its variable (∀ through ∧ and past the parts of an ∨ without it, ∃
// dually), and dropped where its body does not use it inside another
// quantifier's scope (a board with an object); the variables named by
// their depth, in the order of a row of the same quantifier that gives the
// least text.
#pragma once

#include <string>

// The normal form of the cp949 line, or "" when it is no sentence.
std::string SentenceNormalForm(const char* text);
