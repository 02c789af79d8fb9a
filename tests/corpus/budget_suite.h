// SPDX-License-Identifier: GPL-3.0-or-later
// Sentences on which the fast evaluator was once far slower than the plain
// SemVal, as its rewritings copied without bound: nested distributions that
// flatten into wide junctions compared pair by pair, and a ↔ under
// quantifiers written out in ∧ and ∨, distributed, made a large tree, and one quantified part copied by distribution. Used by
// bench/bench_budgets.cpp and by the tests in tests/fasteval/. Readable UTF-8;
// the users turn them into cp949.
#pragma once

struct BudgetSentence {
    const char* name; // the cause the sentence shows
    const char* line; // readable UTF-8
};

// Found by `bench_budgets --hunt SEED 1500 8` (the seed and the draw in each
// comment), with what the preparation did before its budgets held.
const BudgetSentence BUDGET_SUITE[] = {
    // Seed 3, draw 547: nested distributions, 359,237 pairs compared against a budget of 200,000.
    {"c1_wide_junctions", "∃y ((∃w ∀z ∼∼(∼∼∀u ∃v ((((((((y ≠ w ∧ 작다(y)) ↔ 원(y)) → 더크다(a, y)) ↔ 가운데(y, w, y)) ∨ 가운데(z, v, w)) ↔ 더작다(w, u)) ↔ a ＝ z) ↔ 원(z)) ∨ 삼각형(c)) ↔ ∀u y ≠ u) ↔ ∃z ∃u 더작다(u, z))"},
    // Seed 4, draw 440: growth 32,957 against a budget of 20,000, junctions of 22 operands.
    {"c1_growth", "∃z ∃y ∃u ∀v ((∼((((y ≠ v ↔ ((y ＝ a ↔ ((((z ＝ z ∧ ∼(∼삼각형(y) ∨ ((u ＝ v ∧ 사각형(u)) ↔ y ＝ z))) ∧ z ≠ u) ↔ 작다(z)) ∧ u ＝ u)) ∨ 더크다(z, v))) ∨ y ＝ z) ∨ u ≠ y) ↔ c ≠ y) ↔ 가운데(a, u, v)) ↔ 사각형(z))"},
    // Seed 2, draw 620: ↔ written out and distributed under ∀, a tree of 135,549 nodes.
    {"c2_iff_tree", "∀y ∃z ∀u ∀w ((((((z ≠ y ∨ (y ≠ w ↔ 중간(w))) ∧ 오른쪽(z, y)) ∨ 크다(u)) ↔ 사각형(u)) → 가운데(b, z, u)) ↔ 원(w))"},
    // Written for the third cause: distribution copies one quantified part,
    // ∃z ∃u (…), three times, once for each disjunct whose first atom then
    // leaves ∃y; the part never holds, so that every copy is asked in full.
    {"c3_copied_part", "∃x ∃y (∃z ∃u (가운데(x, z, u) ∧ (가운데(z, x, u) ∧ 더크다(u, y))) ∧ ((원(x) ∧ 작다(y)) ∨ ((사각형(x) ∧ 크다(y)) ∨ (삼각형(x) ∧ 중간(y)))))"},
    // Seed 1, draw 1120: a dozen ↔ and ∨ under ∀y ∀u ∃z; with the pairs of
    // atoms compared for nothing, 34,886 pairs against a budget of 20,000.
    {"c1_atom_pairs", "∀y (∀u ∃z (((((((((∼((((((c ＝ y ∧ u ＝ b) ↔ c ＝ y) ↔ 오른쪽(y, y)) ∧ 삼각형(z)) ∨ 크다(u)) ∧ u ≠ z) ↔ 중간(u)) ↔ 크다(z)) ∧ a ≠ u) ↔ y ≠ z) ∨ 더작다(y, u)) ∨ 삼각형(y)) ∨ 왼쪽(z, y)) ↔ u ＝ z) ↔ 크다(z)) ∧ 왼쪽(a, y))"},
};
