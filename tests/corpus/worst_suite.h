// SPDX-License-Identifier: GPL-3.0-or-later
// Sentences that fit in a line but were once very slow to evaluate on a full
// board, and their families: six nested quantifiers whose body ties the
// variables together through identities (which the one-point rules and the
// identity atoms between bound variables take apart), through a disjunction
// of conjunctions (which distribution takes apart), a variable bound again
// inside its own scope, and bodies that tie every variable through dense
// relations (left to the search over object sets), and a ↔ between two
// quantified formulas over the same five or more variables; the slowest that
// random sentences of two of these shapes found later (f6: blocks of six
// quantifiers over 가운데 tied every way; f7: a ↔ between two formulas with
// a witness each, their sides told apart by other atoms). True and false ones on
// the board of FillSuiteBoard(64). Used by bench/bench_worst.cpp and by the
// tests in tests/fasteval/. Readable UTF-8; the users turn them into cp949.
#pragma once

// A row is plain data: two pointers to string literals, which live as long as the program, so
// nobody frees them. The line stays in UTF-8 so that the source reads as logic; a user passes it
// through Cp949 before Lex, whose symbol table holds code page 949 bytes. The corpus test takes
// that path for every row, asks for at least one token and a non-null parse tree, and compares the
// token sequences with those of the fasteval and budget suites. Unlike AwkwardSentence, a row
// carries no expected truth value, so a check of its value needs another source, such as a second
// evaluation.
struct WorstSentence {
    // SuiteRows in the corpus test puts "worst_suite " before the name, and EachSentenceOnce uses
    // the result as a map key, so a name used twice in this table fails there. The families f1 to
    // f3 vary s1 to s3: f1_permuted is s1_identity with its variables renamed, which counts as a
    // new sentence because the tokens differ, and f3_twice is s3_rebound with one more ∀y inside.
    // The families f4 to f7 have no s row behind them. The name is also what the corpus test
    // prints on a failure, so it should tell the reader which shape broke.
    const char* name; // s<k> the three first found, f<k>_<what> their families
    // The characters must be those of the symbol table: the wide ＝ and the sign ∼, not the ASCII
    // equals sign or tilde, which have no row there. The sentence must be closed, and the language
    // has only six variables, so a deeper nest has to bind one again: s3_rebound has seven
    // quantifiers, and its inner ∀y hides the outer y up to the closing bracket, while x there is
    // still the outer x. Spacing is free: ∀x∀y and ∀x ∀y lex to the same four symbols, so a copy
    // with other blanks is a duplicate.
    const char* line; // the formula line, UTF-8
};

// On a full board each variable ranges over 64 objects, so six nested quantifiers span 64^6 =
// 68,719,476,736 assignments; the five outer ones of f5_iff_between span 64^5 = 1,073,741,824,
// with two searches for w in each. An early exit does not save a plain ∀ over a true body: in
// s1_identity either y ＝ x holds, or y ≠ x does and the last part, y ＝ x ∨ ∼y ＝ x, holds too, so
// no assignment fails and all are visited. Changing the brackets or atoms of a row can lose its
// slow shape even where the value stays the same.
const WorstSentence WORST_SUITE[] = {
    {"s1_identity", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ ∼y ＝ x)))))))"},
    {"s2_between_large", "∀x ∀y ∀z ∀u ∀v ∀w ((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ ((((x ≠ y ∨ 크다(x)) ∨ ∼크다(y)) ∧ ((z ≠ u ∨ 크다(z)) ∨ ∼크다(u))) ∧ ((v ≠ w ∨ 크다(v)) ∨ ∼크다(w))))"},
    {"s3_rebound", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ ∼y ＝ x)))))))))"},
    {"f1_permuted", "∀x ∀y ∀z ∀u ∀v ∀w (x ＝ w ∨ (u ＝ y ∨ (v ＝ z ∨ (v ≠ z ∧ (x ＝ w ∨ (u ＝ y ∨ (v ＝ z ∨ ∼v ＝ z)))))))"},
    {"f1_left", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ 왼쪽(x, y)))))))"},
    {"f1_apart", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ ((왼쪽(x, y) ∨ 오른쪽(x, y)) ∨ (앞(x, y) ∨ 뒤(x, y)))))))))"},
    {"f1_sizes", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ (∼더크다(x, y) ∨ ∼더작다(x, y))))))))"},
    {"f1_exists", "∃x ∃y ∃z ∃u ∃v ∃w (z ≠ u ∧ (v ≠ w ∧ (y ≠ x ∧ (y ＝ x ∨ (z ≠ u ∧ (v ≠ w ∧ (y ≠ x ∧ ∼y ≠ x)))))))"},
    {"f1_exists_larger", "∃x ∃y ∃z ∃u ∃v ∃w (z ≠ u ∧ (v ≠ w ∧ (y ≠ x ∧ (y ＝ x ∨ (z ≠ u ∧ (v ≠ w ∧ 더크다(x, y)))))))"},
    {"f1_implies", "∀x ∀y ∀z ∀u ∀v ∀w ((z ≠ u ∧ (v ≠ w ∧ y ≠ x)) → (y ≠ x ∧ (z ≠ u → (v ≠ w → (y ＝ x ∨ 더크다(x, y))))))"},
    {"f1_alternating", "∀x ∃y ∀z ∃u ∀v ∃w (z ≠ u ∧ (v ＝ w ∧ (y ＝ x ∨ (y ≠ x ∧ 왼쪽(x, y)))))"},
    {"f1_alternating_false", "∀x ∀y ∃z ∀u ∃v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ 뒤(x, y)))))"},
    {"f1_point_chain", "∀x ∀y ∀z ∀u ∀v ∀w (y ≠ a ∨ (z ≠ y ∨ (u ≠ z ∨ (v ≠ u ∨ (w ≠ v ∨ (x ≠ w ∨ 가운데(x, y, z)))))))"},
    {"f1_point_exists", "∃x ∃y ∃z ∃u ∃v ∃w (x ＝ a ∧ (y ＝ x ∧ (z ＝ b ∧ (u ＝ z ∧ (v ＝ c ∧ (w ＝ v ∧ (가운데(y, u, w) ∨ 왼쪽(y, w))))))))"},
    {"f1_point_vars", "∀x ∀y ∀z ∀u ∀v ∀w ((x ≠ y ∨ y ≠ z) ∨ ((z ≠ u ∨ u ≠ v) ∨ (v ≠ w ∨ (더크다(x, w) ∨ ∼더작다(w, x)))))"},
    {"f2_small", "∀x ∀y ∀z ∀u ∀v ∀w ((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ ((((x ≠ y ∨ 작다(x)) ∨ ∼작다(y)) ∧ ((z ≠ u ∨ 작다(z)) ∨ ∼작다(u))) ∧ ((v ≠ w ∨ 작다(v)) ∨ ∼작다(w))))"},
    {"f2_left", "∀x ∀y ∀z ∀u ∀v ∀w ((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ ((((x ≠ y ∨ 크다(x)) ∨ 왼쪽(x, y)) ∧ ((z ≠ u ∨ 크다(z)) ∨ 왼쪽(z, u))) ∧ ((v ≠ w ∨ 크다(v)) ∨ 왼쪽(v, w))))"},
    {"f2_front_back", "∀x ∀y ∀z ∀u ∀v ∀w ((앞(x, y) ∨ 뒤(u, w)) ∨ ((((x ≠ y ∨ 원(x)) ∨ ∼원(y)) ∧ ((z ≠ u ∨ 원(z)) ∨ ∼원(u))) ∧ ((v ≠ w ∨ 원(v)) ∨ ∼원(w))))"},
    {"f2_four", "∀x ∀y ∀z ∀u ∀v ∀w ((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (((((x ≠ y ∨ 크다(x)) ∨ ∼크다(y)) ∧ ((z ≠ u ∨ 크다(z)) ∨ ∼크다(u))) ∧ ((v ≠ w ∨ 크다(v)) ∨ ∼크다(w))) ∧ ((w ≠ x ∨ 크다(w)) ∨ ∼크다(x))))"},
    {"f2_exists_none", "∃x ∃y ∃z ∃u ∃v ∃w ((가운데(x, y, z) ∧ 가운데(u, v, w)) ∧ ((((x ＝ y ∧ 크다(x)) ∧ ∼크다(y)) ∨ ((z ＝ u ∧ 크다(z)) ∧ ∼크다(u))) ∨ ((v ＝ w ∧ 크다(v)) ∧ ∼크다(w))))"},
    {"f2_exists_some", "∃x ∃y ∃z ∃u ∃v ∃w ((가운데(x, y, z) ∧ 가운데(u, v, w)) ∧ ((((x ＝ y ∨ 크다(x)) ∧ ∼작다(y)) ∨ ((z ＝ u ∨ 크다(z)) ∧ ∼작다(u))) ∨ ((v ＝ w ∨ 크다(v)) ∧ ∼작다(w))))"},
    {"f2_larger", "∀x ∀y ∀z ∀u ∀v ∀w ((더크다(x, y) ∨ 가운데(u, v, w)) ∨ ((((x ≠ z ∨ 삼각형(x)) ∨ ∼삼각형(z)) ∧ ((y ≠ u ∨ 크다(y)) ∨ ∼크다(u))) ∧ ((v ≠ w ∨ 중간(v)) ∨ ∼중간(w))))"},
    {"f3_twice", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ ∼y ＝ x)))))))))))"},
    {"f3_three_times", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ ∼y ＝ x)))))))))))))"},
    {"f3_left", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ 왼쪽(x, y)))))))))"},
    {"f3_left_twice", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ (왼쪽(x, y) ∨ 오른쪽(x, y))))))))))))"},
    {"f3_apart", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ ∀y (y ＝ x ∨ (y ≠ x ∧ (z ＝ u ∨ (v ＝ w ∨ ((왼쪽(x, y) ∨ 오른쪽(x, y)) ∨ (앞(x, y) ∨ 뒤(x, y)))))))))))))"},
    {"f3_exists", "∃x ∃y ∃z ∃u ∃v ∃w (z ≠ u ∧ (v ≠ w ∧ (y ≠ x ∧ (y ＝ x ∨ ∃y (y ≠ x ∧ (y ＝ x ∨ (z ≠ u ∧ (v ≠ w ∧ 더크다(y, x)))))))))"},
    {"f3_rebound_z", "∀x ∀y ∀z ∀u ∀v ∀w (z ＝ u ∨ (v ＝ w ∨ (y ＝ x ∨ (y ≠ x ∧ ∀z (z ＝ u ∨ (z ≠ u ∧ (v ＝ w ∨ (y ＝ x ∨ (더작다(z, y) ∨ ∼더작다(z, y))))))))))"},
    {"f4_between_false", "∀x ∀y ∀z ∀u ∀v ∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ (가운데(y, w, x) ∨ 가운데(v, z, u)))"},
    {"f4_between_tautology", "∀x ∀y ∀z ∀u ∀v ∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ ((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ (∼왼쪽(x, w) ∨ 왼쪽(x, w))))"},
    {"f4_between_asymmetry", "∀x ∀y ∀z ∀u ∀v ∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ ((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ (∼왼쪽(x, w) ∨ ∼오른쪽(x, w))))"},
    {"f4_between_sizes", "∀x ∀y ∀z ∀u ∀v ∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ ((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ (∼더크다(x, w) ∨ ∼더작다(x, w))))"},
    {"f4_between_front", "∀x ∀y ∀z ∀u ∀v ∀w (((가운데(x, y, z) ∨ 가운데(u, v, w)) ∨ (가운데(x, u, y) ∨ 가운데(z, w, v))) ∨ ((가운데(y, w, x) ∨ 가운데(v, z, u)) ∨ ((∼앞(x, w) ∨ ∼앞(w, u)) ∨ 앞(x, u))))"},
    {"f4_between_none", "∃x ∃y ∃z ∃u ∃v ∃w (((∼가운데(x, y, z) ∧ ∼가운데(u, v, w)) ∧ (∼가운데(x, u, y) ∧ ∼가운데(z, w, v))) ∧ ((∼가운데(y, w, x) ∧ ∼가운데(v, z, u)) ∧ (왼쪽(x, w) ∧ 오른쪽(x, w))))"},
    {"f4_between_chain", "∃x ∃y ∃z ∃u ∃v ∃w (((가운데(x, y, z) ∧ 가운데(y, z, u)) ∧ (가운데(z, u, v) ∧ 가운데(u, v, w))) ∧ (더크다(w, x) ∧ 원(y)))"},
    {"f4_staircase", "∃x ∃y ∃z ∃u ∃v ∃w (((왼쪽(x, y) ∧ 왼쪽(y, z)) ∧ (왼쪽(z, u) ∧ (왼쪽(u, v) ∧ 왼쪽(v, w)))) ∧ ((앞(x, y) ∧ 앞(y, z)) ∧ (앞(z, u) ∧ (앞(u, v) ∧ 앞(v, w)))))"},
    {"f4_size_chain", "∃x ∃y ∃z ∃u ∃v ∃w (((왼쪽(x, y) ∧ 왼쪽(y, z)) ∧ (왼쪽(z, u) ∧ (왼쪽(u, v) ∧ 왼쪽(v, w)))) ∧ ((더크다(x, z) ∧ 더크다(z, v)) ∧ 더크다(u, w)))"},
    {"f4_dense_forall", "∀x ∀y ∀z ∀u ∀v ∀w (((∼왼쪽(x, y) ∨ ∼왼쪽(y, z)) ∨ (∼왼쪽(z, u) ∨ ∼왼쪽(u, v))) ∨ ((∼왼쪽(v, w) ∨ ∼앞(x, w)) ∨ (∼더크다(x, u) ∨ ∼더작다(y, w))))"},
    {"f4_alternating", "∀x ∀y ∀z ∃u ∃v ∃w (((가운데(x, u, y) ∨ 가운데(y, v, z)) ∨ (x ＝ y ∨ y ＝ z)) ∨ ((가운데(u, w, v) ∧ 왼쪽(w, x)) ∨ x ＝ z))"},
    {"f5_iff_between", "∀x∀y∀z∀u∀v (∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 왼쪽(w, v)) ↔ ∃w ((가운데(y, w, x) ∧ 가운데(u, w, z)) ∧ 오른쪽(v, w)))"},
    {"f5_iff_front", "∀x∀y∀z∀u∀v (∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 왼쪽(w, v)) ↔ ∃w ((가운데(y, w, x) ∧ 가운데(u, w, z)) ∧ 앞(w, v)))"},
    {"f5_iff_left_front", "∀x∀y∀z∀u∀v (∃w ((왼쪽(x, w) ∧ 앞(y, w)) ∧ ((왼쪽(w, z) ∧ 앞(w, u)) ∧ 더크다(w, v))) ↔ ∃w ((오른쪽(w, x) ∧ 뒤(w, y)) ∧ ((오른쪽(z, w) ∧ 뒤(u, w)) ∧ 더작다(v, w))))"},
    {"f5_iff_sizes", "∀x∀y∀z∀u∀v (∃w ((왼쪽(x, w) ∧ 앞(y, w)) ∧ ((왼쪽(w, z) ∧ 앞(w, u)) ∧ 더크다(w, v))) ↔ ∃w ((왼쪽(x, w) ∧ 앞(y, w)) ∧ ((왼쪽(w, z) ∧ 앞(w, u)) ∧ 더작다(w, v))))"},
    {"f5_iff_four", "∀x∀y∀z∀u (∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 크다(w)) ↔ ∃w ((가운데(y, w, x) ∧ 가운데(u, w, z)) ∧ ∼작다(w)))"},
    {"f5_iff_six", "∀x∀y∀z∀u∀v∀w ((∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 왼쪽(w, v)) ∧ 원(w)) ↔ (∃w ((가운데(y, w, x) ∧ 가운데(u, w, z)) ∧ 오른쪽(v, w)) ∧ 원(w)))"},
    {"f5_iff_exists", "∃x∃y∃z∃u∃v ∼(∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 왼쪽(w, v)) ↔ ∃w ((가운데(y, w, x) ∧ 가운데(u, w, z)) ∧ 오른쪽(v, w)))"},
    {"f5_iff_implied_front", "∀x∀y∀z∀u∀v (∃w ((왼쪽(x, w) ∧ 앞(y, w)) ∧ ((왼쪽(w, z) ∧ 앞(w, u)) ∧ 더크다(w, v))) ↔ ∃w ((오른쪽(w, x) ∧ 뒤(w, y)) ∧ ((오른쪽(z, w) ∧ 뒤(u, w)) ∧ (더작다(v, w) ∧ ∼작다(w)))))"},
    {"f5_iff_implied_between", "∀x∀y∀z∀u∀v (∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 왼쪽(w, v)) ↔ ∃w ((가운데(y, w, x) ∧ 가운데(u, w, z)) ∧ (오른쪽(v, w) ∧ ∼왼쪽(v, w))))"},
    {"f5_iff_exists_front", "∃x∃y∃z∃u∃v ∼(∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 왼쪽(w, v)) ↔ ∃w ((가운데(x, w, y) ∧ 가운데(z, w, u)) ∧ 앞(w, v)))"},
    {"f6_tied_1", "∀x∀y∀z∀u∀v∀w ((((((((가운데(u, y, v) ∨ ∼가운데(u, w, z)) ∨ 가운데(x, w, z)) ∨ ∼가운데(v, w, u)) ∨ (v ＝ x)) ∨ 가운데(z, w, y)) ∨ 가운데(z, x, y)) ∨ 앞(v, u)) ∨ ∼가운데(y, u, w))"},
    {"f6_tied_2", "∀x∀y∀z∀u∀v∀w ((((((((가운데(v, x, w) ∨ ∼가운데(u, v, w)) ∨ 가운데(u, x, v)) ∨ ∼가운데(w, u, v)) ∨ 가운데(y, z, x)) ∨ 가운데(x, u, y)) ∨ 가운데(v, y, z)) ∨ 가운데(v, z, w)) ∨ (u ＝ x))"},
    {"f6_tied_3", "∀x∀y∀z∀u∀v∀w ((((((((가운데(w, y, x) ∨ 가운데(x, u, y)) ∨ ∼가운데(w, z, u)) ∨ ∼가운데(z, u, w)) ∨ 가운데(u, z, v)) ∨ 가운데(w, v, x)) ∨ 가운데(u, y, z)) ∨ 가운데(y, u, x)) ∨ 가운데(x, w, u))"},
    {"f6_tied_4", "∀x∀y∀z∀u∀v∀w ((((((((앞(v, x) ∨ 가운데(z, y, u)) ∨ ∼가운데(w, v, y)) ∨ ∼가운데(v, x, u)) ∨ ∼가운데(x, u, y)) ∨ ∼가운데(v, z, w)) ∨ 가운데(v, x, y)) ∨ 가운데(z, y, v)) ∨ (v ＝ z))"},
    {"f6_tied_5", "∀x∀y∀z∀u∀v∀w ((((((((왼쪽(u, w) ∨ 가운데(y, v, x)) ∧ ∼가운데(x, y, v)) ∨ 가운데(z, y, u)) ∨ 가운데(w, v, x)) ∨ ∼가운데(w, x, u)) ∨ 가운데(u, x, y)) ∨ 가운데(w, x, z)) ∨ ∼가운데(x, w, u))"},
    {"f6_tied_6", "∃x∃y∃z∃u∃v∃w ((((((((∼가운데(w, y, u) ∧ ∼앞(z, y)) ∧ 가운데(w, x, u)) ∧ 가운데(x, u, w)) ∧ ∼가운데(x, y, v)) ∧ ∼가운데(z, u, v)) ∧ ∼가운데(x, y, z)) ∧ 가운데(y, w, u)) ∧ 뒤(z, v))"},
    {"f6_tied_7", "∃x∃y∃z∃u∃v∃w (((((((가운데(v, w, y) ∧ 가운데(z, w, u)) ∧ ∼더크다(x, y)) ∧ ∼가운데(z, y, u)) ∧ 가운데(u, z, w)) ∧ ∼가운데(y, z, w)) ∧ ∼가운데(z, w, y)) ∧ 가운데(z, x, v))"},
    {"f7_witness_1", "∀x∀y∀z∀u∀v (∃w ((((더크다(x, w) ∧ 왼쪽(y, w)) ∧ 오른쪽(w, z)) ∧ 앞(u, w)) ∧ ∼가운데(v, w, x)) ↔ ∃w (((((더작다(w, x) ∧ ∼뒤(x, w)) ∧ 오른쪽(w, z)) ∧ 왼쪽(y, w)) ∧ 뒤(w, u)) ∧ ∃z 더작다(w, z)))"},
    {"f7_witness_2", "∀x∀y∀z∀u∀v (∃w ((((왼쪽(x, w) ∧ 뒤(w, y)) ∧ ∼가운데(z, w, v)) ∧ 뒤(w, u)) ∧ 오른쪽(w, v)) ↔ ∃w (((((앞(y, w) ∧ 오른쪽(w, v)) ∧ ∼가운데(z, w, v)) ∧ 앞(u, w)) ∧ 오른쪽(w, x)) ∧ ∼더크다(w, u)))"},
    {"f7_witness_3", "∃x∃y∃z∃u∃v ∼(∃w ((((왼쪽(x, w) ∧ 더크다(w, y)) ∧ 앞(w, z)) ∧ 왼쪽(u, w)) ∧ ∼오른쪽(v, w)) ↔ ∃w ((((왼쪽(u, w) ∧ ∼가운데(y, w, x)) ∧ 더작다(y, w)) ∧ 왼쪽(x, w)) ∧ 뒤(z, w)))"},
    {"f7_witness_4", "∀x∀y∀z∀u∀v (∃w ((((뒤(w, x) ∧ 더크다(w, y)) ∧ ∼왼쪽(z, w)) ∧ ∼더작다(w, u)) ∧ 오른쪽(v, w)) ↔ ∃w ((((∼더작다(w, u) ∧ 더크다(w, y)) ∧ 왼쪽(w, v)) ∧ 뒤(w, x)) ∧ 크다(w)))"},
    {"f7_witness_5", "∃x∃y∃z∃u∃v ∼(∃w ((((가운데(x, w, u) ∧ 가운데(y, w, v)) ∧ ∼가운데(z, w, v)) ∧ 가운데(u, w, v)) ∧ 오른쪽(v, w)) ↔ ∃w ((((더크다(x, w) ∧ 더작다(y, w)) ∧ ∼오른쪽(z, w)) ∧ ∼오른쪽(w, u)) ∧ 오른쪽(v, w)))"},
    {"f7_witness_6", "∀x∀y∀z∀u∀v (∃w ((((앞(w, x) ∧ 앞(w, y)) ∧ 더작다(w, z)) ∧ ∼뒤(w, u)) ∧ ∼뒤(w, v)) ↔ ∃w (((((뒤(x, w) ∧ 더작다(w, z)) ∧ 뒤(y, w)) ∧ 뒤(x, w)) ∧ ∼뒤(w, v)) ∧ ∃u 더크다(u, w)))"},
    {"f7_witness_7", "∀x∀y∀z∀u∀v (∃w ((((오른쪽(x, w) ∧ 더크다(w, y)) ∧ ∼가운데(z, w, u)) ∧ ∼가운데(u, w, v)) ∧ ∼가운데(v, w, x)) ↔ ∃w ((((왼쪽(w, x) ∧ 더크다(w, y)) ∧ ∼가운데(x, w, v)) ∧ ∼가운데(u, w, z)) ∧ 원(w)))"},
};
// The row count is worked out from the table at compile time, so a new row needs no second edit.
// With 8-byte pointers a row takes 16 bytes, and the 64 rows give 1,024 / 16 = 64; the 64 cells of
// the board are a separate number. sizeof yields an unsigned type, and the cast lets int loop
// indices compare with the count without mixing signs. The division works only on the array
// itself, not on a pointer to its first row. Table and count are constants at namespace scope with
// internal linkage, so several sources can include this header.
constexpr int WORST_SUITE_SIZE = (int)(sizeof WORST_SUITE / sizeof WORST_SUITE[0]);
