// SPDX-License-Identifier: GPL-3.0-or-later
// Sentences that keep the fast evaluation busy for a long time, for the
// tests that stop an evaluation or watch its progress: each a ↔ between two
// formulas with a witness each, whose sides differ in an atom that the
// objects make no difference to, so that no rewriting decides them and the
// searches for a counterexample go through millions of steps. Found by
// random hunts among the slowest; should one become fast, these tests need
// a line that is still long. Readable UTF-8.
#pragma once

// Millions of steps (thousands of polls of the watch) on a full board, true
// there (FillSuiteBoard(64) and the tests' documents alike).
inline const char* const LONG_SENTENCE =
    "∀x∀y∀z∀u∀v (∃w ((((왼쪽(x, w) ∧ 뒤(w, y)) ∧ ∼가운데(z, w, v)) ∧ 뒤(w, u)) ∧ 오른쪽(w, v)) ↔ "
    "∃w (((((앞(y, w) ∧ 오른쪽(w, v)) ∧ ∼가운데(z, w, v)) ∧ 앞(u, w)) ∧ 오른쪽(w, x)) ∧ ∼더크다(w, u)))";

// Hundreds of polls on the board of FillSuiteBoard(24), true there; short
// enough to be a part of a line.
inline const char* const LONG_SENTENCE_24 =
    "∀x∀y∀z∀u∀v (∃w ((((오른쪽(x, w) ∧ 더크다(w, y)) ∧ ∼가운데(z, w, u)) ∧ ∼가운데(u, w, v)) ∧ ∼가운데(v, w, x)) ↔ "
    "∃w ((((왼쪽(w, x) ∧ 더크다(w, y)) ∧ ∼가운데(x, w, v)) ∧ ∼가운데(u, w, z)) ∧ 원(w)))";
