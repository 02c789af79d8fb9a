// A sentence that keeps the fast evaluation busy for a long time on a full
// board (millions of steps, hundreds of polls of the watch on 24 objects
// already), for the tests that stop an evaluation or watch its progress: a
// ↔ between two quantified formulas whose sides differ in what they say of
// x, u and the witness's size, so that no rewriting decides it and each of
// the two directions goes through the objects quantifier by quantifier.
// True on the boards of FillSuiteBoard and of the tests' documents.
// Readable UTF-8.
#pragma once

inline const char* const LONG_SENTENCE =
    "∀x∀y∀z∀u∀v (∃w ((((앞(w, x) ∧ 앞(w, y)) ∧ 더작다(w, z)) ∧ ∼뒤(w, u)) ∧ ∼뒤(w, v)) ↔ "
    "∃w (((((뒤(x, w) ∧ 더작다(w, z)) ∧ 뒤(y, w)) ∧ 뒤(x, w)) ∧ ∼뒤(w, v)) ∧ ∃u 더크다(u, w)))";
